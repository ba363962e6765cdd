#pragma once
// The running program on the user's session bus: a manager object that lists the devices
// and one object per device with its identity, profiles and settings, whose methods
// change them through the same code the window uses. The desktop notifications hear the
// same events. Only the bus's own user may call it.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/bus_names.h"
#include "device/k8_named_settings.h"

class TForm1;
class TClassDevice;
class TClassDeviceK8;
class DesktopNotifier;
class SessionBus;

QString BusDevicePath(int index);

class BusManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.harrow800.harrow800.Manager")
    Q_PROPERTY(QString Version READ Version)

public:
    explicit BusManager(SessionBus& bus) : bus_(bus) {}
    QString Version() const;

public Q_SLOTS:
    // The object paths of the devices that are present.
    QList<QDBusObjectPath> ListDevices();
    // Every present device's identity as JSON (see harrow800ctl(1), "list --json").
    QString Describe();

Q_SIGNALS:
    void DeviceAdded(const QDBusObjectPath& device);
    void DeviceRemoved(const QDBusObjectPath& device);

private:
    SessionBus& bus_;
};

class BusDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.harrow800.harrow800.Device")
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Connection READ Connection)
    Q_PROPERTY(int Battery READ Battery)
    Q_PROPERTY(QString FirmwareVersion READ FirmwareVersion)
    Q_PROPERTY(bool UpdateWaiting READ UpdateWaiting)
    Q_PROPERTY(int ActiveProfile READ ActiveProfile)
    Q_PROPERTY(int ShownProfile READ ShownProfile)
    Q_PROPERTY(QStringList ProfileNames READ ProfileNames)
    Q_PROPERTY(QStringList LinkedPrograms READ LinkedPrograms)

public:
    BusDevice(SessionBus& bus, int index) : bus_(bus), index_(index) {}
    int Index() const { return index_; }

    QString Name() const;
    QString Connection() const;
    int Battery() const;
    QString FirmwareVersion() const;
    bool UpdateWaiting() const;
    int ActiveProfile() const;
    int ShownProfile() const;
    QStringList ProfileNames() const;
    QStringList LinkedPrograms() const;

public Q_SLOTS:
    // Profiles are numbered 1..5; 0 means the shown profile. Show answers JSON.
    QString Show(int profile);
    // color "" keeps it; enable "", "enable" or "disable".
    void SetDpi(int stage, int dpi, const QString& color, const QString& enable, bool current,
                bool apply);
    void SetRate(int hz, bool apply);
    // color "" keeps it, "multi" or RRGGBB; speed and brightness -1 keep them.
    void SetLight(const QString& effect, const QString& color, int speed, int brightness,
                  bool apply);
    void SetButton(int button, const QString& function, bool apply);
    void SwitchProfile(int profile);
    void ExportProfile(int profile, const QString& file);
    void ImportProfile(int profile, const QString& file, bool apply);
    void ResetProfile(int profile, bool apply);
    void Apply();
    // The firmware file (absolute path); FirmwareProgress follows the loader.
    void UpdateFirmware(const QString& file);

Q_SIGNALS:
    void FirmwareProgress(int position, int maximum);
    void BatteryChanged(int level);
    void ProfileSwitched(int profile, const QString& program);

private:
    friend class SessionBus;
    TClassDeviceK8* Device() const;
    // The checks every call makes; false after an error reply was sent.
    bool CallerAllowed();
    bool MayChange();
    bool Fail(const char* name, const QString& text);
    // Runs a change of the shown profile, then applies it or leaves it shown.
    void Change(const std::function<k8names::Result(TClassDeviceK8&, int profile)>& change,
                bool apply);
    bool ApplyNow(TClassDeviceK8& device);
    // Replies with the error of a write that did not reach the mouse.
    bool Written(TClassDeviceK8& device);

    SessionBus& bus_;
    int index_;
};

class SessionBus {
public:
    // connection may be unconnected: nothing is offered then, the program runs on.
    SessionBus(TForm1& form, QDBusConnection connection);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The session bus when its address is known (no auto-launch), else an unconnected one.
    static QDBusConnection SessionConnection();

    bool Registered() const { return registered_; }
    TForm1& Form() { return form_; }
    QDBusConnection& Connection() { return connection_; }

    // From the window: the devices were rescanned, the receiver reported a battery level,
    // a linked program is about to switch a profile, a device's active profile changed.
    void DevicesChanged();
    void BatteryReport(int device, int level);
    void ProgramStarted(int device, int profile, const QString& program);
    void ActiveProfileChanged(int device, int profile);

    int Battery(int device) const;
    // Present: connected and ready for settings. Listed: present, or heard of through the
    // receiver (a battery level).
    bool DevicePresent(int device) const;
    bool DeviceListed(int device) const;
    // Whether a sender may call: the bus daemon's answer for its uid, kept per sender.
    bool SenderAllowed(const QString& sender);
    DesktopNotifier* Notifier() { return notifier_.get(); }

private:
    void UpdateListed(int device);

    TForm1& form_;
    QDBusConnection connection_;
    bool registered_ = false;
    std::unique_ptr<BusManager> manager_;
    std::vector<std::unique_ptr<BusDevice>> devices_;
    std::vector<bool> present_;  // listed, as last announced
    std::vector<int> battery_;
    QHash<QString, bool> allowedSenders_;
    struct PendingProgram {
        int device = -1;
        int profile = -1;
        QString program;
        QElapsedTimer since;
    };
    PendingProgram pending_;
    std::unique_ptr<DesktopNotifier> notifier_;
};
