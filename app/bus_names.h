#pragma once
// The names of the running program's session-bus interface, shared with harrow800ctl,
// and the session bus as both reach it.
#include <QByteArray>
#include <QDBusConnection>
#include <QFileInfo>

inline constexpr char kBusServiceName[] = "org.harrow800.harrow800";
inline constexpr char kBusManagerPath[] = "/org/harrow800/harrow800";
inline constexpr char kBusManagerInterface[] = "org.harrow800.harrow800.Manager";
inline constexpr char kBusDeviceInterface[] = "org.harrow800.harrow800.Device";
// Error names; harrow800ctl turns them into its exit codes.
inline constexpr char kBusErrorUsage[] = "org.harrow800.harrow800.Error.InvalidArgument";
inline constexpr char kBusErrorNoDevice[] = "org.harrow800.harrow800.Error.NoDevice";
inline constexpr char kBusErrorBusy[] = "org.harrow800.harrow800.Error.Busy";
inline constexpr char kBusErrorRefused[] = "org.harrow800.harrow800.Error.Refused";

// The session bus when its address is known, else an unconnected connection: without an
// address libdbus would try to launch a bus of its own.
inline QDBusConnection SessionBusIfKnown(const QString& fallbackName) {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (address.isEmpty() && (runtime.isEmpty() || !QFileInfo::exists(runtime + "/bus")))
        return QDBusConnection(fallbackName);
    return QDBusConnection::sessionBus();
}
