#include "platform/system/pointer_settings.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "platform/system/pointer_settings_text.h"
#include "platform/ui/event_pump.h"

// Xlib defines macros (Bool, Status, None) that clash with Qt: included last.
#include <X11/Xlib.h>

namespace plat {

namespace {

enum class Desktop { Other, Gnome, Kde };

Desktop DetectDesktop() {
    const QString d = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    if (d.contains("GNOME") || d.contains("UNITY") || d.contains("CINNAMON") ||
        d.contains("BUDGIE")) {
        // Without gsettings the desktop is not treated as Gnome, and detection goes on to the
        // tests below.
        if (!QStandardPaths::findExecutable("gsettings").isEmpty())
            return Desktop::Gnome;
    }
    if (d.contains("KDE"))
        return Desktop::Kde;
    return Desktop::Other;
}

// Runs a short settings tool and waits for it while the event loop keeps running.
std::optional<QString> Run(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(1000))
        return std::nullopt;
    // Events are handled during this wait, so other code of the program may run before Run
    // returns. A tool still busy after three seconds is killed and counts as failed.
    WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 3000);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(500);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    // A tool that succeeds silently yields an empty string, not an empty optional; the setters
    // depend on that difference.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

constexpr const char* kGnomeMouse = "org.gnome.desktop.peripherals.mouse";

class SessionPointerSettings final : public PointerSettings {
public:
    explicit SessionPointerSettings(std::function<void(const QString&)> log)
        : log_(std::move(log)), desktop_(DetectDesktop()) {
        // XOpenDisplay can fail as well, so display_ may be null and is tested before each use.
        if (!qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen") {
            display_ = XOpenDisplay(nullptr);
        }
    }
    ~SessionPointerSettings() override {
        if (display_)
            XCloseDisplay(display_);
    }

    std::optional<int> Speed() override {
        if (desktop_ == Desktop::Gnome)
            return PointerSpeedOfSetting(Run("gsettings", {"get", kGnomeMouse, "speed"}));
        if (desktop_ == Desktop::Kde)
            return PointerSpeedOfSetting(
                KdeRead("kcminputrc", "Mouse", "XLbInptPointerAcceleration"));
        return std::nullopt;
    }

    bool SetSpeed(int speed) override {
        // The inverse of Speed: 15 is written as 0.50 and 1 as -0.90. Dividing by 10.0 keeps the
        // fraction that integer division would drop.
        const QString value = QString::number((speed - 10) / 10.0, 'f', 2);
        if (desktop_ == Desktop::Gnome)
            return Ok(Run("gsettings", {"set", kGnomeMouse, "speed", value}), "speed");
        if (desktop_ == Desktop::Kde)
            return Ok(KdeWrite("kcminputrc", "Mouse", "XLbInptPointerAcceleration", value),
                      "speed");
        return Unsupported("pointer speed");
    }

    std::optional<bool> Acceleration() override {
        if (desktop_ == Desktop::Gnome) {
            if (auto on = GnomeAccelerationOfSetting(
                    Run("gsettings", {"get", kGnomeMouse, "accel-profile"})))
                return on;
        }
        if (desktop_ == Desktop::Kde) {
            if (auto on = KdeAccelerationOfSetting(
                    KdeRead("kcminputrc", "Mouse", "XLbInptAccelProfileFlat")))
                return on;
        }
        if (display_) {
            int num = 0, den = 1, threshold = 0;
            XGetPointerControl(display_, &num, &den, &threshold);
            return den > 0 && num > den;
        }
        return std::nullopt;
    }

    bool SetAcceleration(bool on) override {
        // The desktop setting and the X server are both changed where present, and either one is
        // enough for a true result.
        bool done = false;
        if (desktop_ == Desktop::Gnome) {
            done = Ok(
                Run("gsettings", {"set", kGnomeMouse, "accel-profile", on ? "adaptive" : "flat"}),
                "acceleration");
        } else if (desktop_ == Desktop::Kde) {
            done = Ok(
                KdeWrite("kcminputrc", "Mouse", "XLbInptAccelProfileFlat", on ? "false" : "true"),
                "acceleration");
        }
        if (display_) {
            // The X server's own acceleration: twice the motion beyond 4 pixels, or none.
            XChangePointerControl(display_, True, True, on ? 2 : 1, 1, on ? 4 : 0);
            // Xlib buffers requests, so without the flush the change could stay unsent until the
            // connection is next used.
            XFlush(display_);
            done = true;
        }
        return done || Unsupported("pointer acceleration");
    }

    std::optional<int> DoubleClickTime() override {
        if (desktop_ == Desktop::Gnome)
            return DoubleClickTimeOfSetting(Run("gsettings", {"get", kGnomeMouse, "double-click"}));
        if (desktop_ == Desktop::Kde)
            return DoubleClickTimeOfSetting(KdeRead("kdeglobals", "KDE", "DoubleClickInterval"));
        return std::nullopt;
    }

    bool SetDoubleClickTime(int ms) override {
        if (desktop_ == Desktop::Gnome) {
            return Ok(Run("gsettings", {"set", kGnomeMouse, "double-click", QString::number(ms)}),
                      "double-click time");
        }
        if (desktop_ == Desktop::Kde) {
            return Ok(KdeWrite("kdeglobals", "KDE", "DoubleClickInterval", QString::number(ms)),
                      "double-click time");
        }
        return Unsupported("double-click time");
    }

private:
    static std::optional<QString> KdeRead(const QString& file, const QString& group,
                                          const QString& key) {
        for (const char* tool : {"kreadconfig6", "kreadconfig5"}) {
            auto v = Run(tool, {"--file", file, "--group", group, "--key", key});
            // A tool that ran settles the answer even when it printed nothing, which is taken as
            // an unset key. The second tool is asked only when the first is absent or failed.
            if (v)
                return v->isEmpty() ? std::nullopt : v;
        }
        return std::nullopt;
    }

    static std::optional<QString> KdeWrite(const QString& file, const QString& group,
                                           const QString& key, const QString& value) {
        for (const char* tool : {"kwriteconfig6", "kwriteconfig5"}) {
            auto v = Run(tool, {"--file", file, "--group", group, "--key", key, value});
            // Stops at the first tool that succeeds, so one success writes the value once; its
            // output may be empty and still count.
            if (v)
                return v;
        }
        return std::nullopt;
    }

    bool Ok(const std::optional<QString>& result, const char* what) {
        if (!result)
            Log(QString("pointer settings: could not set the %1").arg(what));
        return result.has_value();
    }

    bool Unsupported(const QString& what) {
        Log(QString("pointer settings: this session offers no %1 setting").arg(what));
        return false;
    }

    void Log(const QString& line) {
        // Each distinct line is logged once per object, so a failure that recurs on later calls
        // stays silent.
        if (said_.contains(line))
            return;
        said_.append(line);
        if (log_)
            log_(line);
    }

    std::function<void(const QString&)> log_;
    Desktop desktop_;
    Display* display_ = nullptr;
    QStringList said_;
};

}  // namespace

std::unique_ptr<PointerSettings> MakeSessionPointerSettings(
    std::function<void(const QString&)> log) {
    return std::make_unique<SessionPointerSettings>(std::move(log));
}

}  // namespace plat
