/*
 * Provides the window that the setting dialogs share and passes user input to the page object of
 * the running one. Keys and mouse presses arrive in eventFilter and go to edits_; clicks on skin
 * controls arrive in SkinClick, which handles closing and browsing itself and offers other names
 * to profiles_. Finish records the result and quits the modal loop. The text-entry and profile
 * runs set these page pointers at their start and clear them at their end, so the handlers test
 * them for null.
 */
#include "dialogs/setting_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/file_choice.h"
#include "controls/host_controls.h"
#include "dialogs/edit_page.h"
#include "dialogs/profile_manager_page.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

// The setting dialog of the run.
struct SettingDialogState {
    TFormEdit* instance = nullptr;
};
SettingDialogState& State() {
    return ProcessState::Current().Slot<SettingDialogState>();
}
constexpr int kNameMaxLength = 20;
constexpr int kValueMaxLength = 520;

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFrame(false);
    edit->setMaxLength(maxLength);
    // The system context menu is never shown over a skin.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->hide();
    return edit;
}

}  // namespace

TFormEdit::TFormEdit(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormEdit"));
    resize(500, 370);
    Image1 = new TSkinSurface(this);
    Image1->move(0, 0);
    TntEditName = MakeEdit(this, "TntEditName", kNameMaxLength);
    TntEditExeName = MakeEdit(this, "TntEditExeName", kValueMaxLength);
    BrowseForProgram = [this](const QString& start) { return BrowseForProgramFile(this, start); };
    hide();
    State().instance = this;
    // The chooser holds this window's pointer, so the destructor has to withdraw it.
    SetColorChooser([this](int* rgb, int mode, unsigned char* extra) {
        return ChooseColorDialog(rgb, mode, extra);
    });
}

TFormEdit::~TFormEdit() {
    // The application object may already be gone at shutdown. Removing a filter that is not
    // installed does nothing in Qt.
    if (qApp)
        qApp->removeEventFilter(this);
    FreePage();
    // If a newer window has registered itself since, its registration and chooser must stay.
    if (State().instance == this) {
        State().instance = nullptr;
        SetColorChooser(nullptr);
    }
}

TFormEdit* TFormEdit::Instance() {
    return State().instance;
}

void TFormEdit::FreePage() {
    if (page_ == nullptr)
        return;
    // The member is cleared before the page is destroyed, so Page() gives null rather than a
    // half-destroyed page to anything that asks meanwhile.
    TSkin* page = page_;
    page_ = nullptr;
    DestroySkinPage(page);
}

// The result is set before the loop is told to quit, because the Execute methods return result_
// once the loop is over.
void TFormEdit::Finish(int result) {
    result_ = result;
    if (loop_)
        loop_->quit();
}

const ProfileNameTable* TFormEdit::WorkingProfiles() const {
    return profiles_ != nullptr ? &profiles_->Working() : nullptr;
}

void TFormEdit::SkinClick(TSkin*, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    // These names are taken before the profile page is asked, so its Click does not see them. In
    // the text-entry dialog profiles_ is null and other names do nothing.
    if (name == QLatin1String("browser"))
        Browse();
    else if (name == QLatin1String("Ok"))
        Finish(1);
    else if (name == QLatin1String("Cancel") || name == QLatin1String("Exit"))
        Finish(2);
    else if (profiles_ != nullptr)
        profiles_->Click(name);
}

void TFormEdit::Browse() {
    if (!BrowseForProgram)
        return;
    QString path = BrowseForProgram(TntEditExeName->text());
    if (path.isEmpty())
        return;
    // A running program shows the file a link points to, so a game is linked by that
    // path (a Windows program is matched by its name, wherever Wine finds it).
    if (profiles_ != nullptr && !path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        // For a link /games/play to /opt/game/run this gives /opt/game/run. It is empty if the
        // file does not exist, and the chosen path is then kept.
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty())
            path = real;
    }
    // Enter stores the path as if it had been typed. Calling it directly, not through Key, leaves
    // the text-entry dialog open, since only Key's answer can confirm.
    TntEditExeName->setText(path);
    if (edits_ != nullptr)
        edits_->Enter(TntEditExeName);
}

// Installed on the application, the filter sees events of all its objects. Returning true swallows
// an event, false lets it reach its target.
bool TFormEdit::eventFilter(QObject* watched, QEvent* event) {
    if (!loop_ || edits_ == nullptr)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        (watched == TntEditName || watched == TntEditExeName)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        switch (edits_->Key(edit, static_cast<QKeyEvent*>(event)->key())) {
            case EditPage::KeyAction::None:
                // The line edit gets the key and handles it as ordinary typing.
                return false;
            case EditPage::KeyAction::Handled:
                return true;
            case EditPage::KeyAction::Confirm:
                Finish(1);
                return true;
            case EditPage::KeyAction::Cancel:
                Finish(2);
                return true;
        }
        return false;
    }
    // An application filter also sees objects that are not widgets, so the type is tested before
    // the cast.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isActiveWindow()) {
        auto* target = static_cast<QWidget*>(watched);
        // A press elsewhere in the window stores (left) or drops (right) what was typed,
        // so clicking "Ok" stores it first.
        if (target->window() == this)
            edits_->Press(target, static_cast<QMouseEvent*>(event)->button());
    }
    return false;
}

// While a dialog runs, closing means cancelling: the event is refused and the Execute method
// cleans up after its loop has ended.
void TFormEdit::closeEvent(QCloseEvent* event) {
    if (loop_) {
        Finish(2);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// A "game.EXE" without execute permission passes, a "notes.txt" without it does not; a folder
// fails even though it may have the permission.
bool IsLaunchableProgram(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return info.isExecutable() ||
           info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
}

QString BrowseForProgramFile(QWidget* parent, const QString& start) {
    const FileChoice choice{
        FileKind::Program, false,    QStringLiteral("Programs (*);;EXE (*.exe)"), start,
        QString(),         QString()};
    // A file that cannot be launched brings the picker up again, from the same start, until a good
    // one is chosen or the picker is cancelled.
    for (;;) {
        QString file = ChooseFile(parent, choice);
        if (file.isEmpty() || IsLaunchableProgram(file))
            return file;
    }
}
