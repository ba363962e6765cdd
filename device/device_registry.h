#pragma once
// The device registry: one object per supported device model, created at start-up and
// kept for the whole run. It decides which objects count as available and is what the
// host services see as the DeviceDirectory.
#include <QString>
#include <functional>
#include <vector>

#include "device/device_base.h"
#include "host/host_services.h"

inline constexpr int DEVICE_MAX_COUNT = 32;

class TDeviceRegistry final : public DeviceDirectory {
public:
    using DeviceFactory = std::function<TClassDevice*()>;

    // The factories of the supported models, in table order. The default list registers
    // the one class this program supports.
    explicit TDeviceRegistry(std::vector<DeviceFactory> factories = DefaultFactories());
    ~TDeviceRegistry() override;
    TDeviceRegistry(const TDeviceRegistry&) = delete;
    TDeviceRegistry& operator=(const TDeviceRegistry&) = delete;

    static std::vector<DeviceFactory> DefaultFactories();

    TClassDevice* DeviceTable[DEVICE_MAX_COUNT] = {};
    int DeviceCount = 0;
    int CurrentDevice = 0;

    // The fixed start-up messages ("deviceMaxCount <= 0", ...) go to the plain system
    // message box; until one is given they go to the debug log.
    std::function<void(const QString&)> ShowSystemMessage;

    bool CreateDeviceObjects();
    void FreeDevices();
    // index < 0 means CurrentDevice; outside the table never available.
    bool IsDeviceAvailable(int index, bool needReady) const;
    bool AnyDeviceAvailable(bool needReady) const;
    bool AnyDeviceConnected() const;

    int Count() const override { return DeviceCount; }
    TClassDevice* At(int index) const override;
    int CurrentIndex() const override { return CurrentDevice; }

private:
    void Message(const QString& text);
    std::vector<DeviceFactory> factories_;
};
