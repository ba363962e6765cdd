// ShowMessageBox: the skinned message window every confirmation and error uses.
#include "controls/dialog_owner.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {
using core::kRowCancel;
using core::kRowOk;
using core::kRowWarning;
constexpr TColorRef kWhite = 0xFFFFFF;

// Line breaks of a message as the text layout of wrapped captions takes them.
QString WithLineSeparators(QString text) {
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

void SetLabel(TSkin* page, const char* name, const QString& text, int size, int style,
              bool wordWrap) {
    SetCaptionUniform(page, QLatin1String(name), WithLineSeparators(text), 0, size, kWhite, style,
                      true, wordWrap, false, SkinRect{});
}

void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}
}  // namespace

int TFormHint::ShowMessageBox(const QString& skinFile, const QString& message, const QString& title,
                              const QString& extra) {
    // One message at a time: a second one asked for while a message shows is declined.
    if (loop_)
        return 2;
    SetDialogOpen(true);
    HideChildControls(this);
    FreePage();
    result_ = 2;

    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    if (page_ != nullptr) {
        PlaceModalPage(page_);

        const QString heading = title.isEmpty() ? GetLanguageText(kRowWarning) : title;
        SetLabel(page_, "Caption Title", heading, 16, fsBold, false);
        // The window list shows "heading — program"; the box stays with the main window.
        setWindowTitle(heading);
        MakeTransientForMainWindow(this, MainWindowWidget());
        // Messages may carry line breaks ("...\n\n(FW: 1.02)"), so they wrap as a block.
        SetLabel(page_, "Caption Message", message, 12, fsBold, true);
        SetLabel(page_, "Caption Message1", extra, 8, 0, true);
        SetButton(page_, "Ok", kRowOk);
        SetButton(page_, "Cancel", kRowCancel);
        // The message comes in the caller's words; the buttons follow a language change.
        SetPageTexts(
            page_,
            [](TSkin* p) {
                SetCaption(p, QStringLiteral("Ok"), GetLanguageText(kRowOk));
                SetCaption(p, QStringLiteral("Cancel"), GetLanguageText(kRowCancel));
            },
            false);
        RunModalWindow(this, page_, loop_, [&] {
            DebugLog(QStringLiteral("[Hint] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        });
        FreePage();
    }
    SetDialogOpen(false);
    return result_;
}

int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title,
                   const QString& extra) {
    return TFormHint::Instance()->ShowMessageBox(skinFile, message, title, extra);
}
