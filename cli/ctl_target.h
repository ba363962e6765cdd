#pragma once
// What harrow800ctl asks of the mouse, answered either by the running program over the
// session bus or by this process opening the mouse itself. Profiles are numbered 1..5
// (0: the shown one); the arguments are those of the bus methods.
#include <QJsonObject>
#include <QString>
#include <functional>

// Exit codes of harrow800ctl.
enum CtlExit : int { kExitDone = 0, kExitUsage = 1, kExitNoDevice = 2, kExitRefused = 3 };

struct CtlResult {
    int exitCode = kExitDone;
    QString message;   // for stderr when exitCode != 0
    QJsonObject json;  // list and show
    static CtlResult Fail(int code, QString text) { return {code, std::move(text), {}}; }
};

class CtlTarget {
public:
    virtual ~CtlTarget() = default;
    virtual CtlResult List() = 0;
    virtual CtlResult Show(int profile) = 0;
    virtual CtlResult SetDpi(int stage, int dpi, const QString& color, const QString& enable,
                             bool current, bool apply) = 0;
    virtual CtlResult SetRate(int hz, bool apply) = 0;
    virtual CtlResult SetLight(const QString& effect, const QString& color, int speed,
                               int brightness, bool apply) = 0;
    virtual CtlResult SetButton(int button, const QString& function, bool apply) = 0;
    virtual CtlResult SwitchProfile(int profile) = 0;
    virtual CtlResult ExportProfile(int profile, const QString& file) = 0;
    virtual CtlResult ImportProfile(int profile, const QString& file, bool apply) = 0;
    virtual CtlResult ResetProfile(int profile, bool apply) = 0;
    // progress hears (position, maximum).
    virtual CtlResult UpdateFirmware(const QString& file,
                                     const std::function<void(int, int)>& progress) = 0;
};
