#pragma once
// Client side of the HID socket protocol: the bus is served by another process over a
// Unix-domain stream socket. Requests wait for their reply while the event loop runs;
// frames that arrive meanwhile are kept and handed on, in order, after the request has
// returned, as reads of a node and udev events would arrive. A connection that ends
// after the start (the peer went away, or broke the protocol) is like an unplug of every
// device: the bus connects again after a pause that doubles up to a bound, and the
// devices of the new connection arrive as new devices.
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/hid_socket_frames.h"
#include "platform/hid/hid_bus.h"

namespace plat {

// The pause before connecting again: doubled after each attempt up to the bound, and
// back at the first once a connection has lasted stableMs.
struct SocketBusRetry {
    uint32_t firstMs = 250;
    uint32_t maxMs = 8000;
    uint32_t stableMs = 5000;
};

class SocketBus final : public HidBus {
public:
    static constexpr uint32_t kReplyTimeoutMs = 1000;
    // Once a request went unanswered, the next ones wait only this long until the peer
    // sends anything again: a peer that has stopped answering costs one full timeout,
    // not one per request.
    static constexpr uint32_t kStalledReplyTimeoutMs = 100;
    // Frames kept for delivery at most; more is a peer flooding the client.
    static constexpr std::size_t kMaxQueuedFrames = 65536;
    using Retry = SocketBusRetry;
    explicit SocketBus(QString path, Retry retry = Retry{});
    ~SocketBus() override;

    bool Start(HidBusListener* listener) override;
    int Open(uint64_t id, bool write) override;
    void Close(uint64_t id) override;
    int Write(uint64_t id, std::span<const uint8_t> report) override;
    int SetFeature(uint64_t id, std::span<const uint8_t> report) override;
    int GetFeature(uint64_t id, std::span<uint8_t> report) override;
    QString CallName(HidCall call) const override;

    bool IsConnected() const { return connected_; }
    // Connections made so far after the first.
    int Reconnections() const { return static_cast<int>(generation_); }

private:
    // A received frame waiting to be dispatched (or the closed connection).
    struct QueuedFrame {
        uint8_t type;
        std::vector<uint8_t> payload;
    };
    struct PendingReply {
        bool done = false;
        int32_t result = 0;
        std::vector<uint8_t> data;
    };

    void OnReadyRead();
    void OnDisconnected();
    bool ParseFrames();  // false on a protocol error
    bool HandleFrame(uint8_t type, std::vector<uint8_t> payload);
    void Enqueue(QueuedFrame frame);
    void ScheduleDrain();
    void Drain();
    void Dispatch(const QueuedFrame& frame);
    void Fail(const QString& why);
    int Request(uint8_t type, uint64_t id, std::span<const uint8_t> extra,
                std::vector<uint8_t>* data);
    void MakeSocket();
    void ScheduleReconnect();
    void Reconnect();
    void OnConnected();
    // Bus ids: the handle, with the number of the connection above it, so that a handle a
    // later connection reuses is a new device.
    uint64_t IdOf(uint32_t handle) const { return (uint64_t{generation_} << 32) | handle; }

    QString path_;
    QObject context_;
    std::unique_ptr<QLocalSocket> socket_;
    HidBusListener* listener_ = nullptr;
    core::hidsocket::FrameSplitter frames_;
    bool connected_ = false;
    bool helloSeen_ = false;
    bool starting_ = false;
    bool failed_ = false;
    bool stalled_ = false;  // the last request timed out and nothing came since
    uint32_t nextSeq_ = 1;
    int inFlight_ = 0;
    std::map<uint32_t, PendingReply> replies_;
    std::deque<QueuedFrame> queue_;
    bool drainPosted_ = false;
    std::set<uint32_t> seenHandles_;  // every handle ever added (never reused)
    std::set<uint32_t> present_;      // handles added and not removed, as delivered
    uint32_t generation_ = 0;         // of the current connection; 0 for the first
    bool started_ = false;            // Start succeeded: a lost connection is made again
    bool connecting_ = false;
    uint32_t connectedTick_ = 0;
    Retry retry_;
    uint32_t retryMs_ = 0;
    int attempt_ = 0;
    std::unique_ptr<QTimer> retryTimer_;
    std::unique_ptr<QTimer> helloTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat
