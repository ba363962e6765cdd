#include "device/k8_named_settings.h"

#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/action_catalogue.h"
#include "core/assignment_caption.h"
#include "core/assignment_edit.h"
#include "core/button_menu.h"
#include "core/k8_light_effects.h"
#include "core/k8_profile.h"
#include "core/k8_setting_ranges.h"
#include "core/key_codes.h"
#include "core/language_rows.h"
#include "core/language_tables.h"
#include "core/macro_store.h"
#include "core/setup_modes.h"
#include "core/ui_text.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/xkb_key_names.h"

namespace k8names {
namespace {

using core::kRowAtLeastOneClick;
constexpr uint8_t kLeftClickActionId = 13;

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString Q(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool ValidProfile(int profile) {
    return profile >= 0 && profile < core::kK8ProfileCount;
}

Result BadProfile() {
    return Result::Usage(QStringLiteral("the profile must be 1-%1").arg(core::kK8ProfileCount));
}

core::DeviceMenuAnswers Answers(TClassDeviceK8& device) {
    core::DeviceMenuAnswers a;
    a.mouse = device.HasMouseFunctions();
    a.dpi = device.HasDpiFunctions();
    a.reportRate = device.HasReportRateFunctions();
    a.shift = device.HasShiftFunction();
    return a;
}

// The menu's plain entries (no dialog), as the menu shows them for this device.
// With answers null every entry counts, hidden ones too (to name what a button holds).
template <typename F>
void ForPlainItems(std::span<const core::ButtonMenuItem> items,
                   const core::DeviceMenuAnswers* answers, F&& f) {
    for (const core::ButtonMenuItem& item : items) {
        if (answers != nullptr && !core::ButtonMenuItemVisible(item, *answers))
            continue;
        if (!item.children.empty())
            ForPlainItems(item.children, answers, f);
        if (item.actionIndex >= 0 &&
            core::AssignmentEditKindFor(item.name).dialog == core::AssignmentDialog::kNone)
            f(item);
    }
}

const core::ButtonMenuItem* FindPlainItem(TClassDeviceK8& device, const QString& name) {
    const core::ButtonMenuItem* found = nullptr;
    const core::DeviceMenuAnswers answers = Answers(device);
    ForPlainItems(core::ButtonConfigMenuTree(), &answers, [&](const auto& item) {
        if (found == nullptr && name.compare(Q(item.name), Qt::CaseInsensitive) == 0)
            found = &item;
    });
    return found;
}

// A key of the built-in key table by its name ("F5", "Esc", "Prev Track"): keyboard
// keys first, then consumer keys.
std::optional<core::KeyCode> KeyByName(const QString& name) {
    const auto& keyboard = core::KeyboardKeyIndex();
    for (std::size_t code = 1; code < keyboard.size(); ++code) {
        if (keyboard[code].scanCode != 0 &&
            name.compare(Q(keyboard[code].name), Qt::CaseInsensitive) == 0)
            return static_cast<core::KeyCode>(code);
    }
    const auto& consumer = core::ConsumerKeyIndex();
    for (std::size_t usage = 1; usage < consumer.size(); ++usage) {
        if (consumer[usage].scanCode != 0 &&
            name.compare(Q(consumer[usage].name), Qt::CaseInsensitive) == 0)
            return static_cast<core::KeyCode>(usage | core::kConsumerKeyFlag);
    }
    return std::nullopt;
}

QString KeyName(core::KeyCode code) {
    const core::NoSystemKeyNames builtIn;
    return Q(core::KeyNameFromCode(builtIn, code).name);
}

QStringList BuiltInKeyNames() {
    QStringList names;
    for (const auto& entry : core::KeyboardKeyIndex()) {
        if (entry.scanCode != 0)
            names << Q(entry.name);
    }
    names.removeDuplicates();
    return names;
}

// "Ctrl+Shift+F5": the modifiers (any order, any case) and at most one key.
Result ParseCombo(const QString& text, core::ShortcutPage* page) {
    const QStringList parts = text.split(QLatin1Char('+'));
    bool haveKey = false;
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        int modifier = -1;
        for (int j = 0; j < 4; ++j) {
            if (part.compare(Q(core::ModifierWord(j)), Qt::CaseInsensitive) == 0)
                modifier = j;
        }
        if (modifier >= 0) {
            page->modifiers[static_cast<std::size_t>(modifier)] = true;
            continue;
        }
        const std::optional<core::KeyCode> key = KeyByName(part);
        if (!key || haveKey) {
            return Result::Usage(
                !key ? QStringLiteral("unknown key \"%1\"; keys: %2")
                           .arg(part, BuiltInKeyNames().join(QStringLiteral(", ")))
                     : QStringLiteral("a combination has one key besides Ctrl, Shift, Alt, Win"));
        }
        haveKey = true;
        page->key.word = core::KeyEvent(*key, false);
    }
    return Result::Done();
}

std::u16string BufferText(const core::ProfileText& text) {
    return core::TextOf(text);
}

// The function of a key in the form SetButton takes.
QString FunctionOf(const core::ProfileImage& image, int key) {
    const core::MacroRecord& record = image.records[static_cast<std::size_t>(key)];
    const core::ButtonAssignment& a = record.assignment;
    switch (a.Type()) {
        case core::kAssignShortcut: {
            QStringList parts;
            for (int j = 0; j < 4 && j < static_cast<int>(a.EventCount()); ++j) {
                if ((a.events[static_cast<std::size_t>(j)] & core::kEventUsageMask) != 0)
                    parts << Q(core::ModifierWord(j));
            }
            const core::MacroEvent word = a.EventCount() > 4 ? a.events[4] : 0;
            if (word != 0)
                parts << KeyName(core::KeyCodeFromEvent(word));
            return (parts.size() == 1 && word != 0 ? QStringLiteral("key ")
                                                   : QStringLiteral("combo ")) +
                   parts.join(QLatin1Char('+'));
        }
        case core::kAssignMacro:
            return QStringLiteral("macro ") + Q(record.Name());
        case core::kAssignMouseRepeat:
            return QStringLiteral("mouse-repeat");
        case core::kAssignKeyRepeat:
            return QStringLiteral("key-repeat");
        default:
            break;
    }
    if (a.actionId == core::ActionEntry(core::kActionAssignLaunch).actionId)
        return QStringLiteral("launch ") + Q(BufferText(image.launchPaths[key]));
    if (a.actionId == core::ActionEntry(core::kActionAssignString).actionId)
        return QStringLiteral("text ") + Q(BufferText(image.sendTexts[key]));
    if (a == core::ActionEntry(core::kActionKeyDisabled) || a.eventCount == 0)
        return QStringLiteral("off");
    QString name;
    ForPlainItems(core::ButtonConfigMenuTree(), nullptr, [&](const auto& item) {
        if (name.isEmpty() && core::ActionEntry(item.actionIndex).actionId == a.actionId)
            name = Q(item.name);
    });
    return name.isEmpty() ? QStringLiteral("action %1").arg(a.actionId) : name;
}

Result StoreEntry(core::MacroRecord& record, int actionIndex) {
    record.assignment = core::ActionEntry(actionIndex);
    return Result::Done();
}

}  // namespace

std::optional<core::Rgb> ParseColor(const QString& text) {
    QString hex = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (hex.size() != 6 || !ok)
        return std::nullopt;
    return core::Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                     static_cast<uint8_t>(value)};
}

QString ColorText(const core::Rgb& c) {
    return QStringLiteral("%1%2%3")
        .arg(c.red, 2, 16, QLatin1Char('0'))
        .arg(c.green, 2, 16, QLatin1Char('0'))
        .arg(c.blue, 2, 16, QLatin1Char('0'));
}

std::optional<int> ParseProfileNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > core::kK8ProfileCount)
        return std::nullopt;
    return n - 1;
}

Result SetDpiStage(TClassDeviceK8& device, int profile, int stage, int dpi,
                   std::optional<core::Rgb> color, std::optional<bool> enable, bool current) {
    if (!ValidProfile(profile))
        return BadProfile();
    if (stage < 1 || stage > core::kDpiStageCount)
        return Result::Usage(
            QStringLiteral("the DPI stage must be 1-%1").arg(core::kDpiStageCount));
    if (dpi < core::kK8MinDpi || dpi > core::kK8MaxDpi || dpi % core::kK8DpiStep != 0) {
        return Result::Usage(QStringLiteral("the DPI must be %1-%2 in steps of %3")
                                 .arg(core::kK8MinDpi)
                                 .arg(core::kK8MaxDpi)
                                 .arg(core::kK8DpiStep));
    }
    core::SettingsBlock& sb = device.Profile(profile).settings;
    const int s = stage - 1;
    if (enable && !*enable && (s == sb.dpiStage || current))
        return Result::Usage(QStringLiteral("the stage in use cannot be disabled"));
    core::DpiStage& st = sb.dpiStages[static_cast<std::size_t>(s)];
    // What the page's track bar, colour swatch, enable switch and mode button do.
    st.dpiIndex = static_cast<uint8_t>(dpi / core::kK8DpiStep - 1);
    if (color)
        st.color = *color;
    if (enable && s != sb.dpiStage)
        st.enabled = *enable ? 1 : 0;
    if (current)
        sb.dpiStage = static_cast<uint8_t>(s);
    return Result::Done();
}

Result SetReportRate(TClassDeviceK8& device, int profile, int hz) {
    if (!ValidProfile(profile))
        return BadProfile();
    for (const core::K8ReportRate& r : core::kK8ReportRates) {
        if (r.hz == hz) {
            device.Profile(profile).settings.reportRate = r.code;
            return Result::Done();
        }
    }
    QStringList rates;
    for (int rate : ReportRates())
        rates << QString::number(rate);
    return Result::Usage(QStringLiteral("the report rate must be one of %1 Hz")
                             .arg(rates.join(QStringLiteral(", "))));
}

Result SetLight(TClassDeviceK8& device, int profile, const QString& effect,
                const std::optional<QString>& color, std::optional<int> speed,
                std::optional<int> brightness) {
    if (!ValidProfile(profile))
        return BadProfile();
    core::ProfileImage& image = device.Profile(profile);
    core::SettingsBlock& sb = image.settings;
    core::PointerSettings& ps = image.pointer;
    const auto levelError = [](const char* what) {
        return Result::Usage(
            QStringLiteral("the %1 must be 0-%2").arg(Q(what)).arg(core::kK8MaxLightLevel));
    };
    if (speed && (*speed < 0 || *speed > core::kK8MaxLightLevel))
        return levelError("speed");
    if (brightness && (*brightness < 0 || *brightness > core::kK8MaxLightLevel))
        return levelError("brightness");
    if (effect.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        if (color || speed || brightness)
            return Result::Usage(QStringLiteral("\"off\" takes no colour, speed or brightness"));
        sb.lightOn = 0;
        return Result::Done();
    }
    const std::optional<int> code = core::K8EffectById(effect.toStdString());
    if (!code) {
        return Result::Usage(QStringLiteral("unknown effect \"%1\"; effects: %2, off")
                                 .arg(effect, EffectIds().join(QStringLiteral(", "))));
    }
    const core::K8LightEffect& info = core::kK8LightEffects[static_cast<std::size_t>(*code)];
    if (speed && !info.speed)
        return Result::Usage(QStringLiteral("the effect \"%1\" has no speed").arg(effect));
    std::optional<core::Rgb> rgb;
    const bool multi = color && color->compare(QLatin1String("multi"), Qt::CaseInsensitive) == 0;
    if (color && !info.color)
        return Result::Usage(QStringLiteral("the effect \"%1\" has no colour").arg(effect));
    if (color && !multi) {
        rgb = ParseColor(*color);
        if (!rgb)
            return Result::Usage(QStringLiteral("a colour is RRGGBB (hexadecimal) or \"multi\""));
    }
    // The page: the "ON" switch, the effect menu, the track bars, then a preset swatch
    // and the colour picker.
    sb.lightOn = 1;
    sb.lightEffect = static_cast<uint8_t>((sb.lightEffect & core::kMultiColorFlag) | *code);
    if (speed)
        sb.lightSpeed = static_cast<uint8_t>(*speed);
    if (brightness)
        sb.lightBrightness = static_cast<uint8_t>(*brightness);
    if (multi) {
        ps.colorPreset = core::PointerSettings::kMultiColorPreset;
        sb.lightEffect |= core::kMultiColorFlag;
    } else if (rgb) {
        if (ps.colorPreset < 0 || ps.colorPreset >= core::PointerSettings::kPresetCount)
            ps.colorPreset = 0;
        sb.lightEffect &= static_cast<uint8_t>(~core::kMultiColorFlag);
        ps.colorPresets[static_cast<std::size_t>(ps.colorPreset)] = static_cast<int32_t>(
            rgb->red | (rgb->green << 8) | (static_cast<uint32_t>(rgb->blue) << 16));
        sb.lightColor = *rgb;
    }
    return Result::Done();
}

Result SetButton(TClassDeviceK8& device, int profile, int button, const QString& function) {
    if (!ValidProfile(profile))
        return BadProfile();
    const auto order = std::find(core::kK8ButtonOrder.begin(), core::kK8ButtonOrder.end(), button);
    if (order == core::kK8ButtonOrder.end())
        return Result::Usage(QStringLiteral("the button must be 1-%1").arg(core::kK8ButtonCount));
    const int key = static_cast<int>(order - core::kK8ButtonOrder.begin());
    core::ProfileImage& image = device.Profile(profile);
    // The page opens no menu on a button while no other button keeps "Left Click".
    bool otherClick = false;
    for (int j = 0; j < core::kK8ButtonCount; ++j) {
        if (j != key &&
            image.records[static_cast<std::size_t>(j)].assignment.actionId == kLeftClickActionId)
            otherClick = true;
    }
    if (!otherClick)
        return Result::Usage(Q(core::LanguageRow(core::kLanguageEnglish, kRowAtLeastOneClick)));

    core::MacroRecord& record = image.records[static_cast<std::size_t>(key)];
    const QString trimmed = function.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString word = (space < 0 ? trimmed : trimmed.left(space)).toLower();
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();

    if (word == QLatin1String("off") && rest.isEmpty())
        return StoreEntry(record, core::kActionKeyDisabled);
    if (word == QLatin1String("key") || word == QLatin1String("combo")) {
        if (rest.isEmpty())
            return Result::Usage(QStringLiteral("\"%1\" needs a key, e.g. \"%1 %2\"")
                                     .arg(word, word == QLatin1String("key")
                                                    ? QStringLiteral("F5")
                                                    : QStringLiteral("Ctrl+Shift+F5")));
        core::ShortcutPage page;
        if (Result r = ParseCombo(rest, &page); !r.Ok())
            return r;
        const bool anyModifier =
            std::find(page.modifiers.begin(), page.modifiers.end(), true) != page.modifiers.end();
        if (word == QLatin1String("key") && anyModifier)
            return Result::Usage(
                QStringLiteral("\"key\" takes one key; use \"combo %1\"").arg(rest));
        page.none = !anyModifier;
        // The shortcut dialog started from this button, its boxes set, then "OK".
        const core::ButtonAssignment& entry = core::ActionEntry(core::kActionHotKey);
        core::MacroRecord buffer = core::SetupExchangeBuffer(&record, 0, entry);
        if (!core::ApplyShortcutPage(page, buffer))
            return Result::Usage(QStringLiteral("a shortcut needs a key or a modifier"));
        record = buffer;
        return Result::Done();
    }
    if (word == QLatin1String("macro")) {
        core::MacroStore* store = device.GetMacroStore();
        const int slot = store ? store->FindMacroByName(rest.toStdU16String()) : -1;
        if (rest.isEmpty() || slot < 0) {
            QStringList names;
            for (int i = 0; store != nullptr && i < store->Count(); ++i)
                names << Q(store->Slot(i).Name());
            return Result::Usage(
                names.isEmpty()
                    ? QStringLiteral("no macro \"%1\": the macro store is empty").arg(rest)
                    : QStringLiteral("no macro \"%1\"; macros: %2")
                          .arg(rest, names.join(QStringLiteral(", "))));
        }
        // The macro dialog: the stored macro with the button's playback options.
        const core::MacroRecord options =
            core::SetupExchangeBuffer(&record, 4, core::ActionEntry(core::kActionMacro));
        core::MacroRecord picked = store->Slot(slot);
        picked.CopyOptionsFrom(options);
        core::ApplyLoopMode(picked);
        record = picked;
        return Result::Done();
    }
    if (word == QLatin1String("launch") || word == QLatin1String("text")) {
        const bool launch = word == QLatin1String("launch");
        if (rest.isEmpty())
            return Result::Usage(launch ? QStringLiteral("\"launch\" needs a program path")
                                        : QStringLiteral("\"text\" needs the text to type"));
        core::ProfileText& buffer = launch ? image.launchPaths[static_cast<std::size_t>(key)]
                                           : image.sendTexts[static_cast<std::size_t>(key)];
        const int entry = launch ? core::kActionAssignLaunch : core::kActionAssignString;
        core::StoreTextEntry(record, buffer.data(), buffer.size(), rest.toStdU16String(),
                             core::ActionEntry(entry), static_cast<uint8_t>(key));
        return Result::Done();
    }
    if (const core::ButtonMenuItem* item = FindPlainItem(device, trimmed))
        return StoreEntry(record, item->actionIndex);
    return Result::Usage(
        QStringLiteral("unknown function \"%1\"; use a catalogue name (%2), \"key NAME\", "
                       "\"combo Ctrl+Shift+F5\", \"macro NAME\", \"launch PATH\", "
                       "\"text STRING\" or \"off\"")
            .arg(trimmed, CatalogueNames().join(QStringLiteral(", "))));
}

QStringList KeyNames() {
    return BuiltInKeyNames();
}

Result WriteOutcome(TClassDeviceK8& device) {
    const bool gone = (!device.IsVirtual() && !device.IsConnected()) ||
                      (device.hidDevice != nullptr && device.hidDevice->LastError() == -ENODEV);
    if (gone)
        return {Outcome::kNoDevice,
                QStringLiteral("the mouse went away; the change is saved in the profile")};
    if (!device.LastWriteOk())
        return {Outcome::kRefused, QStringLiteral("the mouse did not take the settings")};
    return Result::Done();
}

QStringList EffectIds() {
    QStringList ids;
    for (const core::K8LightEffect& e : core::kK8LightEffects)
        ids << Q(e.id);
    return ids;
}

QStringList CatalogueNames() {
    QStringList names;
    const core::DeviceMenuAnswers answers;
    ForPlainItems(core::ButtonConfigMenuTree(), &answers,
                  [&](const auto& item) { names << Q(item.name); });
    return names;
}

QList<int> ReportRates() {
    QList<int> rates;
    for (const core::K8ReportRate& r : core::kK8ReportRates)
        rates << r.hz;
    return rates;
}

QJsonObject DescribeProfile(TClassDeviceK8& device, int profile) {
    QJsonObject out;
    if (!ValidProfile(profile))
        return out;
    const core::ProfileImage& image = device.Profile(profile);
    const core::SettingsBlock& sb = image.settings;
    out[QStringLiteral("number")] = profile + 1;
    out[QStringLiteral("name")] = Q(core::TextOf(image.name));
    out[QStringLiteral("program")] = Q(core::TextOf(image.linkedPath));
    out[QStringLiteral("report_rate")] = core::K8ReportRateHz(sb.reportRate);
    out[QStringLiteral("dpi_stage")] = sb.dpiStage + 1;
    QJsonArray stages;
    for (int s = 0; s < core::kDpiStageCount; ++s) {
        const core::DpiStage& st = sb.dpiStages[static_cast<std::size_t>(s)];
        stages.append(QJsonObject{
            {QStringLiteral("stage"), s + 1},
            {QStringLiteral("dpi"), core::kK8DpiStep * (st.dpiIndex + 1)},
            {QStringLiteral("enabled"), st.enabled != 0 || s == sb.dpiStage},
            {QStringLiteral("color"), ColorText(st.color)},
        });
    }
    out[QStringLiteral("dpi_stages")] = stages;
    const int effect = sb.lightEffect & 0x7F;
    const bool known = effect < core::kK8EffectCount;
    QJsonObject light;
    light[QStringLiteral("on")] = sb.lightOn != 0;
    light[QStringLiteral("effect")] =
        known ? Q(core::kK8LightEffects[static_cast<std::size_t>(effect)].id)
              : QString::number(effect);
    light[QStringLiteral("effect_caption")] =
        known
            ? Q(CurrentLanguage().Text(core::kK8LightEffects[static_cast<std::size_t>(effect)].row))
            : QString();
    light[QStringLiteral("color")] = ColorText(sb.lightColor);
    light[QStringLiteral("multicolor")] = (sb.lightEffect & core::kMultiColorFlag) != 0;
    light[QStringLiteral("speed")] = sb.lightSpeed;
    light[QStringLiteral("brightness")] = sb.lightBrightness;
    out[QStringLiteral("light")] = light;
    QJsonArray buttons;
    // The session's layout as it is now: the user may have switched it since the last call.
    const std::unique_ptr<core::SystemKeyNames> keyNames = plat::MakeSessionKeyNames();
    for (int number = 1; number <= core::kK8ButtonCount; ++number) {
        const int key = static_cast<int>(
            std::find(core::kK8ButtonOrder.begin(), core::kK8ButtonOrder.end(), number) -
            core::kK8ButtonOrder.begin());
        const std::u16string caption =
            core::GetAssignmentCaption(&image.records[static_cast<std::size_t>(key)],
                                       BufferText(image.launchPaths[static_cast<std::size_t>(key)]),
                                       BufferText(image.sendTexts[static_cast<std::size_t>(key)]),
                                       *keyNames, CurrentLanguage());
        buttons.append(QJsonObject{
            {QStringLiteral("button"), number},
            {QStringLiteral("function"), FunctionOf(image, key)},
            {QStringLiteral("caption"), Q(caption)},
        });
    }
    out[QStringLiteral("buttons")] = buttons;
    out[QStringLiteral("compound_key")] = sb.comboKey != 0;
    return out;
}

QJsonArray DescribeProfiles(TClassDeviceK8& device) {
    QJsonArray list;
    for (int p = 0; p < core::kK8ProfileCount; ++p) {
        const core::ProfileImage& image = device.Profile(p);
        list.append(QJsonObject{
            {QStringLiteral("number"), p + 1},
            {QStringLiteral("name"), Q(core::TextOf(image.name))},
            {QStringLiteral("program"), Q(core::TextOf(image.linkedPath))},
            {QStringLiteral("active"), device.activeProfile == p},
            {QStringLiteral("shown"), device.shownProfile == p},
        });
    }
    return list;
}

QJsonObject DescribeDevice(TClassDeviceK8& device, int battery, bool receiverPresent) {
    const bool wired = device.IsConnected() && !device.IsVirtual();
    QString connection = QStringLiteral("absent");
    if (wired)
        connection = QStringLiteral("wired");
    else if (receiverPresent || battery >= 0)
        connection = QStringLiteral("wireless");
    else if (device.IsVirtual())
        connection = QStringLiteral("demo");
    QJsonObject out{
        {QStringLiteral("name"), DeviceCaptionName(&device)},
        {QStringLiteral("model"), device.ModelTitle()},
        {QStringLiteral("connection"), connection},
        {QStringLiteral("battery"), battery >= 0 && !wired ? QJsonValue(battery) : QJsonValue()},
        {QStringLiteral("firmware"),
         device.firmwareVersion >= 0
             ? QJsonValue(Q(core::FormatVersion(static_cast<uint16_t>(device.firmwareVersion))))
             : QJsonValue()},
        {QStringLiteral("update_waiting"), device.updateAvailable != 0},
        {QStringLiteral("active_profile"), device.activeProfile + 1},
        {QStringLiteral("shown_profile"), device.shownProfile + 1},
    };
    return out;
}

}  // namespace k8names
