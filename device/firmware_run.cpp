#include "device/firmware_run.h"

#include "core/language_rows.h"
#include "device/device_base.h"
#include "device/firmware_loader.h"
#include "host/host_services.h"

namespace {

using core::kRowFirmwareUpdated;

// Takes the loader's status lines and progress while it runs.
class ProgressSink final : public StatusSink {
public:
    explicit ProgressSink(const std::function<void(int, int)>& progress) : progress_(progress) {}
    void SetCaption(TSkin*, const QString&, const QString& text) override {
        DebugLog(QStringLiteral("[Firmware] %1").arg(text));
    }
    void SetProgressRange(TSkin*, const QString&, int min, int max, int position) override {
        min_ = min;
        max_ = max;
        SetProgressPosition(nullptr, QString(), position);
    }
    void SetProgressPosition(TSkin*, const QString&, int position) override {
        if (progress_ && max_ > min_)
            progress_(position - min_, max_ - min_);
    }
    void CompleteProgress(TSkin*, const QString&) override {
        SetProgressPosition(nullptr, QString(), max_);
    }

private:
    const std::function<void(int, int)>& progress_;
    int min_ = 0;
    int max_ = 0;
};

}  // namespace

k8names::Result RunFirmwareFile(TClassDevice& device, const QString& path,
                                const std::function<void(int, int)>& progress) {
    FirmwareFile file;
    QString problem;
    if (!device.SupportsFirmwareUpdate())
        return {k8names::Outcome::kRefused, QStringLiteral("this device takes no firmware")};
    if (!LoadFirmwareFile(device, path, file, &problem))
        return k8names::Result::Usage(QStringLiteral("%1: %2").arg(path, problem));
    // The image checked is the one held in memory, and its size must still be the file's.
    if (device.LoaderKind() == 5 &&
        static_cast<std::size_t>(CheckNordicFile(path)) != file.bytes.size())
        return k8names::Result::Usage(QStringLiteral("%1 changed while it was read").arg(path));

    StatusSink* previousSink = GetStatusSink();
    TSkin* previousSkin = GetStatusSkin();
    ProgressSink sink(progress);
    // The status services draw only with a target; this one is never drawn on.
    char target = 0;
    SetStatusSink(&sink);
    SetStatusTarget(reinterpret_cast<TSkin*>(&target), QString(), QString());
    SetUpdatingDevice(&device);
    SetFirmwareUpdating(true);
    SetLoaderMode(true);
    const int status = RunFirmwareLoader(file);
    SetLoaderMode(false);
    SetFirmwareUpdating(false);
    SetUpdatingDevice(nullptr);
    ClearStatusTarget();
    SetStatusSink(previousSink);
    if (previousSkin != nullptr)
        DebugLog(QStringLiteral("[Firmware] a status target was set before the update"));
    if (status != kRowFirmwareUpdated)
        return {k8names::Outcome::kRefused,
                QStringLiteral("the update did not finish: %1").arg(GetLanguageText(status))};
    return k8names::Result::Done();
}
