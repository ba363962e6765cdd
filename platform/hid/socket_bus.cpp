#include "platform/hid/socket_bus.h"

#include <QMetaObject>
#include <cerrno>

#include "core/byte_order.h"
#include "platform/ui/event_pump.h"

namespace plat {

namespace {

enum : uint8_t {
    kHello = 0x01,
    kAdded = 0x02,
    kRemoved = 0x03,
    kInput = 0x04,
    kReply = 0x05,
    kOpen = 0x10,
    kClose = 0x11,
    kWrite = 0x12,
    kSetFeature = 0x13,
    kGetFeature = 0x14,
    // Internal queue marker: the connection ended; every device counts as removed.
    kConnectionClosed = 0xFF,
};

constexpr uint32_t kMaxFrameSize = 65536;
constexpr uint16_t kProtocolVersion = 1;

}  // namespace

SocketBus::SocketBus(QString path) : path_(std::move(path)) {}

SocketBus::~SocketBus() {
    *alive_ = false;
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, &context_, nullptr);
        socket_->abort();
    }
}

bool SocketBus::Start(HidBusListener* listener) {
    listener_ = listener;
    socket_ = std::make_unique<QLocalSocket>();
    QObject::connect(socket_.get(), &QLocalSocket::readyRead, &context_, [this] { OnReadyRead(); });
    QObject::connect(socket_.get(), &QLocalSocket::disconnected, &context_,
                     [this] { OnDisconnected(); });
    socket_->connectToServer(path_, QIODevice::ReadWrite);
    if (!socket_->waitForConnected(static_cast<int>(kReplyTimeoutMs))) {
        listener_->BusMessage(QStringLiteral("Cannot connect to the HID socket %1: %2")
                                  .arg(path_, socket_->errorString()));
        socket_.reset();
        return false;
    }
    connected_ = true;
    starting_ = true;
    WaitUntil([this] { return helloSeen_ || !connected_; }, kReplyTimeoutMs);
    // The devices announced right behind the greeting count as present at enumeration.
    for (int i = 0; i < 16 && helloSeen_ && connected_ && socket_; ++i) {
        if (!socket_->waitForReadyRead(0))
            break;
    }
    starting_ = false;
    if (!helloSeen_) {
        if (connected_)
            Fail(QStringLiteral("no HELLO from %1").arg(path_));
        return false;
    }
    // The devices announced with the greeting are the ones present at enumeration.
    while (!queue_.empty() && queue_.front().type == kAdded) {
        Frame f = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(f);
    }
    ScheduleDrain();
    return true;
}

void SocketBus::OnReadyRead() {
    if (!socket_)
        return;
    const QByteArray chunk = socket_->readAll();
    in_.insert(in_.end(), chunk.begin(), chunk.end());
    ParseFrames();
}

bool SocketBus::ParseFrames() {
    std::size_t pos = 0;
    while (in_.size() - pos >= 4) {
        const uint32_t size = core::GetU32LE(in_.data() + pos);
        if (size < 1 || size > kMaxFrameSize) {
            Fail(QStringLiteral("frame size %1 out of range").arg(size));
            return false;
        }
        if (in_.size() - pos - 4 < size)
            break;
        const uint8_t* frame = in_.data() + pos + 4;
        pos += 4 + size;
        if (!HandleFrame(frame[0], frame + 1, size - 1))
            return false;
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool SocketBus::HandleFrame(uint8_t type, const uint8_t* p, std::size_t n) {
    if (!helloSeen_ && type != kHello) {
        Fail(QStringLiteral("first frame is not HELLO"));
        return false;
    }
    switch (type) {
        case kHello:
            if (n < 2)
                break;
            if (core::GetU16LE(p) != kProtocolVersion) {
                Fail(QStringLiteral("protocol version %1 not supported").arg(core::GetU16LE(p)));
                return false;
            }
            helloSeen_ = true;
            return true;
        case kAdded: {
            if (n < 16)
                break;
            const uint32_t handle = core::GetU32LE(p);
            const std::size_t nameLength = core::GetU16LE(p + 14);
            if (n < 16 + nameLength + 2)
                break;
            const std::size_t descriptorLength = core::GetU16LE(p + 16 + nameLength);
            if (n < 18 + nameLength + descriptorLength)
                break;
            if (handle == 0 || seenHandles_.count(handle) != 0) {
                Fail(QStringLiteral("device handle %1 is zero or reused").arg(handle));
                return false;
            }
            seenHandles_.insert(handle);
            Enqueue(Frame{type, std::vector<uint8_t>(p, p + 18 + nameLength + descriptorLength)});
            return true;
        }
        case kRemoved:
            if (n < 4)
                break;
            Enqueue(Frame{type, std::vector<uint8_t>(p, p + 4)});
            return true;
        case kInput:
            if (n < 4)
                break;
            Enqueue(Frame{type, std::vector<uint8_t>(p, p + n)});
            return true;
        case kReply: {
            if (n < 8)
                break;
            const uint32_t seq = core::GetU32LE(p);
            auto it = replies_.find(seq);
            // A reply to a request that already timed out is dropped.
            if (it != replies_.end() && !it->second.done) {
                it->second.done = true;
                it->second.result = core::GetI32LE(p + 4);
                it->second.data.assign(p + 8, p + n);
            }
            return true;
        }
        default:
            Fail(QStringLiteral("unknown frame type 0x%1").arg(type, 2, 16, QLatin1Char('0')));
            return false;
    }
    Fail(QStringLiteral("frame type 0x%1 too short").arg(type, 2, 16, QLatin1Char('0')));
    return false;
}

void SocketBus::Fail(const QString& why) {
    if (failed_)
        return;
    failed_ = true;
    if (listener_ != nullptr) {
        listener_->BusMessage(
            QStringLiteral("HID socket %1: %2; connection closed").arg(path_, why));
    }
    in_.clear();
    if (socket_)
        socket_->abort();
    // abort() may or may not report the disconnection; make sure it counts once.
    OnDisconnected();
}

void SocketBus::OnDisconnected() {
    if (!connected_)
        return;
    connected_ = false;
    Enqueue(Frame{kConnectionClosed, {}});
}

void SocketBus::Enqueue(Frame frame) {
    queue_.push_back(std::move(frame));
    ScheduleDrain();
}

void SocketBus::ScheduleDrain() {
    if (drainPosted_ || queue_.empty() || inFlight_ > 0 || starting_)
        return;
    drainPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        &context_,
        [this, alive] {
            if (auto a = alive.lock(); a && *a)
                Drain();
        },
        Qt::QueuedConnection);
}

void SocketBus::Drain() {
    drainPosted_ = false;
    while (!queue_.empty() && inFlight_ == 0) {
        Frame f = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(f);
    }
}

void SocketBus::Dispatch(const Frame& f) {
    if (listener_ == nullptr)
        return;
    const uint8_t* p = f.payload.data();
    switch (f.type) {
        case kAdded: {
            const uint32_t handle = core::GetU32LE(p);
            HidBusDeviceInfo info;
            info.vendorId = core::GetU16LE(p + 4);
            info.productId = core::GetU16LE(p + 6);
            info.versionNumber = core::GetU16LE(p + 8);
            info.busAddress = core::GetU32LE(p + 10);
            const std::size_t nameLength = core::GetU16LE(p + 14);
            info.productName = QString::fromUtf8(reinterpret_cast<const char*>(p + 16),
                                                 static_cast<qsizetype>(nameLength));
            const std::size_t descriptorLength = core::GetU16LE(p + 16 + nameLength);
            const uint8_t* d = p + 18 + nameLength;
            info.reportDescriptor.assign(d, d + descriptorLength);
            info.location = QStringLiteral("%1 #%2").arg(path_).arg(handle);
            present_.insert(handle);
            listener_->BusDeviceAdded(handle, info);
            break;
        }
        case kRemoved: {
            const uint32_t handle = core::GetU32LE(p);
            if (present_.erase(handle) != 0)
                listener_->BusDeviceRemoved(handle);
            break;
        }
        case kInput: {
            const uint32_t handle = core::GetU32LE(p);
            if (present_.count(handle) != 0 && f.payload.size() > 4) {
                listener_->BusInputReport(handle, {p + 4, f.payload.size() - 4});
            }
            break;
        }
        case kConnectionClosed: {
            const auto gone = present_;
            present_.clear();
            for (uint32_t handle : gone)
                listener_->BusDeviceRemoved(handle);
            if (!failed_) {
                listener_->BusMessage(
                    QStringLiteral("HID socket %1 closed by the peer").arg(path_));
            }
            break;
        }
        default:
            break;
    }
}

int SocketBus::Request(uint8_t type, uint32_t handle, std::span<const uint8_t> extra,
                       std::vector<uint8_t>* data) {
    if (!connected_ || !socket_)
        return -ENODEV;
    const std::size_t size = 1 + 8 + extra.size();
    if (size > kMaxFrameSize)
        return -EINVAL;
    const uint32_t seq = nextSeq_++;
    std::vector<uint8_t> frame(4 + size);
    core::PutU32LE(frame.data(), static_cast<uint32_t>(size));
    frame[4] = type;
    core::PutU32LE(frame.data() + 5, seq);
    core::PutU32LE(frame.data() + 9, handle);
    std::copy(extra.begin(), extra.end(), frame.begin() + 13);
    replies_[seq] = Reply{};
    ++inFlight_;
    socket_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    socket_->flush();
    WaitUntil(
        [this, seq] {
            auto it = replies_.find(seq);
            return !connected_ || (it != replies_.end() && it->second.done);
        },
        kReplyTimeoutMs);
    --inFlight_;
    Reply reply = std::move(replies_[seq]);
    replies_.erase(seq);
    ScheduleDrain();
    if (!reply.done)
        return connected_ ? -ETIMEDOUT : -ENODEV;
    if (data != nullptr)
        *data = std::move(reply.data);
    return reply.result;
}

int SocketBus::Open(uint64_t id, bool /*write*/) {
    return Request(kOpen, static_cast<uint32_t>(id), {}, nullptr);
}

void SocketBus::Close(uint64_t id) {
    Request(kClose, static_cast<uint32_t>(id), {}, nullptr);
}

int SocketBus::Write(uint64_t id, std::span<const uint8_t> report) {
    return Request(kWrite, static_cast<uint32_t>(id), report, nullptr);
}

int SocketBus::SetFeature(uint64_t id, std::span<const uint8_t> report) {
    return Request(kSetFeature, static_cast<uint32_t>(id), report, nullptr);
}

int SocketBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    if (report.empty() || report.size() > 0xFFFF)
        return -EINVAL;
    uint8_t extra[3];
    core::PutU16LE(extra, static_cast<uint16_t>(report.size()));
    extra[2] = report[0];
    std::vector<uint8_t> data;
    const int r = Request(kGetFeature, static_cast<uint32_t>(id), extra, &data);
    if (r < 0)
        return r;
    const std::size_t n = std::min({data.size(), report.size(), static_cast<std::size_t>(r)});
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n), report.begin());
    std::fill(report.begin() + static_cast<std::ptrdiff_t>(n), report.end(), 0);
    return static_cast<int>(n);
}

}  // namespace plat
