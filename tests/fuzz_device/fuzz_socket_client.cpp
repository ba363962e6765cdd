// Any bytes as the script of a HID socket server that the client bus talks to: before
// each reply the server may announce, remove and report devices, answer stale or future
// sequence numbers, or send a broken frame; the reply itself may come right, twice, in
// two pieces, never, or the server may hang up. Whatever it does, each request returns
// the first reply to its own sequence number (or the timeout or the lost connection),
// devices come and go only as the server said, handles are never reused, input comes
// only from devices present, and a closed connection leaves no device behind.
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/hid_socket_frames.h"
#include "platform/hid/socket_bus.h"
#include "platform/ui/event_pump.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

using namespace core::hidsocket;

struct Script {
    std::span<const uint8_t> bytes;
    bool Empty() const { return bytes.empty(); }
    uint8_t Next() {
        if (bytes.empty())
            return 0;
        const uint8_t b = bytes.front();
        bytes = bytes.subspan(1);
        return b;
    }
    uint32_t Next32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Next();
        return v;
    }
    std::vector<uint8_t> Take(std::size_t n) {
        std::vector<uint8_t> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(Next());
        return out;
    }
};

// What the client bus tells the controller; every event is checked as it comes.
class Listener final : public plat::HidBusListener {
public:
    void BusDeviceAdded(uint64_t id, const plat::HidBusDeviceInfo&) override {
        if (id == 0 || !ever.insert(id).second || !present.insert(id).second)
            std::abort();
    }
    void BusDeviceRemoved(uint64_t id) override {
        if (present.erase(id) != 1)
            std::abort();
    }
    void BusInputReport(uint64_t id, std::span<const uint8_t> report) override {
        if (present.count(id) == 0 || report.empty())
            std::abort();
    }
    void BusMessage(const QString&) override {}

    std::set<uint64_t> present;
    std::set<uint64_t> ever;
};

// The server end, driven by the script. It answers each request as it reads it.
class ScriptedServer {
public:
    ScriptedServer(Script* script, const QString& path) : script_(script) {
        QObject::connect(&server_, &QLocalServer::newConnection, [this] { Accept(); });
        if (!server_.listen(path))
            std::abort();
    }

    // Devices the server announced and did not remove, before anything broke the stream.
    std::set<uint32_t> view;
    // The result the current request must return.
    int expected = 0;
    bool answered = false;  // the server has seen the current request
    // The stream broke (a bad frame or a hang-up): from then on every request is -ENODEV.
    bool broken = false;
    bool helloSent = false;
    std::size_t getFeatureSize = 0;  // report size of the current GET_FEATURE, 0 otherwise

private:
    void Send(const std::vector<uint8_t>& frame) {
        if (peer_ != nullptr && !frame.empty())
            peer_->write(reinterpret_cast<const char*>(frame.data()),
                         static_cast<qint64>(frame.size()));
    }

    void Accept() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            if (peer_ != nullptr) {
                socket->abort();
                continue;
            }
            peer_ = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, [this] { Read(); });
            const uint8_t h = script_->Next();
            if (h == 0xFD)
                continue;  // never greets
            Send(EncodeHello(h == 0xFE ? kProtocolVersion + 1 : kProtocolVersion));
            helloSent = h != 0xFE;
            for (int i = 0; i < (h & 3); ++i)
                SendAdded();
            peer_->flush();
        }
    }

    void SendAdded() {
        Added a;
        a.handle = nextHandle_++;
        a.vendorId = static_cast<uint16_t>(script_->Next() * 257);
        a.productId = script_->Next();
        const auto name = script_->Take(script_->Next() % 8);
        a.productName.assign(name.begin(), name.end());
        a.reportDescriptor = script_->Take(script_->Next() % 8);
        Send(EncodeAdded(a));
        if (!broken)
            view.insert(a.handle);
    }

    uint32_t SomeHandle() {
        const uint8_t pick = script_->Next();
        if ((pick & 1) != 0 && !view.empty())
            return *std::next(view.begin(), pick % view.size());
        return pick;
    }

    void Read() {
        const QByteArray chunk = peer_->readAll();
        frames_.Append({reinterpret_cast<const uint8_t*>(chunk.constData()),
                        static_cast<std::size_t>(chunk.size())});
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        while (peer_ != nullptr && frames_.Next(type, payload) == FrameSplitter::Status::Frame) {
            const auto request = DecodeRequest(type, payload);
            if (!request)
                std::abort();  // the client sends only requests it can encode
            Respond(*request);
        }
    }

    void SendExtra(uint32_t seq) {
        switch (script_->Next() % 7) {
            case 0:
                SendAdded();
                break;
            case 1: {  // a handle given before: a protocol error
                Added a;
                a.handle = nextHandle_ > 1 ? nextHandle_ - 1 : 0;
                Send(EncodeAdded(a));
                broken = true;
                break;
            }
            case 2: {
                const uint32_t h = SomeHandle();
                Send(EncodeRemoved(h));
                if (!broken)
                    view.erase(h);
                break;
            }
            case 3:
                Send(EncodeInput(SomeHandle(), script_->Take(script_->Next() % 8)));
                break;
            case 4:  // an answer to an earlier request (timed out or answered already)
                Send(EncodeReply(seq - 1 - script_->Next() % 4, -EIO));
                break;
            case 5:  // an answer to a request not yet made
                Send(EncodeReply(seq + 1 + script_->Next() % 4, -EIO));
                break;
            default: {  // a frame type the protocol does not have
                const uint8_t junk[] = {script_->Next()};
                Send(EncodeFrame(0x7E, junk));
                broken = true;
                break;
            }
        }
    }

    void Respond(const Request& request) {
        answered = true;
        const uint8_t b = script_->Next();
        for (int i = 0; i < (b & 3); ++i)
            SendExtra(request.seq);
        const int mode = (b >> 2) & 7;
        // Results: a negative errno, or a byte count (the data may be shorter).
        const int8_t r = static_cast<int8_t>(script_->Next());
        const int32_t result = r < 0 ? -(r & 0x7F) : r;
        std::vector<uint8_t> data;
        if (request.type == kGetFeature)
            data = script_->Take(script_->Next() % 16);
        const std::vector<uint8_t> reply = EncodeReply(request.seq, result, data);
        if (getFeatureSize != 0 && result >= 0) {
            expected = static_cast<int>(
                std::min({data.size(), getFeatureSize, static_cast<std::size_t>(result)}));
        } else {
            expected = result;
        }
        switch (mode) {
            case 4:  // twice, the second with another result
                Send(reply);
                Send(EncodeReply(request.seq, result + 1, data));
                break;
            case 5:  // in two writes
                peer_->write(reinterpret_cast<const char*>(reply.data()), 3);
                peer_->flush();
                peer_->write(reinterpret_cast<const char*>(reply.data()) + 3,
                             static_cast<qint64>(reply.size()) - 3);
                break;
            case 6:  // never
                expected = -ETIMEDOUT;
                break;
            case 7:  // hang up
                peer_->flush();
                peer_->abort();
                peer_ = nullptr;
                broken = true;
                break;
            default:
                Send(reply);
                break;
        }
        if (broken)
            expected = -ENODEV;
        if (peer_ != nullptr)
            peer_->flush();
    }

    Script* script_;
    QLocalServer server_;
    QLocalSocket* peer_ = nullptr;
    FrameSplitter frames_;
    uint32_t nextHandle_ = 1;
};

const QTemporaryDir& Folder() {
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestCoreApp();
    Script script{std::span<const uint8_t>(data, size)};
    const QString path = Folder().filePath(QStringLiteral("s"));
    QLocalServer::removeServer(path);
    Listener listener;
    ScriptedServer server(&script, path);
    {
        plat::SocketBus bus(path);
        const bool started = bus.Start(&listener);
        if (started != server.helloSent)
            std::abort();
        for (int op = 0; op < 64 && started && !script.Empty(); ++op) {
            const uint8_t kind = script.Next();
            const int request = (kind & 0x0F) % 5;  // open, close, write, set, get
            const uint32_t handle = (kind & 0x80) != 0 && !listener.present.empty()
                                        ? static_cast<uint32_t>(*listener.present.begin())
                                        : script.Next();
            std::vector<uint8_t> report(1 + script.Next() % 64, 0);
            report[0] = script.Next();
            server.answered = false;
            server.getFeatureSize = request == 4 ? report.size() : 0;
            const bool wasBroken = server.broken;
            int rc = 0;
            switch (request) {
                case 0:
                    rc = bus.Open(handle, true);
                    break;
                case 1:
                    bus.Close(handle);
                    break;
                case 2:
                    rc = bus.Write(handle, report);
                    break;
                case 3:
                    rc = bus.SetFeature(handle, report);
                    break;
                default:
                    rc = bus.GetFeature(handle, report);
                    break;
            }
            if (wasBroken) {
                // Nothing reaches the server of a connection that ended.
                if (server.answered || (request != 1 && rc != -ENODEV))
                    std::abort();
            } else if (!server.answered || (request != 1 && rc != server.expected)) {
                std::abort();
            }
            testsupport::Drain(16);
        }
        testsupport::Drain(16);
        // Once nothing is in flight the client's devices are the server's.
        std::set<uint64_t> view(server.view.begin(), server.view.end());
        if (started && !server.broken && bus.IsConnected() && listener.present != view)
            std::abort();
        if (!bus.IsConnected() && !listener.present.empty())
            std::abort();
    }
    return 0;
}
