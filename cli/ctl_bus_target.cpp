/*
 * Carries out the commands by calling the running harrow800 over the session bus.
 * ConnectRunningProgram hands out a BusTarget only if the service name is registered. Each device
 * command first asks the manager for its devices, takes the first path and calls the method of the
 * same name there. Replies then pass through Reply or JsonReply, which turn bus errors into exit
 * codes and messages. A firmware update takes a separate way, since it must hear progress signals
 * while its call is pending.
 */
#include "cli/ctl_bus_target.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>

#include "app/bus_names.h"

namespace {

constexpr int kCallTimeoutMs = 60000;
// 900,000 ms, fifteen times the limit for ordinary calls, as the reply to a firmware update comes
// only at its end.
constexpr int kFirmwareTimeoutMs = 15 * 60 * 1000;

// Only the two errors named here have their own exit code. The rest, such as a timeout or a
// service that left the bus, count as no device.
int ExitFor(const QDBusError& error) {
    const QString name = error.name();
    if (name == QLatin1String(kBusErrorUsage))
        return kExitUsage;
    if (name == QLatin1String(kBusErrorRefused))
        return kExitRefused;
    return kExitNoDevice;
}

// The receiving program has its own working directory, so a relative name must be resolved here,
// against the caller's, before it is sent.
QString Absolute(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

// Gives the plain callback a slot, since QDBusConnection delivers signals to a slot of a QObject.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class Progress : public QObject {
    Q_OBJECT
public:
    explicit Progress(const std::function<void(int, int)>& f) : f_(f) {}
public Q_SLOTS:
    void Heard(int position, int maximum) {
        if (f_)
            f_(position, maximum);
    }

private:
    // A reference, not a copy: the function must outlive this object. In UpdateFirmware it does,
    // being the caller's argument.
    const std::function<void(int, int)>& f_;
};

class BusTarget final : public CtlTarget {
public:
    explicit BusTarget(QDBusConnection connection) : connection_(std::move(connection)) {}

    CtlResult List() override {
        QDBusInterface manager(QLatin1String(kBusServiceName), QLatin1String(kBusManagerPath),
                               QLatin1String(kBusManagerInterface), connection_);
        // Asks the manager, not a device, so the path lookup in Call is not needed.
        return JsonReply(manager.call(QStringLiteral("Describe")));
    }
    CtlResult Show(int profile) override { return JsonReply(Call("Show", {profile})); }
    CtlResult SetDpi(int stage, int dpi, const QString& color, const QString& enable, bool current,
                     bool apply) override {
        return Reply(Call("SetDpi", {stage, dpi, color, enable, current, apply}));
    }
    CtlResult SetRate(int hz, bool apply) override { return Reply(Call("SetRate", {hz, apply})); }
    CtlResult SetLight(const QString& effect, const QString& color, int speed, int brightness,
                       bool apply) override {
        return Reply(Call("SetLight", {effect, color, speed, brightness, apply}));
    }
    CtlResult SetButton(int button, const QString& function, bool apply) override {
        return Reply(Call("SetButton", {button, function, apply}));
    }
    CtlResult SwitchProfile(int profile) override {
        return Reply(Call("SwitchProfile", {profile}));
    }
    CtlResult ExportProfile(int profile, const QString& file) override {
        return Reply(Call("ExportProfile", {profile, Absolute(file)}));
    }
    CtlResult ImportProfile(int profile, const QString& file, bool apply) override {
        return Reply(Call("ImportProfile", {profile, Absolute(file), apply}));
    }
    CtlResult ResetProfile(int profile, bool apply) override {
        return Reply(Call("ResetProfile", {profile, apply}));
    }
    CtlResult UpdateFirmware(const QString& file,
                             const std::function<void(int, int)>& progress) override {
        QDBusMessage error;
        const QString path = DevicePath(&error);
        if (path.isEmpty())
            return Reply(error);
        // Lives on the stack until the reply is in; its destruction as a QObject also ends the
        // signal connection.
        Progress relay(progress);
        // Subscribed before the call is sent, so that the first progress signals are not missed.
        connection_.connect(QLatin1String(kBusServiceName), path,
                            QLatin1String(kBusDeviceInterface), QStringLiteral("FirmwareProgress"),
                            &relay, SLOT(Heard(int, int)));
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kBusServiceName), path,
                                                           QLatin1String(kBusDeviceInterface),
                                                           QStringLiteral("UpdateFirmware"));
        call << Absolute(file);
        // Sent without blocking: the local event loop delivers FirmwareProgress to the relay
        // meanwhile, and `finished` ends the loop on a reply, an error or the timeout.
        QDBusPendingCallWatcher watcher(connection_.asyncCall(call, kFirmwareTimeoutMs));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return Reply(watcher.reply());
    }

private:
    // The first device's object, or the error that says why there is none.
    QString DevicePath(QDBusMessage* error) {
        // An empty path means failure, and only then is `*error` filled: with the bus's own error
        // if the call failed, otherwise with a "no device" error made here. Callers can thus treat
        // both like a reply from the device.
        QDBusInterface manager(QLatin1String(kBusServiceName), QLatin1String(kBusManagerPath),
                               QLatin1String(kBusManagerInterface), connection_);
        const QDBusMessage reply = manager.call(QStringLiteral("ListDevices"));
        const QDBusReply<QList<QDBusObjectPath>> devices = reply;
        if (devices.isValid() && !devices.value().isEmpty())
            return devices.value().first().path();
        *error = reply.type() == QDBusMessage::ErrorMessage
                     ? reply
                     : QDBusMessage::createError(QLatin1String(kBusErrorNoDevice),
                                                 QStringLiteral("no mouse is connected"));
        return QString();
    }
    // The path is looked up anew for each command, so a mouse that was replugged is found, at the
    // price of a second round trip.
    QDBusMessage Call(const char* method, const QVariantList& args) {
        QDBusMessage error;
        const QString path = DevicePath(&error);
        if (path.isEmpty())
            return error;
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kBusServiceName), path,
                                                           QLatin1String(kBusDeviceInterface),
                                                           QLatin1String(method));
        call.setArguments(args);
        return connection_.call(call, QDBus::Block, kCallTimeoutMs);
    }
    // Any reply that is not an error counts as success; its arguments are left to JsonReply.
    static CtlResult Reply(const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            return CtlResult::Fail(ExitFor(QDBusError(reply)), reply.errorMessage());
        return {};
    }
    static CtlResult JsonReply(const QDBusMessage& reply) {
        CtlResult r = Reply(reply);
        if (r.exitCode != kExitDone)
            return r;
        // A reply without arguments or with unreadable JSON does not fail here: the text or
        // document is empty and so is the resulting object.
        const QString text = reply.arguments().value(0).toString();
        r.json = QJsonDocument::fromJson(text.toUtf8()).object();
        return r;
    }

    QDBusConnection connection_;
};

}  // namespace

std::unique_ptr<CtlTarget> ConnectRunningProgram() {
    QDBusConnection connection = SessionBusIfKnown(QStringLiteral("harrow800ctl-no-bus"));
    if (!connection.isConnected() || connection.interface() == nullptr)
        return nullptr;
    // Asks the bus daemon who is registered instead of calling the service. If the question itself
    // fails, the reply's value is false and the result is null as well.
    if (!connection.interface()->isServiceRegistered(QLatin1String(kBusServiceName)).value())
        return nullptr;
    return std::make_unique<BusTarget>(connection);
}

#include "ctl_bus_target.moc"
