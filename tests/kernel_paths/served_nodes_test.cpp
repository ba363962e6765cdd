// The served nodes through the kernel's own file interface: the calls a hidraw or uinput
// client makes, on descriptors opened below the test root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/k8_ids.h"
#include "sim/k8_models.h"
#include "tests/kernel_nodes/device_root.h"
#include "tests/support/test_core_app.h"

namespace {

using kernelnodes::DeviceRoot;

// Drives a K8 mouse from the simulator and a uinput node with plain system calls, and checks both
// what the calls return and what the DeviceRoot behind them recorded. A test starts with a new
// folder and a root started on it; Plug or AddUinput puts the node there, so one of them has to
// run before the open. Descriptors collect in fds_, and TearDown closes them before it destroys
// the root.
class ServedNodes : public ::testing::Test {
protected:
    void SetUp() override {
        TestCoreApp();
        // A skip or a failed assertion leaves SetUp early and the test body does not run, but
        // TearDown still does: fds_ is then empty and resetting a null root_ does nothing.
        if (const QString why = DeviceRoot::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir_.isValid());
        root_ = std::make_unique<DeviceRoot>();
        QString error;
        ASSERT_TRUE(root_->Start(dir_.path(), &error)) << error.toStdString();
    }
    void TearDown() override {
        // Clients go before the server: the root is destroyed only once the descriptors on its
        // nodes are closed. The folder is a member and outlives both.
        for (int fd : fds_)
            ::close(fd);
        root_.reset();
    }
    std::string Dev(int n) const {
        return dir_.path().toStdString() + "/dev/hidraw" + std::to_string(n);
    }
    // Keeps the descriptor for TearDown, so callers must not close it themselves. A failed open
    // returns -1 and is not kept. Nonblocking is the default so that a read of an empty queue
    // returns at once instead of hanging the test.
    int OpenNode(int n, int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC) {
        const int fd = ::open(Dev(n).c_str(), flags);
        if (fd >= 0)
            fds_.push_back(fd);
        return fd;
    }

    // Declared before root_, so the folder is destroyed after it even if root_ is still set.
    QTemporaryDir dir_;
    std::unique_ptr<DeviceRoot> root_;
    std::vector<int> fds_;
};

TEST_F(ServedNodes, HidrawIoctlsAnswerAsTheKernelDoes) {
    sim::K8System k8;
    const int n = root_->Plug(k8.Mouse());
    // The number becomes part of the node's name: 0 is dev/hidraw0 below the test root. A negative
    // one would give a path that cannot exist.
    ASSERT_GE(n, 0);
    const int fd = OpenNode(n);
    ASSERT_GE(fd, 0) << std::strerror(errno);

    hidraw_devinfo info{};
    ASSERT_EQ(::ioctl(fd, HIDIOCGRAWINFO, &info), 0) << std::strerror(errno);
    // 3 is BUS_USB.
    EXPECT_EQ(info.bustype, 3u);
    // The struct holds vendor and product as signed 16-bit numbers; without the cast an id from
    // 0x8000 up would be negative and differ from the constant.
    EXPECT_EQ(static_cast<uint16_t>(info.vendor), core::MouseVendorId);
    EXPECT_EQ(static_cast<uint16_t>(info.product), core::K8MouseProductId);

    const auto descriptor = sim::K8MouseReportDescriptor();
    int size = 0;
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
    EXPECT_EQ(size, static_cast<int>(descriptor.size()));
    hidraw_report_descriptor d{};
    // The caller says how many bytes it wants before the call. The value array has a fixed size,
    // so only its first size bytes are compared.
    d.size = static_cast<uint32_t>(size);
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESC, &d), 0);
    EXPECT_EQ(std::vector<uint8_t>(d.value, d.value + size), descriptor);

    char name[256] = {};
    // The call returns the length copied with the terminating zero, hence the + 1.
    EXPECT_EQ(::ioctl(fd, HIDIOCGRAWNAME(sizeof name), name),
              static_cast<int>(std::strlen(core::K8MouseName) + 1));
    EXPECT_STREQ(name, core::K8MouseName);
    char cut[4] = {};
    EXPECT_EQ(::ioctl(fd, HIDIOCGRAWNAME(sizeof cut), cut), 4) << "cut to the buffer";
    char phys[64] = {};
    EXPECT_GT(::ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys), 0);
    EXPECT_EQ(std::string(phys).substr(0, 4), "usb-");

    // A read request, the ready flag, the data: the feature reports of the memory.
    uint8_t request[5] = {core::K8ReadRequestReportId, 0, 0, 48, 0};
    // The first byte of the buffer is the report number, and the ioctl number itself carries the
    // buffer's length. Success returns the byte count, not 0.
    EXPECT_EQ(::ioctl(fd, HIDIOCSFEATURE(sizeof request), request), 5);
    uint8_t ready[2] = {core::K8ReadyReportId, 0};
    // For a get, byte 0 goes in as the number of the wanted report, and the answer is written over
    // the same buffer.
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(sizeof ready), ready), 2);
    EXPECT_EQ(ready[1], 1);
    std::vector<uint8_t> data(261, 0);
    data[0] = core::K8MemoryDataReportId;
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(data.size()), data.data()), 261);
    const auto memory = k8.Memory();
    // The memory starts after five leading bytes, so bytes 5 to 52 of the answer are compared with
    // the first 48 of the simulated memory, the same 48 as in the request.
    EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 48, data.begin() + 5));
    // A buffer one byte short gets the answer cut; a longer one gets the report's length.
    std::vector<uint8_t> shortBuffer(260, 0);
    shortBuffer[0] = core::K8MemoryDataReportId;
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(shortBuffer.size()), shortBuffer.data()), 260);
    std::vector<uint8_t> longBuffer(300, 0);
    longBuffer[0] = core::K8MemoryDataReportId;
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(longBuffer.size()), longBuffer.data()), 261);
    // A set of the wrong length stalls; so does an unknown report.
    uint8_t longRequest[6] = {core::K8ReadRequestReportId, 0, 0, 48, 0, 0};
    EXPECT_EQ(::ioctl(fd, HIDIOCSFEATURE(sizeof longRequest), longRequest), -1);
    // EPIPE is how a stalled USB transfer reaches the caller. errno is read directly after the
    // failing call, before another one can change it.
    EXPECT_EQ(errno, EPIPE);
    uint8_t unknown[2] = {0x77, 0};
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(sizeof unknown), unknown), -1);
    EXPECT_EQ(errno, EPIPE);
    // A number that hidraw does not define, sent with hidraw's own type letter.
    EXPECT_EQ(::ioctl(fd, _IOR('H', 0x30, int), &size), -1);
    EXPECT_EQ(errno, ENOTTY);

    // The log starts with the read request although the info, descriptor and name calls came
    // earlier, so those leave no entry. Entry 1 is the ready flag and entry 2 the data; a new
    // feature call placed before them would shift these indexes.
    const auto log = root_->Transfers();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].kind, 'S');
    EXPECT_EQ(log[0].size, 5u);
    EXPECT_EQ(log[2].kind, 'G');
    EXPECT_EQ(log[2].size, 261u);
    EXPECT_EQ(log[2].result, 261);
}

TEST_F(ServedNodes, InputReportsWakePollAndEpollAndUnplugEndsTheNode) {
    sim::K8System k8;
    const int n = root_->Plug(k8.Mouse());
    const int fd = OpenNode(n);
    ASSERT_GE(fd, 0);
    uint8_t buffer[512];
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing to read yet";

    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    ASSERT_GE(ep, 0);
    // Kept with the nodes' descriptors so that it is closed even when an assertion ends the test
    // early.
    fds_.push_back(ep);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ASSERT_EQ(::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev), 0);
    epoll_event got{};
    // Nothing is pending before the command, so the wake-up further down can only come from its
    // answer.
    EXPECT_EQ(::epoll_wait(ep, &got, 1, 0), 0);

    // The status command's answer comes as an input report.
    std::vector<uint8_t> command(core::K8CommandReportLength + 1, 0);
    command[0] = core::K8CommandReportId;
    command[1] = core::K8CommandStatus;
    // The buffer is one byte longer than the report; the spare byte is for the 65-byte write
    // below.
    EXPECT_EQ(::write(fd, command.data(), 64), 64);
    // Waiting takes nothing from the queue, so epoll and poll both see the same report. The two
    // seconds are an upper limit for the answer to arrive.
    EXPECT_EQ(::epoll_wait(ep, &got, 1, 2000), 1);
    EXPECT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLIN);
    // One read returns one report: 64 bytes, though the buffer has room for 512.
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 64);
    EXPECT_EQ(buffer[0], core::K8CommandReportId);
    EXPECT_EQ(buffer[1], core::K8CodeStatus);
    // A write of another length than the output report's is refused by the device.
    EXPECT_EQ(::write(fd, command.data(), 65), -1);
    EXPECT_EQ(errno, EPIPE);

    // A blocking reader on another descriptor wakes when the device goes.
    const int blocking = OpenNode(n, O_RDWR | O_CLOEXEC);
    // An open hidraw descriptor has a queue of its own that fills from the open on. This one must
    // therefore be open before the next write, and it then holds exactly that one answer.
    ASSERT_GE(blocking, 0);
    EXPECT_EQ(::write(fd, command.data(), 64), 64);
    ASSERT_TRUE(root_->Unplug(k8.Mouse().get()));
    EXPECT_EQ(::read(blocking, buffer, sizeof buffer), 64) << "queued reports stay readable";
    // The queue is empty now and the device gone, so even a blocking read returns, with EIO.
    EXPECT_EQ(::read(blocking, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
    p = {fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 2000), 1);
    // Hang-up and error are reported without being asked for in events. The flags are tested one
    // by one because fd has not read its second answer and may show POLLIN too.
    EXPECT_TRUE(p.revents & POLLHUP);
    EXPECT_TRUE(p.revents & POLLERR);
    EXPECT_EQ(::write(fd, command.data(), 64), -1);
    EXPECT_EQ(errno, ENODEV);
    hidraw_devinfo info{};
    EXPECT_EQ(::ioctl(fd, HIDIOCGRAWINFO, &info), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(::access(Dev(n).c_str(), F_OK), -1) << "the name is gone";

    // Plugged again, the device has a new number.
    const int again = root_->Plug(k8.Mouse());
    // Numbers are not reused: after hidraw0 the same mouse gets at least hidraw1.
    EXPECT_GT(again, n);
    EXPECT_GE(OpenNode(again), 0);
}

TEST_F(ServedNodes, SysfsFolderDescribesTheNode) {
    sim::K8System k8;
    const int n = root_->Plug(k8.Mouse());
    const std::string sys =
        dir_.path().toStdString() + "/sys/class/hidraw/hidraw" + std::to_string(n);
    // A file that cannot be opened reads as an empty string, so a missing one fails the check that
    // follows.
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(read(sys + "/uevent").find("DEVNAME=hidraw" + std::to_string(n)), std::string::npos);
    // In sysfs the class entry is a link into the device tree, and ".." is taken from the link's
    // target: two levels up is the HID device.
    const std::string hid = read(sys + "/../../uevent");
    // The bus has four hex digits and the vendor eight, so the 0000 after the colon is the upper
    // half of the vendor id.
    EXPECT_NE(hid.find("HID_ID=0003:0000"), std::string::npos) << hid;
    EXPECT_NE(hid.find(std::string("HID_NAME=") + core::K8MouseName), std::string::npos);
    const std::string rd = read(sys + "/../../report_descriptor");
    const auto descriptor = sim::K8MouseReportDescriptor();
    EXPECT_EQ(std::vector<uint8_t>(rd.begin(), rd.end()), descriptor);
    // Two levels above the HID device is the USB device. The value is four hex digits and a
    // newline.
    EXPECT_EQ(read(sys + "/../../../../bcdDevice"), "0018\n");
}

TEST_F(ServedNodes, UinputRecordsTheDeviceAndItsEvents) {
    ASSERT_TRUE(root_->AddUinput());
    const std::string path = dir_.path().toStdString() + "/dev/uinput";
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    fds_.push_back(fd);
    EXPECT_EQ(::ioctl(fd, UI_DEV_CREATE), -1) << "no setup yet";
    EXPECT_EQ(::ioctl(fd, UI_SET_EVBIT, EV_KEY), 0);
    EXPECT_EQ(::ioctl(fd, UI_SET_KEYBIT, KEY_A), 0);
    EXPECT_EQ(::ioctl(fd, UI_SET_KEYBIT, KEY_LEFTSHIFT), 0);
    // The first code past the valid range is refused.
    EXPECT_EQ(::ioctl(fd, UI_SET_KEYBIT, KEY_MAX + 1), -1);
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1234;
    std::strcpy(setup.name, "typer");
    EXPECT_EQ(::ioctl(fd, UI_DEV_SETUP, &setup), 0);
    EXPECT_EQ(::ioctl(fd, UI_DEV_CREATE), 0);
    EXPECT_EQ(::ioctl(fd, UI_SET_KEYBIT, KEY_B), -1) << "bits only before create";
    // Zeroed, so the third event has value 0 and is the release of the key.
    input_event events[3] = {};
    events[0].type = EV_KEY;
    events[0].code = KEY_A;
    events[0].value = 1;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    events[2].type = EV_KEY;
    events[2].code = KEY_A;
    EXPECT_EQ(::write(fd, events, sizeof events), static_cast<ssize_t>(sizeof events));
    EXPECT_EQ(::ioctl(fd, UI_DEV_DESTROY), 0);

    const auto devices = root_->UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    const auto& d = devices[0];
    EXPECT_EQ(d.name, "typer");
    EXPECT_EQ(d.id.vendor, 0x1234);
    // Type 0 asks for the event types the device declared; EV_KEY asks for its keys.
    EXPECT_TRUE(d.HasBit(0, EV_KEY));
    EXPECT_TRUE(d.HasBit(EV_KEY, KEY_A));
    EXPECT_TRUE(d.HasBit(EV_KEY, KEY_LEFTSHIFT));
    // The refused bit must not have been recorded either.
    EXPECT_FALSE(d.HasBit(EV_KEY, KEY_B));
    EXPECT_TRUE(d.created);
    EXPECT_TRUE(d.destroyed);
    using E = kernelnodes::UinputEvent;
    EXPECT_EQ(d.events,
              (std::vector<E>{{EV_KEY, KEY_A, 1}, {EV_SYN, SYN_REPORT, 0}, {EV_KEY, KEY_A, 0}}));
}

// Another program's own calls: UI_SET_EVBIT passes the bit as the argument, which FUSE
// cannot carry; with the bridge preloaded the client's device is recorded whole.
TEST_F(ServedNodes, AnotherProgramReachesUinputThroughThePreloadedBridge) {
    ASSERT_TRUE(root_->AddUinput());
    const QString client = QStringLiteral(HARROW_BIN_DIR "/harrow800-test-uinput-client");
    const QString bridge = QStringLiteral(HARROW_BIN_DIR "/libharrow_uinput_bridge.so");
    const QString node = dir_.path() + QStringLiteral("/dev/uinput");
    // Runs the client to its end and returns its output: "ok", or the first failing call with its
    // error text.
    auto run = [&](bool preload) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARROW_TEST_DEVICE_ROOT"), dir_.path());
        if (preload) {
            env.insert(QStringLiteral("LD_PRELOAD"), bridge);
            // A sanitized build's client would refuse a library loaded before its runtime.
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
        }
        p.setProcessEnvironment(env);
        p.start(client, {node});
        // The result is not checked: a client that hangs or does not start gives output that
        // matches neither expectation.
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    // EV_KEY is 1, and taken as a pointer that is no readable address, hence EFAULT. The client
    // sets no locale, so the text is the English one.
    EXPECT_EQ(run(false), QStringLiteral("UI_SET_EVBIT: Bad address"));
    EXPECT_EQ(run(true), QStringLiteral("ok"));
    const auto devices = root_->UinputDevices();
    // The first run got no further than opening the node and still counts as a device, so the
    // complete one is at index 1. The order of the two runs matters.
    ASSERT_EQ(devices.size(), 2u);
    const auto& d = devices[1];
    EXPECT_EQ(d.name, "test keyboard");
    EXPECT_TRUE(d.HasBit(0, EV_KEY));
    EXPECT_TRUE(d.HasBit(EV_KEY, KEY_A));
    EXPECT_TRUE(d.destroyed);
    using E = kernelnodes::UinputEvent;
    EXPECT_EQ(d.events, (std::vector<E>{{EV_KEY, KEY_A, 1},
                                        {EV_SYN, SYN_REPORT, 0},
                                        {EV_KEY, KEY_A, 0},
                                        {EV_SYN, SYN_REPORT, 0}}));
}

}  // namespace
