#include "tests/k8_audit/audit_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/byte_order.h"
#include "core/hid_socket_frames.h"

namespace audit {

using namespace core::hidsocket;

namespace {

constexpr uint32_t kHandle = 1;

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AuditSocketServer::AuditSocketServer(std::shared_ptr<AuditMouse> mouse, std::string path)
    : mouse_(std::move(mouse)), path_(std::move(path)) {
    mouse_->SetInputSink([this](std::vector<uint8_t> r) { pendingInput_.push_back(std::move(r)); });
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 1) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

AuditSocketServer::~AuditSocketServer() {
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
        Serve(fd);
        ::close(fd);
    }
}

bool AuditSocketServer::Serve(int fd) {
    const auto& id = mouse_->Identity();
    Added added;
    added.handle = kHandle;
    added.vendorId = id.vendorId;
    added.productId = id.productId;
    added.versionNumber = id.versionNumber;
    added.busAddress = id.busAddress;
    added.productName = id.productName;
    added.reportDescriptor = id.reportDescriptor;
    auto greeting = EncodeHello();
    const auto a = EncodeAdded(added);
    greeting.insert(greeting.end(), a.begin(), a.end());
    if (!SendAll(fd, greeting))
        return false;

    bool opened = false;
    FrameSplitter in;
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buf[8192];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        in.Append({buf, static_cast<std::size_t>(n)});
        for (;;) {
            const FrameSplitter::Status status = in.Next(type, payload);
            if (status == FrameSplitter::Status::NeedMore)
                break;
            if (status == FrameSplitter::Status::Error)
                return false;
            received.push_back(type);
            const auto request = DecodeRequest(type, payload);
            if (!request)
                return false;
            const uint32_t seq = request->seq;
            const bool known = request->handle == kHandle;
            const std::vector<uint8_t>& body = request->body;
            std::vector<uint8_t> answer;
            switch (type) {
                case kOpen:
                    opened = opened || known;
                    answer = EncodeReply(seq, known ? 0 : -19);
                    break;
                case kClose:
                    answer = EncodeReply(seq, known && opened ? 0 : -19);
                    opened = opened && !known;
                    break;
                case kWrite:
                case kSetFeature: {
                    if (!known || !opened) {
                        answer = EncodeReply(seq, -19);
                        break;
                    }
                    const int rc =
                        type == kWrite ? mouse_->WriteOutput(body) : mouse_->SetFeature(body);
                    answer = EncodeReply(seq, rc);
                    break;
                }
                case kGetFeature: {
                    if (!known || !opened) {
                        answer = EncodeReply(seq, -19);
                        break;
                    }
                    std::vector<uint8_t> report(core::GetU16LE(body.data()), 0);
                    if (report.empty()) {
                        answer = EncodeReply(seq, -22);
                        break;
                    }
                    report[0] = body[2];
                    const int rc = mouse_->GetFeature(report);
                    answer = rc > 0 ? EncodeReply(seq, rc,
                                                  std::span(report).first(std::min<std::size_t>(
                                                      static_cast<std::size_t>(rc), report.size())))
                                    : EncodeReply(seq, rc);
                    break;
                }
                default:
                    return false;
            }
            if (!SendAll(fd, answer))
                return false;
            for (const auto& r : pendingInput_) {
                if (opened && !SendAll(fd, EncodeInput(kHandle, r)))
                    return false;
            }
            pendingInput_.clear();
        }
    }
    return true;
}

}  // namespace audit
