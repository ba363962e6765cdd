/*
 * Serves the audit mouse to one client at a time over a Unix stream socket. Run accepts on its own
 * thread and hands the connection to Serve, which announces the device and then cuts the incoming
 * bytes into frames, calls the mouse and sends a reply for each request. Input reports the mouse
 * emits during a call are queued and sent after that reply. Malformed frames end the connection,
 * and the stop flag ends both loops.
 */
#include "tests/k8_audit/audit_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace audit {
namespace {

// The one handle handed out; requests naming another are answered with -19.
constexpr uint32_t kHandle = 1;

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Little-endian counterpart of Put. Reading past the end throws, so callers check the length
// first.
uint32_t Get(const std::vector<uint8_t>& in, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(in.at(at + i)) << (8 * i);
    return v;
}

// The length counts the type byte and the payload but not itself: a 3-byte payload gives 4, 0, 0,
// 0, then the type.
std::vector<uint8_t> Frame(uint8_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f;
    Put(f, static_cast<uint32_t>(payload.size() + 1), 4);
    f.push_back(type);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would kill the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<uint8_t> Reply(uint32_t seq, int32_t result, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> p;
    Put(p, seq, 4);
    // A negative result travels as two's complement: -19 is sent as ED FF FF FF.
    Put(p, static_cast<uint32_t>(result), 4);
    p.insert(p.end(), data.begin(), data.end());
    return Frame(0x05, p);
}

}  // namespace

AuditSocketServer::AuditSocketServer(std::shared_ptr<AuditMouse> mouse, std::string path)
    : mouse_(std::move(mouse)), path_(std::move(path)) {
    // Only queues, because the mouse emits from inside WriteOutput, before the reply to that
    // request has been built.
    mouse_->SetInputSink([this](std::vector<uint8_t> r) { pendingInput_.push_back(std::move(r)); });
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The zeroed struct and the size less one keep the path terminated; a longer path is cut.
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 1) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        // On failure no thread is started and Listening() reports false.
        listenFd_ = -1;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

AuditSocketServer::~AuditSocketServer() {
    // The thread must be joined before the descriptor is closed, as Run still polls it; the poll
    // timeout of 20 ms lets it see the flag soon.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    ::unlink(path_.c_str());
}

void AuditSocketServer::Run() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Blocks until the client leaves, breaks the protocol or the server stops; a further
        // client waits in the backlog meanwhile.
        Serve(fd);
        ::close(fd);
    }
}

bool AuditSocketServer::Serve(int fd) {
    const auto& id = mouse_->Identity();
    std::vector<uint8_t> hello;
    Put(hello, 1, 2);
    std::vector<uint8_t> added;
    Put(added, kHandle, 4);
    Put(added, id.vendorId, 2);
    Put(added, id.productId, 2);
    Put(added, id.versionNumber, 2);
    Put(added, id.busAddress, 4);
    Put(added, static_cast<uint32_t>(id.productName.size()), 2);
    added.insert(added.end(), id.productName.begin(), id.productName.end());
    Put(added, static_cast<uint32_t>(id.reportDescriptor.size()), 2);
    added.insert(added.end(), id.reportDescriptor.begin(), id.reportDescriptor.end());
    auto greeting = Frame(0x01, hello);
    const auto a = Frame(0x02, added);
    // Both frames leave in one buffer, the greeting ahead of the device announcement.
    greeting.insert(greeting.end(), a.begin(), a.end());
    if (!SendAll(fd, greeting))
        return false;

    bool opened = false;
    std::vector<uint8_t> in;
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buf[8192];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        in.insert(in.end(), buf, buf + n);
        // One recv may bring several frames or a part of one, so whole frames are taken off the
        // front and the rest waits for more bytes.
        while (in.size() >= 4) {
            const uint32_t size = Get(in, 0, 4);
            if (size < 1 || size > 65536)
                return false;
            if (in.size() < 4 + size)
                break;
            const uint8_t type = in[4];
            // With size 9 the payload is bytes 5..12, eight bytes, the type byte having taken the
            // ninth.
            std::vector<uint8_t> payload(in.begin() + 5, in.begin() + 4 + size);
            in.erase(in.begin(), in.begin() + 4 + size);
            received.push_back(type);
            // Each request starts with a 4-byte sequence number and a 4-byte handle.
            if (payload.size() < 8)
                return false;
            const uint32_t seq = Get(payload, 0, 4);
            const uint32_t handle = Get(payload, 4, 4);
            const bool known = handle == kHandle;
            std::vector<uint8_t> answer;
            switch (type) {
                case 0x10:
                    // Opening again is accepted, and a wrong handle does not undo an earlier open.
                    opened = opened || known;
                    answer = Reply(seq, known ? 0 : -19);
                    break;
                case 0x11:
                    // The reply needs the state from before the close, so it is built first. A
                    // wrong handle leaves the device open.
                    answer = Reply(seq, known && opened ? 0 : -19);
                    opened = opened && !known;
                    break;
                case 0x12:
                case 0x13: {
                    if (!known || !opened) {
                        answer = Reply(seq, -19);
                        break;
                    }
                    const std::span<const uint8_t> report(payload.data() + 8, payload.size() - 8);
                    const int rc =
                        type == 0x12 ? mouse_->WriteOutput(report) : mouse_->SetFeature(report);
                    answer = Reply(seq, rc);
                    break;
                }
                case 0x14: {
                    if (payload.size() < 11)
                        return false;
                    if (!known || !opened) {
                        answer = Reply(seq, -19);
                        break;
                    }
                    // The client sends the wanted length, report id included, and then the id
                    // itself; the mouse checks the length against the id.
                    std::vector<uint8_t> report(Get(payload, 8, 2), 0);
                    if (report.empty()) {
                        answer = Reply(seq, -22);
                        break;
                    }
                    report[0] = payload[10];
                    const int rc = mouse_->GetFeature(report);
                    // Only a positive result carries data, cut to the count the mouse returned.
                    answer = rc > 0 ? Reply(seq, rc, {report.begin(), report.begin() + rc})
                                    : Reply(seq, rc);
                    break;
                }
                default:
                    return false;
            }
            if (!SendAll(fd, answer))
                return false;
            for (const auto& r : pendingInput_) {
                std::vector<uint8_t> input;
                Put(input, kHandle, 4);
                input.insert(input.end(), r.begin(), r.end());
                // Input goes out behind the reply to the request that caused it. Without an open
                // device it is discarded by the clear below.
                if (opened && !SendAll(fd, Frame(0x04, input)))
                    return false;
            }
            pendingInput_.clear();
        }
    }
    return true;
}

}  // namespace audit
