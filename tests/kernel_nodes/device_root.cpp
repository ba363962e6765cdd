/*
 * Serves simulated device models as hidraw nodes from a FUSE mount and writes a matching sysfs
 * tree, all below one root folder. Start has to mount the server first, since without it no node
 * can appear. Plug then gives a model a slot and hooks its input and presence, and from there
 * Appear and Disappear create and remove the node, its symlink and its sysfs entry as the model
 * comes and goes. Slots, server and ticker are handled on one private thread, which public calls
 * reach through Run. The transfer log has its own mutex and can be read without that thread.
 */
#include "tests/kernel_nodes/device_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/model_presence.h"
#include "sim/model_ticker.h"
#include "tests/kernel_nodes/fuse_server.h"
#include "tests/kernel_nodes/sysfs_tree.h"
#include "tests/kernel_nodes/uinput_bridge.h"

namespace kernelnodes {

namespace fs = std::filesystem;

// Returns an empty string if nodes can be served, otherwise the reason as text. Opening the device
// for reading and writing also finds missing permissions, which a test for its existence would
// not.
QString DeviceRoot::Unavailable() {
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return QStringLiteral("/dev/fuse cannot be opened (%1): device nodes cannot be served")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    // Only root mounts by itself; anyone else goes through the setuid helper.
    if (::geteuid() != 0 && ::access("/usr/bin/fusermount3", X_OK) != 0 &&
        ::access("/bin/fusermount3", X_OK) != 0) {
        return QStringLiteral(
            "fusermount3 (Debian fuse3) is missing: only root could mount the "
            "served nodes");
    }
    return {};
}

DeviceRoot::DeviceRoot() {
    // The object does nothing itself. It lives on the private thread, so that calls queued to it
    // run there.
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
}

DeviceRoot::~DeviceRoot() {
    // The callbacks hold this object, and a model can outlive its slot through other shared
    // pointers, so they are detached first. The nodes then go before the unmount, and everything
    // is destroyed on the thread that used it.
    Run([this] {
        for (Slot& s : slots_) {
            s.model->SetInputSink(nullptr);
            sim::WatchPresence(*s.model, nullptr);
            if (ticker_)
                ticker_->Remove(s.model.get());
            Disappear(s);
        }
        if (server_)
            server_->Unmount();
        server_.reset();
        uinput_.reset();
        slots_.clear();
        ticker_.reset();
    });
    if (mountDevice_ != 0)
        ForgetServedMount(mountDevice_);
    thread_.quit();
    thread_.wait();
    // Deleted only after the thread has ended, when no queued call can still reach it.
    delete context_;
    if (!root_.isEmpty()) {
        std::error_code ec;
        // Removes just the empty mount point, since fs::remove does not descend into folders. The
        // other folders stay.
        fs::remove(fs::path(root_.toStdString()) / ".nodes", ec);
    }
}

// Blocks until fn is done, so callers may capture their locals by reference. On the private thread
// itself fn is called directly, because a blocking queued call to the own thread would wait for
// itself forever.
void DeviceRoot::Run(const std::function<void()>& fn) const {
    if (QThread::currentThread() == &thread_) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(context_, fn, Qt::BlockingQueuedConnection);
}

bool DeviceRoot::Start(const QString& root, QString* error) {
    root_ = root;
    const fs::path r = root.toStdString();
    std::error_code ec;
    for (const char* d :
         {"dev", ".nodes", "sys/class/hidraw", "sys/bus/hid", "sys/bus/usb", "sys/devices"}) {
        fs::create_directories(r / d, ec);
    }
    bool ok = false;
    std::string why;
    Run([&] {
        ticker_ = std::make_unique<sim::ModelTicker>();
        server_ = std::make_unique<FuseServer>();
        ok = server_->Mount((r / ".nodes").string(), &why);
        if (!ok)
            server_.reset();
    });
    if (!ok) {
        if (error != nullptr)
            *error = QString::fromStdString(why);
        return false;
    }
    struct stat st {};
    // Asked after the mount, so st_dev is the number of the served file system and not of the
    // folder beneath it. A mountDevice_ of 0 means that nothing was registered.
    if (::stat((r / ".nodes").c_str(), &st) == 0) {
        mountDevice_ = st.st_dev;
        RegisterServedMount(mountDevice_);
    }
    return true;
}

DeviceRoot::Slot* DeviceRoot::Find(const sim::DeviceModel* model) {
    for (Slot& s : slots_) {
        if (s.model.get() == model)
            return &s;
    }
    return nullptr;
}

// Without a gate set, the answer is nullopt.
std::optional<int> DeviceRoot::Gate(const Transfer& t) {
    return gate_ ? gate_(t) : std::nullopt;
}

// The log's lock ends with the inner block, so the ticker is updated without holding it.
void DeviceRoot::Done(const Transfer& t) {
    {
        std::lock_guard lock(logMutex_);
        log_.push_back(t);
    }
    if (ticker_)
        ticker_->Update();
}

void DeviceRoot::Appear(Slot& s) {
    // A number of 0 or more means that the node is already there. A model that comes back gets a
    // new number, as numbers are not reused.
    if (s.number >= 0 || server_ == nullptr)
        return;
    const fs::path r = root_.toStdString();
    const sim::DeviceIdentity& id = s.model->Identity();
    s.number = nextNumber_++;
    SysfsHidraw& sys = s.sysfs;
    sys = {};
    sys.number = s.number;
    sys.vendorId = id.vendorId;
    sys.productId = id.productId;
    sys.bcdDevice = id.versionNumber;
    // The address holds the bus in its upper 16 bits and the device in the lower 16: 0x00020005
    // gives bus 2, device 5. A part that is 0 becomes 1.
    sys.busnum = (id.busAddress >> 16) != 0 ? id.busAddress >> 16 : 1;
    sys.devnum = (id.busAddress & 0xFFFF) != 0 ? id.busAddress & 0xFFFF : 1;
    sys.port = s.port;
    sys.hidSerial = nextHidSerial_++;
    sys.name = id.productName;
    // An option can replace the descriptor shown in sysfs, while the node below keeps the model's
    // own. The raw info's product id can be made to differ in the same way.
    sys.reportDescriptor = s.options.sysfsDescriptor.value_or(id.reportDescriptor);
    WriteSysfsHidraw(r, sys);

    const std::string name = "hidraw" + std::to_string(s.number);
    std::error_code ec;
    // Leaves an empty ordinary file under the device name and no node, so HangUp and Inject find
    // nothing to act on.
    if (s.options.plainFile) {
        std::ofstream(r / "dev" / name).flush();
        return;
    }
    HidrawIdentity hid;
    hid.number = s.number;
    hid.vendorId = id.vendorId;
    hid.productId = s.options.rawInfoProductId.value_or(id.productId);
    hid.name = id.productName;
    hid.phys = sys.Phys();
    hid.descriptor = id.reportDescriptor;
    s.node = std::make_shared<HidrawNode>(
        hid, s.model, [this](const Transfer& t) { return Gate(t); },
        [this](const Transfer& t) { Done(t); });
    nodes_[s.number] = s.node;
    server_->Add(name, s.node);
    // The name appears in one step, as a node made by udev does.
    fs::create_symlink(fs::path("../.nodes") / name, r / "dev" / name, ec);
}

// The node is told first that its device is gone, and only then do the symlink, the served name
// and the sysfs entry vanish. Setting the number to -1 lets Appear work again.
void DeviceRoot::Disappear(Slot& s) {
    if (s.number < 0)
        return;
    const fs::path r = root_.toStdString();
    const std::string name = "hidraw" + std::to_string(s.number);
    if (s.node)
        s.node->Gone();
    std::error_code ec;
    fs::remove(r / "dev" / name, ec);
    if (server_)
        server_->Remove(name);
    RemoveSysfsHidraw(r, s.sysfs);
    s.node.reset();
    s.number = -1;
}

void DeviceRoot::SetPresent(const sim::DeviceModel* model, bool present) {
    Slot* s = Find(model);
    // A presence change of an unplugged model is ignored, so it cannot bring its node back by
    // itself.
    if (s == nullptr || !s->offered)
        return;
    if (present)
        Appear(*s);
    else
        Disappear(*s);
}

// A model that is already known keeps its slot, port and first options, and the new options are
// ignored. The result is -1 for a null model or one that is not present at the moment; such a
// model still gets its node later, when it reports itself present.
int DeviceRoot::Plug(std::shared_ptr<sim::DeviceModel> model, NodeOptions options) {
    int number = -1;
    Run([&] {
        if (!model)
            return;
        Slot* s = Find(model.get());
        if (s == nullptr) {
            Slot fresh;
            fresh.model = model;
            fresh.options = std::move(options);
            fresh.port = nextPort_++;
            slots_.push_back(std::move(fresh));
            s = &slots_.back();
            const sim::DeviceModel* raw = model.get();
            // Looks the slot up again for each report instead of keeping a pointer to it, because
            // the slot list can change between reports.
            model->SetInputSink([this, raw](const std::vector<uint8_t>& report) {
                if (Slot* slot = Find(raw); slot != nullptr && slot->node)
                    slot->node->Input(report);
            });
            sim::WatchPresence(*model, [this, raw](bool present) { SetPresent(raw, present); });
            ticker_->Add(model);
        }
        s->offered = true;
        if (sim::ModelPresent(*model))
            Appear(*s);
        number = s->number;
    });
    return number;
}

// True means that the model is known, even if it had no node just now. The slot and its hooks stay
// for a later Plug.
bool DeviceRoot::Unplug(const sim::DeviceModel* model) {
    bool found = false;
    Run([&] {
        Slot* s = Find(model);
        if (s == nullptr)
            return;
        found = true;
        Disappear(*s);
        s->offered = false;
    });
    return found;
}

int DeviceRoot::NodeOf(const sim::DeviceModel* model) const {
    int number = -1;
    Run([&] {
        for (const Slot& s : slots_) {
            if (s.model.get() == model)
                number = s.number;
        }
    });
    return number;
}

// Ends the node for its users but leaves its name and sysfs entry in place, unlike Unplug.
bool DeviceRoot::HangUp(const sim::DeviceModel* model) {
    bool found = false;
    Run([&] {
        if (Slot* s = Find(model); s != nullptr && s->node) {
            s->node->Gone();
            found = true;
        }
    });
    return found;
}

// The map holds weak references by number, so a node can still be counted after its device has
// gone, as long as something keeps it open. Otherwise the answer is 0.
int DeviceRoot::Reads(int number) const {
    int n = 0;
    Run([&] {
        auto it = nodes_.find(number);
        if (it != nodes_.end()) {
            if (auto node = it->second.lock())
                n = node->Reads();
        }
    });
    return n;
}

int DeviceRoot::OpenFiles(int number) const {
    int n = 0;
    Run([&] {
        auto it = nodes_.find(number);
        if (it != nodes_.end()) {
            if (auto node = it->second.lock())
                n = node->OpenFiles();
        }
    });
    return n;
}

bool DeviceRoot::Inject(const sim::DeviceModel* model, std::vector<uint8_t> report) {
    bool done = false;
    Run([&] {
        if (Slot* s = Find(model); s != nullptr && s->node) {
            s->node->Input(report);
            done = true;
        }
    });
    return done;
}

// Offers the line to every model, and one that knows it is enough for true. If several answer, the
// last reply that is not empty wins.
bool DeviceRoot::Control(const std::string& line, std::string* reply) {
    bool known = false;
    Run([&] {
        for (Slot& s : slots_) {
            std::string r;
            if (s.model->Control(line, r)) {
                known = true;
                s.model->RequestTick();
                if (reply != nullptr && !r.empty())
                    *reply = r;
            }
        }
        if (ticker_)
            ticker_->Update();
    });
    return known;
}

// Returns a copy made under the lock, so the caller can walk through it while new transfers are
// logged.
std::vector<Transfer> DeviceRoot::Transfers() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

void DeviceRoot::ClearTransfers() {
    std::lock_guard lock(logMutex_);
    log_.clear();
}

void DeviceRoot::SetGate(HidrawNode::Gate gate) {
    Run([&] { gate_ = std::move(gate); });
}

// Can be called again: the node is made once and an existing link is kept. Without a mounted
// server the answer is false.
bool DeviceRoot::AddUinput() {
    bool ok = false;
    Run([&] {
        if (server_ == nullptr)
            return;
        if (!uinput_) {
            uinput_ = std::make_shared<UinputNode>();
            server_->Add("uinput", uinput_);
        }
        std::error_code ec;
        const fs::path r = root_.toStdString();
        if (!fs::is_symlink(r / "dev/uinput", ec))
            fs::create_symlink("../.nodes/uinput", r / "dev/uinput", ec);
        ok = !ec;
    });
    return ok;
}

std::vector<UinputDevice> DeviceRoot::UinputDevices() const {
    std::vector<UinputDevice> devices;
    Run([&] {
        if (uinput_)
            devices = uinput_->Devices();
    });
    return devices;
}

}  // namespace kernelnodes
