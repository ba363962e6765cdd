#pragma once
// The desktop's side of a tray for tests: a status-notifier watcher to serve on a private
// session bus, and the reading of an item's ToolTip property.
#include <QDBusArgument>
#include <QObject>
#include <QStringList>

namespace testsupport {

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ Protocol)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
public:
    bool HostRegistered() const { return true; }
    int Protocol() const { return 0; }
    QStringList Items() const { return items; }
    QStringList items;
public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) { items.push_back(service); }
    void RegisterStatusNotifierHost(const QString&) {}
};

// ToolTip is (icon name, icon pixmaps a(iiay), title, text): {title, text}.
QStringList ToolTipTexts(const QDBusArgument& arg);

}  // namespace testsupport
