/*
 * Offers the running program on the session bus and carries each call out through TForm1 and the
 * device objects. SessionBus owns one manager object and one BusDevice per device index, and keeps
 * what they share: battery levels, the listing last announced, the answer per sender and the
 * latest linked program start. A call that changes the mouse passes the caller check and then the
 * readiness check before it touches the device, and failures go back as D-Bus error replies.
 * Events run the other way: the window reports them to SessionBus, which emits the signals and
 * tells the desktop notifier.
 */
#include "app/bus_service.h"

#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>
#include <QJsonDocument>

#include "app/main_window.h"
#include "app/notify_desktop.h"
#include "core/assignment_caption.h"
#include "core/k8_profile.h"
#include "core/ui_text.h"
#include "device/device_k8.h"
#include "device/firmware_run.h"
#include "harrow_version.h"
#include "host/host_services.h"
#include "host/instance_messages.h"
#include "platform/ui/event_pump.h"

namespace {

// A switch counts as a linked program's when it follows the program's start this soon.
constexpr qint64 kProgramSwitchWindowMs = 5000;

// The compact form has no indentation or line breaks, so a reply is one line of text.
QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// The path follows from the index alone, so registering, signalling and unregistering arrive at
// the same name without storing it. Index 0 gives "/org/harrow800/harrow800/device0"; devices
// count from 0 here, while profiles count from 1 on the bus.
QString BusDevicePath(int index) {
    return QStringLiteral("%1/device%2").arg(QLatin1String(kBusManagerPath)).arg(index);
}

// --- Manager ---------------------------------------------------------------------------

QString BusManager::Version() const {
    return QStringLiteral(HARROW_VERSION);
}

// Slots can also be called directly from C++, where there is no D-Bus message to read a sender
// from; calledFromDBus() must therefore be tested first. Once an error reply is sent, Qt ignores
// the returned value, so the empty list never reaches the caller.
QList<QDBusObjectPath> BusManager::ListDevices() {
    QList<QDBusObjectPath> paths;
    if (calledFromDBus() && !bus_.SenderAllowed(message().service())) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
        return paths;
    }
    for (int i = 0; i < GetDeviceCount(); ++i) {
        // Unlisted devices are skipped without renumbering: with devices 0 and 2 listed, the
        // answer holds device0 and device2.
        if (bus_.DeviceListed(i))
            paths << QDBusObjectPath(BusDevicePath(i));
    }
    return paths;
}

// Narrower than ListDevices: a device must be listed and also be a TClassDeviceK8 to get an entry.
QString BusManager::Describe() {
    if (calledFromDBus() && !bus_.SenderAllowed(message().service())) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
        return {};
    }
    QJsonArray devices;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        auto* k8 = dynamic_cast<TClassDeviceK8*>(GetDevice(i));
        if (k8 == nullptr || !bus_.DeviceListed(i))
            continue;
        // A level of 0 is a real reading; only a negative one tells the description that the
        // battery is unknown.
        QJsonObject d = k8names::DescribeDevice(*k8, bus_.Battery(i), bus_.Battery(i) >= 0);
        d[QStringLiteral("path")] = BusDevicePath(i);
        devices.append(d);
    }
    return Json(QJsonObject{{QStringLiteral("devices"), devices}});
}

// --- Device ----------------------------------------------------------------------------

TClassDeviceK8* BusDevice::Device() const {
    // Looked up anew on each call instead of being kept. The result is null both when the index
    // holds no device and when the device is of another class, so callers need a single test.
    return dynamic_cast<TClassDeviceK8*>(GetDevice(index_));
}

QString BusDevice::Name() const {
    TClassDevice* d = GetDevice(index_);
    return d ? DeviceCaptionName(d) : QString();
}

// Taken from the description that Describe and Show also use, so the wording of the connection is
// decided in one place. "absent" is added here for an index without such a device.
QString BusDevice::Connection() const {
    TClassDeviceK8* d = Device();
    if (d == nullptr)
        return QStringLiteral("absent");
    return k8names::DescribeDevice(*d, Battery(), Battery() >= 0)
        .value(QStringLiteral("connection"))
        .toString();
}

// The level comes from the receiver, so a device whose IsConnected() is true answers -1 even if a
// level is still stored for it.
int BusDevice::Battery() const {
    TClassDevice* d = GetDevice(index_);
    return d != nullptr && !d->IsConnected() ? bus_.Battery(index_) : -1;
}

// A negative version means that none is known. It has to be caught before the cast to 16 bits,
// which would turn -1 into 65535 and format it as if it were a version.
QString BusDevice::FirmwareVersion() const {
    TClassDevice* d = GetDevice(index_);
    if (d == nullptr || d->firmwareVersion < 0)
        return QString();
    return QString::fromStdU16String(
        core::FormatVersion(static_cast<uint16_t>(d->firmwareVersion)));
}

bool BusDevice::UpdateWaiting() const {
    TClassDevice* d = GetDevice(index_);
    return d != nullptr && d->updateAvailable != 0;
}

// Zero-based inside, one-based on the bus: activeProfile 2 is reported as 3, which leaves 0 free
// to mean that there is no device.
int BusDevice::ActiveProfile() const {
    TClassDevice* d = GetDevice(index_);
    return d ? d->activeProfile + 1 : 0;
}

int BusDevice::ShownProfile() const {
    TClassDevice* d = GetDevice(index_);
    return d ? d->shownProfile + 1 : 0;
}

// Each profile gets an entry even when its text is empty, so the entry at position p belongs to
// bus profile p + 1. LinkedPrograms keeps the same order, and the two lists can be read side by
// side.
QStringList BusDevice::ProfileNames() const {
    QStringList names;
    if (TClassDeviceK8* d = Device()) {
        for (int p = 0; p < core::kK8ProfileCount; ++p)
            names << QString::fromStdU16String(core::TextOf(d->Profile(p).name));
    }
    return names;
}

QStringList BusDevice::LinkedPrograms() const {
    QStringList programs;
    if (TClassDeviceK8* d = Device()) {
        for (int p = 0; p < core::kK8ProfileCount; ++p)
            programs << QString::fromStdU16String(core::TextOf(d->Profile(p).linkedPath));
    }
    return programs;
}

// The result is false in every case, so that a check can end with "return Fail(...)". Over the bus
// the error is then the call's answer, and the caller has to return without sending another; a
// direct call leaves only the log line.
bool BusDevice::Fail(const char* name, const QString& text) {
    if (calledFromDBus())
        sendErrorReply(QLatin1String(name), text);
    DebugLog(QStringLiteral("[Bus] %1: %2").arg(QLatin1String(name), text));
    return false;
}

// Sends its own error reply on refusal, so a method that gets false just returns.
bool BusDevice::CallerAllowed() {
    if (!calledFromDBus() || bus_.SenderAllowed(message().service()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
    return false;
}

// The order of the tests decides which message the user reads. A mouse known only by a battery
// level is listed but not present; it is tested first so that the advice about the cable is given,
// since the next test would also catch it and say that no mouse is connected.
bool BusDevice::MayChange() {
    TClassDeviceK8* d = Device();
    if (d != nullptr && !bus_.DevicePresent(index_) && bus_.DeviceListed(index_))
        return Fail(kBusErrorNoDevice,
                    QStringLiteral("the mouse is on its wireless receiver, which takes no "
                                   "settings; connect it with the cable"));
    if (d == nullptr || !bus_.DevicePresent(index_))
        return Fail(kBusErrorNoDevice, QStringLiteral("no mouse is connected"));
    // Nothing reaches the mouse while its firmware is written.
    if (IsFirmwareUpdating())
        return Fail(kBusErrorBusy, QStringLiteral("the mouse's firmware is being updated"));
    if (IsDialogOpen())
        return Fail(kBusErrorBusy,
                    QStringLiteral("a dialog of harrow800 is open; close it and try again"));
    // A transfer of the window's is waiting for the mouse, or its main window is locked.
    if (!IsMainFormEnabled() || d->busy != 0 || d->InTransfer() || IsPopupMenuActive())
        return Fail(kBusErrorBusy, QStringLiteral("harrow800 is busy with the mouse"));
    // Reaching this point proves that Device() is not null, which is why callers dereference it
    // straight after this check.
    return true;
}

// Applies the settings of all devices, not only this one, and then reads the outcome for this
// device alone. The selector is refreshed because a write can change the active profile.
bool BusDevice::ApplyNow(TClassDeviceK8& device) {
    bus_.Form().ApplyAllDevices();
    bus_.Form().RefreshProfileSelect();
    return Written(device);
}

// Reads the outcome the last write left in the device, so it has to run after the write. Outcomes
// other than the two tested here count as success.
bool BusDevice::Written(TClassDeviceK8& device) {
    const k8names::Result result = k8names::WriteOutcome(device);
    if (result.outcome == k8names::Outcome::kNoDevice)
        return Fail(kBusErrorNoDevice, result.message);
    if (result.outcome == k8names::Outcome::kRefused)
        return Fail(kBusErrorRefused, result.message);
    return true;
}

// Common path of the setters. The change works on the shown profile, zero-based, and if it reports
// a failure the method returns before a page is refreshed or anything is sent to the mouse.
void BusDevice::Change(const std::function<k8names::Result(TClassDeviceK8&, int)>& change,
                       bool apply) {
    if (!CallerAllowed() || !MayChange())
        return;
    TClassDeviceK8& d = *Device();
    const k8names::Result result = change(d, d.shownProfile);
    if (!result.Ok()) {
        Fail(kBusErrorUsage, result.message);
        return;
    }
    // The pages show the change as their own handlers would have left them.
    d.RefreshPages();
    d.RefreshDpiPage();
    if (apply) {
        ApplyNow(d);
    } else {
        // On this path no write outcome is read, so once the change itself was accepted the call
        // ends without an error reply.
        d.SendPreview(false, false, true);
    }
}

// Only reads, so the readiness check is left out: it also answers for a mouse on its wireless
// receiver, or while a dialog is open.
QString BusDevice::Show(int profile) {
    if (!CallerAllowed())
        return {};
    TClassDeviceK8* d = Device();
    if (d == nullptr || !bus_.DeviceListed(index_)) {
        Fail(kBusErrorNoDevice, QStringLiteral("no mouse is connected"));
        return {};
    }
    if (profile < 0 || profile > core::kK8ProfileCount) {
        Fail(kBusErrorUsage, QStringLiteral("the profile must be 1-%1").arg(core::kK8ProfileCount));
        return {};
    }
    // 0 selects the shown profile, which is already zero-based; any other number is shifted, so 3
    // reads profile 2.
    const int p = profile == 0 ? d->shownProfile : profile - 1;
    QJsonObject out{
        {QStringLiteral("device"), k8names::DescribeDevice(*d, Battery(), Battery() >= 0)},
        {QStringLiteral("profiles"), k8names::DescribeProfiles(*d)},
        {QStringLiteral("profile"), k8names::DescribeProfile(*d, p)},
    };
    return Json(out);
}

// D-Bus arguments cannot be left out, so an empty string stands for "keep". It becomes an empty
// optional here, and text that is neither empty nor valid is answered with a usage error before
// any setting changes.
void BusDevice::SetDpi(int stage, int dpi, const QString& color, const QString& enable,
                       bool current, bool apply) {
    std::optional<core::Rgb> rgb;
    if (!color.isEmpty()) {
        rgb = k8names::ParseColor(color);
        if (!rgb) {
            Fail(kBusErrorUsage, QStringLiteral("a colour is RRGGBB (hexadecimal)"));
            return;
        }
    }
    std::optional<bool> on;
    if (enable == QLatin1String("enable"))
        on = true;
    else if (enable == QLatin1String("disable"))
        on = false;
    else if (!enable.isEmpty()) {
        Fail(kBusErrorUsage, QStringLiteral("enable is \"\", \"enable\" or \"disable\""));
        return;
    }
    // Capturing by reference is sound because Change runs the function before it returns and does
    // not store it.
    Change([&](TClassDeviceK8& d,
               int p) { return k8names::SetDpiStage(d, p, stage, dpi, rgb, on, current); },
           apply);
}

void BusDevice::SetRate(int hz, bool apply) {
    Change([&](TClassDeviceK8& d, int p) { return k8names::SetReportRate(d, p, hz); }, apply);
}

void BusDevice::SetLight(const QString& effect, const QString& color, int speed, int brightness,
                         bool apply) {
    Change(
        [&](TClassDeviceK8& d, int p) {
            // The colour is passed on as text because "multi" is accepted besides RRGGBB. Negative
            // numbers become empty optionals, while a speed or brightness of 0 is handed over as a
            // value.
            return k8names::SetLight(
                d, p, effect, color.isEmpty() ? std::nullopt : std::optional<QString>(color),
                speed < 0 ? std::nullopt : std::optional<int>(speed),
                brightness < 0 ? std::nullopt : std::optional<int>(brightness));
        },
        apply);
}

void BusDevice::SetButton(int button, const QString& function, bool apply) {
    Change([&](TClassDeviceK8& d, int p) { return k8names::SetButton(d, p, button, function); },
           apply);
}

void BusDevice::SwitchProfile(int profile) {
    if (!CallerAllowed() || !MayChange())
        return;
    if (profile < 1 || profile > core::kK8ProfileCount) {
        Fail(kBusErrorUsage, QStringLiteral("the profile must be 1-%1").arg(core::kK8ProfileCount));
        return;
    }
    // What a linked program's start does (message 1136).
    const auto wParam = static_cast<uintptr_t>((profile - 1) | (index_ << 8));
    // The handler is called directly instead of posted, so the outcome can be read before the
    // reply goes out. Profile 3 of device 1 is packed as 2 | 256 = 258, which the handler splits
    // into device 1 and profile 2; it turns the message down unless lParam is the application
    // handle.
    bus_.Form().SwitchProfileMessage(wParam, GetApplicationHandle());
    Written(*Device());
}

// Changes nothing on the mouse, so it skips the readiness check, yet it needs the mouse present:
// being listed through the receiver is not enough.
void BusDevice::ExportProfile(int profile, const QString& file) {
    if (!CallerAllowed())
        return;
    TClassDeviceK8* d = Device();
    if (d == nullptr || !bus_.DevicePresent(index_)) {
        Fail(kBusErrorNoDevice, QStringLiteral("no mouse is connected"));
        return;
    }
    if (profile < 1 || profile > core::kK8ProfileCount || file.isEmpty() ||
        !QFileInfo(file).isAbsolute()) {
        Fail(kBusErrorUsage, QStringLiteral("export takes a profile 1-%1 and an absolute file name")
                                 .arg(core::kK8ProfileCount));
        return;
    }
    // Keeps an export from overwriting the files in which the program holds its own profiles.
    if (!d->IsForeignProfileFile(file)) {
        Fail(kBusErrorUsage,
             QStringLiteral("%1 is one of the program's own profile files").arg(file));
        return;
    }
    d->TransferProfile(false, profile - 1, file);
    if (!QFileInfo(file).isFile())
        Fail(kBusErrorRefused, QStringLiteral("cannot write %1").arg(file));
}

void BusDevice::ImportProfile(int profile, const QString& file, bool apply) {
    if (!CallerAllowed() || !MayChange())
        return;
    if (profile < 1 || profile > core::kK8ProfileCount || !QFileInfo(file).isAbsolute()) {
        Fail(kBusErrorUsage, QStringLiteral("import takes a profile 1-%1 and an absolute file name")
                                 .arg(core::kK8ProfileCount));
        return;
    }
    if (!bus_.Form().ImportProfileFile(profile - 1, file)) {
        // A non-zero importRefusalRow tells a file with settings this mouse lacks from one that is
        // no profile file at all, so the user learns which it was.
        Fail(kBusErrorUsage,
             Device() != nullptr && Device()->importRefusalRow != 0
                 ? QStringLiteral("%1 holds settings this mouse does not have").arg(file)
                 : QStringLiteral("%1 is not a profile file of this mouse (43456 bytes, its "
                                  "checksum)")
                       .arg(file));
        return;
    }
    TClassDeviceK8& d = *Device();
    d.RefreshDpiPage();
    // The imported profile has to be the shown one before ApplyNow runs. Without apply it goes to
    // SaveProfiles under the same zero-based index.
    if (apply) {
        d.ShowProfile(profile - 1);
        ApplyNow(d);
    } else {
        d.SaveProfiles(profile - 1);
    }
}

void BusDevice::ResetProfile(int profile, bool apply) {
    if (!CallerAllowed() || !MayChange())
        return;
    if (profile < 1 || profile > core::kK8ProfileCount) {
        Fail(kBusErrorUsage, QStringLiteral("the profile must be 1-%1").arg(core::kK8ProfileCount));
        return;
    }
    TClassDeviceK8& d = *Device();
    if (apply) {
        // "RESET DEFAULT" on the shown profile, once the profile is shown.
        bus_.Form().SelectProfile(profile - 1, index_);
        // This reset takes no profile number and works on whatever is shown, so SelectProfile has
        // to come before it; otherwise another profile would lose its settings. DefaultProfile
        // below takes the number and needs no selection.
        d.ResetShownProfile();
        bus_.Form().RefreshProfileSelect();
        Written(d);
        return;
    }
    d.DefaultProfile(profile - 1);
    d.RefreshPages();
    d.RefreshDpiPage();
}

void BusDevice::Apply() {
    if (!CallerAllowed() || !MayChange())
        return;
    ApplyNow(*Device());
}

void BusDevice::UpdateFirmware(const QString& file) {
    if (!CallerAllowed() || !MayChange())
        return;
    if (!QFileInfo(file).isAbsolute()) {
        Fail(kBusErrorUsage, QStringLiteral("the firmware file needs an absolute name"));
        return;
    }
    TClassDeviceK8& d = *Device();
    // As the update window: the main window takes no clicks while the loader runs.
    const bool wasEnabled = bus_.Form().isEnabled();
    // The earlier state is saved and put back instead of plain true, so a window that was already
    // disabled stays so. No return may be added between here and the restoring call, or the window
    // would stay locked.
    bus_.Form().setEnabled(false);
    // Runs to its end before the method returns, so a client sees the FirmwareProgress signals
    // first and the reply to its call last.
    const k8names::Result result = RunFirmwareFile(
        d, file, [this](int position, int maximum) { Q_EMIT FirmwareProgress(position, maximum); });
    bus_.Form().setEnabled(wasEnabled);
    if (!result.Ok())
        Fail(result.outcome == k8names::Outcome::kUsage ? kBusErrorUsage : kBusErrorRefused,
             result.message);
}

// --- Session bus -----------------------------------------------------------------------

QDBusConnection SessionBus::SessionConnection() {
    return SessionBusIfKnown(QStringLiteral("harrow800-no-bus"));
}

// The notifier, the device objects and the profile callbacks are set up even without a bus,
// because the window's reports still arrive and notifications depend on them. Only the manager and
// the exports need the connection.
SessionBus::SessionBus(TForm1& form, QDBusConnection connection)
    : form_(form), connection_(std::move(connection)) {
    notifier_ = std::make_unique<DesktopNotifier>(
        connection_, ReadNotificationSettings(form_.Paths().configDir));
    // The three vectors grow together, so an index valid in one is valid in the others.
    for (int i = 0; i < GetDeviceCount(); ++i) {
        devices_.push_back(std::make_unique<BusDevice>(*this, i));
        present_.push_back(false);
        battery_.push_back(-1);
        if (auto* k8 = dynamic_cast<TClassDeviceK8*>(GetDevice(i))) {
            // The callback holds a pointer to this object, and the destructor has to clear it.
            k8->OnActiveProfileChanged = [this, i](int profile) {
                ActiveProfileChanged(i, profile);
            };
        }
    }
    if (!connection_.isConnected()) {
        DebugLog(QStringLiteral("[Bus] no session bus: the interface is not offered"));
        return;
    }
    // The signals' argument types must be known before the objects are exported.
    qRegisterMetaType<QDBusObjectPath>();
    manager_ = std::make_unique<BusManager>(*this);
    const auto options = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                         QDBusConnection::ExportAllProperties;
    bool ok = connection_.registerObject(QLatin1String(kBusManagerPath), manager_.get(), options);
    // The registration stands left of "&& ok" so that it runs for each device even after an
    // earlier one failed.
    for (const auto& device : devices_)
        ok =
            connection_.registerObject(BusDevicePath(device->Index()), device.get(), options) && ok;
    // The name is taken last, and only if all objects were registered: a client that sees the name
    // finds every object behind it.
    registered_ = ok && connection_.registerService(QLatin1String(kBusServiceName));
    DebugLog(registered_
                 ? QStringLiteral("[Bus] offered as %1").arg(QLatin1String(kBusServiceName))
                 : QStringLiteral("[Bus] cannot take %1: %2")
                       .arg(QLatin1String(kBusServiceName), connection_.lastError().message()));
}

// The callbacks are cleared before the early return, since they were set with or without a bus and
// the devices could otherwise call into a destroyed object. The name is given up before the
// objects go.
SessionBus::~SessionBus() {
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (auto* k8 = dynamic_cast<TClassDeviceK8*>(GetDevice(i)))
            k8->OnActiveProfileChanged = nullptr;
    }
    if (!connection_.isConnected())
        return;
    if (registered_)
        connection_.unregisterService(QLatin1String(kBusServiceName));
    for (const auto& device : devices_)
        connection_.unregisterObject(BusDevicePath(device->Index()));
    connection_.unregisterObject(QLatin1String(kBusManagerPath));
}

bool SessionBus::DevicePresent(int device) const {
    return form_.IsDeviceAvailable(device, true);
}

// An index out of range answers -1, just as a device without a report does, so callers test for >=
// 0 only.
int SessionBus::Battery(int device) const {
    return device >= 0 && device < static_cast<int>(battery_.size())
               ? battery_[static_cast<std::size_t>(device)]
               : -1;
}

// The bus daemon is asked once per sender, and refusals are remembered as well as permissions.
// Keeping them by name works because a bus does not reuse unique connection names during its
// lifetime. If the uid cannot be found out, the answer is a refusal.
bool SessionBus::SenderAllowed(const QString& sender) {
    if (sender.isEmpty())
        return false;
    if (const auto known = allowedSenders_.constFind(sender); known != allowedSenders_.cend())
        return *known;
    const QDBusReply<uint> uid = connection_.interface()->serviceUid(sender);
    const bool allowed = uid.isValid() && uid.value() == ::getuid();
    if (!allowed)
        DebugLog(QStringLiteral("[Bus] refused %1 (uid %2)").arg(sender).arg(uid.value()));
    allowedSenders_.insert(sender, allowed);
    return allowed;
}

bool SessionBus::DeviceListed(int device) const {
    return DevicePresent(device) || Battery(device) >= 0;
}

void SessionBus::DevicesChanged() {
    for (std::size_t i = 0; i < present_.size(); ++i) {
        // A rescan forgets the level: a mouse that stays on the receiver reports it again.
        if (!DevicePresent(static_cast<int>(i)))
            battery_[i] = -1;
        // Has to follow the reset above, because listing depends on the stored level. An absent
        // mouse at 60 drops to -1 and is announced as removed; its next report lists it again.
        UpdateListed(static_cast<int>(i));
    }
}

// Signals only when the state flips, so repeated rescans stay silent. The state is recorded even
// without a manager object.
void SessionBus::UpdateListed(int device) {
    const auto i = static_cast<std::size_t>(device);
    const bool now = DeviceListed(device);
    if (now == present_[i])
        return;
    present_[i] = now;
    if (manager_) {
        const QDBusObjectPath path(BusDevicePath(device));
        if (now)
            Q_EMIT manager_->DeviceAdded(path);
        else
            Q_EMIT manager_->DeviceRemoved(path);
    }
}

void SessionBus::BatteryReport(int device, int level) {
    if (device < 0 || device >= static_cast<int>(battery_.size()))
        return;
    // Only a changed level is signalled, but the notifier below gets each report, repeated values
    // included. The first level, going from -1 to 60 for example, can also make a mouse on the
    // receiver listed.
    if (battery_[static_cast<std::size_t>(device)] != level) {
        battery_[static_cast<std::size_t>(device)] = level;
        Q_EMIT devices_[static_cast<std::size_t>(device)]->BatteryChanged(level);
        UpdateListed(device);
    }
    TClassDevice* d = GetDevice(device);
    notifier_->BatteryReport(device, d ? DeviceCaptionName(d) : QString(), level);
}

// Called before the switch message is posted, so the record is in place when ActiveProfileChanged
// looks for it. Starting the timer also makes it valid, which marks the record as filled.
void SessionBus::ProgramStarted(int device, int profile, const QString& program) {
    pending_.device = device;
    pending_.profile = profile;
    pending_.program = program;
    pending_.since.start();
}

// Decides whether a switch is credited to a program. After a start noted for device 0 and profile
// 2, a change 1200 ms later matches and is signalled as profile 3 with the program's path; at 5000
// ms or more the path stays empty. A match clears the record, so a later switch to the same
// profile by hand is not credited again.
void SessionBus::ActiveProfileChanged(int device, int profile) {
    QString program;
    if (pending_.device == device && pending_.profile == profile && pending_.since.isValid() &&
        pending_.since.elapsed() < kProgramSwitchWindowMs) {
        program = pending_.program;
        pending_ = PendingProgram{};
    }
    if (device >= 0 && device < static_cast<int>(devices_.size()))
        Q_EMIT devices_[static_cast<std::size_t>(device)]->ProfileSwitched(profile + 1, program);
    auto* k8 = dynamic_cast<TClassDeviceK8*>(GetDevice(device));
    // Switches without a linked program are signalled on the bus but raise no desktop
    // notification.
    if (!program.isEmpty() && k8 != nullptr) {
        const std::u16string path = program.toStdU16String();
        notifier_->ProfileSwitched(
            QString::fromStdU16String(core::TextOf(k8->Profile(profile).name)),
            QString::fromStdU16String(std::u16string(core::FileNamePart(path))));
    }
}
