/*
 * Serves device models to local socket clients as framed messages. A new client gets a hello and
 * the devices present; its requests are then split from the byte stream, queued and run one at a
 * time against the model behind a handle. Input reports travel the other way, to clients that have
 * opened the device, and wait while such a client has a request in progress. A plugged model stays
 * known while it is off the bus, but has a handle only while present. Hooks can observe requests
 * or inject faults before they reach a model.
 */
#include "sim/socket_server.h"

#include <algorithm>
#include <cerrno>

#include "core/byte_order.h"
#include "sim/model_presence.h"

namespace sim {

using namespace core::hidsocket;

SocketServer::SocketServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
}

// Clearing the alive flag tells delayed answers that the server is gone.
SocketServer::~SocketServer() {
    *alive_ = false;
    for (auto& m : models_) {
        // The models are shared and may outlive the server, so callbacks that capture it must be
        // removed.
        m->SetInputSink(nullptr);
        WatchPresence(*m, nullptr);
    }
    for (auto& c : clients_) {
        // Disconnecting first keeps abort from signalling Drop, which would change clients_ during
        // this loop.
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool SocketServer::Listen(const QString& path) {
    // A socket file left by a dead process would make listen fail. The access option takes effect
    // only if it is set before listening.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(path);
}

// Returns 0 for a null or already plugged model, and also for one that is off the bus now. That
// last one is still added and gets a handle when it returns.
uint32_t SocketServer::Plug(const std::shared_ptr<DeviceModel>& model) {
    if (!model || std::find(models_.begin(), models_.end(), model) != models_.end())
        return 0;
    DeviceModel* raw = model.get();
    models_.push_back(model);
    // The callbacks hold a raw pointer, since a shared one stored in the model would make it own
    // itself.
    model->SetInputSink(
        [this, raw](std::vector<uint8_t> report) { OnModelInput(raw, std::move(report)); });
    WatchPresence(*model, [this, raw](bool present) { SetPresent(raw, present); });
    SetPresent(raw, ModelPresent(*model));
    ticker_.Add(model);
    return HandleOf(raw);
}

uint32_t SocketServer::HandleOf(const DeviceModel* model) const {
    for (const auto& [h, d] : devices_) {
        if (d.model.get() == model)
            return h;
    }
    return 0;
}

void SocketServer::SetPresent(DeviceModel* model, bool present) {
    const uint32_t current = HandleOf(model);
    // A repeated report of the same presence does nothing, so clients see no doubled messages.
    if ((current != 0) == present)
        return;
    if (present) {
        auto it = std::find_if(models_.begin(), models_.end(),
                               [model](const auto& m) { return m.get() == model; });
        if (it == models_.end())
            return;
        // A returning model gets a new number, so requests that still carry its old handle fail
        // and clients must open it again.
        const uint32_t handle = nextHandle_++;
        devices_[handle] = Device{*it};
        for (auto& c : clients_)
            SendAdded(c.get(), handle);
        return;
    }
    devices_.erase(current);
    const std::vector<uint8_t> frame = EncodeRemoved(current);
    for (auto& c : clients_) {
        c->opened.erase(current);
        Send(c.get(), frame);
    }
}

bool SocketServer::UnplugModel(const DeviceModel* model) {
    auto it = std::find_if(models_.begin(), models_.end(),
                           [model](const auto& m) { return m.get() == model; });
    if (it == models_.end())
        return false;
    // This copy keeps the model alive while both containers let go of it; the caller's raw pointer
    // may come from one of them.
    const auto keep = *it;
    SetPresent(keep.get(), false);
    keep->SetInputSink(nullptr);
    WatchPresence(*keep, nullptr);
    models_.erase(it);
    ticker_.Remove(keep.get());
    return true;
}

bool SocketServer::Unplug(uint32_t handle) {
    auto it = devices_.find(handle);
    if (it == devices_.end())
        return false;
    return UnplugModel(it->second.model.get());
}

std::vector<uint32_t> SocketServer::Handles() const {
    std::vector<uint32_t> list;
    for (const auto& [h, d] : devices_)
        list.push_back(h);
    return list;
}

DeviceModel* SocketServer::Model(uint32_t handle) const {
    auto it = devices_.find(handle);
    return it != devices_.end() ? it->second.model.get() : nullptr;
}

void SocketServer::Send(Client* c, const std::vector<uint8_t>& frame) {
    c->socket->write(reinterpret_cast<const char*>(frame.data()),
                     static_cast<qint64>(frame.size()));
    c->socket->flush();
}

// Writes the bytes as given, without framing them, to all clients whether or not they opened a
// device.
void SocketServer::SendRaw(const std::vector<uint8_t>& bytes) {
    for (auto& c : clients_) {
        c->socket->write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size()));
        c->socket->flush();
    }
}

void SocketServer::SendAdded(Client* c, uint32_t handle) {
    const DeviceIdentity& id = devices_.at(handle).model->Identity();
    Added a;
    a.handle = handle;
    a.vendorId = id.vendorId;
    a.productId = id.productId;
    a.versionNumber = id.versionNumber;
    a.busAddress = id.busAddress;
    a.productName = id.productName;
    a.reportDescriptor = id.reportDescriptor;
    Send(c, EncodeAdded(a));
}

void SocketServer::OnNewConnection() {
    // One signal can stand for several waiting connections, so the loop empties the queue.
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        client->socket = s;
        Client* c = client.get();
        clients_.push_back(std::move(client));
        connect(s, &QLocalSocket::readyRead, this, [this, c] { OnReadyRead(c); });
        connect(s, &QLocalSocket::disconnected, this, [this, c] { Drop(c); });
        Send(c, EncodeHello());
        for (const auto& [h, d] : devices_)
            SendAdded(c, h);
    }
}

// Compares addresses without following the pointer, so it may be asked about a client that has
// been deleted.
bool SocketServer::Alive(Client* c) const {
    return std::any_of(clients_.begin(), clients_.end(),
                       [c](const std::unique_ptr<Client>& p) { return p.get() == c; });
}

void SocketServer::Drop(Client* c) {
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->get() == c) {
            QLocalSocket* s = c->socket;
            // Without this, abort would signal disconnected and enter Drop again. Deletion is
            // deferred because Drop can run inside one of the socket's own signals.
            s->disconnect(this);
            s->abort();
            s->deleteLater();
            clients_.erase(it);
            return;
        }
    }
}

void SocketServer::DisconnectClients() {
    while (!clients_.empty())
        Drop(clients_.front().get());
}

void SocketServer::OnReadyRead(Client* c) {
    const QByteArray chunk = c->socket->readAll();
    // A chunk can end in mid-frame; the splitter keeps the rest until more arrives.
    c->in.Append({reinterpret_cast<const uint8_t*>(chunk.constData()),
                  static_cast<std::size_t>(chunk.size())});
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    for (;;) {
        const FrameSplitter::Status status = c->in.Next(type, payload);
        if (status == FrameSplitter::Status::NeedMore)
            break;
        std::optional<ServerRequest> r;
        if (status == FrameSplitter::Status::Frame)
            r = DecodeRequest(type, payload);
        // Reached for a broken frame as well as for a request that does not decode. Either ends
        // the connection, and requests queued from the same chunk are dropped with it.
        if (!r) {
            Drop(c);
            return;
        }
        if (requestObserver)
            requestObserver(*r);
        c->requests.push_back(std::move(*r));
    }
    // If a delayed answer is still outstanding this returns at once, and the new requests wait
    // their turn.
    ServeNext(c);
}

int32_t SocketServer::Execute(Client* c, const ServerRequest& r, std::vector<uint8_t>& data,
                              bool wrongReportId) {
    auto it = devices_.find(r.handle);
    if (it == devices_.end())
        return -ENODEV;
    // A shared copy, so the model survives being unplugged during its own transfer.
    auto model = it->second.model;
    // Open and close come before the opened check; closing a device that was not open also
    // succeeds.
    switch (r.type) {
        case kOpen:
            c->opened.insert(r.handle);
            return 0;
        case kClose:
            c->opened.erase(r.handle);
            return 0;
        default:
            break;
    }
    if (c->opened.count(r.handle) == 0)
        return -ENODEV;
    switch (r.type) {
        case kWrite:
            if (r.body.empty())
                return -EINVAL;
            return model->WriteOutput(r.body);
        case kSetFeature:
            if (r.body.empty())
                return -EINVAL;
            return model->SetFeature(r.body);
        case kGetFeature: {
            // The body holds a little-endian length and then the report id: 1F 00 13 asks for 31
            // bytes of report 19.
            const uint16_t length = core::GetU16LE(r.body.data());
            if (length == 0)
                return -EINVAL;
            std::vector<uint8_t> buffer(length, 0);
            buffer[0] = r.body[2];
            const int result = model->GetFeature(buffer);
            if (result > 0) {
                // The model may fill less than was asked for; the client gets just the part that
                // was filled.
                buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(result), length));
                if (wrongReportId)
                    buffer[0] = static_cast<uint8_t>(buffer[0] + 1);
                data = std::move(buffer);
            }
            return result;
        }
        default:
            return -EINVAL;
    }
}

void SocketServer::ServeNext(Client* c) {
    while (!c->serving && !c->requests.empty()) {
        ServerRequest r = std::move(c->requests.front());
        c->requests.pop_front();
        // Disconnect, NoAnswer, BadFrame and Result act before Execute, so the model does not see
        // those requests.
        const Fault fault = faultHook ? faultHook(r) : Fault{};
        if (fault.kind == Fault::Kind::Disconnect) {
            Drop(c);
            return;
        }
        if (fault.kind == Fault::Kind::NoAnswer)
            continue;
        if (fault.kind == Fault::Kind::BadFrame) {
            Send(c, EncodeFrame(0x7F, std::vector<uint8_t>{0}));
            continue;
        }
        // From here until Finish, input for this client is held back.
        c->serving = true;
        std::vector<uint8_t> data;
        int32_t result = 0;
        if (fault.kind == Fault::Kind::Result) {
            result = fault.result;
        } else {
            result = Execute(c, r, data, fault.kind == Fault::Kind::WrongReportId);
            // The transfer may have given a model work that is due soon, so the timer is set
            // again.
            ticker_.Update();
        }
        // The client may have been dropped during the transfer, and then c must not be touched.
        if (!Alive(c))
            return;
        // The model has already acted; only the reply waits. Leaving with serving set blocks the
        // client's later requests, so replies keep their order, and the timer resumes the queue.
        if (fault.kind == Fault::Kind::Delay) {
            std::weak_ptr<bool> alive = alive_;
            const uint32_t seq = r.seq;
            QTimer::singleShot(static_cast<int>(fault.delayMs), Qt::PreciseTimer, this,
                               [this, c, seq, result, data, alive] {
                                   // The server is tested first, because Alive reads its client
                                   // list.
                                   if (auto a = alive.lock(); !a || !*a || !Alive(c))
                                       return;
                                   Finish(c, seq, result, data, true);
                                   ServeNext(c);
                               });
            return;
        }
        Finish(c, r.seq, result, data, true);
    }
}

void SocketServer::Finish(Client* c, uint32_t seq, int32_t result, const std::vector<uint8_t>& data,
                          bool reply) {
    if (reply) {
        std::vector<uint8_t> frame = EncodeReply(seq, result, data);
        // An answer too large for a frame still ends the client's wait.
        if (frame.empty())
            frame = EncodeReply(seq, -EIO);
        Send(c, frame);
    }
    c->serving = false;
    // Input a request caused goes out after that request's reply.
    auto held = std::move(c->heldInput);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    c->heldInput.clear();
    for (const auto& frame : held)
        Send(c, frame);
}

// Reports from a model without a handle are discarded, not kept for its return.
void SocketServer::OnModelInput(const DeviceModel* model, std::vector<uint8_t> report) {
    const uint32_t handle = HandleOf(model);
    if (handle == 0 || report.empty())
        return;
    const std::vector<uint8_t> frame = EncodeInput(handle, report);
    if (frame.empty())
        return;
    for (auto& c : clients_) {
        if (c->opened.count(handle) == 0)
            continue;
        if (c->serving) {
            c->heldInput.push_back(frame);
        } else {
            Send(c.get(), frame);
        }
    }
}

}  // namespace sim
