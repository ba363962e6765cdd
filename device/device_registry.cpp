/*
 * Builds the table of device objects from a list of factories, owns the objects and tells which
 * are available or connected. CreateDeviceObjects runs the factories in order and fills the first
 * DeviceCount slots; the queries stay within that count. FreeDevices empties the table before a
 * rebuild and at destruction, so a pointer from At is good only until then.
 */
#include "device/device_registry.h"

#if __has_include("device/device_k8.h")
#include "device/device_k8.h"
// Without this header the default list is empty, and CreateDeviceObjects then fails with
// "deviceMaxCount <= 0".
#define HARROW_HAVE_DEVICE_K8 1
#endif

TDeviceRegistry::TDeviceRegistry(std::vector<DeviceFactory> factories)
    : factories_(std::move(factories)) {}

TDeviceRegistry::~TDeviceRegistry() {
    FreeDevices();
}

std::vector<TDeviceRegistry::DeviceFactory> TDeviceRegistry::DefaultFactories() {
    std::vector<DeviceFactory> list;
#ifdef HARROW_HAVE_DEVICE_K8
    list.push_back([]() -> TClassDevice* { return new TClassDeviceK8(); });
#endif
    return list;
}

void TDeviceRegistry::Message(const QString& text) {
    if (ShowSystemMessage) {
        ShowSystemMessage(text);
    } else {
        DebugLog(text);
    }
}

void TDeviceRegistry::FreeDevices() {
    for (TClassDevice*& device : DeviceTable) {
        delete device;
        device = nullptr;
    }
    DeviceCount = 0;
}

bool TDeviceRegistry::CreateDeviceObjects() {
    FreeDevices();
    // The table holds at most DEVICE_MAX_COUNT objects; a longer list is refused before
    // anything is stored.
    const int wanted = static_cast<int>(factories_.size());
    if (wanted > DEVICE_MAX_COUNT) {
        Message(QStringLiteral("deviceMaxCount > DEVICE_MAX_COUNT!!"));
        return false;
    }
    for (const auto& make : factories_) {
        // An empty factory still takes its slot, so table positions match the factory list. The
        // null entry makes the check below fail the whole creation, without a message and with the
        // other objects left in the table.
        DeviceTable[DeviceCount] = make ? make() : nullptr;
        ++DeviceCount;
    }
    if (DeviceCount <= 0) {
        Message(QStringLiteral("deviceMaxCount <= 0"));
        return false;
    }
    for (int i = 0; i < DeviceCount; ++i) {
        if (DeviceTable[i] == nullptr)
            return false;
    }
    if (IsDemoMode()) {
        for (int i = 0; i < DeviceCount; ++i)
            DeviceTable[i]->SetVirtual(true);
    }
    return true;
}

TClassDevice* TDeviceRegistry::At(int index) const {
    if (index < 0 || index >= DeviceCount)
        return nullptr;
    return DeviceTable[index];
}

bool TDeviceRegistry::IsDeviceAvailable(int index, bool needReady) const {
    if (index < 0)
        index = CurrentDevice;
    const TClassDevice* device = At(index);
    return device != nullptr && device->IsAvailable(needReady);
}

bool TDeviceRegistry::AnyDeviceAvailable(bool needReady) const {
    for (int i = 0; i < DeviceCount; ++i) {
        if (IsDeviceAvailable(i, needReady))
            return true;
    }
    return false;
}

bool TDeviceRegistry::AnyDeviceConnected() const {
    for (int i = 0; i < DeviceCount; ++i) {
        // A failed creation can leave null slots inside the counted range.
        if (DeviceTable[i] != nullptr && DeviceTable[i]->IsConnected())
            return true;
    }
    return false;
}
