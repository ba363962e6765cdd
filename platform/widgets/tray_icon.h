#pragma once
// The notification-area icon: icon, hint, context menu, activation and an enabled state.
// The hint stays readable where the desktop shows no tray (GNOME without an extension),
// so the program's state is the same with or without one.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace plat {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    virtual void SetIcon(const QIcon& icon) = 0;
    virtual QIcon Icon() const = 0;
    virtual void SetHint(const QString& hint) = 0;
    virtual QString Hint() const = 0;
    // Not owned. Shown on the context click while the icon is enabled.
    virtual void SetMenu(QMenu* menu) = 0;
    virtual QMenu* Menu() const = 0;
    // A disabled icon ignores clicks and shows no menu.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // Whether the desktop shows tray icons at all.
    virtual bool TrayAvailable() const = 0;

    // A double click, or the primary click of trays that report no double click.
    std::function<void()> OnDoubleClick;
};

std::unique_ptr<TrayIcon> MakeSystemTrayIcon();

// For tests: keeps the state; SimulateDoubleClick acts like the user (ignored while
// disabled, as the real icon does).
class FakeTrayIcon final : public TrayIcon {
public:
    void SetIcon(const QIcon& icon) override { icon_ = icon; }
    QIcon Icon() const override { return icon_; }
    void SetHint(const QString& hint) override { hint_ = hint; }
    QString Hint() const override { return hint_; }
    void SetMenu(QMenu* menu) override { menu_ = menu; }
    QMenu* Menu() const override { return menu_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }
    bool TrayAvailable() const override { return available_; }

    void SetTrayAvailable(bool available) { available_ = available; }
    void SimulateDoubleClick() {
        if (enabled_ && OnDoubleClick)
            OnDoubleClick();
    }

private:
    QIcon icon_;
    QString hint_;
    QMenu* menu_ = nullptr;
    bool enabled_ = false;
    bool visible_ = false;
    bool available_ = false;
};

}  // namespace plat
