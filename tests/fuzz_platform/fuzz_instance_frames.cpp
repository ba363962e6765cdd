// Any bytes as what later starts send to the running instance: connections, one after
// another, each writing its bytes in a few pieces and either waiting for the answer or
// hanging up. The instance takes the first 16 bytes of a connection as its one frame:
// an accepted message is posted once and echoed with the instance's pid, a refused one
// is answered as refused and not posted, any other is dropped unanswered, and nothing
// else a connection sends is ever posted.
#include <unistd.h>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

using plat::InstanceFrame;

constexpr uint32_t kShow = 1001;
constexpr uint32_t kQuit = 1002;  // refused while the input's first byte is odd
constexpr uint32_t kFile = 1003;

struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class Receiver final : public plat::MessageReceiver {
public:
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        posted.push_back({message, wParam, lParam});
        return true;
    }
    std::vector<Posted> posted;
};

struct Input {
    std::span<const uint8_t> bytes;
    uint8_t Next() {
        if (bytes.empty())
            return 0;
        const uint8_t b = bytes.front();
        bytes = bytes.subspan(1);
        return b;
    }
};

struct Instance {
    QTemporaryDir runtime;
    Receiver receiver;
    bool refusing = false;
    std::unique_ptr<plat::SingleInstance> first;

    Instance() {
        if (!runtime.isValid())
            std::abort();
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        first = std::make_unique<plat::SingleInstance>("harrow800 fuzz instance");
        if (first->Acquire() != plat::SingleInstance::Role::First)
            std::abort();
        first->SetReceiver(&receiver, {kShow, kQuit, kFile});
        first->SetRefusal([this](uint32_t message) { return refusing && message == kQuit; });
    }
};

// One instance for the whole run; its folder goes at exit.
Instance& TheInstance() {
    static Instance instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestCoreApp();
    Instance& instance = TheInstance();
    Input in{std::span<const uint8_t>(data, size)};
    instance.refusing = (in.Next() & 1) != 0;
    const QString path = QString::fromStdString(instance.first->SocketPath().string());
    for (int connection = 0; connection < 8 && !in.bytes.empty(); ++connection) {
        const uint8_t shape = in.Next();
        const bool hangUp = (shape & 4) != 0;
        std::vector<uint8_t> sent;
        instance.receiver.posted.clear();
        QLocalSocket peer;
        peer.connectToServer(path);
        if (!peer.waitForConnected(1000))
            std::abort();
        for (int piece = 0; piece <= (shape & 3); ++piece) {
            const std::size_t n = in.Next() % 24;
            std::vector<uint8_t> bytes;
            for (std::size_t i = 0; i < n; ++i)
                bytes.push_back(in.Next());
            peer.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(n));
            peer.flush();
            sent.insert(sent.end(), bytes.begin(), bytes.end());
            testsupport::Drain(4);
        }
        if (sent.size() < InstanceFrame::kSize || hangUp) {
            peer.abort();
            testsupport::Drain(4);
            // A frame that arrived whole before the hang-up may have been taken, nothing else.
            const auto& posted = instance.receiver.posted;
            if (posted.size() > 1 || (!posted.empty() && sent.size() < InstanceFrame::kSize))
                std::abort();
            continue;
        }
        plat::WaitUntil(
            [&peer] {
                return peer.bytesAvailable() >= static_cast<qint64>(InstanceFrame::kSize) ||
                       peer.state() != QLocalSocket::ConnectedState;
            },
            2000);
        testsupport::Drain(4);
        const auto frame = InstanceFrame::Decode(
            std::span<const uint8_t, InstanceFrame::kSize>(sent.data(), InstanceFrame::kSize));
        std::array<uint8_t, InstanceFrame::kSize> answer{};
        const bool answered = peer.read(reinterpret_cast<char*>(answer.data()), answer.size()) ==
                              static_cast<qint64>(answer.size());
        const auto reply = InstanceFrame::Decode(answer);
        const bool accepted =
            frame.message == kShow || frame.message == kQuit || frame.message == kFile;
        const bool refused = accepted && instance.refusing && frame.message == kQuit;
        const auto& posted = instance.receiver.posted;
        const auto pid = static_cast<uint32_t>(::getpid());
        if (!accepted) {
            if (answered || !posted.empty())
                std::abort();
        } else if (refused) {
            if (!answered || !posted.empty() || reply.message != frame.message ||
                reply.wParam != plat::SingleInstance::kRefusedCode || reply.senderPid != pid)
                std::abort();
        } else {
            if (!answered || posted.size() != 1 || posted[0].message != frame.message ||
                posted[0].wParam != frame.wParam ||
                posted[0].lParam != static_cast<intptr_t>(frame.lParam) ||
                reply.message != frame.message || reply.wParam != frame.wParam ||
                reply.lParam != frame.lParam || reply.senderPid != pid)
                std::abort();
        }
    }
    return 0;
}
