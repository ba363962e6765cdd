#pragma once
// Host services that the main window itself carries out (profiles, light sync, the tick
// count, the update count). Dialogs and the update window call these; without a main
// window they do nothing and answer neutrally.
#include <memory>

#include "core/light_sync_data.h"
#include "host/profile_manager_host.h"

class TForm1;

// The main window when it is the registered host window, else null.
TForm1* GetMainForm();

void SendTickCount(int deviceIndex);
int SendLightSync(const core::LightSyncSettings* settings, int mode, int arg, int deviceBit);
int GetLightSyncDeviceMask();
void ExportProfile(int profile);
void ImportProfile(int profile);
void RefreshProfileSelect();
void SelectProfile(int profile, int device);
void SetUpdateAvailable(int count);
// The saved and working light-sync settings of the program (null without a main window).
core::LightSyncData* GetLightSyncData();
void SaveLightSyncData();
// CloseWindows: true closes the main window only; false closes the setup, message,
// setting and update windows.
void CloseWindows(bool mainWindow);
// The main window's side of what the profile manager asks for.
std::unique_ptr<ProfileManagerHost> MakeMainProfileManagerHost(TForm1* form);
