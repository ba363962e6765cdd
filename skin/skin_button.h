#pragma once
// One control of a skin page: a named rectangle of the page bitmaps with its mouse
// states, caption, hint, partner and kind data, and the operations owners use on it.
#include <QString>
#include <array>
#include <filesystem>
#include <vector>

#include "skin/skin_types.h"

class TSkin;

class TSkinButton {
public:
    TSkinButton(const QString& name, const SkinRect& rect);

    QString Caption;
    TSkinControlKind Kind = skPushButton;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    TSkinArea* CapturedPart = nullptr;
    QString Hint;
    bool ShowHint = false;
    bool HintIsCaption = false;
    bool SeenMouse = false;
    int LastX = 0;
    int LastY = 0;
    int Group = -1;
    QString Name;
    TColorRef BaseColor = 0;
    TColorRef TextColor = 0xFFFFFF;
    int Alignment = -1;
    bool WordWrap = false;
    std::array<TSkinFont, 4> Fonts{};  // normal, over, down, disabled
    TSkinArea HitArea;
    bool Changed = false;

    // Colour swatch and overlay.
    TColorRef FillColor = 0;
    bool TintWhite = false;
    bool Spectrum = false;
    int OverlayAlpha = -1;
    TColorRef OverlayKey = 0;

    // Spin box.
    int SpinMin = -1;
    int SpinMax = -1;
    int SpinValue = -1;
    bool ShowNumber = true;
    bool ValueClicked = false;
    TSkinArea ValuePart;
    TSkinArea UpPart;
    TSkinArea DownPart;

    // Track bar.
    int TrackMin = -1;
    int TrackMax = -1;
    int TrackPosition = -1;
    bool Reversed = false;
    bool Vertical = false;
    bool ThumbWhenDisabled = false;
    bool ShowThumb = true;
    int ThumbSide = 0;
    int PositionPointX = 0;
    int PositionPointY = 0;
    TSkinArea ThumbArea;
    TSkinArea TrackArea;
    bool Dragged = false;
    int ThumbWidth = 0;  // size of the thumb's arrow bitmap, 0 without thumb
    int ThumbHeight = 0;
    SkinRect MarkRect;  // offsets from the thumb, not a page rectangle

    // Progress bar.
    int BarMin = 0;
    int BarMax = 100;
    int OverThreshold = 0;
    int BarPosition = -1;
    bool ShowPercent = false;
    bool FromFarEnd = false;

    // Picture.
    SkinRect PictureSource;
    std::filesystem::path PictureFile;

    QString PartnerName;
    TSkinButton* Partner = nullptr;
    SkinRect PartnerRect;
    bool ExtendHitArea = false;
    SkinRect TextRect;
    int SlantLeft = 0;
    int SlantRight = 0;
    SkinRect Rect;
    bool FitHitArea = false;
    bool PaintWhenHidden = false;
    bool Once = false;
    bool Armed = true;
    bool NoHoverLook = false;
    bool KeepLookWhenChecked = false;
    bool AutoHint = true;
    bool Truncated = false;
    std::array<std::filesystem::path, 4> ImageFiles;  // normal, over, down, disabled

    bool IsEffectivelyEnabled() const { return Enabled && (!Once || Armed); }
    bool IsSlanted() const { return SlantLeft != 0 || SlantRight != 0; }
    // The part areas the kind adds after HitArea, in update order.
    std::vector<TSkinArea*> PartAreas();
};

// Control operations; each finds the control with FindControl and does nothing (queries
// answer false) when it is missing. "Redraw" draws into the work bitmap and flushes.
void SetControlEnabled(TSkin* page, const QString& name, bool enabled);
void SetControlsEnabled(TSkin* page, const QString* names, int count, bool enabled);
bool IsControlEnabled(TSkin* page, const QString& name);
void SetControlVisible(TSkin* page, const QString& name, bool visible);
void SetControlsVisible(TSkin* page, const QString* names, int count, bool visible);
void SetPaintWhenHidden(TSkin* page, const QString& name, bool on);
void SetChecked(TSkin* page, const QString& name, bool checked);
void SetCheckedList(TSkin* page, const QString* names, int count, bool checked);
bool IsChecked(TSkin* page, const QString& name);
bool IsControlActive(TSkin* page, const QString& name);
void Click(TSkin* page, const QString& name);

bool SetCaption(TSkin* page, const QString& name, const QString& text);
void SetCaptionStyle(TSkin* page, const QString& name, const QString& text, int alignment,
                     const TSkinFont& normalFont, const TSkinFont& overFont,
                     const TSkinFont& downFont, const TSkinFont& disabledFont, bool disabled,
                     bool wordWrap, bool fitHitArea, const SkinRect& textRect);
void SetCaptionUniform(TSkin* page, const QString& name, const QString& text, int alignment,
                       int size, TColorRef colour, int style, bool disabled, bool wordWrap,
                       bool fitHitArea, const SkinRect& textRect);
void SetCaptionThreeFonts(TSkin* page, const QString& name, const QString& text, int alignment,
                          const TSkinFont& normalFont, const TSkinFont& overFont,
                          const TSkinFont& downFont, bool disabled, bool wordWrap, bool fitHitArea,
                          const SkinRect& textRect);
void SetCaptionThreeColors(TSkin* page, const QString& name, const QString& text, int alignment,
                           int size, TColorRef normalColour, TColorRef overColour,
                           TColorRef downColour, int style, bool disabled, bool wordWrap,
                           bool fitHitArea, const SkinRect& textRect);
void SetCaptionFourColors(TSkin* page, const QString& name, const QString& text, int alignment,
                          int size, TColorRef normalColour, TColorRef overColour,
                          TColorRef downColour, TColorRef disabledColour, int style, bool disabled,
                          bool wordWrap, bool fitHitArea, const SkinRect& textRect);
void SetCaptionColor(TSkin* page, const QString& name, TColorRef colour, bool redraw);
void SetBaseColor(TSkin* page, const QString& name, TColorRef colour, bool redraw);
void SetHint(TSkin* page, const QString& name, const QString& hint, bool showHint,
             bool hintIsCaption);
bool SetControlImages(TSkin* page, const QString& name, const std::filesystem::path& folder,
                      const QString& normalFile, const QString& overFile, const QString& downFile,
                      const QString& disableFile, bool samePosition);
void LinkControls(TSkin* page, const QString& name, const QString& partnerName, bool partnerVisible,
                  bool extendHitArea, bool keepLookWhenChecked);

// Control kinds. The Make operations do not draw; the owner repaints afterwards.
void MakeCheckBox(TSkin* page, const QString& name, int group, bool noHoverLook);
void MakeCheckBoxes(TSkin* page, const QString* names, int count, int group);
void MakeColorSwatch(TSkin* page, const QString& name, bool tintWhite);
void SetSwatchSpectrum(TSkin* page, const QString& name, bool on);
void MakeColorOverlay(TSkin* page, const QString& name, TColorRef keyColor, int alpha);
void SetOverlayColor(TSkin* page, const QString& name, TColorRef colour, int alpha, bool flush);
void MakeSpinBox(TSkin* page, const QString& name, int min, int max, int value, bool showNumber,
                 const QString& text);
void SetSpinValue(TSkin* page, const QString& name, int value, const QString& text);
void MakeTrackBar(TSkin* page, const QString& name, int min, int max, int position, bool reversed,
                  bool showThumb, bool thumbSide, int markLeft, int markTop, int markRight,
                  int markBottom, bool thumbWhenDisabled);
void SetTrackBarPosition(TSkin* page, const QString& name, int position);
void MakeProgressBar(TSkin* page, const QString& name, int min, int max, int position,
                     int overThreshold, bool showPercent, bool fromFarEnd);
void SetBarRange(TSkin* page, const QString& name, int min, int max, int position);
void SetBarPosition(TSkin* page, const QString& name, int position);
void MakePicture(TSkin* page, const QString& name, const QString& areaName);
void LoadPicture(TSkin* page, const QString& name, const std::filesystem::path& folder,
                 const QString& fileName);

// Engine internals shared by the skin/ sources.
namespace skin_detail {
void DrawControl(TSkin* page, TSkinButton* c);
// Paints a hidden control once in its hidden look (used while hiding it).
void DrawControlHiding(TSkin* page, TSkinButton* c);
void Redraw(TSkin* page, TSkinButton* c);
bool UpdateControlMouse(TSkin* page, TSkinButton* c, int x, int y, bool down, bool active);
bool HitTestArea(const TSkinButton* c, const SkinRect& area, int x, int y);
// Whether a clicked control delivers its event; applies the kind's click step.
bool ClickIsDue(TSkin* page, TSkinButton* c);
void SetCaptionInternal(TSkin* page, TSkinButton* c, const QString& text, bool* redrew);
void PlaceThumb(TSkinButton* c);
// Position under a point (false when the range is empty); PositionFromPoint also
// stores it and places the thumb, returning whether it changed.
bool ComputePosition(const TSkinButton* c, int x, int y, int* position);
bool PositionFromPoint(TSkinButton* c, int x, int y);
void SetSpinValueInternal(TSkinButton* c, int value, const QString& text);
void SetBarPositionInternal(TSkinButton* c, int position, bool forced);
}  // namespace skin_detail
