#include "sim/socket_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>

#include "core/byte_order.h"
#include "sim/model_presence.h"

namespace sim {

namespace {

constexpr uint32_t kMaxFrameSize = 65536;

uint32_t NowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(clock.elapsed());
}

void Append16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Append32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

}  // namespace

SocketServer::SocketServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
    // One shot, re-armed from what the models say they need (see UpdateTicker).
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setSingleShot(true);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        const uint32_t now = NowMs();
        const auto models = models_;
        for (auto& m : models)
            m->Tick(now);
        UpdateTicker();
    });
}

SocketServer::~SocketServer() {
    *alive_ = false;
    for (auto& m : models_) {
        m->SetInputSink(nullptr);
        m->SetWakeSink(nullptr);
        WatchPresence(*m, nullptr);
    }
    for (auto& c : clients_) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool SocketServer::Listen(const QString& path) {
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(path);
}

uint32_t SocketServer::Plug(const std::shared_ptr<DeviceModel>& model) {
    if (!model || std::find(models_.begin(), models_.end(), model) != models_.end())
        return 0;
    DeviceModel* raw = model.get();
    models_.push_back(model);
    model->SetInputSink(
        [this, raw](std::vector<uint8_t> report) { OnModelInput(raw, std::move(report)); });
    WatchPresence(*model, [this, raw](bool present) { SetPresent(raw, present); });
    model->SetWakeSink([this] { UpdateTicker(); });
    SetPresent(raw, ModelPresent(*model));
    UpdateTicker();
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
    if ((current != 0) == present)
        return;
    if (present) {
        auto it = std::find_if(models_.begin(), models_.end(),
                               [model](const auto& m) { return m.get() == model; });
        if (it == models_.end())
            return;
        const uint32_t handle = nextHandle_++;
        devices_[handle] = Device{*it};
        for (auto& c : clients_)
            SendAdded(c.get(), handle);
        return;
    }
    devices_.erase(current);
    std::vector<uint8_t> payload;
    Append32(payload, current);
    for (auto& c : clients_) {
        c->opened.erase(current);
        Send(c.get(), wire::kRemoved, payload);
    }
}

bool SocketServer::UnplugModel(const DeviceModel* model) {
    auto it = std::find_if(models_.begin(), models_.end(),
                           [model](const auto& m) { return m.get() == model; });
    if (it == models_.end())
        return false;
    const auto keep = *it;
    SetPresent(keep.get(), false);
    keep->SetInputSink(nullptr);
    keep->SetWakeSink(nullptr);
    WatchPresence(*keep, nullptr);
    models_.erase(it);
    UpdateTicker();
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

void SocketServer::UpdateTicker() {
    uint32_t interval = 0;
    for (const auto& m : models_) {
        const uint32_t i = m->TickIntervalMs();
        if (i > 0 && (interval == 0 || i < interval))
            interval = i;
    }
    if (interval == 0) {
        ticker_.stop();
    } else if (!ticker_.isActive() || ticker_.remainingTime() > static_cast<int>(interval)) {
        ticker_.start(static_cast<int>(interval));
    }
}

void SocketServer::Send(Client* c, uint8_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame;
    Append32(frame, static_cast<uint32_t>(payload.size() + 1));
    frame.push_back(type);
    frame.insert(frame.end(), payload.begin(), payload.end());
    c->socket->write(reinterpret_cast<const char*>(frame.data()),
                     static_cast<qint64>(frame.size()));
    c->socket->flush();
}

void SocketServer::SendRaw(const std::vector<uint8_t>& bytes) {
    for (auto& c : clients_) {
        c->socket->write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size()));
        c->socket->flush();
    }
}

void SocketServer::SendAdded(Client* c, uint32_t handle) {
    const DeviceIdentity& id = devices_.at(handle).model->Identity();
    std::vector<uint8_t> p;
    Append32(p, handle);
    Append16(p, id.vendorId);
    Append16(p, id.productId);
    Append16(p, id.versionNumber);
    Append32(p, id.busAddress);
    const std::size_t nameLength = std::min<std::size_t>(id.productName.size(), 0xFFFF);
    Append16(p, static_cast<uint16_t>(nameLength));
    p.insert(p.end(), id.productName.begin(), id.productName.begin() + nameLength);
    const std::size_t descLength = std::min<std::size_t>(id.reportDescriptor.size(), 0xFFFF);
    Append16(p, static_cast<uint16_t>(descLength));
    p.insert(p.end(), id.reportDescriptor.begin(), id.reportDescriptor.begin() + descLength);
    Send(c, wire::kAdded, p);
}

void SocketServer::OnNewConnection() {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        client->socket = s;
        Client* c = client.get();
        clients_.push_back(std::move(client));
        connect(s, &QLocalSocket::readyRead, this, [this, c] { OnReadyRead(c); });
        connect(s, &QLocalSocket::disconnected, this, [this, c] { Drop(c); });
        std::vector<uint8_t> hello;
        Append16(hello, 1);
        Send(c, wire::kHello, hello);
        for (const auto& [h, d] : devices_)
            SendAdded(c, h);
    }
}

bool SocketServer::Alive(Client* c) const {
    return std::any_of(clients_.begin(), clients_.end(),
                       [c](const std::unique_ptr<Client>& p) { return p.get() == c; });
}

void SocketServer::Drop(Client* c) {
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->get() == c) {
            QLocalSocket* s = c->socket;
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
    c->in.insert(c->in.end(), chunk.begin(), chunk.end());
    std::size_t pos = 0;
    while (c->in.size() - pos >= 4) {
        const uint32_t size = core::GetU32LE(c->in.data() + pos);
        if (size < 1 || size > kMaxFrameSize) {
            Drop(c);
            return;
        }
        if (c->in.size() - pos - 4 < size)
            break;
        const uint8_t* f = c->in.data() + pos + 4;
        pos += 4 + size;
        const uint8_t type = f[0];
        const std::size_t n = size - 1;
        std::size_t need = 8;
        switch (type) {
            case wire::kOpen:
            case wire::kClose:
                break;
            case wire::kWrite:
            case wire::kSetFeature:
                break;
            case wire::kGetFeature:
                need = 11;
                break;
            default:
                Drop(c);
                return;
        }
        if (n < need) {
            Drop(c);
            return;
        }
        ServerRequest r;
        r.type = type;
        r.seq = core::GetU32LE(f + 1);
        r.handle = core::GetU32LE(f + 5);
        r.body.assign(f + 9, f + 1 + n);
        if (requestObserver)
            requestObserver(r);
        c->requests.push_back(std::move(r));
    }
    c->in.erase(c->in.begin(), c->in.begin() + static_cast<std::ptrdiff_t>(pos));
    ServeNext(c);
}

int32_t SocketServer::Execute(Client* c, const ServerRequest& r, std::vector<uint8_t>& data,
                              bool wrongReportId) {
    auto it = devices_.find(r.handle);
    if (it == devices_.end())
        return -ENODEV;
    auto model = it->second.model;
    switch (r.type) {
        case wire::kOpen:
            c->opened.insert(r.handle);
            return 0;
        case wire::kClose:
            c->opened.erase(r.handle);
            return 0;
        default:
            break;
    }
    if (c->opened.count(r.handle) == 0)
        return -ENODEV;
    switch (r.type) {
        case wire::kWrite:
            if (r.body.empty())
                return -EINVAL;
            return model->WriteOutput(r.body);
        case wire::kSetFeature:
            if (r.body.empty())
                return -EINVAL;
            return model->SetFeature(r.body);
        case wire::kGetFeature: {
            const uint16_t length = core::GetU16LE(r.body.data());
            if (length == 0)
                return -EINVAL;
            std::vector<uint8_t> buffer(length, 0);
            buffer[0] = r.body[2];
            const int result = model->GetFeature(buffer);
            if (result > 0) {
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
        const Fault fault = faultHook ? faultHook(r) : Fault{};
        if (fault.kind == Fault::Kind::Disconnect) {
            Drop(c);
            return;
        }
        if (fault.kind == Fault::Kind::NoAnswer)
            continue;
        c->serving = true;
        std::vector<uint8_t> data;
        int32_t result = 0;
        if (fault.kind == Fault::Kind::Result) {
            result = fault.result;
        } else {
            result = Execute(c, r, data, fault.kind == Fault::Kind::WrongReportId);
            UpdateTicker();
        }
        if (!Alive(c))
            return;
        if (fault.kind == Fault::Kind::Delay) {
            std::weak_ptr<bool> alive = alive_;
            const uint32_t seq = r.seq;
            QTimer::singleShot(static_cast<int>(fault.delayMs), Qt::PreciseTimer, this,
                               [this, c, seq, result, data, alive] {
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
        std::vector<uint8_t> p;
        Append32(p, seq);
        Append32(p, static_cast<uint32_t>(result));
        p.insert(p.end(), data.begin(), data.end());
        Send(c, wire::kReply, p);
    }
    c->serving = false;
    // Input a request caused goes out after that request's reply.
    auto held = std::move(c->heldInput);
    c->heldInput.clear();
    for (const auto& frame : held)
        Send(c, wire::kInput, frame);
}

void SocketServer::OnModelInput(const DeviceModel* model, std::vector<uint8_t> report) {
    const uint32_t handle = HandleOf(model);
    if (handle == 0 || report.empty() || report.size() > kMaxFrameSize - 5)
        return;
    std::vector<uint8_t> payload;
    Append32(payload, handle);
    payload.insert(payload.end(), report.begin(), report.end());
    for (auto& c : clients_) {
        if (c->opened.count(handle) == 0)
            continue;
        if (c->serving) {
            c->heldInput.push_back(payload);
        } else {
            Send(c.get(), wire::kInput, payload);
        }
    }
}

}  // namespace sim
