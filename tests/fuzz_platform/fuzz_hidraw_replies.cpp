// Any bytes as what the hidraw backend reads about a node and from it: the HID parent's
// uevent and report descriptor and the USB parent's attributes in a test root's sysfs
// folders, read by the backend itself, then input reports as read() gives them, checked
// against the descriptor. A node is announced exactly when its uevent names the device,
// with the ids, name and descriptor the files hold (a descriptor past the kernel's size
// is none); a descriptor that does not parse is said once; a node that is no hidraw
// device is refused, and said once however often it is opened.
//
// Input: flags, then the uevent, bcdDevice, busnum and devnum (a length byte and the text
// each), the descriptor (two length bytes, little-endian, and its bytes), then input
// reports (a length byte and the report each).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/hid_descriptor.h"
#include "platform/hid/hidraw_bus.h"
#include "platform/hid/hidraw_reports.h"
#include "platform/hid/hidraw_sysfs.h"
#include "tests/support/test_core_app.h"

namespace {

struct Input {
    std::span<const uint8_t> bytes;
    uint8_t Next() {
        if (bytes.empty())
            return 0;
        const uint8_t b = bytes.front();
        bytes = bytes.subspan(1);
        return b;
    }
    QByteArray Take(std::size_t n) {
        n = std::min(n, bytes.size());
        QByteArray out(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(n));
        bytes = bytes.subspan(n);
        return out;
    }
};

class Listener final : public plat::HidBusListener {
public:
    void BusDeviceAdded(uint64_t id, const plat::HidBusDeviceInfo& info) override {
        added.emplace_back(id, info);
    }
    void BusDeviceRemoved(uint64_t id) override { removed.push_back(id); }
    void BusInputReport(uint64_t, std::span<const uint8_t>) override {}
    void BusMessage(const QString& text) override { messages.push_back(text); }
    std::vector<std::pair<uint64_t, plat::HidBusDeviceInfo>> added;
    std::vector<uint64_t> removed;
    QStringList messages;
};

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

void Link(const QString& target, const QString& link) {
    if (!QFile::link(target, link))
        std::abort();
}

// In memory where the system has it: every input makes and removes a sysfs tree.
const QTemporaryDir& Root() {
    static const QTemporaryDir dir(QDir("/dev/shm").exists()
                                       ? QStringLiteral("/dev/shm/harrow800-fuzz-hidraw-XXXXXX")
                                       : QDir::tempPath() +
                                             QStringLiteral("/harrow800-fuzz-hidraw-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestCoreApp();
    Input in{std::span<const uint8_t>(data, size)};
    const uint8_t flags = in.Next();
    const QByteArray uevent = in.Take(in.Next());
    const QByteArray bcd = in.Take(in.Next());
    const QByteArray busnum = in.Take(in.Next());
    const QByteArray devnum = in.Take(in.Next());
    const std::size_t descriptorLength = in.Next() | (std::size_t{in.Next()} << 8);
    const QByteArray descriptor = in.Take(descriptorLength);

    // The shape libudev finds: the hidraw node's folder below its HID parent, below the
    // USB device (left out with flag 1). Each input's node has a number of its own, as
    // the kernel never gives a returning device its old one.
    const QString root = Root().path();
    static int number = 0;
    const QString name = QStringLiteral("hidraw%1").arg(number++);
    QDir(root + "/sys").removeRecursively();
    for (const QString& old : QDir(root + "/dev").entryList(QDir::Files))
        QFile::remove(root + "/dev/" + old);
    const bool usb = (flags & 1) == 0;
    const QString usbDevice = root + "/sys/devices/pci0000:00/usb1/1-1";
    const QString hid = usbDevice + "/1-1:1.0/0003:3151:4015.0001";
    const QString node = hid + "/hidraw/" + name;
    if (!QDir().mkpath(node) || !QDir().mkpath(root + "/sys/class/hidraw") ||
        !QDir().mkpath(root + "/dev"))
        std::abort();
    if (usb) {
        Link(root + "/sys/bus/usb", usbDevice + "/subsystem");
        Write(usbDevice + "/uevent", "DEVTYPE=usb_device\n");
        Write(usbDevice + "/bcdDevice", bcd);
        Write(usbDevice + "/busnum", busnum);
        Write(usbDevice + "/devnum", devnum);
    }
    Link(root + "/sys/bus/hid", hid + "/subsystem");
    Write(hid + "/uevent", uevent);
    Write(hid + "/report_descriptor", descriptor);
    Link(root + "/sys/class/hidraw", node + "/subsystem");
    Write(node + "/uevent", "MAJOR=240\nMINOR=0\nDEVNAME=" + name.toUtf8() + "\n");
    Link(node, root + "/sys/class/hidraw/" + name);
    Write(root + "/dev/" + name, {});

    // One backend for the run (a fresh one costs the kernel's teardown of its inotify
    // watch, tens of milliseconds): the watch on dev/ wakes it, and its rescan drops the
    // last input's node and reads this one.
    static Listener listener;
    const std::size_t addedBefore = listener.added.size();
    const uint64_t lastId = addedBefore > 0 ? listener.added.back().first : 0;
    listener.messages.clear();
    static plat::HidrawBus bus(root);
    static const bool started = bus.Start(&listener);
    if (!started)
        std::abort();
    QCoreApplication::processEvents();
    if (lastId != 0 && (listener.removed.empty() || listener.removed.back() != lastId))
        std::abort();
    std::vector<std::pair<uint64_t, plat::HidBusDeviceInfo>> added(
        listener.added.begin() + static_cast<std::ptrdiff_t>(addedBefore), listener.added.end());
    listener.added.clear();
    if (!added.empty())
        listener.added.push_back(added.back());
    const auto parsedUevent = plat::ParseHidUevent(QString::fromUtf8(uevent));
    if (added.size() != (parsedUevent ? 1u : 0u))
        std::abort();
    if (added.empty())
        return 0;
    const auto& [id, info] = added.front();
    const std::vector<uint8_t> want =
        descriptor.size() > 4096 ? std::vector<uint8_t>{}
                                 : std::vector<uint8_t>(descriptor.begin(), descriptor.end());
    if (info.vendorId != parsedUevent->vendorId || info.productId != parsedUevent->productId ||
        info.productName != parsedUevent->name || info.reportDescriptor != want ||
        info.location != root + "/dev/" + name ||
        (usb && info.versionNumber != plat::ParseBcdDevice(QString::fromUtf8(bcd)).value_or(0)))
        std::abort();
    const auto parsed = core::ParseHidDescriptor(want);
    if (listener.messages.size() != (parsed.ok ? 0 : 1))
        std::abort();

    // A plain file is no hidraw device: refused, and said once.
    const qsizetype said = listener.messages.size();
    if (bus.Open(id, true) >= 0 || bus.Open(id, false) >= 0 || listener.messages.size() != said + 1)
        std::abort();

    // What the backend checks each input report against.
    const core::HidDescriptorInfo descriptorInfo =
        parsed.ok ? parsed.info : core::HidDescriptorInfo{};
    while (!in.bytes.empty()) {
        const QByteArray report = in.Take(in.Next());
        if (report.isEmpty())
            continue;
        const auto r = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(report.data()),
                                                static_cast<std::size_t>(report.size()));
        const auto expected = plat::ExpectedInput(descriptorInfo, r);
        const bool ids = descriptorInfo.usesReportIds;
        if (expected.reportId != (ids ? r[0] : 0) || (!expected.known && expected.length != 0) ||
            (ids && expected.known && expected.length < 1))
            std::abort();
    }
    return 0;
}
