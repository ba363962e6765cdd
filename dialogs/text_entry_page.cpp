/*
 * Keeps the last accepted text of each line edit beside what is being typed. Setup fills both and
 * has to run first. From then on Enter or a left press elsewhere accepts the typed text, while
 * Escape or a right press brings the accepted text back. The page never closes the dialog itself:
 * Key answers Confirm or Cancel and the window acts on it.
 */
#include "dialogs/text_entry_page.h"

#include <QLineEdit>

#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "skin/skin.h"

namespace {
constexpr TColorRef kWhite = 0xFFFFFF;

void SetButton(TSkin* page, const char* name, int row) {
    SetCaptionFourColors(page, QLatin1String(name), GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0,
                         0xFFFFFF, 0x4B4B4B, fsBold, false, false, false, SkinRect{});
}

void SetLabel(TSkin* page, const char* name, const QString& text, int size, int style) {
    SetCaptionUniform(page, QLatin1String(name), text, 0, size, kWhite, style, true, true, false,
                      SkinRect{});
}
}  // namespace

TextEntryPage::TextEntryPage(TSkin* page, QLineEdit* name, QLineEdit* value)
    : page_(page), name_(name), value_(value) {}

// Returns the result of placing the value edit, which the caller uses to decide about the focus.
bool TextEntryPage::Setup(const QString* nameText, const QString& valueText, const QString& title,
                          const QString& hint, const QString& hint1) {
    SetLabel(page_, "Caption Title", title, 16, fsBold);
    SetLabel(page_, "Hint Caption", hint, 12, 0);
    SetLabel(page_, "Hint1 Caption", hint1, 8, 0);
    SetButton(page_, "Ok", core::kRowOk);
    SetButton(page_, "Cancel", core::kRowCancel);
    // Cut here because the edit cuts its own text too. With a limit of 20, a name of 25 characters
    // kept whole would differ from the 20 shown, and the first Escape would take that for typing.
    storedName_ = nameText ? nameText->left(name_->maxLength()) : QString();
    storedValue_ = valueText.left(value_->maxLength());
    name_->setText(storedName_);
    value_->setText(storedValue_);
    SetCaption(page_, QStringLiteral("Profile name"), QString());
    SetCaption(page_, QStringLiteral("Gaming path to executeable"), QString());
    // Null and empty differ: an empty name still gets its edit, a null one does not.
    if (nameText != nullptr)
        PlaceControlOnSkin(page_, QStringLiteral("Profile name"), name_, kNoColor, kNoColor, false);
    return PlaceControlOnSkin(page_, QStringLiteral("Gaming path to executeable"), value_, kNoColor,
                              kNoColor, false);
}

// Any edit other than name_ counts as the value edit, here and in Enter.
const QString& TextEntryPage::Stored(const QLineEdit* edit) const {
    return edit == name_ ? storedName_ : storedValue_;
}

void TextEntryPage::Enter(QLineEdit* edit) {
    QString& stored = edit == name_ ? storedName_ : storedValue_;
    stored = edit->text().left(edit->maxLength());
    edit->setText(stored);
}

void TextEntryPage::Escape(QLineEdit* edit) {
    edit->setText(Stored(edit));
}

EditPage::KeyAction TextEntryPage::Key(QLineEdit* edit, int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter stores the text and confirms, as "Ok" does.
        Enter(edit);
        return KeyAction::Confirm;
    }
    // With "abc" accepted and "abcd" typed, the first Escape shows "abc" again and a second one
    // cancels.
    if (key == Qt::Key_Escape) {
        // The first Escape drops what was typed; with nothing typed it cancels.
        if (edit->text() == Stored(edit))
            return KeyAction::Cancel;
        Escape(edit);
        return KeyAction::Handled;
    }
    return KeyAction::None;
}

// Settles the visible edits other than the one pressed, so a press into the value edit still
// accepts the name. Buttons other than left and right change nothing.
void TextEntryPage::Press(QWidget* target, Qt::MouseButton button) {
    for (QLineEdit* edit : {name_, value_}) {
        if (!edit->isVisible() || target == edit)
            continue;
        if (button == Qt::LeftButton)
            Enter(edit);
        else if (button == Qt::RightButton)
            Escape(edit);
    }
}
