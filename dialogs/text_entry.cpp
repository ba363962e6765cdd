// TFormEdit::ExecuteText: the text-entry dialog that gives a button a program to launch
// or a text to type.
#include <QApplication>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {
constexpr TColorRef kWhite = 0xFFFFFF;
using core::kRowCancel;
using core::kRowOk;

void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}

void SetLabel(TSkin* page, const char* name, const QString& text, int size, int style) {
    SetCaptionUniform(page, QLatin1String(name), text, 0, size, kWhite, style, true, true, false,
                      SkinRect{});
}
}  // namespace

int TFormEdit::ExecuteText(const QString& skinFile, const QString* nameText,
                           const QString& valueText, const QString& title, const QString& hint,
                           const QString& hint1) {
    if (loop_)
        return 2;
    SetDialogOpen(true);
    HideChildControls(this);
    FreePage();
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    if (page_ == nullptr) {
        SetDialogOpen(false);
        return 2;
    }
    PlaceModalPage(page_);

    SetLabel(page_, "Caption Title", title, 16, fsBold);
    SetLabel(page_, "Hint Caption", hint, 12, 0);
    SetLabel(page_, "Hint1 Caption", hint1, 8, 0);
    SetButton(page_, "Ok", kRowOk);
    SetButton(page_, "Cancel", kRowCancel);
    storedName_ = nameText ? nameText->left(TntEditName->maxLength()) : QString();
    storedValue_ = valueText.left(TntEditExeName->maxLength());
    TntEditName->setText(storedName_);
    TntEditExeName->setText(storedValue_);
    SetCaption(page_, QStringLiteral("Profile name"), QString());
    SetCaption(page_, QStringLiteral("Gaming path to executeable"), QString());
    if (nameText != nullptr)
        PlaceControlOnSkin(page_, QStringLiteral("Profile name"), TntEditName, kNoColor, kNoColor,
                           false);
    const bool valuePlaced = PlaceControlOnSkin(page_, QStringLiteral("Gaming path to executeable"),
                                                TntEditExeName, kNoColor, kNoColor, false);
    qApp->installEventFilter(this);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        QLineEdit* first = TntEditName->isVisible() ? TntEditName : TntEditExeName;
        if (valuePlaced || first->isVisible()) {
            first->setFocus();
            first->selectAll();
        }
    });
    qApp->removeEventFilter(this);
    HideChildControls(this);
    FreePage();
    SetDialogOpen(false);
    // Without a window manager nothing is active once a modal window goes.
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
