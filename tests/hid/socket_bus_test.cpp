/*
 * Tests SocketBus, the client of the device socket, against two kinds of peer. RawPeer sends
 * hand-built frames, so the exact bytes, late replies and broken input are under the test's
 * control; ServerFixture connects a HidController to the real SocketServer. The small helpers
 * build frames, and RecordingListener keeps what the bus reports in order of arrival. Client and
 * peer share one thread and its Qt event loop, so the peer acts only while the bus waits or the
 * test processes events.
 */
#include "platform/hid/socket_bus.h"

#include <gtest/gtest.h>

#include <set>

#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>

#include "core/byte_order.h"
#include "platform/hid/hid_controller.h"
#include "sim/socket_server.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the bus events in one list, so that tests can check their order across kinds. Only
// arrivals add to infos, so its index counts arrivals and not events.
struct RecordingListener : plat::HidBusListener {
    struct Event {
        char kind;  // 'A' added, 'R' removed, 'I' input
        uint64_t id;
        Bytes data;
    };
    void BusDeviceAdded(uint64_t id, const plat::HidBusDeviceInfo& info) override {
        events.push_back({'A', id, {}});
        infos.push_back(info);
    }
    void BusDeviceRemoved(uint64_t id) override { events.push_back({'R', id, {}}); }
    void BusInputReport(uint64_t id, std::span<const uint8_t> report) override {
        events.push_back({'I', id, Bytes(report.begin(), report.end())});
        // Set once an input report comes in while the test's flag is true, and never cleared, so
        // one early delivery is enough to be noticed afterwards.
        if (inRequest != nullptr && *inRequest)
            inputDuringRequest = true;
    }
    void BusMessage(const QString& text) override { messages << text; }
    std::vector<Event> events;
    std::vector<plat::HidBusDeviceInfo> infos;
    QStringList messages;
    // Borrowed from the test that sets it; null means that nothing is watched.
    const bool* inRequest = nullptr;
    bool inputDuringRequest = false;
};

// The length in front is four bytes, low byte first, and counts the type byte and the payload but
// not itself. Frame(0x01, U16(1)) becomes 3, 0, 0, 0, 1, 1, 0.
Bytes Frame(uint8_t type, const Bytes& payload) {
    Bytes f(4);
    core::PutU32LE(f.data(), static_cast<uint32_t>(payload.size() + 1));
    f.push_back(type);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}
// Low byte first: 0x1D57 gives 0x57, 0x1D.
Bytes U16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
Bytes U32(uint32_t v) {
    Bytes b(4);
    core::PutU32LE(b.data(), v);
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Announces a device: handle, vendor, product, version and bus address, then name and descriptor,
// each after its own 16-bit length. The name length counts bytes and not letters, so an umlaut in
// UTF-8 counts as two.
Bytes Added(uint32_t handle, const std::string& name, const Bytes& descriptor) {
    return Frame(0x02,
                 Cat({U32(handle), U16(0x1D57), U16(0x38D5), U16(0x0105), U32(77),
                      U16(static_cast<uint16_t>(name.size())), Bytes(name.begin(), name.end()),
                      U16(static_cast<uint16_t>(descriptor.size())), descriptor}));
}
// The sequence number ties the reply to its request. The signed result travels as its 32-bit
// pattern, so -19 is sent as 0xFFFFFFED; data follows only where a request returns bytes.
Bytes Reply(uint32_t seq, int32_t result, const Bytes& data = {}) {
    return Frame(0x05, Cat({U32(seq), U32(static_cast<uint32_t>(result)), data}));
}

// A peer written by hand from the protocol text: it records every byte the client sends
// and answers through a responder that sees each complete request frame.
class RawPeer {
public:
    explicit RawPeer(const QString& path) {
        // A socket file left at the path would keep the server from listening, so it is removed
        // first.
        QLocalServer::removeServer(path);
        server.listen(path);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            // A new connection replaces the pointer, so Send always writes to the latest client.
            // The server owns the socket.
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, [this] {
                const QByteArray chunk = socket->readAll();
                received.insert(received.end(), chunk.begin(), chunk.end());
                pending.insert(pending.end(), chunk.begin(), chunk.end());
                // A read can end inside a frame or bring several at once. Bytes are gathered in
                // pending, complete frames are cut off its front, and the rest waits for the next
                // read.
                while (pending.size() >= 4) {
                    const uint32_t size = core::GetU32LE(pending.data());
                    if (pending.size() < 4 + size)
                        break;
                    Bytes frame(pending.begin(), pending.begin() + 4 + size);
                    pending.erase(pending.begin(), pending.begin() + 4 + size);
                    frames.push_back(frame);
                    if (responder)
                        responder(frame);
                }
            });
            // Called last, when the read handler is already connected, so whatever the client
            // sends after the greeting is seen.
            if (onConnect)
                onConnect();
        });
    }
    void Send(const Bytes& b) {
        socket->write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
        // Pushes the bytes out now; write alone may leave them buffered until the event loop runs.
        // A client must have connected before, since the socket is null until then.
        socket->flush();
    }
    QLocalServer server;
    QLocalSocket* socket = nullptr;
    // received keeps every byte for comparison, while pending holds only what has not yet made up
    // a frame.
    Bytes received, pending;
    std::vector<Bytes> frames;
    std::function<void(const Bytes&)> responder;
    std::function<void()> onConnect;
};

// The peer is listening and its greeting is set before any test starts the bus. Each test calls
// Start itself, so it can check the result and choose when the connection is made.
struct RawFixture : ::testing::Test {
    void SetUp() override {
        TestCoreApp();
        path = TempSocketPath(dir);
        peer = std::make_unique<RawPeer>(path);
        peer->onConnect = [this] {
            // A hello with version 1 and one device with handle 7, which the tests then use as the
            // bus id.
            peer->Send(Cat({Frame(0x01, U16(1)), Added(7, "Mäuschen", VendorDescriptor())}));
        };
        bus = std::make_unique<plat::SocketBus>(path);
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RawPeer> peer;
    std::unique_ptr<plat::SocketBus> bus;
    RecordingListener listener;
};

TEST_F(RawFixture, GreetingDevicesAreEnumeratedWithTheirIdentity) {
    ASSERT_TRUE(bus->Start(&listener));
    // No events are processed after Start, so the greeting's device must have been reported before
    // it returned.
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].kind, 'A');
    EXPECT_EQ(listener.events[0].id, 7u);
    const auto& info = listener.infos[0];
    EXPECT_EQ(info.vendorId, 0x1D57);
    EXPECT_EQ(info.productId, 0x38D5);
    EXPECT_EQ(info.versionNumber, 0x0105);
    EXPECT_EQ(info.busAddress, 77u);
    EXPECT_EQ(info.productName, QStringLiteral("Mäuschen"));
    EXPECT_EQ(info.reportDescriptor, VendorDescriptor());
}

TEST_F(RawFixture, RequestsAreEncodedByteForByte) {
    ASSERT_TRUE(bus->Start(&listener));
    peer->responder = [this](const Bytes& f) {
        // Four length bytes and the type come first, so the sequence number is at 5, the handle at
        // 9 and the report at 13.
        const uint32_t seq = core::GetU32LE(f.data() + 5);
        if (f[4] == 0x14) {
            peer->Send(Reply(seq, 3, {0x40, 0xAA, 0xBB}));
        } else {
            // Open and close are answered with 0, a write or a set feature with the number of
            // report bytes: a 3-byte write makes a 16-byte frame, and 16 - 13 = 3.
            peer->Send(
                Reply(seq, f[4] == 0x10 || f[4] == 0x11 ? 0 : static_cast<int32_t>(f.size() - 13)));
        }
    };
    EXPECT_EQ(bus->Open(7, true), 0);
    const uint8_t report[3] = {4, 1, 2};
    EXPECT_EQ(bus->Write(7, report), 3);
    const uint8_t feature[2] = {32, 9};
    EXPECT_EQ(bus->SetFeature(7, feature), 2);
    // The buffer is one byte longer than the reply. The 0xEE at its end shows that the unfilled
    // part is cleared and not left as it was.
    uint8_t get[4] = {0x40, 0, 0, 0xEE};
    EXPECT_EQ(bus->GetFeature(7, get), 3);
    EXPECT_EQ(get[1], 0xAA);
    EXPECT_EQ(get[2], 0xBB);
    EXPECT_EQ(get[3], 0);
    bus->Close(7);
    // The length is 9 for type, sequence number and handle, plus the report: 12 for the 3-byte
    // write. Get feature sends the buffer size 4 in two bytes and the report id instead of a
    // buffer, 12 again. One counter numbers all the requests from 1 to 5.
    const Bytes expected = Cat({
        {0x09, 0, 0, 0, 0x10, 1, 0, 0, 0, 7, 0, 0, 0},
        {0x0C, 0, 0, 0, 0x12, 2, 0, 0, 0, 7, 0, 0, 0, 4, 1, 2},
        {0x0B, 0, 0, 0, 0x13, 3, 0, 0, 0, 7, 0, 0, 0, 32, 9},
        {0x0C, 0, 0, 0, 0x14, 4, 0, 0, 0, 7, 0, 0, 0, 4, 0, 0x40},
        {0x09, 0, 0, 0, 0x11, 5, 0, 0, 0, 7, 0, 0, 0},
    });
    EXPECT_EQ(peer->received, expected);
}

TEST_F(RawFixture, FramesDuringARequestWaitForItsReturnAndKeepTheirOrder) {
    ASSERT_TRUE(bus->Start(&listener));
    bool inRequest = false;
    listener.inRequest = &inRequest;
    peer->responder = [this](const Bytes& f) {
        const uint32_t seq = core::GetU32LE(f.data() + 5);
        if (f[4] == 0x12) {
            // Two input reports with an arrival between them come ahead of the reply, all in one
            // send. The bus has to read through them to find its reply, and put them aside without
            // losing their order.
            peer->Send(
                Cat({Frame(0x04, Cat({U32(7), {4, 0x11}})), Added(8, "Second", VendorDescriptor()),
                     Frame(0x04, Cat({U32(7), {4, 0x22}})), Reply(seq, 2)}));
        } else {
            peer->Send(Reply(seq, 0));
        }
    };
    ASSERT_EQ(bus->Open(7, true), 0);
    // Open may have led to events of its own, so the checks count from here.
    const std::size_t before = listener.events.size();
    const uint8_t report[2] = {4, 1};
    // The flag is up only around Write, so the listener can tell a delivery from inside the
    // request from one after it.
    inRequest = true;
    EXPECT_EQ(bus->Write(7, report), 2);
    inRequest = false;
    EXPECT_EQ(listener.events.size(), before);
    // The frames put aside are delivered only once events are processed again.
    plat::WaitUntil([&] { return listener.events.size() >= before + 3; }, 1000);
    ASSERT_EQ(listener.events.size(), before + 3);
    EXPECT_FALSE(listener.inputDuringRequest);
    EXPECT_EQ(listener.events[before].kind, 'I');
    // The parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(listener.events[before].data, (Bytes{4, 0x11}));
    EXPECT_EQ(listener.events[before + 1].kind, 'A');
    EXPECT_EQ(listener.events[before + 2].data, (Bytes{4, 0x22}));
}

TEST_F(RawFixture, UnansweredRequestTimesOutAndItsLateReplyIsDropped) {
    ASSERT_TRUE(bus->Start(&listener));
    std::vector<uint32_t> seqs;
    peer->responder = [&](const Bytes& f) {
        const uint32_t seq = core::GetU32LE(f.data() + 5);
        seqs.push_back(seq);
        // The first request gets no answer. The second gets two replies, the stale 0 first; a
        // client that took whatever came first would return 0 and not -ENODEV.
        if (seqs.size() == 2) {  // answer the first (timed-out) one late, then this one
            peer->Send(Cat({Reply(seqs[0], 0), Reply(seq, -19)}));
        }
    };
    const uint32_t start = plat::TickCount();
    EXPECT_EQ(bus->Open(7, true), -ETIMEDOUT);
    // The unsigned difference stays right even if the tick counter wraps around in between.
    const uint32_t waited = plat::TickCount() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1500u);
    EXPECT_EQ(bus->Open(7, true), -ENODEV);  // its own reply, not the stale one
    // A timeout ends the request but not the connection, or the late reply could not have been
    // dropped in favour of the right one.
    EXPECT_TRUE(bus->IsConnected());
}

// A peer that greets with many devices and then answers nothing: opening them must not
// cost a full reply timeout each, and the devices are reached once it answers again.
TEST(SocketBusBounds, APeerThatStopsAnsweringCostsOneTimeoutPerCheckOut) {
    TestCoreApp();
    QTemporaryDir dir;
    const QString path = TempSocketPath(dir);
    RawPeer peer(path);
    peer.onConnect = [&] {
        // All twenty devices are announced along with the hello in one send, so Enumerate finds
        // them together.
        Bytes greeting = Frame(0x01, U16(1));
        for (uint32_t h = 1; h <= 20; ++h)
            greeting = Cat({greeting, Added(h, "Silent", VendorDescriptor())});
        peer.Send(greeting);
    };
    plat::HidController controller(std::make_unique<plat::SocketBus>(path));
    ASSERT_TRUE(controller.Enumerate());
    ASSERT_EQ(controller.Devices().size(), 20u);
    // Counts the open requests the peer has seen so far, which shows how many devices were tried
    // however long it took.
    auto opens = [&] {
        return std::count_if(peer.frames.begin(), peer.frames.end(),
                             [](const Bytes& f) { return f[4] == 0x10; });
    };

    plat::HidDevice* device = nullptr;
    const uint32_t start = plat::TickCount();
    // The predicate accepts every device, so only the unanswered open can end the search;
    // otherwise all twenty would be tried in turn.
    EXPECT_FALSE(controller.CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    EXPECT_FALSE(controller.CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    const uint32_t waited = plat::TickCount() - start;
    EXPECT_LT(waited, 2 * plat::SocketBus::kReplyTimeoutMs) << "twenty opens would take 40 s";
    EXPECT_EQ(opens(), 2) << "one unanswered open ends each check-out";

    // The peer answers again: the next check-out opens a device as usual.
    peer.responder = [&](const Bytes& f) { peer.Send(Reply(core::GetU32LE(f.data() + 5), 0)); };
    // The same controller is used without enumerating again, so the timeouts must have left the
    // connection and the device list usable.
    EXPECT_TRUE(controller.CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    EXPECT_NE(device, nullptr);
}

struct ProtocolErrorCase {
    const char* name;
    Bytes bytes;
};

TEST(SocketBusProtocol, ErrorsCloseTheConnectionAndRemoveEveryDevice) {
    TestCoreApp();
    // Each entry breaks one rule. Size zero leaves no room for a type byte, and the large size
    // reads 65537. REMOVED has two of its four handle bytes, REPLY ends after the sequence number
    // with no result, handle 7 is already taken by the greeting, and the last name claims 200
    // bytes where one follows.
    const ProtocolErrorCase cases[] = {
        {"size zero", {0, 0, 0, 0}},
        {"size too large", {0x01, 0x00, 0x01, 0x00, 0x04}},
        {"unknown type", Frame(0x09, {1, 2, 3})},
        {"short REMOVED", Frame(0x03, {7, 0})},
        {"short REPLY", Frame(0x05, {1, 0, 0, 0})},
        {"handle reused", Added(7, "again", {})},
        {"ADDED name beyond payload",
         Frame(0x02, Cat({U32(9), U16(1), U16(2), U16(3), U32(4), U16(200), {'a'}}))},
    };
    for (const auto& c : cases) {
        // Every case gets its own folder, peer and bus, since an error ends the connection it is
        // tried on.
        QTemporaryDir dir;
        const QString path = TempSocketPath(dir);
        RawPeer peer(path);
        peer.onConnect = [&] {
            peer.Send(Cat({Frame(0x01, U16(1)), Added(7, "Mouse", VendorDescriptor())}));
        };
        plat::SocketBus bus(path);
        RecordingListener listener;
        ASSERT_TRUE(bus.Start(&listener)) << c.name;
        peer.Send(c.bytes);
        // The first event is the arrival from the greeting, so the second must be the removal that
        // the error causes.
        plat::WaitUntil([&] { return listener.events.size() >= 2; }, 1000);
        ASSERT_EQ(listener.events.size(), 2u) << c.name;
        EXPECT_EQ(listener.events[1].kind, 'R') << c.name;
        // Checked right after the removal, because the bus connects again by itself after a pause.
        EXPECT_FALSE(bus.IsConnected()) << c.name;
        EXPECT_FALSE(listener.messages.isEmpty()) << c.name;
        const uint8_t report[1] = {4};
        // The device is gone with its connection, so a request under its old id is refused without
        // waiting for a reply.
        EXPECT_EQ(bus.Write(7, report), -ENODEV) << c.name;
    }
}

TEST(SocketBusProtocol, WrongVersionOrMissingHelloFailsTheStart) {
    TestCoreApp();
    // The first greeting has a hello with version 2, the second begins with a device and no hello.
    // Neither may leave a device with the listener, although the second one announces it.
    for (const Bytes& greeting : {Frame(0x01, U16(2)), Added(1, "x", {})}) {
        QTemporaryDir dir;
        const QString path = TempSocketPath(dir);
        RawPeer peer(path);
        peer.onConnect = [&] { peer.Send(greeting); };
        plat::SocketBus bus(path);
        RecordingListener listener;
        EXPECT_FALSE(bus.Start(&listener));
        EXPECT_TRUE(listener.events.empty());
    }
}

// With nobody listening, the start fails and the one message names the path, so a user can tell
// which socket was tried.
TEST(SocketBusProtocol, NoServerIsReported) {
    TestCoreApp();
    QTemporaryDir dir;
    plat::SocketBus bus(TempSocketPath(dir));
    RecordingListener listener;
    EXPECT_FALSE(bus.Start(&listener));
    ASSERT_EQ(listener.messages.size(), 1);
    EXPECT_TRUE(listener.messages[0].contains(TempSocketPath(dir)));
}

// Client and server of this tree together, through the controller.
struct ServerFixture : ::testing::Test {
    void SetUp() override {
        TestCoreApp();
        path = TempSocketPath(dir);
        // The server must be listening before the controller enumerates below, as that is when the
        // client connects.
        ASSERT_TRUE(server.Listen(path));
        mouse = std::make_shared<EchoModel>();
        // Plugged in before the client connects, so the mouse is part of the greeting and is
        // counted as soon as Enumerate returns.
        handle = server.Plug(mouse);
        controller = std::make_unique<plat::HidController>(std::make_unique<plat::SocketBus>(path));
        controller->OnDeviceChange = [this] { ++changes; };
        controller->OnDeviceData = [this](plat::HidDevice*, uint8_t id, const uint8_t* data,
                                          uint16_t size) {
            // The controller splits off the report id; it is put back in front here, so each entry
            // is a whole report again.
            data_.push_back(Cat({{id}, Bytes(data, data + size)}));
        };
        ASSERT_TRUE(controller->Enumerate());
        ASSERT_EQ(controller->Count(), 1);
        // Every test of this fixture starts with the device already checked out.
        ASSERT_TRUE(controller->CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    }
    QTemporaryDir dir;
    QString path;
    // Declared before the controller and therefore destroyed after it, so the client goes first
    // while its server still exists.
    sim::SocketServer server;
    std::shared_ptr<EchoModel> mouse;
    uint32_t handle = 0;
    std::unique_ptr<plat::HidController> controller;
    plat::HidDevice* device = nullptr;
    int changes = 0;
    std::vector<Bytes> data_;
};

TEST_F(ServerFixture, CommandEchoArrivesAfterTheWrite) {
    Bytes report(64, 0);
    report[0] = 4;
    report[1] = 0x33;
    uint32_t written = 0;
    ASSERT_TRUE(device->WriteFile(report.data(), 64, written));
    // The echo may already be on its way, but it must not be delivered before events are
    // processed.
    EXPECT_TRUE(data_.empty());
    plat::WaitUntil([&] { return !data_.empty(); }, 1000);
    ASSERT_EQ(data_.size(), 1u);
    EXPECT_EQ(data_[0][0], 4);
    EXPECT_EQ(data_[0][1], 0x33);
    // The id and 63 data bytes make up the 64 that were written.
    EXPECT_EQ(data_[0].size(), 64u);
}

TEST_F(ServerFixture, InjectedFaultsBecomeTransferErrors) {
    struct Case {
        sim::Fault fault;
        bool ok;
        int error;
        const char* reason;  // of the device's error text
    };
    // A result of -32 comes through as -EPIPE. A delay of 300 ms stays within the reply timeout,
    // so that transfer succeeds; no answer at all ends in -ETIMEDOUT. A wrong report id is no
    // transfer error.
    const Case cases[] = {
        {{sim::Fault::Kind::Result, 0, -32}, false, -EPIPE, "Broken pipe"},
        {{sim::Fault::Kind::Delay, 300, 0}, true, 0, nullptr},
        {{sim::Fault::Kind::NoAnswer, 0, 0}, false, -ETIMEDOUT, "Connection timed out"},
        {{sim::Fault::Kind::WrongReportId, 0, 0}, true, 0, nullptr},
    };
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    for (const auto& c : cases) {
        // The hook refers to the current case, so it is set anew in every round.
        server.faultHook = [&](const sim::ServerRequest&) { return c.fault; };
        uint8_t get[3] = {19, 0, 0};
        // The counter keeps growing over the cases, so only the step within one case can be
        // checked.
        const uint32_t failures = device->FailureCount();
        EXPECT_EQ(device->GetFeature(get, 3), c.ok);
        EXPECT_EQ(device->LastError(), c.error);
        if (c.reason != nullptr) {
            const QString text =
                QStringLiteral("GET_FEATURE request (report 19, 3 bytes) on %1 #%2: %3")
                    .arg(path)
                    .arg(handle)
                    .arg(QLatin1String(c.reason));
            EXPECT_EQ(device->LastErrorText(), text);
            EXPECT_EQ(device->FailureCount(), failures + 1);
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_EQ(messages.back(), text);
        }
        if (c.fault.kind == sim::Fault::Kind::WrongReportId) {
            // The buffer shows report 20 although 19 was asked for: the id is passed on as it
            // came, and comparing it is left to the caller.
            EXPECT_EQ(get[0], 20);
        }
    }
    // Two of the four cases fail, each with a text of its own, so each is told once.
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(ServerFixture, UnplugAndHangUpRemoveDevices) {
    server.Unplug(handle);
    plat::WaitUntil([&] { return !device->IsPluggedIn() && changes > 0; }, 1000);
    EXPECT_FALSE(device->IsPluggedIn());
    EXPECT_EQ(changes, 1);
    // The gone device is given back before the same pointer is used for the next check-out.
    controller->CheckIn(&device);

    server.Plug(mouse);
    plat::WaitUntil([&] { return controller->Count() == 1; }, 1000);
    ASSERT_TRUE(controller->CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    // Only set feature hangs up; other requests get the default fault, so the connection lasts
    // until the transfer below.
    server.faultHook = [](const sim::ServerRequest& r) {
        return r.type == core::hidsocket::kSetFeature
                   ? sim::Fault{sim::Fault::Kind::Disconnect, 0, 0}
                   : sim::Fault{};
    };
    const uint8_t feature[2] = {32, 1};
    EXPECT_FALSE(device->SetFeature(feature, 2));
    plat::WaitUntil([&] { return controller->Count() == 0; }, 1000);
    EXPECT_EQ(controller->Count(), 0);
    // The device is still checked out, so it can be asked although it has left the list.
    EXPECT_FALSE(device->IsPluggedIn());
}

}  // namespace

namespace {

// Garbage after a valid greeting: the client keeps or closes the connection, never
// crashes, and a closed connection leaves no device behind.
TEST(SocketBusProtocol, ArbitraryBytesFromThePeerAreSurvived) {
    TestCoreApp();
    // A fixed start value makes the garbage the same in each run, so a failing round can be
    // repeated. The generator's low bits repeat after a short period, so the byte is taken from
    // bit 16 upward.
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    for (int round = 0; round < 40; ++round) {
        QTemporaryDir dir;
        const QString path = TempSocketPath(dir);
        RawPeer peer(path);
        peer.onConnect = [&] {
            peer.Send(Cat({Frame(0x01, U16(1)), Added(7, "Mouse", VendorDescriptor())}));
        };
        plat::SocketBus bus(path);
        RecordingListener listener;
        ASSERT_TRUE(bus.Start(&listener));
        Bytes garbage;
        // Plausible frame sizes now and then, so that parsing goes past the size check.
        for (int i = 0; i < 64; ++i) {
            // True for 40 of the 256 byte values, about one step in six.
            if (next() < 40) {
                // Types 0 to 5 with up to 23 payload bytes, all of one value. The length is right,
                // so these reach the parsing of the single frame types.
                const Bytes f = Frame(next() % 6, Bytes(next() % 24, next()));
                garbage.insert(garbage.end(), f.begin(), f.end());
            } else {
                garbage.push_back(next());
            }
        }
        peer.Send(garbage);
        // As many removals as arrivals means that no device is left. The garbage may itself
        // announce devices, so a fixed count would not do.
        const auto balanced = [&] {
            int added = 0, removed = 0;
            for (const auto& e : listener.events) {
                added += e.kind == 'A';
                removed += e.kind == 'R';
            }
            return added == removed;
        };
        // A connection the garbage ends must take its devices with it: wait for that
        // (the removal is delivered after the disconnection is seen), briefly.
        plat::WaitUntil([&] { return !bus.IsConnected() && balanced(); }, 30);
        // The garbage may also leave the connection open, for instance when it ends in a frame
        // that never completes; then there is nothing to check.
        if (!bus.IsConnected()) {
            EXPECT_TRUE(balanced()) << round;
        }
    }
}

// A broken frame is like an unplug: the devices go, the bus connects again and they come
// back as new devices, each attempt told once.
TEST_F(ServerFixture, AProtocolErrorIsAnUnplugAndTheBusConnectsAgain) {
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    // Remembered now, since the device is given back before the new one can be compared with it.
    const uint64_t before = device->BusId();
    server.faultHook = [](const sim::ServerRequest& r) {
        return r.type == core::hidsocket::kSetFeature ? sim::Fault{sim::Fault::Kind::BadFrame, 0, 0}
                                                      : sim::Fault{};
    };
    const uint8_t feature[2] = {32, 1};
    EXPECT_FALSE(device->SetFeature(feature, 2));
    // Cleared before the bus connects again, so that set feature works on the new connection.
    server.faultHook = nullptr;
    ASSERT_TRUE(plat::WaitUntil([&] { return !device->IsPluggedIn(); }, 1000));
    controller->CheckIn(&device);
    // The first new attempt comes after a pause of 250 ms, so the limit is well above that.
    ASSERT_TRUE(plat::WaitUntil([&] { return controller->Count() == 1; }, 3000));
    ASSERT_TRUE(controller->CheckOutByCallback(&device, [](plat::HidDevice*) { return true; }));
    // The server still has the same mouse, but a device on a new connection gets a new id, so old
    // holders cannot reach it by mistake.
    EXPECT_NE(device->BusId(), before);
    EXPECT_TRUE(device->SetFeature(feature, 2));
    EXPECT_EQ(messages.filter(QStringLiteral("unknown frame type 0x7f")).size(), 1)
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("connecting again in 250 ms (attempt 1)")).size(), 1);
    EXPECT_EQ(messages.filter(QStringLiteral("connected again")).size(), 1);
}

// A peer that breaks every connection: the pause doubles up to its bound, and a device
// of an earlier connection stays gone although the new one reuses its handle.
TEST(SocketBusProtocol, ReconnectsBackOffUpToTheirBound) {
    TestCoreApp();
    QTemporaryDir dir;
    const QString path = TempSocketPath(dir);
    RawPeer peer(path);
    int connections = 0;
    peer.onConnect = [&] {
        // The first connection is left whole so that Start succeeds. From the second on, a broken
        // frame follows the greeting at once, and each connection ends soon after it is made.
        ++connections;
        peer.Send(Cat({Frame(0x01, U16(1)), Added(7, "Mouse", VendorDescriptor())}));
        if (connections > 1)
            peer.Send(Frame(0x09, {1}));  // unknown type
    };
    // As the pauses below show, the first value is the pause to begin with and the second its
    // upper bound. Small values keep the test short.
    plat::SocketBus bus(path, {10, 80, 60000});
    RecordingListener listener;
    ASSERT_TRUE(bus.Start(&listener));
    // Breaks the first connection and so sets off the row of reconnects.
    peer.Send(Frame(0x09, {1}));
    // Seven connections are the first one and six reconnects, and each reconnect has a pause told
    // before it.
    ASSERT_TRUE(plat::WaitUntil([&] { return connections >= 7; }, 5000));
    QStringList pauses;
    for (const QString& m : listener.messages) {
        // For a message such as "connecting again in 250 ms (attempt 1)" the part after " in " is
        // taken and then its first word, which gives "250".
        if (m.contains(QStringLiteral("connecting again")))
            pauses << m.section(QStringLiteral(" in "), 1).section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_GE(pauses.size(), 6);
    // The pause doubles from 10 to 80 and stays there. A valid greeting alone does not set it
    // back, or every entry would be 10.
    EXPECT_EQ(pauses.mid(0, 6), (QStringList{"10", "20", "40", "80", "80", "80"}));
    const uint8_t report[1] = {4};
    // Id 7 belonged to the first connection. The peer announces handle 7 each time, but the old id
    // must not reach the newer device.
    EXPECT_EQ(bus.Write(7, report), -ENODEV);
    // Each connection's device arrived and left under an id of its own.
    std::set<uint64_t> added;
    for (const auto& e : listener.events) {
        if (e.kind == 'A') {
            // The second part of the result is false when the id was already in the set, so an id
            // used twice fails here.
            EXPECT_TRUE(added.insert(e.id).second) << e.id;
        }
    }
}

}  // namespace
