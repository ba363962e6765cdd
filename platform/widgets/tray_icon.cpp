#include "platform/widgets/tray_icon.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace plat {
namespace {

class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon() {
        QObject::connect(
            &tray_, &QSystemTrayIcon::activated, &tray_,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (!enabled_ || !OnDoubleClick)
                    return;
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                    OnDoubleClick();
            });
    }

    void SetIcon(const QIcon& icon) override { tray_.setIcon(icon); }
    QIcon Icon() const override { return tray_.icon(); }
    void SetHint(const QString& hint) override {
        hint_ = hint;
        tray_.setToolTip(hint);
    }
    QString Hint() const override { return hint_; }
    void SetMenu(QMenu* menu) override {
        menu_ = menu;
        AttachMenu();
    }
    QMenu* Menu() const override { return menu_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        AttachMenu();
    }
    bool Enabled() const override { return enabled_; }
    void SetVisible(bool visible) override {
        visible_ = visible;
        tray_.setVisible(visible);
    }
    bool Visible() const override { return visible_; }
    bool TrayAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

private:
    void AttachMenu() { tray_.setContextMenu(enabled_ ? menu_.data() : nullptr); }

    QSystemTrayIcon tray_;
    QString hint_;
    QPointer<QMenu> menu_;
    bool enabled_ = false;
    bool visible_ = false;
};

}  // namespace

std::unique_ptr<TrayIcon> MakeSystemTrayIcon() {
    return std::make_unique<SystemTrayIcon>();
}

}  // namespace plat
