/*
 * Gathers the page descriptions into one list, built anew on each call. Pages with two variants
 * come from one function called with both values of its flag. Callers that loop over the list
 * handle pages in this order, and SelfCheck in main.cpp refuses two entries with the same ini
 * name.
 */
#include "tools/skingen/pages/pages.h"

namespace skingen {

std::vector<Page> AllPages() {
    std::vector<Page> pages;
    pages.push_back(MainPage());
    pages.push_back(PerformancePage());
    pages.push_back(DpiPage());
    pages.push_back(BacklightPage());
    pages.push_back(AssignmentPage());
    pages.push_back(MessagePage(true));
    pages.push_back(MessagePage(false));
    pages.push_back(TextEntryPage(true));
    pages.push_back(TextEntryPage(false));
    pages.push_back(ProfileManagerPage());
    pages.push_back(ShortcutPage());
    pages.push_back(RepeatPage(false));
    pages.push_back(RepeatPage(true));
    pages.push_back(MacroManagerPage());
    pages.push_back(SelectMacroPage());
    pages.push_back(MacroInsertPage());
    pages.push_back(MacroInsertDelayPage());
    pages.push_back(ColorChoicePage(false));
    pages.push_back(ColorChoicePage(true));
    pages.push_back(SynchronizePage());
    pages.push_back(UpdateListPage());
    pages.push_back(UpdateProgressPage());
    return pages;
}

}  // namespace skingen
