/*
 * Keeps one colour choice in step across several kinds of control. A click, a typed number or a
 * move in the colour field changes choice, Refresh writes the result back to the controls, and
 * OnPreview tells the dialog that owns the page. Refresh itself writes into the number boxes and
 * the field, so settingBoxes_ and a test for an equal colour keep those writes from returning as
 * edits. Setup has to run before the first Refresh, because it makes the skin controls that
 * Refresh fills.
 */
#include "dialogs/color_page.h"

#include <QGuiApplication>
#include <algorithm>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin.h"

namespace {

// The order is the byte order of a colour: index 0, red, is the lowest byte. PartOf and WithPart
// depend on it.
const char* const kParts[3] = {"red", "green", "blue"};
// What the page calls each part's slider or box.
const char* const kPartLabels[3][2] = {{"Color Preview R Caption", "R:"},
                                       {"Color Preview G Caption", "G:"},
                                       {"Color Preview B Caption", "B:"}};
// LightSyncPage puts its own pair of mode boxes on the same page under another group number, so
// the two must stay different.
constexpr int kModeGroup = 0;

QString PartName(int k, const char* suffix) {
    return QLatin1String(kParts[k]) + QLatin1String(suffix);
}

// Eight swatches to a row: i = 10 gives "[1][2]". The names must match the skin's controls.
QString SwatchName(int i) {
    return QStringLiteral("[%1][%2]").arg(i / 8).arg(i % 8);
}

// Slots count from 0 but their names from 1, so slot 0 is "UserDef1".
QString UserSlotName(int j) {
    return QStringLiteral("UserDef%1").arg(j + 1);
}

// For 0x102030, part 0 (red) is 0x30 = 48 and part 2 (blue) is 0x10 = 16.
int PartOf(uint32_t color, int k) {
    return static_cast<int>((color >> (8 * k)) & 0xFF);
}

// Clears the part's byte, then puts the new one in. With color 0x102030, k = 1 and value 0xFF the
// shift is 8 and the result 0x10FF30. Only the low eight bits of value count, so callers clamp
// first: 256 would become 0.
uint32_t WithPart(uint32_t color, int k, int value) {
    const int shift = 8 * k;
    return (color & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

}  // namespace

// Makes the widgets hidden and without a place; Setup lays them over the page. They are children
// of owner, which may delete them before this object goes, hence the QPointers.
ColorPage::ColorPage(TSkin* page, QWidget* owner) : page_(page) {
    field_ = new plat::ColorField(owner);
    bar_ = new plat::HueBar(owner);
    field_->hide();
    bar_->hide();
    field_->setObjectName(QStringLiteral("JvFullColorPanel1"));
    bar_->setObjectName(QStringLiteral("JvFullColorTrackBar1"));
    field_->SetColor(Qt::black);
    field_->SetCrossColor(Qt::white);
    bar_->SetArrowColor(field_->CrossColor());
    bar_->SetArrowWidth(5);
    field_->LinkHueBar(bar_);
    field_->OnColorChanged = [this](const QColor& c) {
        FieldChanged(MakeRgb(c.red(), c.green(), c.blue()));
    };
    static const char* const kBoxNames[3] = {"CenterEditColorR", "CenterEditColorG",
                                             "CenterEditColorB"};
    for (int k = 0; k < 3; ++k) {
        auto* box = new TCenterEdit(owner);
        box->setObjectName(QLatin1String(kBoxNames[k]));
        box->setFrame(false);
        // Three digits still allow 999, so BoxChanged clamps the text as well.
        box->setMaxLength(3);
        box->SetDigitFilter(true);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->hide();
        // textChanged also fires on setText, not just on typing, which is why BoxChanged has to
        // test settingBoxes_.
        QObject::connect(box, &QLineEdit::textChanged, box, [this, k] { BoxChanged(k); });
        boxes_[static_cast<std::size_t>(k)] = box;
    }
    // A QTimer repeats unless told otherwise, so PreviewTimerFired stops it to get one preview per
    // drag.
    timer_.setInterval(kPreviewDelayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { PreviewTimerFired(); });
    CtrlDown = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
}

// A widget that its owner has already deleted reads as null here, and deleting null does nothing.
ColorPage::~ColorPage() {
    timer_.stop();
    delete field_.data();
    delete bar_.data();
    for (auto& box : boxes_)
        delete box.data();
}

void ColorPage::Setup() {
    const QString modes[2] = {QStringLiteral("standard color"), QStringLiteral("custom color")};
    MakeCheckBoxes(page_, modes, 2, kModeGroup);
    // The swatches show their colours; which one is down follows standardIndex.
    for (int i = 0; i < core::kStandardSwatchCount; ++i) {
        // The fill is set only here; Refresh later changes just the checked and enabled state of
        // the swatches.
        MakeColorSwatch(page_, SwatchName(i), false);
        SetOverlayColor(page_, SwatchName(i), core::kStandardColors[static_cast<std::size_t>(i)],
                        255, false);
    }
    for (int k = 0; k < 3; ++k) {
        SetCaptionUniform(page_, QLatin1String(kPartLabels[k][0]), QLatin1String(kPartLabels[k][1]),
                          1, 10, 0xFFFFFF, fsBold, true, false, false, SkinRect{});
        // A skin may lack the sliders. BoxChanged uses this to decide how a typed number becomes a
        // colour.
        hasSlider_[k] = FindControl(page_, QLatin1String(kParts[k])) != nullptr;
        MakeTrackBar(page_, QLatin1String(kParts[k]), 0, 255, 0, false, true, false, 0, 0, 0, 0,
                     false);
        SetCaption(page_, PartName(k, "_edit"), QString());
    }
    MakeColorSwatch(page_, QStringLiteral("current color"), false);
    for (int j = 0; j < core::kShownUserColorCount; ++j)
        MakeColorSwatch(page_, UserSlotName(j), false);

    PlaceControlOnSkinAtPixel(page_, QStringLiteral("color_select"), field_, 0, 0, false);
    PlaceControlOnSkinAtPixel(page_, QStringLiteral("color_select_bar"), bar_, 0, 0, false);
    for (int k = 0; k < 3; ++k)
        PlaceControlOnSkin(page_, PartName(k, "_edit"), Box(k), kNoColor, kNoColor, false);
}

// Changes only downSlot_, so a Refresh must follow to show it. A negative slot means that none is
// down.
void ColorPage::SelectUserSlotOfColor() {
    downSlot_ = OffChosen() ? core::kOffUserSlot : users.FindShown(choice.color, choice.hasOffSlot);
}

// Passing false leaves the field alone, which matters while the user is dragging in it; the modes
// and swatches are then left as they are too.
void ColorPage::Refresh(bool moveField) {
    const uint32_t c = choice.color & 0xFFFFFF;
    const bool off = OffChosen();
    const bool colourOn = controlsEnabled && !off;
    settingBoxes_ = true;
    for (int k = 0; k < 3; ++k) {
        const int v = PartOf(c, k);
        SetTrackBarPosition(page_, QLatin1String(kParts[k]), v);
        SetControlEnabled(page_, QLatin1String(kParts[k]), colourOn);
        SetCaption(page_, PartName(k, "_caption"), QString::number(v));
        if (TCenterEdit* box = Box(k)) {
            const QString text = QString::number(v);
            // An equal text is not set again, because setText would move the cursor while the user
            // types.
            if (box->text() != text)
                box->setText(text);
            box->setEnabled(colourOn);
        }
    }
    // From here on a change in a box is the user's again.
    settingBoxes_ = false;
    SetCaption(page_, QStringLiteral("rgb_edit"), QString::fromStdString(core::RgbHexText(c)));
    SetOverlayColor(page_, QStringLiteral("current color"), off ? kNoColor : c, 255, false);
    if (field_)
        field_->setEnabled(colourOn);
    if (bar_)
        bar_->setEnabled(colourOn);

    for (int j = 0; j < core::kShownUserColorCount; ++j) {
        const QString name = UserSlotName(j);
        const bool offSlot = choice.hasOffSlot && j == core::kOffUserSlot;
        // The off slot and disabled slots are shown without a colour; the table keeps its values.
        const TColorRef fill = (!controlsEnabled || offSlot) ? kNoColor : users.Value(j);
        SetOverlayColor(page_, name, fill, 255, false);
        SetChecked(page_, name, controlsEnabled && j == downSlot_);
        SetControlEnabled(page_, name, controlsEnabled);
    }
    if (moveField) {
        // With off chosen the field stays where it was, as the choice still holds the colour
        // underneath.
        if (field_ && !off)
            field_->SetColor(QColor(PartOf(c, 0), PartOf(c, 1), PartOf(c, 2)));
        SetChecked(page_, QStringLiteral("custom color"), choice.customMode != 0);
        SetChecked(page_, QStringLiteral("standard color"), choice.customMode == 0);
        SetControlEnabled(page_, QStringLiteral("custom color"), controlsEnabled);
        SetControlEnabled(page_, QStringLiteral("standard color"), controlsEnabled);
        for (int i = 0; i < core::kStandardSwatchCount; ++i) {
            SetChecked(page_, SwatchName(i), choice.customMode == 0 && i == choice.standardIndex);
            // Swatches can be clicked only in standard mode, while the two mode boxes above need
            // only controlsEnabled.
            SetControlEnabled(page_, SwatchName(i), colourOn && choice.customMode == 0);
        }
    }
    UpdateAppendButton();
    Flush(page_, false);
}

// Appending needs a real colour and a target: the slot that is down or, without one, an empty
// slot. This matches how AppendToUser picks its target.
void ColorPage::UpdateAppendButton() {
    const bool room = downSlot_ >= 0 || users.FirstEmptyShown(choice.hasOffSlot) >= 0;
    SetControlEnabled(page_, QStringLiteral("AppendToUser"),
                      controlsEnabled && !OffChosen() && room);
}

void ColorPage::Preview() {
    if (OnPreview)
        OnPreview();
}

// Controls are told apart by name alone. False means the name is not one of these, and the caller
// then tries its own controls.
bool ColorPage::Click(TSkinButton* control) {
    if (control == nullptr)
        return false;
    const QString& name = control->Name;
    for (int k = 0; k < 3; ++k) {
        if (name == QLatin1String(kParts[k])) {
            SetPart(k, control->TrackPosition);
            return true;
        }
    }
    for (int j = 0; j < core::kShownUserColorCount; ++j) {
        if (name == UserSlotName(j)) {
            // Ctrl is read at the moment of the click, and an unset CtrlDown counts as not held.
            UserSlotClicked(j, CtrlDown && CtrlDown());
            return true;
        }
    }
    for (int i = 0; i < core::kStandardSwatchCount; ++i) {
        if (name == SwatchName(i)) {
            // A swatch is a colour: the choice takes it, or Ok would hand back the old one.
            choice.standardIndex = static_cast<uint8_t>(i);
            choice.color = core::kStandardColors[static_cast<std::size_t>(i)];
            Refresh(true);
            Preview();
            return true;
        }
    }
    if (name == QLatin1String("standard color") || name == QLatin1String("custom color")) {
        choice.customMode = name == QLatin1String("custom color") ? 1 : 0;
        Refresh(true);
        Preview();
        return true;
    }
    if (name == QLatin1String("AppendToUser")) {
        AppendToUser();
        return true;
    }
    return false;
}

void ColorPage::SetPart(int part, int value) {
    if (part < 0 || part > 2)
        return;
    // Clamping comes first because WithPart would wrap: 300 would turn into 44, not 255.
    choice.color = WithPart(choice.color, part, std::clamp(value, 0, 255));
    Refresh(true);
    Preview();
}

// Runs for typing and for setText alike. An empty box converts to 0.
void ColorPage::BoxChanged(int part) {
    TCenterEdit* box = Box(part);
    if (settingBoxes_ || box == nullptr)
        return;
    const QString clamped = ClampColorEditText(box->text());
    if (clamped != box->text()) {
        // The corrected text fires textChanged again; the flag makes that nested call return at
        // once.
        settingBoxes_ = true;
        box->setText(clamped);
        settingBoxes_ = false;
    }
    const int value = std::clamp(clamped.toInt(), 0, 255);
    if (hasSlider_[part]) {
        SetTrackBarPosition(page_, QLatin1String(kParts[part]), value);
        SetPart(part, value);
        return;
    }
    // Without a slider for this part the colour is built anew from all three boxes, and a box that
    // is gone counts as 0.
    uint32_t color = 0;
    for (int k = 0; k < 3; ++k)
        color = WithPart(color, k, Box(k) ? std::clamp(Box(k)->text().toInt(), 0, 255) : 0);
    choice.color = color;
    Refresh(true);
    Preview();
}

void ColorPage::FieldChanged(TColorRef color) {
    color &= 0xFFFFFF;
    // Refresh(true) moves the field to the current colour. If the field reports that move, the
    // equal colour ends it here, with no further refresh and no preview.
    if (choice.customMode == 0 || OffChosen() || color == (choice.color & 0xFFFFFF))
        return;
    choice.color = color;
    Refresh(false);
    // Starting a running timer restarts it, so the delay counts from the last move.
    timer_.start();
}

void ColorPage::PreviewTimerFired() {
    timer_.stop();
    uint32_t color = 0;
    for (int k = 0; k < 3; ++k)
        color = WithPart(color, k, Box(k) ? std::clamp(Box(k)->text().toInt(), 0, 255) : 0);
    // Refresh(false) has already put the dragged colour into the boxes, so reading them gives the
    // latest one.
    choice.color = color;
    Preview();
}

// A plain click takes the slot's colour and previews it; with Ctrl the slot takes the colour
// instead.
void ColorPage::UserSlotClicked(int slot, bool ctrl) {
    if (slot < 0 || slot >= core::kShownUserColorCount || !controlsEnabled)
        return;
    const bool offSlot = choice.hasOffSlot && slot == core::kOffUserSlot;
    if (ctrl) {
        // Ctrl stores the current colour into the slot; the choice stays as it is.
        if (offSlot)
            return;
        users.Store(slot, choice.color);
        downSlot_ = slot;
        Refresh(false);
        return;
    }
    if (choice.hasOffSlot)
        choice.offChosen = offSlot ? 1 : 0;
    // The off slot stands for no colour: the colour underneath is kept for later.
    if (!offSlot)
        choice.color = users.Value(slot);
    downSlot_ = slot;
    Refresh(true);
    Preview();
}

void ColorPage::AppendToUser() {
    if (OffChosen())
        return;
    // downSlot_ stays set when the colour is changed afterwards, so appending then overwrites the
    // slot picked last and does not look for an empty one.
    int target = downSlot_;
    if (target < 0)
        target = users.FirstEmptyShown(choice.hasOffSlot);
    if (target < 0 || (choice.hasOffSlot && target == core::kOffUserSlot)) {
        UpdateAppendButton();
        return;
    }
    users.Store(target, choice.color);
    downSlot_ = target;
    Refresh(false);
    Preview();
}
