#pragma once
// Desktop notifications through the freedesktop notification service on the session
// bus: the battery running low, and a profile that a linked program switched to. Without
// a notification service nothing is shown and the debug log says so once.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

// Once per discharge below 15 %, again below 5 %. A level back at 20 % (10 %) or more,
// charged on the cable or with new cells, arms the warning again; the margin keeps a
// level that wavers around a threshold from warning twice.
class BatteryAlarm {
public:
    static constexpr int kLow = 15;
    static constexpr int kCritical = 5;
    static constexpr int kRearmMargin = 5;
    // The threshold that this report crosses, if any.
    std::optional<int> Report(int level);

private:
    bool lowWarned_ = false;
    bool criticalWarned_ = false;
};

// config_main.ini, section "Notifications": BatteryLow=0 and ProfileSwitch=0 turn them off.
struct NotificationSettings {
    bool batteryLow = true;
    bool profileSwitch = true;
};
NotificationSettings ReadNotificationSettings(const std::filesystem::path& configDir);

class DesktopNotifier {
public:
    DesktopNotifier(QDBusConnection connection, NotificationSettings settings);

    void BatteryReport(int device, const QString& deviceName, int level);
    void ProfileSwitched(const QString& profileName, const QString& programName);
    // Notifications handed to the service (for the debug log and tests).
    int SentCount() const { return sent_; }

private:
    void Notify(const QString& summary, const QString& body, bool critical, int timeoutMs,
                bool replacePrevious);

    QDBusConnection connection_;
    // Owns the pending calls: an answer that comes after this object is gone is dropped.
    QObject calls_;
    NotificationSettings settings_;
    std::map<int, BatteryAlarm> alarms_;
    uint32_t lastSwitchId_ = 0;
    bool absenceLogged_ = false;
    int sent_ = 0;
};
