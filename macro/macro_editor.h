#pragma once
// TFormSetup: the modal setup window through which a button's compound function is
// edited. Its face is a skin page chosen by the mode: 0 shortcut, 1 mouse-button repeat,
// 2 key repeat, 3 macro manager, 4 macro selector (macro_manager.h).
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/key_codes.h"
#include "core/macro_record.h"
#include "core/setup_modes.h"
#include "platform/widgets/keyboard_capture.h"

class QMenu;
class TMacroPage;
namespace core {
class MacroStore;
}
class TCenterEdit;
class TSkin;
class TSkinButton;
class TSkinSurface;

enum SetupMode : int {
    kSetupShortcut = 0,
    kSetupMouseRepeat = 1,
    kSetupKeyRepeat = 2,
    kSetupMacroManager = 3,
    kSetupMacroSelect = 4,
};

class TFormSetup : public QWidget {
public:
    explicit TFormSetup(QWidget* parent = nullptr);
    ~TFormSetup() override;

    static TFormSetup* Instance();

    // 1 and the record overwritten by editBuffer when confirmed; else 2, the record as it
    // was (also at once when the page cannot be loaded).
    int Execute(const QString& skinFile, int mode, core::MacroRecord& record);

    // The store the macro modes work on (not owned); without one they return 2.
    // The macro page works on the store it was built over: another store, or none (the
    // store's owner is going), lets it go first.
    void SetMacroStore(core::MacroStore* store);
    // The macro page of an open macro dialog, null otherwise.
    TMacroPage* MacroPage() const { return macroPage_.get(); }
    // The layout's key names (the session's unless a test puts its own).
    void SetKeyNames(std::shared_ptr<const core::SystemKeyNames> names);
    // Keys from the keyboard hook while the window is open; true swallows the key.
    bool HookKey(const plat::HookKeyEvent& event);

    TSkin* Page() const { return page_; }
    int Mode() const { return mode_; }
    bool Running() const { return loop_ != nullptr; }
    const core::MacroRecord& EditBuffer() const { return editBuffer_; }
    // Ends a running dialog as "Ok" (1) or "Cancel" (2) would.
    void Finish(int result);
    // The store changed underneath an open macro dialog. While the window is not shown
    // yet a call only counts; a forced call then performs a counted one.
    void RefreshMacroDialog(bool forced);

    TSkinSurface* Image1 = nullptr;
    TCenterEdit* CenterEditSpeed = nullptr;
    TCenterEdit* CenterEditRepeat = nullptr;
    TCenterEdit* TntCenterEditKeyboard = nullptr;
    QMenu* TntPopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SkinClick(TSkin* page, TSkinButton* control);
    void FreePage();
    // The pages of modes 0..2: captions and controls, loading and applying editBuffer.
    void BuildSmallPage();
    void LoadSmallPage();
    bool ApplySmallPage();
    void ShortcutClick(const QString& name);
    void ChooseMouseButton(TSkinButton* control);
    void ShowCaptured(const core::CapturedKey& key);
    void ClampBox(TCenterEdit* edit, int min, int max);

    TSkin* page_ = nullptr;
    QPointer<QEventLoop> loop_;
    int result_ = 2;
    int mode_ = 0;
    core::MacroRecord editBuffer_{};
    core::ShortcutPage shortcut_;
    int mouseButtonTag_ = 0;
    std::shared_ptr<const core::SystemKeyNames> keyNames_;
    bool keyNamesGiven_ = false;  // by SetKeyNames, instead of the session's
    core::MacroStore* macroStore_ = nullptr;
    // The names the macro page was built with: it keeps them while it lives.
    std::shared_ptr<const core::SystemKeyNames> macroPageNames_;
    std::unique_ptr<TMacroPage> macroPage_;
    int pendingRefresh_ = 0;
};
