#pragma once
// The K8 settings by name, for the command line and the session-bus interface: each
// change does to a profile in memory what the page's own handler does for the same
// choice, and each description names the settings the way a change takes them. Nothing
// here writes the mouse or the files: the caller applies, as the window's "SAVE" does.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/k8_settings_block.h"

class TClassDeviceK8;

namespace k8names {

// How a request ended; the command line's exit codes follow it (0, 1, 2, 2, 3).
enum class Outcome { kOk, kUsage, kNoDevice, kBusy, kRefused };

struct Result {
    Outcome outcome = Outcome::kOk;
    QString message;
    bool Ok() const { return outcome == Outcome::kOk; }
    static Result Done() { return {}; }
    static Result Usage(QString text) { return {Outcome::kUsage, std::move(text)}; }
};

// "RRGGBB" or "#RRGGBB".
std::optional<core::Rgb> ParseColor(const QString& text);
QString ColorText(const core::Rgb& color);

// Stage 1..5; dpi 200..26000 in steps of 200; current makes the stage the one in use.
Result SetDpiStage(TClassDeviceK8& device, int profile, int stage, int dpi,
                   std::optional<core::Rgb> color, std::optional<bool> enable, bool current);
// One of the rates of ReportRates().
Result SetReportRate(TClassDeviceK8& device, int profile, int hz);
// An effect id (EffectIds()) or "off"; color may be "multi"; speed and brightness 0..3.
Result SetLight(TClassDeviceK8& device, int profile, const QString& effect,
                const std::optional<QString>& color, std::optional<int> speed,
                std::optional<int> brightness);
// button: the number the assignment page shows beside it (1..8). function: a catalogue
// name (CatalogueNames()), "key NAME", "combo Ctrl+Shift+F5", "macro NAME",
// "launch PATH", "text STRING" or "off".
Result SetButton(TClassDeviceK8& device, int profile, int button, const QString& function);

// After a write to the mouse: done, the mouse went away (also when its removal has not
// been heard yet: the transfer found no device), or it refused.
Result WriteOutcome(TClassDeviceK8& device);

QStringList EffectIds();
// The key names "key NAME" and "combo" take (the built-in key table's).
QStringList KeyNames();
QStringList CatalogueNames();
QList<int> ReportRates();

// One profile's settings (the layout the manual page documents), the list of the five
// profiles (number, name, linked program, active, shown), and the device's identity.
QJsonObject DescribeProfile(TClassDeviceK8& device, int profile);
QJsonArray DescribeProfiles(TClassDeviceK8& device);
// battery: the last level the receiver reported, or -1.
QJsonObject DescribeDevice(TClassDeviceK8& device, int battery, bool receiverPresent);

// A profile number 1..5 from the command line's text, or nothing.
std::optional<int> ParseProfileNumber(const QString& text);

}  // namespace k8names
