/*
 * Serves HID devices through the kernel's hidraw nodes, with udev telling which exist. Start sets
 * up a udev monitor and then scans; both lead to AddDevice, which gives the node an id and reports
 * it. Open attaches a notifier to the node's descriptor, through which OnReadable passes reports
 * to the listener, and transfers use that same descriptor. A removal seen by udev and a failed
 * read both end in Lost. Start has to come first, as it sets the listener the other methods call.
 */
#include "platform/hid/hidraw_bus.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hid.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/hid/hidraw_sysfs.h"

namespace plat {

namespace {

// The kernel's largest HID report buffer.
constexpr std::size_t kMaxReportBuffer = 16384;

QString Attr(udev_device* dev, const char* name) {
    const char* v = udev_device_get_sysattr_value(dev, name);
    return v != nullptr ? QString::fromUtf8(v) : QString();
}

std::vector<uint8_t> ReadSmallFile(const QString& path, qint64 limit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than the limit is asked for, to tell a file that just fits from one that is
    // too long: with limit 10, 10 bytes are kept and 11 give an empty result.
    const QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit)
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

HidrawBus::HidrawBus() = default;

HidrawBus::~HidrawBus() {
    for (auto& [id, node] : nodes_)
        CloseNode(node);
    // The notifier watches the monitor's descriptor, so it goes before the monitor is released.
    monitorNotifier_.reset();
    if (monitor_ != nullptr)
        udev_monitor_unref(monitor_);
    if (udev_ != nullptr)
        udev_unref(udev_);
}

bool HidrawBus::Start(HidBusListener* listener) {
    listener_ = listener;
    udev_ = udev_new();
    if (udev_ == nullptr) {
        listener_->BusMessage(QStringLiteral("libudev is not available; no HID devices"));
        return false;
    }
    // The monitor exists before the enumeration so that no arrival falls between them.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // Without a working monitor the bus still serves the devices present now; only later changes
    // go unseen.
    if (monitor_ != nullptr) {
        // The filter is set before receiving is switched on, so that events of other subsystems
        // are not queued.
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
        if (udev_monitor_enable_receiving(monitor_) == 0) {
            monitorNotifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_),
                                                                 QSocketNotifier::Read);
            QObject::connect(monitorNotifier_.get(), &QSocketNotifier::activated,
                             monitorNotifier_.get(), [this] { OnMonitor(); });
        } else {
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
        udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (dev == nullptr)
            continue;
        AddDevice(dev);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    return true;
}

// Takes one event per activation; if more are waiting, the notifier fires again. Actions other
// than add and remove are ignored.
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
    udev_device_unref(dev);
}

void HidrawBus::AddDevice(udev_device* dev) {
    const char* node = udev_device_get_devnode(dev);
    const QString syspath = QString::fromUtf8(udev_device_get_syspath(dev));
    if (node == nullptr)
        return;
    // A device plugged in between the monitor's start and the scan shows up in both, and its
    // second report stops here.
    for (const auto& [id, n] : nodes_) {
        if (n.syspath == syspath)
            return;
    }
    // The parent belongs to dev and is released with it, so it gets no unref of its own; the same
    // holds for the usb parent below.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (hid == nullptr)
        return;
    const auto uevent = ParseHidUevent(Attr(hid, "uevent"));
    if (!uevent)
        return;
    HidBusDeviceInfo info;
    info.vendorId = uevent->vendorId;
    info.productId = uevent->productId;
    info.productName = uevent->name;
    info.location = QString::fromUtf8(node);
    info.reportDescriptor = ReadSmallFile(
        QString::fromUtf8(udev_device_get_syspath(hid)) + QStringLiteral("/report_descriptor"),
        HID_MAX_DESCRIPTOR_SIZE);
    // A device that is not on USB has no such parent and keeps version and bus address 0.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
        info.versionNumber = ParseBcdDevice(Attr(usb, "bcdDevice")).value_or(0);
        info.busAddress =
            MakeBusAddress(Attr(usb, "busnum").toUInt(), Attr(usb, "devnum").toUInt());
    }
    // A device plugged in again gets a new id, so calls with the old one end in -ENODEV instead of
    // reaching it.
    const uint64_t id = nextId_++;
    Node n;
    n.syspath = syspath;
    n.devnode = info.location;
    // Stored before the listener hears of it, so that the listener can open the id from within the
    // callback.
    nodes_.emplace(id, std::move(n));
    listener_->BusDeviceAdded(id, info);
}

void HidrawBus::RemoveSyspath(const QString& syspath) {
    for (auto& [id, node] : nodes_) {
        if (node.syspath == syspath) {
            Lost(id);
            // Lost has erased the entry this loop stands on, so the loop must not go on.
            return;
        }
    }
}

// Udev and a failed read may both report the same loss; the second finds no entry and does
// nothing. The entry is erased before the listener is told, so the id is already unknown during
// that callback.
void HidrawBus::Lost(uint64_t id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return;
    CloseNode(it->second);
    nodes_.erase(it);
    listener_->BusDeviceRemoved(id);
}

void HidrawBus::CloseNode(Node& node) {
    // The notifier may be the sender of the signal being handled right now.
    if (node.notifier) {
        // Disabled before the descriptor is closed below, because the next open may get the same
        // number while this object still waits for the event loop to delete it.
        node.notifier->setEnabled(false);
        node.notifier.release()->deleteLater();
    }
    if (node.fd >= 0)
        ::close(node.fd);
    node.fd = -1;
    node.writable = false;
}

int HidrawBus::Open(uint64_t id, bool write) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    Node& n = it->second;
    if (n.fd >= 0 && (n.writable || !write))
        return 0;
    const QByteArray path = n.devnode.toLocal8Bit();
    // Read-write is tried even for a listener, so that a later check-out can use the same
    // descriptor. Without O_NONBLOCK, the read loop in OnReadable would block once the queue is
    // empty.
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    bool writable = fd >= 0;
    // A listener only reads; a node the user may read but not write still serves it.
    if (fd < 0 && !write && (errno == EACCES || errno == EPERM)) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        // Saved first, since the calls below may change errno.
        const int err = errno;
        // Told once per node, as a check-out may be tried many times; plugging in again makes a
        // new node that can report anew.
        if (!n.openErrorReported)
            listener_->BusMessage(HidrawOpenErrorText(n.devnode, err, FindUdevRule()));
        n.openErrorReported = true;
        return -err;
    }
    // The old descriptor is given up only now that the new one is open, so a failed change to
    // writing leaves a listener's read-only one working.
    CloseNode(n);
    n.fd = fd;
    n.writable = writable;
    n.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The lambda holds the id, not the node, because the map entry may be gone when the signal
    // comes.
    QObject::connect(n.notifier.get(), &QSocketNotifier::activated, n.notifier.get(),
                     [this, id] { OnReadable(id); });
    return 0;
}

void HidrawBus::Close(uint64_t id) {
    auto it = nodes_.find(id);
    if (it != nodes_.end())
        CloseNode(it->second);
}

void HidrawBus::OnReadable(uint64_t id) {
    uint8_t buffer[kMaxReportBuffer];
    // Bounded: the node queues at most 64 reports, and a report handler may pump events.
    for (int i = 0; i < 64; ++i) {
        // Looked up anew each round, since the listener may have closed or lost the node during
        // the last report.
        auto it = nodes_.find(id);
        if (it == nodes_.end() || it->second.fd < 0)
            return;
        const ssize_t r = ::read(it->second.fd, buffer, sizeof buffer);
        if (r > 0) {
            listener_->BusInputReport(id, {buffer, static_cast<std::size_t>(r)});
            continue;
        }
        // EAGAIN means the queue is empty. After either error the node stays open and the notifier
        // wakes this method again when there is something to read.
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO/ENODEV or end of file: the device is gone (POLLHUP/POLLERR wake us here too),
        // even when udev's removal has not arrived yet.
        Lost(id);
        return;
    }
}

// An id not in the map gives -ENODEV, a node not open for writing -EBADF; both feature transfers
// follow the same rule.
int HidrawBus::Write(uint64_t id, std::span<const uint8_t> report) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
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

// Needs a writable node although it fetches data, so a node opened read-only for a listener gives
// -EBADF. The result is the kernel's byte count for the answer.
int HidrawBus::GetFeature(uint64_t id, std::span<uint8_t> report) {
    auto it = nodes_.find(id);
    if (it == nodes_.end())
        return -ENODEV;
    if (it->second.fd < 0 || !it->second.writable)
        return -EBADF;
    if (report.size() > kMaxReportBuffer)
        return -EINVAL;
    const int r = ::ioctl(it->second.fd, HIDIOCGFEATURE(report.size()), report.data());
    return r < 0 ? -errno : r;
}

}  // namespace plat
