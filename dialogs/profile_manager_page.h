#pragma once
// The game-profile manager's page: the five profile buttons over a working copy of the
// names and linked programs, the two edits with their store and drop rules, and the
// commands that hand the table to the caller (Apply), import or export a profile.
#include <QString>
#include <Qt>

#include "dialogs/edit_page.h"
#include "host/profile_manager_host.h"

class TSkin;

class ProfileManagerPage : public EditPage {
public:
    // The caller's table gets the working one on Apply, and the host commits it then
    // (ShowProfileManager in its apply-only form), imports and exports.
    ProfileManagerPage(TSkin* page, QLineEdit* name, QLineEdit* path, ProfileNameTable& working,
                       ProfileNameTable& caller, ProfileManagerHost* host);

    // Captions, the profile buttons with their labels and the edits over their places;
    // then the current profile is shown.
    void Setup();
    const ProfileNameTable& Working() const { return working_; }
    // Showing profile i: its name and program in the edits, its button down.
    void ShowItem(int i);
    // The control was one of the page's (and was handled).
    bool Click(const QString& control);
    // Enter stores the edit's text for the shown profile; Escape drops what was typed.
    // Neither ends the dialog.
    void Enter(QLineEdit* edit) override;
    void Escape(QLineEdit* edit) override;
    KeyAction Key(QLineEdit* edit, int key) override;
    // A press elsewhere in the window: a left press stores both edits, a right one drops
    // what was typed.
    void Press(QWidget* target, Qt::MouseButton button) override;

private:
    void Store(QLineEdit* edit);
    void Apply();

    TSkin* page_;
    QLineEdit* name_;
    QLineEdit* path_;
    ProfileNameTable& working_;
    ProfileNameTable& caller_;
    ProfileManagerHost* host_;
};
