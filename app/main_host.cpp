/*
 * Forwards calls from dialogs and the update window to the main window's methods of the same
 * names. Each function looks the window up anew through GetMainForm, so no pointer is kept here
 * that could outlive it. When there is none, actions are dropped and queries answer 0 or null.
 */
#include "app/main_host.h"

#include "app/main_window.h"

TForm1* GetMainForm() {
    return dynamic_cast<TForm1*>(GetHostWindow());
}

void SendTickCount(int deviceIndex) {
    if (TForm1* f = GetMainForm())
        f->SendTickCount(deviceIndex);
}

int SendLightSync(const core::LightSyncSettings* settings, int mode, int arg, int deviceBit) {
    TForm1* f = GetMainForm();
    return f ? f->SendLightSync(settings, mode, arg, deviceBit) : 0;
}

int GetLightSyncDeviceMask() {
    TForm1* f = GetMainForm();
    return f ? f->GetLightSyncDeviceMask() : 0;
}

void ExportProfile(int profile) {
    if (TForm1* f = GetMainForm())
        f->ExportProfile(profile);
}

void ImportProfile(int profile) {
    if (TForm1* f = GetMainForm())
        f->ImportProfile(profile);
}

void RefreshProfileSelect() {
    if (TForm1* f = GetMainForm())
        f->RefreshProfileSelect();
}

void SelectProfile(int profile, int device) {
    if (TForm1* f = GetMainForm())
        f->SelectProfile(profile, device);
}

void SetUpdateAvailable(int count) {
    if (TForm1* f = GetMainForm())
        f->SetUpdateAvailable(count);
}

// The pointer leads into the form itself, so it is valid only while the main window exists and
// must not be kept beyond that.
core::LightSyncData* GetLightSyncData() {
    TForm1* f = GetMainForm();
    return f ? &f->LightSync : nullptr;
}

void SaveLightSyncData() {
    if (TForm1* f = GetMainForm())
        f->SaveLightSyncData();
}

void CloseWindows(bool mainWindow) {
    if (TForm1* f = GetMainForm())
        f->CloseWindows(mainWindow);
}
