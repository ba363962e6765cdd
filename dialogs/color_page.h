#pragma once
// The colour controls that the colour chooser and the light-sync dialog share: the colour
// field and hue bar, the red/green/blue sliders, captions and number boxes, the hex
// read-out, the current colour, the standard swatches and the nine user colour slots.
// Every change goes to OnPreview; drags of the field or the bar go there once, 100 ms
// after the last move.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

#include "core/color_choice.h"
#include "core/user_colors.h"
#include "skin/skin_types.h"

class QWidget;
class TCenterEdit;
class TSkin;
class TSkinButton;
namespace plat {
class ColorField;
class HueBar;
}  // namespace plat

class ColorPage {
public:
    static constexpr int kPreviewDelayMs = 100;

    // The widgets are made on owner and laid over the page's places.
    ColorPage(TSkin* page, QWidget* owner);
    ~ColorPage();
    ColorPage(const ColorPage&) = delete;
    ColorPage& operator=(const ColorPage&) = delete;

    core::ColorChoice choice;
    core::UserColorTable users;
    // Light sync: the colour controls are off for some effects and modes.
    bool controlsEnabled = true;
    std::function<void()> OnPreview;
    // Whether Ctrl is held during a click (the keyboard's state unless a test sets it).
    std::function<bool()> CtrlDown;

    void Setup();
    // Shows the choice; moveField also moves the field and updates modes and swatches.
    void Refresh(bool moveField);
    // The control belonged to the colour controls (and was handled).
    bool Click(TSkinButton* control);
    // Shows as down the user slot holding the colour (the off slot when chosen).
    void SelectUserSlotOfColor();
    int DownSlot() const { return downSlot_; }

    void SetPart(int part, int value);
    void BoxChanged(int part);
    void FieldChanged(TColorRef color);
    void PreviewTimerFired();
    void UserSlotClicked(int slot, bool ctrl);
    void AppendToUser();

    TCenterEdit* Box(int part) const { return boxes_[static_cast<std::size_t>(part)]; }
    plat::ColorField* Field() const { return field_; }
    plat::HueBar* Bar() const { return bar_; }
    QTimer& PreviewTimer() { return timer_; }

private:
    void Preview();
    void UpdateAppendButton();
    bool OffChosen() const { return choice.hasOffSlot && choice.offChosen; }

    TSkin* page_;
    QPointer<plat::ColorField> field_;
    QPointer<plat::HueBar> bar_;
    std::array<QPointer<TCenterEdit>, 3> boxes_{};
    QTimer timer_;
    int downSlot_ = -1;
    bool settingBoxes_ = false;
    bool hasSlider_[3] = {false, false, false};
};
