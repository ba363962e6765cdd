/*
 * Presents the devices of a peer on a local socket as a HID bus. OnReadyRead splits the bytes into
 * frames; a reply settles the waiting Request at once, while device and input frames wait in
 * queue_ until Drain hands them to the listener from the event loop, with no request in flight.
 * The end of a connection is queued like a frame, so it takes effect after what arrived before it.
 * After a successful Start a timer reconnects with growing pauses, and generation_ in the upper
 * half of an id tells the connections apart.
 */
#include "platform/hid/socket_bus.h"

#include <QMetaObject>
#include <cerrno>

#include "core/byte_order.h"
#include "core/hid_socket_frames.h"
#include "platform/ui/event_pump.h"

namespace plat {

using namespace core::hidsocket;

namespace {

// Internal queue marker: the connection ended; every device counts as removed.
constexpr uint8_t kConnectionClosed = 0xFF;

}  // namespace

SocketBus::SocketBus(QString path, Retry retry)
    : path_(std::move(path)), retry_(retry), retryMs_(retry.firstMs) {}

SocketBus::~SocketBus() {
    *alive_ = false;
    retryTimer_.reset();
    helloTimer_.reset();
    if (socket_) {
        // Cut off first, because abort() can emit disconnected, and OnDisconnected would then run
        // on a bus that is being destroyed.
        QObject::disconnect(socket_.get(), nullptr, &context_, nullptr);
        socket_->abort();
    }
}

void SocketBus::MakeSocket() {
    if (socket_) {
        // The old socket must not report its end any more; it would be taken for the end of the
        // new connection.
        QObject::disconnect(socket_.get(), nullptr, &context_, nullptr);
        socket_->abort();
    }
    socket_ = std::make_unique<QLocalSocket>();
    QObject::connect(socket_.get(), &QLocalSocket::readyRead, &context_, [this] { OnReadyRead(); });
    QObject::connect(socket_.get(), &QLocalSocket::disconnected, &context_,
                     [this] { OnDisconnected(); });
}

// Blocks until the peer has greeted or the time is up, pumping events meanwhile. The listener
// hears of the first devices before this returns.
bool SocketBus::Start(HidBusListener* listener) {
    listener_ = listener;
    MakeSocket();
    socket_->connectToServer(path_, QIODevice::ReadWrite);
    if (!socket_->waitForConnected(static_cast<int>(kReplyTimeoutMs))) {
        listener_->BusMessage(QStringLiteral("Cannot connect to the HID socket %1: %2")
                                  .arg(path_, socket_->errorString()));
        socket_.reset();
        return false;
    }
    connected_ = true;
    connectedTick_ = TickCount();
    // Keeps ScheduleDrain from posting while events are pumped here, so the announced devices stay
    // in the queue for the loop below.
    starting_ = true;
    WaitUntil([this] { return helloSeen_ || !connected_; }, kReplyTimeoutMs);
    // The devices announced right behind the greeting count as present at enumeration.
    for (int i = 0; i < 16 && helloSeen_ && connected_ && socket_; ++i) {
        // A zero timeout takes just what has already arrived, and OnReadyRead runs from inside the
        // call. The limit of 16 rounds keeps a peer that goes on sending from holding up the
        // start.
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
        // Taken off the queue before Dispatch, since the listener may send a request at once, and
        // the events pumped for it can add frames. The loop stops at the first frame of another
        // type, so the order is kept.
        QueuedFrame f = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(f);
    }
    // From here on a lost connection is retried; ScheduleReconnect does nothing before.
    started_ = true;
    // Frames left in the queue were held back by starting_, and nothing else would post a drain
    // for them.
    ScheduleDrain();
    return true;
}

void SocketBus::OnReadyRead() {
    if (!socket_)
        return;
    const QByteArray chunk = socket_->readAll();
    // Bytes of whatever kind show that the peer is alive, so the next request waits the normal
    // time again.
    if (!chunk.isEmpty())
        stalled_ = false;
    // A chunk may end in the middle of a frame. The splitter keeps the rest until the next chunk
    // completes it.
    frames_.Append({reinterpret_cast<const uint8_t*>(chunk.constData()),
                    static_cast<std::size_t>(chunk.size())});
    ParseFrames();
}

bool SocketBus::ParseFrames() {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    for (;;) {
        switch (frames_.Next(type, payload)) {
            case FrameSplitter::Status::NeedMore:
                return true;
            case FrameSplitter::Status::Error:
                Fail(QStringLiteral("frame size out of range"));
                return false;
            case FrameSplitter::Status::Frame:
                // After a failure the connection is closed and frames_ is cleared, so parsing has
                // to stop at once.
                if (!HandleFrame(type, std::move(payload)))
                    return false;
                break;
        }
    }
}

// Checks a frame fully before it is queued: Dispatch decodes the same payload again and uses the
// result without a test. False means that Fail has closed the connection.
bool SocketBus::HandleFrame(uint8_t type, std::vector<uint8_t> payload) {
    if (!helloSeen_ && type != kHello) {
        Fail(QStringLiteral("first frame is not HELLO"));
        return false;
    }
    bool complete = false;
    switch (type) {
        case kHello:
            if (const auto version = DecodeHello(payload)) {
                if (*version != kProtocolVersion) {
                    Fail(QStringLiteral("protocol version %1 not supported").arg(*version));
                    return false;
                }
                helloSeen_ = true;
                if (helloTimer_)
                    helloTimer_->stop();
                // generation_ is 0 during the connection made by Start and grows with each
                // reconnection, so the first greeting brings no message.
                if (generation_ > 0 && listener_ != nullptr)
                    listener_->BusMessage(
                        QStringLiteral("HID socket %1: connected again").arg(path_));
                return true;
            }
            break;
        case kAdded:
            if (const auto added = DecodeAdded(payload)) {
                // The handle is the lower half of the device id. Reusing one within a connection
                // would give a new device the id of an old one, so handles stay in seenHandles_
                // even after removal.
                if (added->handle == 0 || seenHandles_.count(added->handle) != 0) {
                    Fail(QStringLiteral("device handle %1 is zero or reused").arg(added->handle));
                    return false;
                }
                seenHandles_.insert(added->handle);
                complete = true;
            }
            break;
        case kRemoved:
            complete = DecodeRemoved(payload).has_value();
            break;
        case kInput:
            complete = DecodeInput(payload).has_value();
            break;
        case kReply:
            // Replies skip the queue, which stands still while a request is in flight; a queued
            // reply would not reach the Request that waits for it.
            if (auto reply = DecodeReply(payload)) {
                auto it = replies_.find(reply->seq);
                // A reply to a request that already timed out is dropped.
                if (it != replies_.end() && !it->second.done) {
                    it->second.done = true;
                    it->second.result = reply->result;
                    it->second.data = std::move(reply->data);
                }
                return true;
            }
            break;
        default:
            Fail(QStringLiteral("unknown frame type 0x%1").arg(type, 2, 16, QLatin1Char('0')));
            return false;
    }
    if (!complete) {
        Fail(QStringLiteral("frame type 0x%1 too short").arg(type, 2, 16, QLatin1Char('0')));
        return false;
    }
    // Frames wait while a request does; a peer that sends them faster than a stalled run
    // of requests lets them out would grow the queue without end.
    if (queue_.size() >= kMaxQueuedFrames) {
        Fail(QStringLiteral("more than %1 frames waiting to be handled").arg(kMaxQueuedFrames));
        return false;
    }
    Enqueue(QueuedFrame{type, std::move(payload)});
    return true;
}

void SocketBus::Fail(const QString& why) {
    if (failed_)
        return;
    // Set before abort(), which may come back through OnDisconnected. Dispatch also reads it, to
    // leave out the message that the peer closed the connection.
    failed_ = true;
    if (listener_ != nullptr) {
        listener_->BusMessage(
            QStringLiteral("HID socket %1: %2; connection closed").arg(path_, why));
    }
    // What is left of a broken stream must not be parsed as frames.
    frames_.Clear();
    if (socket_)
        socket_->abort();
    // abort() may or may not report the disconnection; make sure it counts once.
    OnDisconnected();
}

void SocketBus::OnDisconnected() {
    if (!connected_)
        return;
    // This flag makes the end count once, whether it comes from the socket's signal, from Fail or
    // from both. It also ends the wait of a running Request.
    connected_ = false;
    Enqueue(QueuedFrame{kConnectionClosed, {}});
}

// The listener is not called from here, as this may run deep inside a request's wait; it hears of
// the frame from the event loop.
void SocketBus::Enqueue(QueuedFrame frame) {
    queue_.push_back(std::move(frame));
    ScheduleDrain();
}

void SocketBus::ScheduleDrain() {
    // One posted call is enough for the whole queue. While a request or the start holds it back,
    // nothing is posted, so both call this again when they finish.
    if (drainPosted_ || queue_.empty() || inFlight_ > 0 || starting_)
        return;
    drainPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        &context_,
        [this, alive] {
            // The destructor sets the flag to false, so a call still waiting in the event loop
            // does not touch a destroyed bus.
            if (auto a = alive.lock(); a && *a)
                Drain();
        },
        Qt::QueuedConnection);
}

void SocketBus::Drain() {
    // Cleared first, so that frames queued while the listener is being called can post the next
    // drain.
    drainPosted_ = false;
    // A drain posted before a request began may run while that request pumps events. It then
    // leaves the queue alone, and Request posts another at its end.
    while (!queue_.empty() && inFlight_ == 0) {
        QueuedFrame f = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(f);
    }
}

void SocketBus::Dispatch(const QueuedFrame& f) {
    if (listener_ == nullptr)
        return;
    switch (f.type) {
        case kAdded: {
            const auto a = DecodeAdded(f.payload);
            HidBusDeviceInfo info;
            info.vendorId = a->vendorId;
            info.productId = a->productId;
            info.versionNumber = a->versionNumber;
            info.busAddress = a->busAddress;
            info.productName = QString::fromUtf8(a->productName.data(),
                                                 static_cast<qsizetype>(a->productName.size()));
            info.reportDescriptor = a->reportDescriptor;
            info.location = QStringLiteral("%1 #%2").arg(path_).arg(a->handle);
            present_.insert(a->handle);
            listener_->BusDeviceAdded(IdOf(a->handle), info);
            break;
        }
        case kRemoved: {
            const uint32_t handle = *DecodeRemoved(f.payload);
            // A handle that is not present, because it was unknown or already removed, is passed
            // over, so the listener gets one removal per device.
            if (present_.erase(handle) != 0)
                listener_->BusDeviceRemoved(IdOf(handle));
            break;
        }
        case kInput: {
            const auto input = DecodeInput(f.payload);
            // Input that comes after the removal, or without data, is dropped here.
            if (present_.count(input->first) != 0 && !input->second.empty())
                listener_->BusInputReport(IdOf(input->first), input->second);
            break;
        }
        case kConnectionClosed: {
            // The loop walks a copy, so the devices already count as gone when the listener hears
            // of the first removal.
            const auto gone = present_;
            present_.clear();
            for (uint32_t handle : gone)
                listener_->BusDeviceRemoved(IdOf(handle));
            if (!failed_) {
                listener_->BusMessage(
                    QStringLiteral("HID socket %1 closed by the peer").arg(path_));
            }
            ScheduleReconnect();
            break;
        }
        default:
            break;
    }
}

// Sends one request and waits for its reply while pumping events, so other code, even another
// Request, can run before it returns. Gives the peer's result, -ETIMEDOUT when no reply came in
// time, or -ENODEV when the device or the connection is gone.
int SocketBus::Request(uint8_t type, uint64_t id, std::span<const uint8_t> extra,
                       std::vector<uint8_t>* data) {
    // A device of an earlier connection is gone, whatever its handle.
    if (!connected_ || !helloSeen_ || !socket_ || (id >> 32) != generation_)
        return -ENODEV;
    // The upper half was compared with generation_ above; the lower half is the peer's handle. Id
    // 0x0000000200000005 means handle 5 of generation 2.
    const auto handle = static_cast<uint32_t>(id);
    const uint32_t seq = nextSeq_++;
    const std::vector<uint8_t> frame = EncodeRequest(type, seq, handle, extra);
    if (frame.empty())
        return -EINVAL;
    // Registered before the frame is sent, since HandleFrame drops a reply whose number is not
    // found here.
    replies_[seq] = PendingReply{};
    // A counter and not a flag, because requests can nest: the inner one's end must not release
    // the queue while the outer one still waits.
    ++inFlight_;
    socket_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    socket_->flush();
    WaitUntil(
        [this, seq] {
            // Searched by number on each check, since nested requests add and remove entries
            // meanwhile.
            auto it = replies_.find(seq);
            return !connected_ || (it != replies_.end() && it->second.done);
        },
        stalled_ ? kStalledReplyTimeoutMs : kReplyTimeoutMs);
    --inFlight_;
    PendingReply reply = std::move(replies_[seq]);
    // With the entry gone, a reply that arrives too late is ignored.
    replies_.erase(seq);
    // After one timeout, later requests wait kStalledReplyTimeoutMs until the peer sends something
    // or a new connection is tried.
    if (!reply.done && connected_)
        stalled_ = true;
    ScheduleDrain();
    // A reply that came in before the connection ended still counts.
    if (!reply.done)
        return connected_ ? -ETIMEDOUT : -ENODEV;
    if (data != nullptr)
        *data = std::move(reply.data);
    return reply.result;
}

// The write flag is not passed on; the peer gets the same request either way.
int SocketBus::Open(uint64_t id, bool /*write*/) {
    return Request(kOpen, id, {}, nullptr);
}

void SocketBus::Close(uint64_t id) {
    Request(kClose, id, {}, nullptr);
}

int SocketBus::Write(uint64_t id, std::span<const uint8_t> report) {
    return Request(kWrite, id, report, nullptr);
}

int SocketBus::SetFeature(uint64_t id, std::span<const uint8_t> report) {
    return Request(kSetFeature, id, report, nullptr);
}

int SocketBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    // The first byte is read below as the report id, and the size has to fit the two bytes it has
    // in the request.
    if (report.empty() || report.size() > 0xFFFF)
        return -EINVAL;
    uint8_t extra[3];
    // The wanted size, low byte first, then the report id: 65 bytes of report 4 are sent as 41 00
    // 04 in hex.
    core::PutU16LE(extra, static_cast<uint16_t>(report.size()));
    extra[2] = report[0];
    std::vector<uint8_t> data;
    const int r = Request(kGetFeature, id, extra, &data);
    if (r < 0)
        return r;
    // Neither the data received nor the buffer may be overrun, whatever the peer claims: 10 data
    // bytes, a buffer of 8 and a result of 9 give 8.
    const std::size_t n = std::min({data.size(), report.size(), static_cast<std::size_t>(r)});
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n), report.begin());
    // The rest is zeroed so the caller does not take its own old bytes for part of the answer.
    std::fill(report.begin() + static_cast<std::ptrdiff_t>(n), report.end(), 0);
    return static_cast<int>(n);
}

QString SocketBus::CallName(HidCall call) const {
    switch (call) {
        case HidCall::Open:
            return QStringLiteral("OPEN request");
        case HidCall::Write:
            return QStringLiteral("WRITE request");
        case HidCall::SetFeature:
            return QStringLiteral("SET_FEATURE request");
        case HidCall::GetFeature:
            return QStringLiteral("GET_FEATURE request");
    }
    return {};
}

void SocketBus::ScheduleReconnect() {
    // A start that failed leaves the bus unusable, as its result says.
    if (!started_)
        return;
    if (!retryTimer_) {
        retryTimer_ = std::make_unique<QTimer>();
        retryTimer_->setSingleShot(true);
        QObject::connect(retryTimer_.get(), &QTimer::timeout, &context_, [this] { Reconnect(); });
    }
    // An attempt is already waiting, and a second call must not lengthen the pause or count as
    // another attempt.
    if (retryTimer_->isActive())
        return;
    // Only a connection that greeted and lasted stableMs starts the pauses over. A peer that
    // accepts and soon hangs up keeps facing longer ones.
    if (helloSeen_ && static_cast<uint32_t>(TickCount() - connectedTick_) >= retry_.stableMs) {
        retryMs_ = retry_.firstMs;
        attempt_ = 0;
    }
    ++attempt_;
    if (listener_ != nullptr) {
        listener_->BusMessage(
            QStringLiteral("HID socket %1: connecting again in %2 ms (attempt %3)")
                .arg(path_)
                .arg(retryMs_)
                .arg(attempt_));
    }
    retryTimer_->start(static_cast<int>(retryMs_));
    // With firstMs 500 and maxMs 3000 the pauses are 500, 1000, 2000, 3000 and then 3000 each
    // time.
    retryMs_ = std::min(retryMs_ * 2, retry_.maxMs);
}

// Starts the connection without waiting, unlike Start, because it runs from a timer. OnConnected
// or the error handler carries on.
void SocketBus::Reconnect() {
    MakeSocket();
    // Half a frame of the old connection would put the new stream out of step.
    frames_.Clear();
    failed_ = false;
    helloSeen_ = false;
    stalled_ = false;
    connecting_ = true;
    QObject::connect(socket_.get(), &QLocalSocket::connected, &context_, [this] { OnConnected(); });
    QObject::connect(socket_.get(), &QLocalSocket::errorOccurred, &context_, [this] {
        // Errors after the connection stands are left to OnDisconnected. Clearing the flag makes a
        // failed attempt schedule one retry, even if more errors follow.
        if (!connecting_)
            return;
        connecting_ = false;
        ScheduleReconnect();
    });
    socket_->connectToServer(path_, QIODevice::ReadWrite);
}

void SocketBus::OnConnected() {
    if (!connecting_)
        return;
    connecting_ = false;
    // Handles start afresh with each connection.
    ++generation_;
    // A handle seen on the old connection may come again, as the new generation_ makes its id
    // different.
    seenHandles_.clear();
    connected_ = true;
    connectedTick_ = TickCount();
    if (!helloTimer_) {
        helloTimer_ = std::make_unique<QTimer>();
        helloTimer_->setSingleShot(true);
        QObject::connect(helloTimer_.get(), &QTimer::timeout, &context_, [this] {
            // The timer is not stopped when the connection ends, so it may fire after a
            // disconnection that has already been dealt with.
            if (connected_ && !helloSeen_)
                Fail(QStringLiteral("no HELLO from %1").arg(path_));
        });
    }
    helloTimer_->start(static_cast<int>(kReplyTimeoutMs));
}

}  // namespace plat
