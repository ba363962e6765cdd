/*
 * Runs the modal setup window: Execute copies the caller's record into editBuffer_, loads the skin
 * page for the mode and blocks in a nested event loop until Finish stores a result and quits that
 * loop. Skin clicks, hook keys and Qt's own events arrive at the same object, which passes them to
 * the macro page in modes 3 and 4 and handles them itself in modes 0 to 2. A result of 1 that also
 * passes the apply step writes editBuffer_ back to the caller. page_ is made anew for a run, while
 * macroPage_ stays between runs until another store is set.
 */
#include "macro/macro_editor.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "controls/keyboard_hook.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "macro/macro_manager.h"
#include "platform/system/xkb_key_names.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

// The macro editor of the run.
struct MacroEditorState {
    TFormSetup* instance = nullptr;
};
MacroEditorState& State() {
    return ProcessState::Current().Slot<MacroEditorState>();
}
using core::kRowCancel;
using core::kRowOk;
using core::kRowSave;
// Indexed by the mode, so the order has to follow SetupMode: mode 3, the manager, takes row 54.
// The range check at the top of Execute keeps the index within the five entries.
constexpr int kTitleRows[5] = {19, 18, 17, 54, 55};

// The box belongs to parent and starts hidden, so a mode whose page has no place for it leaves it
// out of sight.
TCenterEdit* MakeBox(QWidget* parent, const char* name, int maxLength, bool digits) {
    auto* edit = new TCenterEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFrame(false);
    edit->setMaxLength(maxLength);
    edit->SetDigitFilter(digits);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->hide();
    return edit;
}

}  // namespace

TFormSetup::TFormSetup(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormSetup"));
    resize(656, 272);
    Image1 = new TSkinSurface(this);
    Image1->move(0, 0);
    CenterEditSpeed = MakeBox(this, "CenterEditSpeed", 3, true);
    CenterEditRepeat = MakeBox(this, "CenterEditRepeat", 3, true);
    TntCenterEditKeyboard = MakeBox(this, "TntCenterEditKeyboard", 64, false);
    // The capture box shows a key; typing does not edit it.
    TntCenterEditKeyboard->setReadOnly(true);
    // Tag carries the word of the captured key; it stays 0 until ShowCaptured puts one there.
    TntCenterEditKeyboard->setProperty("Tag", 0);
    // Three digits allow up to 999, so both boxes still need their upper limit of 255. The macro
    // page connects a second handler to CenterEditRepeat, which raises the minimum from 0 to 1 for
    // the manager.
    connect(CenterEditSpeed, &QLineEdit::textChanged, this,
            [this] { ClampBox(CenterEditSpeed, 1, 255); });
    connect(CenterEditRepeat, &QLineEdit::textChanged, this,
            [this] { ClampBox(CenterEditRepeat, 0, 255); });
    TntPopupMenu = new QMenu(this);
    TntPopupMenu->setObjectName(QStringLiteral("TntPopupMenu"));
    hide();
    State().instance = this;
}

// The macro page holds a reference to the store it was built over, and its destructor still calls
// that store to drop the view. The old store must therefore be alive when another one, or null, is
// set here.
void TFormSetup::SetMacroStore(core::MacroStore* store) {
    if (store != macroStore_)
        macroPage_.reset();
    macroStore_ = store;
}

TFormSetup::~TFormSetup() {
    FreePage();
    // A window made later has already taken the place, and the end of an older one must not clear
    // it.
    if (State().instance == this)
        State().instance = nullptr;
}

TFormSetup* TFormSetup::Instance() {
    return State().instance;
}

// Null returns to the session's names: keyNamesGiven_ turns false and the next Execute makes them
// anew. A macro page that exists already keeps the names it was built with.
void TFormSetup::SetKeyNames(std::shared_ptr<const core::SystemKeyNames> names) {
    keyNames_ = std::move(names);
    keyNamesGiven_ = keyNames_ != nullptr;
}

void TFormSetup::FreePage() {
    if (page_ == nullptr)
        return;
    // page_ is cleared before the page is destroyed, so a text change or a refresh arriving
    // meanwhile finds no page and returns.
    TSkin* page = page_;
    page_ = nullptr;
    DestroySkinPage(page);
}

// The result is stored before the loop is left, because Execute reads it as soon as RunModalWindow
// returns. Without a running loop the value has no effect: the next Execute starts again from 2.
void TFormSetup::Finish(int result) {
    result_ = result;
    if (loop_)
        loop_->quit();
}

void TFormSetup::ClampBox(TCenterEdit* edit, int min, int max) {
    // Only the boxes of an open page correct their text; loading sets them directly.
    if (page_ == nullptr)
        return;
    // No value means that the text can stand. Setting a corrected text raises textChanged again,
    // so this method runs once more on the new text.
    const std::optional<int> fixed = core::ClampNumberBox(edit->text().toStdU16String(), min, max);
    if (fixed)
        edit->setText(QString::number(*fixed));
}

// The caller's record is read at the start and written at the very end, so each early return
// leaves it as it was. Once SetDialogOpen(true) has been called, every way out must call
// SetDialogOpen(false) as well.
int TFormSetup::Execute(const QString& skinFile, int mode, core::MacroRecord& record) {
    if (loop_)
        return 2;
    if (mode < 0 || mode > kSetupMacroSelect)
        return 2;
    const bool macroMode = mode == kSetupMacroManager || mode == kSetupMacroSelect;
    if (macroMode && macroStore_ == nullptr)
        return 2;
    SetDialogOpen(true);
    mode_ = mode;
    editBuffer_ = record;
    // A loop that ends without Finish counts as cancelled.
    result_ = 2;
    // The session's layout as it is at this opening: the user may have switched it since.
    if (!keyNamesGiven_)
        keyNames_ = std::shared_ptr<const core::SystemKeyNames>(plat::MakeSessionKeyNames());

    FreePage();
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    if (page_ == nullptr) {
        SetDialogOpen(false);
        return 2;
    }
    PlaceModalPage(page_);
    // The boxes are shared by the modes, so those left from another mode are hidden before this
    // page lays out its own.
    HideChildControls(this);

    SetCaptionFourColors(page_, QStringLiteral("Ok"),
                         GetLanguageText(mode == kSetupMacroManager ? kRowSave : kRowOk), 0, 11,
                         0x808080, 0xC0C0C0, 0xFFFFFF, 0x4B4B4B, fsBold, false, false, false,
                         SkinRect{});
    SetCaptionFourColors(page_, QStringLiteral("Cancel"), GetLanguageText(kRowCancel), 0, 11,
                         0x808080, 0xC0C0C0, 0xFFFFFF, 0x4B4B4B, fsBold, false, false, false,
                         SkinRect{});
    SetCaptionUniform(page_, QStringLiteral("Caption Title"), GetLanguageText(kTitleRows[mode]), 0,
                      16, 0xFFFFFF, fsBold, true, false, false, SkinRect{});
    SetKeyboardHook(false);
    if (macroMode) {
        if (!macroPage_) {
            // The macro page refers to the names without owning them. This second shared pointer
            // keeps them alive when a later Execute replaces keyNames_ while the page is still
            // kept.
            macroPageNames_ = keyNames_;
            macroPage_ = std::make_unique<TMacroPage>(this, *macroStore_, *macroPageNames_);
        }
        // Build fails for a selector over an empty store. By then it has already registered its
        // list as the store's view and marked the editor open, so Close must undo both.
        if (!macroPage_->Build(page_, mode, editBuffer_)) {
            macroPage_->Close();
            FreePage();
            SetDialogOpen(false);
            return 2;
        }
    } else {
        BuildSmallPage();
        LoadSmallPage();
    }
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Setup] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        // The capture box needs the focus from the start, since HookKey takes keys for it only
        // while it is this window's focus widget.
        if (mode == kSetupKeyRepeat && TntCenterEditKeyboard->isVisible())
            TntCenterEditKeyboard->setFocus();
        else
            setFocus();
        SetKeyboardHookReceiver([this](const plat::HookKeyEvent& e) { return HookKey(e); });
        // The hook itself is turned on here for modes 0 and 2 alone; the macro modes get just the
        // receiver, which leads to their macro page.
        if (mode == kSetupShortcut || mode == kSetupKeyRepeat)
            SetKeyboardHook(true);
    });

    // Apply has to run before Close, which clears the macro page's page pointer and the store's
    // view. If it refuses, for instance because no macro is selected, "Ok" becomes a cancel and
    // the record stays untouched.
    if (result_ == 1 && macroMode && !macroPage_->Apply(editBuffer_))
        result_ = 2;
    if (macroMode)
        macroPage_->Close();
    SetKeyboardHook(false);
    SetKeyboardHookReceiver(nullptr);
    if (result_ == 1 && !macroMode && !ApplySmallPage())
        result_ = 2;
    if (result_ == 1)
        record = editBuffer_;
    HideChildControls(this);
    FreePage();
    SetDialogOpen(false);
    // Without a window manager nothing is active once a modal window goes.
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}

// Refreshes asked for while the window is still hidden are counted, and the forced call at the end
// of the macro page's Build turns them into one. Three counted calls thus give a single Refresh,
// and none gives no Refresh at all.
void TFormSetup::RefreshMacroDialog(bool forced) {
    if (!macroPage_ || page_ == nullptr ||
        (mode_ != kSetupMacroManager && mode_ != kSetupMacroSelect))
        return;
    if (!isVisible()) {
        if (!forced) {
            ++pendingRefresh_;
            return;
        }
        if (pendingRefresh_ == 0)
            return;
    }
    pendingRefresh_ = 0;
    macroPage_->Refresh();
}

bool TFormSetup::HookKey(const plat::HookKeyEvent& event) {
    if (loop_ && macroPage_ && (mode_ == kSetupMacroManager || mode_ == kSetupMacroSelect))
        return macroPage_->HookKey(event);
    // The box's window holds the keyboard grab: the box having this window's focus is
    // what counts.
    if (!loop_ || !TntCenterEditKeyboard->isVisible() || focusWidget() != TntCenterEditKeyboard)
        return false;
    const core::HookKey key =
        core::KeyFromHook(*keyNames_, event.virtualKey, event.scanCode, event.flags);
    // A key without a code is not swallowed and goes on to whoever has the focus.
    if (key.code == 0)
        return false;
    // Releases are swallowed like presses but change nothing, so the box keeps the last key
    // pressed.
    if ((event.flags & plat::kHookKeyUp) == 0) {
        ShowCaptured({key.name, core::KeyEvent(key.code, false)});
        DebugLog(QStringLiteral("[Setup] key 0x%1").arg(key.code, 4, 16, QLatin1Char('0')));
    }
    return true;
}

// The name is for the eye and the word in Tag is the value behind it, so the two must change
// together.
void TFormSetup::ShowCaptured(const core::CapturedKey& key) {
    TntCenterEditKeyboard->setText(QString::fromStdU16String(key.name));
    TntCenterEditKeyboard->setProperty("Tag", static_cast<int>(key.word));
}

void TFormSetup::SkinClick(TSkin*, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    // These names are tested before the mode, so "Ok", "Cancel" and "Exit" work alike on all pages
    // and never reach the macro page.
    if (name == QLatin1String("Ok")) {
        Finish(1);
    } else if (name == QLatin1String("Cancel") || name == QLatin1String("Exit")) {
        Finish(2);
    } else if (mode_ == kSetupMacroManager || mode_ == kSetupMacroSelect) {
        if (macroPage_)
            macroPage_->Click(control);
    } else if (mode_ == kSetupShortcut) {
        ShortcutClick(name);
    } else if (mode_ == kSetupMouseRepeat && name == QLatin1String("btn")) {
        ChooseMouseButton(control);
    } else if (mode_ == kSetupKeyRepeat && name == QLatin1String("btn")) {
        // Gives the capture box the focus that HookKey asks for, so the next key pressed is taken.
        TntCenterEditKeyboard->setFocus();
    }
}

void TFormSetup::closeEvent(QCloseEvent* event) {
    // The close is refused while the loop runs: Finish ends the loop, and Execute still needs the
    // window and its page for the cleanup that follows.
    if (loop_) {
        Finish(2);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TFormSetup::event(QEvent* event) {
    if (macroPage_ && loop_ &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
        macroPage_->Activation(event->type() == QEvent::WindowActivate);
    return QWidget::event(event);
}

void TFormSetup::keyPressEvent(QKeyEvent* event) {
    // Keys that the capture box took never arrive here; the macro pages' boxes use
    // Enter and Escape themselves.
    if (mode_ == kSetupMacroManager || mode_ == kSetupMacroSelect) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (loop_ && event->key() == Qt::Key_Escape) {
        Finish(2);
        return;
    }
    if (loop_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Finish(1);
        return;
    }
    QWidget::keyPressEvent(event);
}
