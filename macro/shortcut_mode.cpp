// The small pages of the setup window: shortcut (one key with Ctrl, Shift, Alt, Win),
// mouse-button repeat and key repeat.
#include <QAction>
#include <QMenu>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "core/key_codes.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "macro/macro_editor.h"
#include "skin/skin.h"

namespace {

constexpr TColorRef kWhite = 0xFFFFFF;
constexpr TColorRef kSilver = 0xC0C0C0;
constexpr TColorRef kGrey = 0x808080;
constexpr TColorRef kDark = 0x4B4B4B;
const char* const kModifierBoxes[4] = {"Ctrl", "Shift", "Alt", "Win+"};
using core::kRowLbClick;
using core::kRowNone;
using core::kRowSingleKey;
constexpr int kRepeatCaptionRows[5] = {171, 172, 173, 174, 175};
const char* const kRepeatCaptions[5] = {"Button Caption", "Speed Caption", "Times Caption",
                                        "Speed Hint Caption", "Times Hint Caption"};

void Label(TSkin* page, const char* name, const QString& text, int size) {
    SetCaptionUniform(page, QLatin1String(name), text, 0, size, kWhite, 0, true, true, false,
                      SkinRect{});
}

void CheckBox(TSkin* page, const char* name, const QString& text) {
    SetCaptionFourColors(page, QLatin1String(name), text, 0, 11, kSilver, kWhite, kWhite, kDark,
                         fsBold, false, false, false, SkinRect{});
    MakeCheckBox(page, QLatin1String(name), -1, false);
}

}  // namespace

// Lays out captions and controls only; LoadSmallPage puts in the values and has to run afterwards,
// because the key edit is emptied here. That edit serves both the shortcut and the key repeat
// page, and ApplySmallPage reads its Tag, so a Tag left from an earlier page could be stored as
// this page's key.
void TFormSetup::BuildSmallPage() {
    TntCenterEditKeyboard->clear();
    TntCenterEditKeyboard->setProperty("Tag", 0);
    switch (mode_) {
        case kSetupShortcut:
            CheckBox(page_, "None", GetLanguageText(kRowNone));
            for (int j = 0; j < 4; ++j)
                CheckBox(page_, kModifierBoxes[j],
                         QString::fromStdU16String(std::u16string(core::ModifierWord(j))));
            Label(page_, "Caption Single Key", GetLanguageText(kRowSingleKey), 11);
            SetCaption(page_, QStringLiteral("Single Key"), QString());
            PlaceControlOnSkin(page_, QStringLiteral("Single Key"), TntCenterEditKeyboard, kNoColor,
                               kNoColor, false);
            break;
        case kSetupMouseRepeat:
        case kSetupKeyRepeat: {
            for (int i = 0; i < 5; ++i)
                Label(page_, kRepeatCaptions[i], GetLanguageText(kRepeatCaptionRows[i]),
                      i < 3 ? 11 : 8);
            SetCaption(page_, QStringLiteral("speed"), QString());
            SetCaption(page_, QStringLiteral("times"), QString());
            PlaceControlOnSkin(page_, QStringLiteral("speed"), CenterEditSpeed, kNoColor, kNoColor,
                               false);
            PlaceControlOnSkin(page_, QStringLiteral("times"), CenterEditRepeat, kNoColor, kNoColor,
                               false);
            // The item btn has two roles: for mouse repeat it is a caption showing the chosen
            // button, with a menu to change it, while for key repeat the key edit is laid over it.
            if (mode_ == kSetupMouseRepeat) {
                SetCaptionFourColors(page_, QStringLiteral("btn"), QString(), 0, 11, kSilver,
                                     kWhite, kWhite, kGrey, fsBold, false, false, false,
                                     SkinRect{});
                // Emptied first, since a second build on the same menu would otherwise append the
                // three entries again.
                TntPopupMenu->clear();
                for (int tag = 0; tag < 3; ++tag)
                    AddMenuItem(TntPopupMenu, GetLanguageText(kRowLbClick + tag), tag);
            } else {
                SetCaption(page_, QStringLiteral("btn"), QString());
                PlaceControlOnSkin(page_, QStringLiteral("btn"), TntCenterEditKeyboard, kNoColor,
                                   kNoColor, false);
            }
            break;
        }
        default:
            break;
    }
}

void TFormSetup::LoadSmallPage() {
    switch (mode_) {
        case kSetupShortcut: {
            shortcut_ = core::LoadShortcutPage(editBuffer_, *keyNames_);
            ShowCaptured(shortcut_.key);
            SetChecked(page_, QStringLiteral("None"), shortcut_.none);
            for (int j = 0; j < 4; ++j) {
                SetChecked(page_, QLatin1String(kModifierBoxes[j]), shortcut_.modifiers[j]);
                // None excludes the modifiers, so their boxes are locked while it is ticked.
                SetControlEnabled(page_, QLatin1String(kModifierBoxes[j]), !shortcut_.none);
            }
            break;
        }
        case kSetupMouseRepeat: {
            const core::RepeatPage p = core::LoadMouseRepeatPage(editBuffer_);
            // Kept as a number because the page itself shows only the button's text, and
            // ApplySmallPage needs the tag.
            mouseButtonTag_ = p.button;
            SetCaption(page_, QStringLiteral("btn"), GetLanguageText(kRowLbClick + p.button));
            CenterEditSpeed->setText(QString::number(p.speed));
            CenterEditRepeat->setText(QString::number(p.repeat));
            break;
        }
        case kSetupKeyRepeat: {
            const core::RepeatPage p = core::LoadKeyRepeatPage(editBuffer_, *keyNames_);
            ShowCaptured(p.key);
            CenterEditSpeed->setText(QString::number(p.speed));
            CenterEditRepeat->setText(QString::number(p.repeat));
            break;
        }
        default:
            break;
    }
}

// Passes on the verdict of the core function, except that mouse repeat reports success regardless
// and a mode not handled here gives false. Speed and times are handed over as raw text, so no
// number check happens at this level.
bool TFormSetup::ApplySmallPage() {
    const auto word = static_cast<core::MacroEvent>(TntCenterEditKeyboard->property("Tag").toInt());
    switch (mode_) {
        case kSetupShortcut:
            // Only the word is replaced, from the edit's Tag; None and the modifiers in shortcut_
            // are already current, since ShortcutClick updates them at each click.
            shortcut_.key.word = word;
            return core::ApplyShortcutPage(shortcut_, editBuffer_);
        case kSetupMouseRepeat:
            core::ApplyMouseRepeatPage(mouseButtonTag_, CenterEditSpeed->text().toStdU16String(),
                                       CenterEditRepeat->text().toStdU16String(), editBuffer_);
            return true;
        case kSetupKeyRepeat:
            return core::ApplyKeyRepeatPage(word, CenterEditSpeed->text().toStdU16String(),
                                            CenterEditRepeat->text().toStdU16String(), editBuffer_);
        default:
            return false;
    }
}

void TFormSetup::ShortcutClick(const QString& name) {
    if (name == QLatin1String("Single Key")) {
        TntCenterEditKeyboard->setFocus();
        return;
    }
    if (name == QLatin1String("None")) {
        shortcut_.none = IsChecked(page_, name);
        editBuffer_.shortcutNone = shortcut_.none ? 1 : 0;
        for (int j = 0; j < 4; ++j) {
            const QString box = QLatin1String(kModifierBoxes[j]);
            // Ticking None clears the boxes and shortcut_.modifiers but leaves
            // editBuffer_.shortcutModifiers alone, so the earlier choice comes back when None is
            // unticked. With Ctrl and Alt stored, ticking turns all four off, and unticking turns
            // 0 and 2 on again.
            const bool on = !shortcut_.none && editBuffer_.shortcutModifiers[j] != 0;
            shortcut_.modifiers[j] = on;
            SetChecked(page_, box, on);
            SetControlEnabled(page_, box, !shortcut_.none);
        }
        return;
    }
    for (int j = 0; j < 4; ++j) {
        if (name == QLatin1String(kModifierBoxes[j])) {
            shortcut_.modifiers[j] = IsChecked(page_, name);
            // Written to the buffer at once, not only on apply, because the None branch restores
            // the boxes from it.
            editBuffer_.shortcutModifiers[j] = shortcut_.modifiers[j] ? 1 : 0;
        }
    }
}

// The choice takes effect in the callback, which keeps the tag and shows the item's text on btn.
// The edit buffer is not touched until ApplySmallPage passes mouseButtonTag_ on.
void TFormSetup::ChooseMouseButton(TSkinButton* control) {
    PopupMenuWithCallback(
        TntPopupMenu, page_, control,
        [this](QAction* item, int tag) {
            TntPopupMenu->setProperty("Tag", tag);
            mouseButtonTag_ = tag;
            SetCaption(page_, QStringLiteral("btn"), item->text());
        },
        false);
}
