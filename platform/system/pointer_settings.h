#pragma once
// The session's pointer settings that a K8 profile carries: pointer speed (1..20, 10 is
// the neutral speed), acceleration on/off and the double-click time (200..900 ms).
// A getter answers nothing when the session has no such setting; a setter answers false
// when it could not change it.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace plat {

class PointerSettings {
public:
    virtual ~PointerSettings() = default;
    virtual std::optional<int> Speed() = 0;
    virtual bool SetSpeed(int speed) = 0;
    virtual std::optional<bool> Acceleration() = 0;
    virtual bool SetAcceleration(bool on) = 0;
    virtual std::optional<int> DoubleClickTime() = 0;
    virtual bool SetDoubleClickTime(int ms) = 0;
};

// GNOME (gsettings) or KDE (kcminputrc, kdeglobals) where the desktop is one of them,
// the X server's core pointer control for acceleration in any X11 session. What the
// session does not allow is said once through `log`.
std::unique_ptr<PointerSettings> MakeSessionPointerSettings(
    std::function<void(const QString&)> log);

// For tests: holds values in memory. Until Allow() is called every use aborts the
// process, so a test that reaches the pointer settings without asking fails loudly.
class FakePointerSettings final : public PointerSettings {
public:
    void Allow() { allowed_ = true; }

    std::optional<int> speed = 10;
    std::optional<bool> acceleration = false;
    std::optional<int> doubleClickTime = 500;
    int setCalls = 0;

    std::optional<int> Speed() override;
    bool SetSpeed(int speed) override;
    std::optional<bool> Acceleration() override;
    bool SetAcceleration(bool on) override;
    std::optional<int> DoubleClickTime() override;
    bool SetDoubleClickTime(int ms) override;

private:
    void Check(const char* what) const;
    bool allowed_ = false;
};

}  // namespace plat
