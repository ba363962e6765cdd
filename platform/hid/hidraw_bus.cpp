/*
 * Finds hidraw nodes through udev, or below a test root, and carries their input, output and
 * feature reports. Both ways of discovery fill a HidrawSysfsEntry and meet in AddEntry, which
 * stores the node in nodes_ under a fresh id and announces it; callers then name the device by
 * that id. Open checks the descriptor against the sysfs identity and attaches a notifier whose
 * signal runs OnReadable. Removals seen by discovery and reads that fail both end in Lost. Start
 * has to come first, since it sets the listener the other methods report to.
 */
#include "platform/hid/hidraw_bus.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hid.h>
#include <linux/hidraw.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/hid/hidraw_reports.h"
#include "platform/hid/hidraw_sysfs.h"

namespace plat {

namespace {

// The kernel's largest HID report buffer.
constexpr std::size_t kMaxReportBuffer = 16384;

// The text is copied, so the result outlives the udev_device that owns the attribute. A missing
// attribute gives an empty string.
QString Attr(udev_device* dev, const char* name) {
    const char* v = udev_device_get_sysattr_value(dev, name);
    return v != nullptr ? QString::fromUtf8(v) : QString();
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

}  // namespace

QString HidrawBus::TestRootFromEnvironment() {
    const QString root = qEnvironmentVariable(kTestDeviceRootVariable);
    // Made absolute and clean because CheckNode compares device paths with this prefix. With /tmp
    // as the working directory, "a/../r/" becomes "/tmp/r".
    return root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

HidrawBus::HidrawBus(QString testRoot) : testRoot_(std::move(testRoot)) {}

HidrawBus::~HidrawBus() {
    for (auto& [id, node] : nodes_)
        CloseNode(node);
    // The notifier goes before the descriptor it watches. The monitor's descriptor belongs to
    // monitor_ and goes with the unref below, while the inotify one is closed by hand.
    monitorNotifier_.reset();
    if (inotify_ >= 0)
        ::close(inotify_);
    if (monitor_ != nullptr)
        udev_monitor_unref(monitor_);
    if (udev_ != nullptr)
        udev_unref(udev_);
}

bool HidrawBus::Start(HidBusListener* listener) {
    listener_ = listener;
    // With a test root neither udev_ nor monitor_ is created, which is why the destructor tests
    // both for null.
    if (!testRoot_.isEmpty())
        return StartTestRoot();
    udev_ = udev_new();
    if (udev_ == nullptr) {
        listener_->BusMessage(QStringLiteral("libudev is not available; no HID devices"));
        return false;
    }
    // The monitor exists before the enumeration so that no arrival falls between them.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ != nullptr) {
        // The filter is set before receiving is enabled, so that events of other subsystems do not
        // wake the notifier.
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
        if (udev_monitor_enable_receiving(monitor_) == 0) {
            monitorNotifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_),
                                                                 QSocketNotifier::Read);
            // The notifier is also the context object of the connection, so the lambda and its
            // captured this go away with it.
            QObject::connect(monitorNotifier_.get(), &QSocketNotifier::activated,
                             monitorNotifier_.get(), [this] { OnMonitor(); });
        } else {
            // Not fatal: the devices present now are still enumerated below.
            listener_->BusMessage(
                QStringLiteral("Cannot watch for HID devices; plugging in needs a restart"));
        }
    }
    udev_enumerate* en = udev_enumerate_new(udev_);
    if (en == nullptr)
        return false;
    udev_enumerate_add_match_subsystem(en, "hidraw");
    udev_enumerate_scan_devices(en);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
        // Null when the device has vanished since the scan; the others are still added.
        udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (dev == nullptr)
            continue;
        // A device plugged in during the start can come from the scan and again from the monitor.
        // AddEntry drops the second by its syspath.
        AddDevice(dev);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    return true;
}

// Takes one event per activation; the notifier fires again while more are waiting. Actions other
// than add and remove are passed over.
void HidrawBus::OnMonitor() {
    udev_device* dev = udev_monitor_receive_device(monitor_);
    if (dev == nullptr)
        return;
    const char* action = udev_device_get_action(dev);
    const QString a = action != nullptr ? QString::fromUtf8(action) : QString();
    if (a == QLatin1String("add")) {
        AddDevice(dev);
    } else if (a == QLatin1String("remove")) {
        RemoveSyspath(QString::fromUtf8(udev_device_get_syspath(dev)));
    }
    // Receiving handed over a reference, which ends here. AddDevice has copied what it needs into
    // strings by then.
    udev_device_unref(dev);
}

void HidrawBus::AddDevice(udev_device* dev) {
    const char* node = udev_device_get_devnode(dev);
    if (node == nullptr)
        return;
    // The parent is borrowed from dev and lives as long as it does, so it gets no unref of its
    // own. The same holds for the USB parent below.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (hid == nullptr)
        return;
    HidrawSysfsEntry e;
    e.syspath = QString::fromUtf8(udev_device_get_syspath(dev));
    e.devnode = QString::fromUtf8(node);
    e.hidUevent = Attr(hid, "uevent");
    // Read as a file because the descriptor is binary: taken as a C string it would end at its
    // first zero byte.
    e.reportDescriptor = ReadSysfsFile(
        QString::fromUtf8(udev_device_get_syspath(hid)) + QStringLiteral("/report_descriptor"),
        HID_MAX_DESCRIPTOR_SIZE);
    // A device on another bus has no such parent. The three fields then stay empty, and AddEntry
    // leaves version and bus address at their defaults.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
        e.bcdDevice = Attr(usb, "bcdDevice");
        e.busnum = Attr(usb, "busnum");
        e.devnum = Attr(usb, "devnum");
    }
    AddEntry(e);
}

void HidrawBus::AddEntry(const HidrawSysfsEntry& e) {
    // The syspath is the identity of a node, so a repeated event or a rescan that meets a known
    // node changes nothing and announces nothing.
    for (const auto& [id, n] : nodes_) {
        if (n.syspath == e.syspath)
            return;
    }
    // Without a readable HID_ID there is no vendor and product for CheckNode to compare, so the
    // node is not taken at all.
    const auto uevent = ParseHidUevent(e.hidUevent);
    if (!uevent)
        return;
    HidBusDeviceInfo info;
    info.vendorId = uevent->vendorId;
    info.productId = uevent->productId;
    info.productName = uevent->name;
    info.location = e.devnode;
    info.reportDescriptor = e.reportDescriptor;
    if (!e.bcdDevice.isEmpty() || !e.busnum.isEmpty()) {
        // A malformed bcdDevice counts as version 0 and does not keep the device out.
        info.versionNumber = ParseBcdDevice(e.bcdDevice).value_or(0);
        info.busAddress = MakeBusAddress(e.busnum.toUInt(), e.devnum.toUInt());
    }
    Node n;
    n.syspath = e.syspath;
    n.devnode = e.devnode;
    n.vendorId = info.vendorId;
    n.productId = info.productId;
    // A descriptor that cannot be parsed does not stop the announcement. The listener still gets
    // its raw bytes, and n.descriptor keeps its default value.
    const auto parsed = core::ParseHidDescriptor(info.reportDescriptor);
    if (parsed.ok) {
        n.descriptor = parsed.info;
    } else {
        listener_->BusMessage(
            QStringLiteral("The report descriptor of %1 (%2 bytes) cannot be parsed: %3; no "
                           "device class will take it")
                .arg(e.devnode)
                .arg(info.reportDescriptor.size())
                .arg(QString::fromStdString(parsed.error)));
    }
    // Ids count up and are not given out again, so an id kept from before a replug finds no node
    // instead of the new device.
    const uint64_t id = nextId_++;
    // Stored before the announcement, so that the listener can already call Open with this id from
    // inside BusDeviceAdded.
    nodes_.emplace(id, std::move(n));
    listener_->BusDeviceAdded(id, info);
}

bool HidrawBus::StartTestRoot() {
    const QByteArray dev = QFile::encodeName(testRoot_ + QStringLiteral("/dev"));
    // Non-blocking, since the loop that empties the queue below ends on the failing read.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 &&
        ::inotify_add_watch(inotify_, dev.constData(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) >= 0) {
        monitorNotifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
        QObject::connect(monitorNotifier_.get(), &QSocketNotifier::activated,
                         monitorNotifier_.get(), [this] {
                             char events[4096];
                             // The events themselves are thrown away, because the rescan compares
                             // the whole folder anyway. They must still be read, or the notifier
                             // would keep firing.
                             while (::read(inotify_, events, sizeof events) > 0) {
                             }
                             RescanTestRoot();
                         });
    } else {
        listener_->BusMessage(
            QStringLiteral("Cannot watch %1; plugging in needs a restart").arg(testRoot_));
    }
    // Runs after the watch is set, so a node created around this moment is found by the scan or by
    // an event, and a double find is harmless.
    RescanTestRoot();
    return true;
}

// Brings nodes_ in line with the folder: nodes whose syspath is no longer listed are dropped, then
// new ones are added. Known nodes keep their id and open descriptor.
void HidrawBus::RescanTestRoot() {
    const auto entries = ReadTestRootHidraw(testRoot_);
    // The paths are copied and collected first, because RemoveSyspath erases from nodes_ and would
    // break a loop still walking it.
    std::vector<QString> gone;
    // Named plainly: clang 14 refuses a structured binding captured by a lambda.
    for (const auto& node : nodes_) {
        const QString& syspath = node.second.syspath;
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const HidrawSysfsEntry& e) { return e.syspath == syspath; }))
            gone.push_back(syspath);
    }
    for (const QString& syspath : gone)
        RemoveSyspath(syspath);
    for (const auto& e : entries)
        AddEntry(e);
}

void HidrawBus::RemoveSyspath(const QString& syspath) {
    for (auto& [id, node] : nodes_) {
        if (node.syspath == syspath) {
            // Lost takes the id by value, as the key it comes from dies with the erased node. The
            // loop must end here because its iterator is gone too.
            Lost(id);
            return;
        }
    }
}

// Shared by discovery and OnReadable, which may both notice the same unplugging. Whichever comes
// second finds no node, so the listener hears of the removal once.
void HidrawBus::Lost(uint64_t id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return;
    CloseNode(it->second);
    // Erased before the listener is told, so a call it makes with this id gets -ENODEV.
    nodes_.erase(it);
    listener_->BusDeviceRemoved(id);
}

void HidrawBus::CloseNode(Node& node) {
    // The notifier may be the sender of the signal being handled right now.
    if (node.notifier) {
        // Deletion waits for the event loop, so the notifier is switched off now. Otherwise it
        // would still watch a descriptor number that is closed below and may soon belong to
        // another file.
        node.notifier->setEnabled(false);
        node.notifier.release()->deleteLater();
    }
    if (node.fd >= 0)
        ::close(node.fd);
    node.fd = -1;
    node.writable = false;
}

// Returns 0 or a negative errno. On failure a descriptor that was already open stays in use, since
// the old one is replaced after the new one has passed CheckNode.
int HidrawBus::Open(uint64_t id, bool write) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    Node& n = it->second;
    // An open descriptor is kept when it covers the request. One opened read-only and now asked to
    // write falls through and is opened anew.
    if (n.fd >= 0 && (n.writable || !write))
        return 0;
    const QByteArray path = n.devnode.toLocal8Bit();
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    // Settled before the read-only fallback, so a descriptor from that second open counts as not
    // writable.
    bool writable = fd >= 0;
    // A listener only reads; a node the user may read but not write still serves it.
    if (fd < 0 && !write && (errno == EACCES || errno == EPERM)) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        // Saved first, because building the message can change errno.
        const int err = errno;
        if (!n.openErrorReported)
            listener_->BusMessage(HidrawOpenErrorText(n.devnode, err, FindUdevRule()));
        n.openErrorReported = true;
        return -err;
    }
    if (const int r = CheckNode(n, fd); r < 0) {
        ::close(fd);
        return r;
    }
    CloseNode(n);
    n.fd = fd;
    n.writable = writable;
    n.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The lambda holds the id and not the node, so OnReadable looks the node up and copes with one
    // that has gone.
    QObject::connect(n.notifier.get(), &QSocketNotifier::activated, n.notifier.get(),
                     [this, id] { OnReadable(id); });
    return 0;
}

int HidrawBus::CheckNode(Node& n, int fd) {
    QString problem;
    int result = 0;
    struct stat st {};
    hidraw_devinfo info{};
    // The test root's nodes are files a test serves, not character devices.
    const bool served = !testRoot_.isEmpty() && n.devnode.startsWith(testRoot_ + QLatin1Char('/'));
    // A regular file passes only for a node below the test root; for the system's devices it has
    // to be a character device.
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || (served && S_ISREG(st.st_mode)))) {
        problem = QStringLiteral("%1 is not a device node; it is not used").arg(n.devnode);
        result = -ENODEV;
    } else if (::ioctl(fd, HIDIOCGRAWINFO, &info) != 0) {
        const int err = errno;
        problem = QStringLiteral("%1 is not a hidraw device (HIDIOCGRAWINFO: %2); it is not used")
                      .arg(n.devnode, ErrorText(err));
        result = -err;
    } else if (static_cast<uint16_t>(info.vendor) != n.vendorId ||
               static_cast<uint16_t>(info.product) != n.productId) {
        // vendor and product are signed 16-bit fields in hidraw_devinfo. An id of 0x8001 arrives
        // as -32767, and without the cast it would not equal the stored 32769.
        problem = QStringLiteral(
                      "%1 answers as device %2:%3, not as the %4:%5 its sysfs entry "
                      "describes; it is not used")
                      .arg(n.devnode)
                      .arg(static_cast<uint16_t>(info.vendor), 4, 16, QLatin1Char('0'))
                      .arg(static_cast<uint16_t>(info.product), 4, 16, QLatin1Char('0'))
                      .arg(n.vendorId, 4, 16, QLatin1Char('0'))
                      .arg(n.productId, 4, 16, QLatin1Char('0'));
        result = -ENODEV;
    }
    if (result < 0 && !n.openErrorReported)
        listener_->BusMessage(problem);
    // Open sets the same flag, so a node gets one message for either kind of failure. A replugged
    // device is a new Node and may report again.
    n.openErrorReported = n.openErrorReported || result < 0;
    return result;
}

// Only reports a mismatch, once per node; OnReadable hands the report on either way.
void HidrawBus::CheckInputSize(Node& n, std::span<const uint8_t> report) {
    if (n.inputSizeReported || report.empty())
        return;
    // An unknown report has a wanted length of 0, which no non-empty report matches, so it also
    // gets past the size test to the message.
    const auto [reportId, known, want] = ExpectedInput(n.descriptor, report);
    if (want == report.size())
        return;
    n.inputSizeReported = true;
    if (!known) {
        listener_->BusMessage(
            QStringLiteral("%1 sent input report %2, which its report descriptor does not have")
                .arg(n.devnode)
                .arg(reportId));
    } else {
        listener_->BusMessage(
            QStringLiteral("%1 sent input report %2 of %3 bytes; its report descriptor gives %4")
                .arg(n.devnode)
                .arg(reportId)
                .arg(report.size())
                .arg(want));
    }
}

void HidrawBus::Close(uint64_t id) {
    auto it = nodes_.find(id);
    if (it != nodes_.end())
        CloseNode(it->second);
}

void HidrawBus::OnReadable(uint64_t id) {
    // The listener's span points into this stack buffer, so the report is valid only during the
    // BusInputReport call.
    uint8_t buffer[kMaxReportBuffer];
    // Bounded: the node queues at most 64 reports, and a report handler may pump events.
    for (int i = 0; i < 64; ++i) {
        // Looked up afresh in each round, because the listener may have closed or lost the node
        // while handling the previous report.
        auto it = nodes_.find(id);
        if (it == nodes_.end() || it->second.fd < 0)
            return;
        // A hidraw read returns one whole report, so r is the length that CheckInputSize compares.
        const ssize_t r = ::read(it->second.fd, buffer, sizeof buffer);
        if (r > 0) {
            const std::span<const uint8_t> report(buffer, static_cast<std::size_t>(r));
            CheckInputSize(it->second, report);
            listener_->BusInputReport(id, report);
            continue;
        }
        // EAGAIN means the queue is empty. After EINTR the notifier fires again if reports are
        // still waiting.
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO/ENODEV or end of file: the device is gone (POLLHUP/POLLERR wake us here too),
        // even when udev's removal has not arrived yet.
        Lost(id);
        return;
    }
}

int HidrawBus::Write(uint64_t id, std::span<const uint8_t> report) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    // Catches a node that is not open as well as one that Open could get only for reading.
    if (it->second.fd < 0 || !it->second.writable)
        return -EBADF;
    const ssize_t r = ::write(it->second.fd, report.data(), report.size());
    return r < 0 ? -errno : static_cast<int>(r);
}

int HidrawBus::SetFeature(uint64_t id, std::span<const uint8_t> report) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    if (it->second.fd < 0 || !it->second.writable)
        return -EBADF;
    if (report.size() > kMaxReportBuffer)
        return -EINVAL;
    const int r = ::ioctl(it->second.fd, HIDIOCSFEATURE(report.size()), report.data());
    return r < 0 ? -errno : r;
}

int HidrawBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    // A node opened read-only is refused here too, although the caller only wants to fetch data.
    if (it->second.fd < 0 || !it->second.writable)
        return -EBADF;
    if (report.size() > kMaxReportBuffer)
        return -EINVAL;
    // The buffer works both ways: its first byte names the wanted report, and the kernel writes
    // the answer over it. The result is the number of bytes received.
    const int r = ::ioctl(it->second.fd, HIDIOCGFEATURE(report.size()), report.data());
    return r < 0 ? -errno : r;
}

// open and write are the bus's own names; the feature reports are ioctls here.
QString HidrawBus::CallName(HidCall call) const {
    if (call == HidCall::SetFeature)
        return QStringLiteral("ioctl HIDIOCSFEATURE");
    if (call == HidCall::GetFeature)
        return QStringLiteral("ioctl HIDIOCGFEATURE");
    return HidBus::CallName(call);
}

}  // namespace plat
