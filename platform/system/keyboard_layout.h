#pragma once
// The keyboard layout the desktop types with, as XKB names: GNOME's input sources, KDE's
// keyboard settings, else the system's defaults. A virtual keyboard's keys are chosen
// from it, since the compositor reads them through the same layout.
#include <QString>
#include <filesystem>
#include <optional>

namespace plat {

struct XkbLayoutNames {
    QString model = QStringLiteral("pc105");
    QString layout = QStringLiteral("us");
    QString variant;
    QString options;
    bool operator==(const XkbLayoutNames&) const = default;
};

// GNOME: gsettings' texts of org.gnome.desktop.input-sources mru-sources (the current
// source first; may be empty), sources and xkb-options. The first xkb source counts; an
// input method's sources ("ibus") are skipped. nullopt without an xkb source.
std::optional<XkbLayoutNames> LayoutOfGnome(const QString& mruSources, const QString& sources,
                                            const QString& xkbOptions);

// KDE: kxkbrc's [Layout] LayoutList, VariantList, Model and Options; the first layout.
// nullopt when the file names none.
std::optional<XkbLayoutNames> LayoutOfKxkbrc(const QString& text);

// /etc/default/keyboard: XKBMODEL, XKBLAYOUT, XKBVARIANT, XKBOPTIONS; the first layout.
std::optional<XkbLayoutNames> LayoutOfDefaultKeyboard(const QString& text);

// The session's layout: XDG_CURRENT_DESKTOP picks GNOME's or KDE's settings; else
// XKB_DEFAULT_LAYOUT (with XKB_DEFAULT_MODEL, _VARIANT, _OPTIONS), else
// /etc/default/keyboard, else us.
XkbLayoutNames SessionKeyboardLayout();

// How names are shown in messages: "de", "de(nodeadkeys)".
QString LayoutDisplayName(const XkbLayoutNames& names);

}  // namespace plat
