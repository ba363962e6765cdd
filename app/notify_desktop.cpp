/*
 * Turns battery levels and profile switches into calls to the desktop's notification service. A
 * battery level passes through its device's BatteryAlarm, which picks out threshold crossings; a
 * profile switch goes straight on, and each kind has its own setting. Both end in Notify(), which
 * sends without waiting and handles the answer later, from the event loop. That answer supplies
 * the id by which the next switch message replaces the previous one.
 */
#include "app/notify_desktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "core/ini_file.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"

namespace {
constexpr const char* kSection = "Notifications";
constexpr int kSwitchShownMs = 3000;

QString Row(int row) {
    return GetLanguageText(row);
}
}  // namespace

// Re-arming comes first, then the critical test before the low one, so a report yields at most one
// threshold. Levels 14, 12, 4, 8, 4 give 15, nothing, 5, nothing, nothing: 8 is short of the 10
// that re-arms the critical warning.
std::optional<int> BatteryAlarm::Report(int level) {
    if (level >= kLow + kRearmMargin)
        lowWarned_ = false;
    if (level >= kCritical + kRearmMargin)
        criticalWarned_ = false;
    if (level < kCritical && !criticalWarned_) {
        criticalWarned_ = true;
        // A fall from 30 straight to 4 counts as both warnings; otherwise the next report of 4
        // would return the low threshold as well.
        lowWarned_ = true;
        return kCritical;
    }
    if (level < kLow && !lowWarned_) {
        lowWarned_ = true;
        return kLow;
    }
    return std::nullopt;
}

NotificationSettings ReadNotificationSettings(const std::filesystem::path& configDir) {
    NotificationSettings out;
    const auto text = plat::ReadTextFile(configDir / "config_main.ini");
    if (!text)
        return out;
    const core::IniFile ini = core::IniFile::Parse(*text);
    out.batteryLow = ini.ReadInteger(kSection, "BatteryLow", 1) != 0;
    out.profileSwitch = ini.ReadInteger(kSection, "ProfileSwitch", 1) != 0;
    return out;
}

DesktopNotifier::DesktopNotifier(QDBusConnection connection, NotificationSettings settings)
    : connection_(std::move(connection)), settings_(settings) {}

void DesktopNotifier::BatteryReport(int device, const QString& deviceName, int level) {
    // The alarm sees every level even when battery warnings are turned off. The first report of a
    // device creates its alarm, fully armed.
    const std::optional<int> crossed = alarms_[device].Report(level);
    if (!crossed || !settings_.batteryLow)
        return;
    Notify(Row(core::kRowBatteryLowTitle), Row(core::kRowBatteryLowText).arg(deviceName).arg(level),
           *crossed == BatteryAlarm::kCritical, -1, false);
}

void DesktopNotifier::ProfileSwitched(const QString& profileName, const QString& programName) {
    if (!settings_.profileSwitch)
        return;
    Notify(Row(core::kRowProfileSwitchedTitle),
           Row(core::kRowProfileSwitchedText).arg(profileName, programName), false, kSwitchShownMs,
           true);
}

void DesktopNotifier::Notify(const QString& summary, const QString& body, bool critical,
                             int timeoutMs, bool replacePrevious) {
    // This branch and the error reply below share absenceLogged_, so only the first failure of
    // either kind is logged.
    if (!connection_.isConnected()) {
        if (!absenceLogged_)
            DebugLog(QStringLiteral("[Notify] no session bus: notifications are not shown"));
        absenceLogged_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification defines urgency as a byte, hence uchar and not int: 2 is
    // critical, 1 normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(critical ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("harrow800"));
    // A replaced id of 0 asks for a new notification, as battery warnings do; a timeout of -1
    // leaves the duration to the service.
    call << QStringLiteral("Harrow 800") << (replacePrevious ? lastSwitchId_ : 0u)
         << QStringLiteral("harrow800") << summary << body << QStringList() << hints << timeoutMs;
    // Counts calls sent, including those the service later answers with an error.
    ++sent_;
    // Asynchronous: a slow or missing service never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), &calls_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this, watcher, replacePrevious] {
                         QDBusPendingReply<uint> reply = *watcher;
                         watcher->deleteLater();
                         if (reply.isError()) {
                             if (!absenceLogged_)
                                 DebugLog(QStringLiteral("[Notify] no notification service: %1")
                                              .arg(reply.error().message()));
                             absenceLogged_ = true;
                             return;
                         }
                         // Battery ids are not kept, so a later profile switch cannot overwrite a
                         // battery warning.
                         if (replacePrevious)
                             lastSwitchId_ = reply.value();
                     });
}
