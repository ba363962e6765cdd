#pragma once
// Server side of the HID socket protocol: serves device models to clients over a
// Unix-domain socket. Faults can be injected per request so that tests see a peer that
// answers late, not at all, with a stall, with the wrong report, or hangs up.
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/hid_socket_frames.h"
#include "sim/device_model.h"
#include "sim/model_ticker.h"

namespace sim {

// A request as received; the type is one of core::hidsocket's request types.
using ServerRequest = core::hidsocket::Request;

struct Fault {
    enum class Kind {
        None,           // answer normally
        Delay,          // run the transfer, reply after delayMs
        NoAnswer,       // run nothing, never reply
        Result,         // reply with result (-32 for a stall) without the model
        WrongReportId,  // GET_FEATURE: the answer's byte 0 is another report id
        Disconnect,     // hang up instead of answering
        BadFrame,       // answer with a frame of a type the protocol does not have
    };
    Kind kind = Kind::None;
    uint32_t delayMs = 0;
    int32_t result = 0;
};

class SocketServer : public QObject {
public:
    explicit SocketServer(QObject* parent = nullptr);
    ~SocketServer() override;

    // Replaces a stale socket file at path. False with errorString() on failure.
    bool Listen(const QString& path);
    QString errorString() const { return server_.errorString(); }

    // Returns the device's handle (never reused), announced to every client; 0 while the
    // model is absent by itself (it is announced when it comes, with a new handle each
    // time it returns).
    uint32_t Plug(const std::shared_ptr<DeviceModel>& model);
    // The device leaves for good (by handle, or by model whether present or not).
    bool Unplug(uint32_t handle);
    bool UnplugModel(const DeviceModel* model);
    std::vector<uint32_t> Handles() const;
    DeviceModel* Model(uint32_t handle) const;

    // Asked for every request before it is served.
    std::function<Fault(const ServerRequest&)> faultHook;
    // Every request as received, for tests that check what a client sent.
    std::function<void(const ServerRequest&)> requestObserver;

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    void DisconnectClients();
    // Sends bytes as they are to every client (protocol error tests).
    void SendRaw(const std::vector<uint8_t>& bytes);

private:
    struct Client {
        QLocalSocket* socket = nullptr;
        core::hidsocket::FrameSplitter in;
        std::deque<ServerRequest> requests;
        std::set<uint32_t> opened;
        bool serving = false;                         // a request is being answered
        std::vector<std::vector<uint8_t>> heldInput;  // INPUT frames to send after the reply
    };
    struct Device {
        std::shared_ptr<DeviceModel> model;
    };

    void OnNewConnection();
    void OnReadyRead(Client* c);
    void Drop(Client* c);
    void ServeNext(Client* c);
    void Finish(Client* c, uint32_t seq, int32_t result, const std::vector<uint8_t>& data,
                bool reply);
    int32_t Execute(Client* c, const ServerRequest& r, std::vector<uint8_t>& data,
                    bool wrongReportId);
    void Send(Client* c, const std::vector<uint8_t>& frame);
    void SendAdded(Client* c, uint32_t handle);
    void OnModelInput(const DeviceModel* model, std::vector<uint8_t> report);
    uint32_t HandleOf(const DeviceModel* model) const;
    void SetPresent(DeviceModel* model, bool present);
    bool Alive(Client* c) const;

    QLocalServer server_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::map<uint32_t, Device> devices_;                // on the bus now
    std::vector<std::shared_ptr<DeviceModel>> models_;  // hosted, present or not
    uint32_t nextHandle_ = 1;
    ModelTicker ticker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim
