#pragma once
// A test root of device nodes served by FUSE, for running the program's own hidraw and
// uinput code against the kernel's file interface:
//
//   ROOT/dev/hidrawN    the node of a plugged model (a link into ROOT/.nodes, the mount)
//   ROOT/dev/uinput     after AddUinput()
//   ROOT/sys/...        the sysfs shape of each hidraw node, as plain files
//
// A program started with HARROW_TEST_DEVICE_ROOT=ROOT finds the nodes there. Hidraw
// numbers are never reused within a root, so a device that comes back has a new name.
//
// The files are served on a thread of their own, so the test's thread may block while a
// program talks to them. Models, the transfer gate and the hooks run on that thread;
// everything else may be called from any thread.
//
// Uinput recording: AddUinput(), let the client under test open ROOT/dev/uinput, then
// UinputDevices() lists each device made so far (its bits, setup, whether created and
// destroyed, and the input_event records written while it existed), oldest first. The
// UI_SET_*BIT calls need the bridge of uinput_bridge.h: linked into this process, or
// preloaded into a program under test.
#include <sys/types.h>

#include <QString>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/device_model.h"
#include "tests/kernel_nodes/hidraw_node.h"
#include "tests/kernel_nodes/sysfs_tree.h"
#include "tests/kernel_nodes/uinput_node.h"

namespace sim {
class ModelTicker;
}

namespace kernelnodes {

class FuseServer;

struct NodeOptions {
    // sysfs's report_descriptor instead of the model's (a damaged or cut one).
    std::optional<std::vector<uint8_t>> sysfsDescriptor;
    // ROOT/dev/hidrawN is a plain empty file, not a served node: not a hidraw device.
    bool plainFile = false;
    // What HIDIOCGRAWINFO answers for the product, when not the model's (another device
    // has taken the node's name).
    std::optional<uint16_t> rawInfoProductId;
};

class DeviceRoot {
public:
    // Why served nodes cannot be had on this machine; empty when they can.
    static QString Unavailable();

    DeviceRoot();
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    // Makes the folders and mounts the file system below `root` (created if missing).
    bool Start(const QString& root, QString* error);
    const QString& Path() const { return root_; }

    // The model's node appears (sysfs first, then the node, as the kernel and udev make
    // them). A model that leaves and returns by itself (the K8 mouse) takes its node
    // away and gets a new one. Returns the node number, -1 while the model is absent.
    int Plug(std::shared_ptr<sim::DeviceModel> model, NodeOptions options = {});
    // The device is pulled: its node answers as a dead one and disappears. Plug() brings
    // the same model back on a new node.
    bool Unplug(const sim::DeviceModel* model);
    // The node dies but its names stay, as before udev has heard of the removal: only
    // the node's own answers (POLLHUP, EIO) tell a program. Unplug() takes the names.
    bool HangUp(const sim::DeviceModel* model);
    // The model's node number now, -1 when it has none.
    int NodeOf(const sim::DeviceModel* model) const;
    // Descriptors the program holds open on node N, whether or not it still exists.
    int OpenFiles(int number) const;
    // read() calls node N has had.
    int Reads(int number) const;
    // A report on the model's node as if the device had sent it.
    bool Inject(const sim::DeviceModel* model, std::vector<uint8_t> report);
    // A control line to every model, as harrow800-sim takes them; false when none knew it.
    bool Control(const std::string& line, std::string* reply = nullptr);

    // Every transfer of every node, in order.
    std::vector<Transfer> Transfers() const;
    void ClearTransfers();
    // Asked on the device thread before each transfer reaches its model.
    void SetGate(HidrawNode::Gate gate);

    bool AddUinput();
    std::vector<UinputDevice> UinputDevices() const;

    // Runs fn on the device thread and waits for it.
    void Run(const std::function<void()>& fn) const;

private:
    struct Slot {
        std::shared_ptr<sim::DeviceModel> model;
        NodeOptions options;
        bool offered = true;
        int port = 0;
        int number = -1;
        std::shared_ptr<HidrawNode> node;
        SysfsHidraw sysfs;  // as written while the node exists
    };
    Slot* Find(const sim::DeviceModel* model);
    void Appear(Slot& s);
    void Disappear(Slot& s);
    void SetPresent(const sim::DeviceModel* model, bool present);
    std::optional<int> Gate(const Transfer& t);
    void Done(const Transfer& t);

    QString root_;
    dev_t mountDevice_ = 0;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    // On the device thread only:
    std::unique_ptr<FuseServer> server_;
    std::unique_ptr<sim::ModelTicker> ticker_;
    std::vector<Slot> slots_;
    int nextNumber_ = 0;
    int nextPort_ = 1;
    int nextHidSerial_ = 1;
    std::map<int, std::weak_ptr<HidrawNode>> nodes_;  // every node ever made
    std::shared_ptr<UinputNode> uinput_;
    HidrawNode::Gate gate_;

    mutable std::mutex logMutex_;
    std::vector<Transfer> log_;
};

}  // namespace kernelnodes
