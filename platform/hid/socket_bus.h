#pragma once
// Client side of the HID socket protocol: the bus is served by another process over a
// Unix-domain stream socket. Requests wait for their reply while the event loop runs;
// frames that arrive meanwhile are kept and handed on, in order, after the request has
// returned, as reads of a node and udev events would arrive.
#include <QLocalSocket>
#include <QObject>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/hid_socket_frames.h"
#include "platform/hid/hid_bus.h"

namespace plat {

class SocketBus final : public HidBus {
public:
    static constexpr uint32_t kReplyTimeoutMs = 1000;
    // Once a request went unanswered, the next ones wait only this long until the peer
    // sends anything again: a peer that has stopped answering costs one full timeout,
    // not one per request.
    static constexpr uint32_t kStalledReplyTimeoutMs = 100;

    explicit SocketBus(QString path);
    ~SocketBus() override;

    bool Start(HidBusListener* listener) override;
    int Open(uint64_t id, bool write) override;
    void Close(uint64_t id) override;
    int Write(uint64_t id, std::span<const uint8_t> report) override;
    int SetFeature(uint64_t id, std::span<const uint8_t> report) override;
    int GetFeature(uint64_t id, std::span<uint8_t> report) override;
    QString CallName(HidCall call) const override;

    bool IsConnected() const { return connected_; }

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
    int Request(uint8_t type, uint32_t handle, std::span<const uint8_t> extra,
                std::vector<uint8_t>* data);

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
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat
