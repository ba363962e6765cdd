#pragma once
// Every skin page of the product, one description per file in this folder.
#include <vector>

#include "tools/skingen/skin_page.h"

namespace skingen {

Page MainPage();
Page PerformancePage();
Page DpiPage();
Page BacklightPage();
Page AssignmentPage();
Page MessagePage(bool confirm);
Page TextEntryPage(bool launchProgram);
Page ProfileManagerPage();
Page ShortcutPage();
Page RepeatPage(bool keyboard);
Page MacroManagerPage();
Page SelectMacroPage();
Page MacroInsertPage();
Page MacroInsertDelayPage();
Page ColorChoicePage(bool extended);
Page SynchronizePage();
Page UpdateListPage();
Page UpdateProgressPage();

std::vector<Page> AllPages();

// The size of the device pages: the main window's "Page Pos" area.
inline constexpr int kDevicePageWidth = 712;
inline constexpr int kDevicePageHeight = 420;

}  // namespace skingen
