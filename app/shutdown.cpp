// Closing and ending: a close only hides the main window unless the program is ending;
// destruction frees the devices and, when asked, deletes the user's settings.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

#include "app/bus_service.h"
#include "app/main_window.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "controls/keyboard_hook.h"
#include "controls/menu_skin.h"
#include "controls/modal_runner.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "dialogs/setting_dialog.h"
#include "host/shell_hook.h"
#include "macro/macro_editor.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"
#include "update/update_window.h"

void TForm1::ExitClick() {
    // Ending in the middle of the loader could leave the mouse without firmware.
    if (IsFirmwareUpdating()) {
        DebugLog(QStringLiteral("[Unit1] exit refused: a firmware update runs"));
        return;
    }
    ClosingForReal = 1;
    // Whatever is open ends as if cancelled, and its own code after it runs first; the
    // normal exit follows.
    EndEveryModalLoop([self = QPointer<TForm1>(this)] {
        if (self)
            self->close();
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    SetKeyboardHook(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{formSetup_, formHint_, formEdit_, formUpdate_}) {
        if (w != nullptr)
            w->close();
    }
    const bool closing = ClosingForReal != 0;
    if (!closing) {
        event->ignore();
        hide();
    }
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (auto* d = GetDevice(i))
            d->DiscardChanges(closing);
    }
    if (!closing)
        return;
    event->accept();
    plat::SetTerminating(true);
    // Every loop ends, whatever window might still refuse to close (quit() would give up).
    QCoreApplication::exit(0);
}

void TForm1::CloseWindows(bool mainWindow) {
    if (mainWindow) {
        close();
        return;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{formSetup_, formHint_, formEdit_, formUpdate_}) {
        if (w != nullptr)
            w->close();
    }
}

TForm1::~TForm1() {
    sessionBus_.reset();
    // The setup window outlives this one and its macro page refers to our macro store.
    if (formSetup_ != nullptr)
        formSetup_->SetMacroStore(nullptr);
    SetMessageFilter(false);
    SetShellHook(false, true);
    SetShellHookSink(nullptr);
    if (services_.windowWatcher)
        services_.windowWatcher->Stop();
    SetProfileManagerHost(nullptr);
    SetKeyboardHook(false);
    SetButtonAssignmentEditor(nullptr);
    SetDeviceMenuAnswers(nullptr);
    SetButtonConfigMenu(nullptr);
    SetLanguageMenu(nullptr, nullptr);
    SetMenuTrackingCallback(nullptr);
    RemoveMenuSkin();
    FreeMainSkin();
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (auto* d = GetDevice(i))
            d->FreePages();
    }
    if (DeleteSettingsOnExit)
        DeleteUserSettings();
    FreeDevices();
    wmInput_.reset();
    SetHidController(nullptr);
    HidCtrl.reset();
    if (InstanceSemaphore)
        InstanceSemaphore->Release();
    InstanceSemaphore.reset();
    SetHostWindow(nullptr);
}

void TForm1::SetMessageFilter(bool) {
    // Messages between instances arrive over the instance socket, which admits only this
    // user's processes; there is nothing more to filter.
}

void TForm1::DeleteUserSettings() {
    DeleteMainSettingsFiles(paths_.configDir);
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (auto* d = GetDevice(i))
            d->DeleteOwnFiles();
    }
    RemoveFolderIfEmpty(paths_.configDir);
}
