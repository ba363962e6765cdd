#include "dialogs/setting_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/file_choice.h"
#include "controls/host_controls.h"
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
    SetColorChooser([this](int* rgb, int mode, unsigned char* extra) {
        return ChooseColorDialog(rgb, mode, extra);
    });
}

TFormEdit::~TFormEdit() {
    if (qApp)
        qApp->removeEventFilter(this);
    FreePage();
    if (State().instance == this) {
        State().instance = nullptr;
        SetColorChooser(nullptr);
    }
}

TFormEdit* TFormEdit::Instance() {
    return State().instance;
}

void TFormEdit::FreePage() {
    profilePage_.reset();
    if (page_ == nullptr)
        return;
    TSkin* page = page_;
    page_ = nullptr;
    DestroySkinPage(page);
}

void TFormEdit::Finish(int result) {
    result_ = result;
    if (loop_)
        loop_->quit();
}

void TFormEdit::SkinClick(TSkin*, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    if (name == QLatin1String("browser"))
        Browse();
    else if (name == QLatin1String("Ok"))
        Finish(1);
    else if (name == QLatin1String("Cancel") || name == QLatin1String("Exit"))
        Finish(2);
    else if (ProfileManagerPage* profiles = Profiles())
        profiles->Click(name);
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
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty())
            path = real;
    }
    TntEditExeName->setText(path);
    EditEnter(TntEditExeName);
}

void TFormEdit::EditEnter(QLineEdit* edit) {
    if (ProfileManagerPage* profiles = Profiles()) {
        profiles->Enter(edit);
        return;
    }
    if (edit == TntEditName) {
        storedName_ = edit->text().left(kNameMaxLength);
        edit->setText(storedName_);
    } else {
        storedValue_ = edit->text().left(kValueMaxLength);
        edit->setText(storedValue_);
    }
}

void TFormEdit::EditEscape(QLineEdit* edit) {
    if (ProfileManagerPage* profiles = Profiles()) {
        profiles->Escape();
        return;
    }
    edit->setText(edit == TntEditName ? storedName_ : storedValue_);
}

bool TFormEdit::eventFilter(QObject* watched, QEvent* event) {
    if (!loop_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        (watched == TntEditName || watched == TntEditExeName)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (profiles_ != nullptr &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
            // In the profile manager the keys store or drop the text; the dialog stays.
            if (key == Qt::Key_Escape)
                EditEscape(edit);
            else
                EditEnter(edit);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter stores the text and confirms, as "Ok" does.
            EditEnter(edit);
            Finish(1);
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The first Escape drops what was typed; with nothing typed it cancels.
            if (edit->text() == (edit == TntEditName ? storedName_ : storedValue_))
                Finish(2);
            else
                EditEscape(edit);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isActiveWindow()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target->window() != this)
            return false;
        // A press elsewhere in the window commits (left) or drops (right) each visible
        // edit's text, so clicking "Ok" commits first.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (ProfileManagerPage* profiles = Profiles()) {
            profiles->Press(target, mouse->button());
            return false;
        }
        for (QLineEdit* edit : {TntEditName, TntEditExeName}) {
            if (!edit->isVisible() || target == edit)
                continue;
            if (mouse->button() == Qt::LeftButton)
                EditEnter(edit);
            else if (mouse->button() == Qt::RightButton)
                EditEscape(edit);
        }
    }
    return false;
}

void TFormEdit::closeEvent(QCloseEvent* event) {
    if (loop_) {
        Finish(2);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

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
    for (;;) {
        const QString file = ChooseFile(parent, choice);
        if (file.isEmpty() || IsLaunchableProgram(file))
            return file;
    }
}
