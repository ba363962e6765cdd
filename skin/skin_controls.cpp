// Owner operations on controls: enabled, visible, checked, captions, hints, pictures in
// the page looks, partners.
#include "host/host_services.h"
#include "platform/system/paths.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"
#include "skin/skin_caption.h"

using namespace skin_detail;

// Compares the plain Enabled flag, not the effective state, so a control that is only disarmed
// during its own click is not taken for disabled here.
void SetControlEnabled(TSkin* page, const QString& name, bool enabled) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || c->Enabled == enabled)
        return;
    c->Enabled = enabled;
    Redraw(page, c);
}

void SetControlsEnabled(TSkin* page, const QString* names, int count, bool enabled) {
    // A null array is treated as an empty one. Each control whose state changes is redrawn on its
    // own.
    for (int i = 0; names != nullptr && i < count; ++i)
        SetControlEnabled(page, names[i], enabled);
}

// A Once control also answers false while its click handler runs, because it is disarmed for that
// time.
bool IsControlEnabled(TSkin* page, const QString& name) {
    const TSkinButton* c = FindControl(page, name);
    return c != nullptr && c->IsEffectivelyEnabled();
}

void SetControlVisible(TSkin* page, const QString& name, bool visible) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || c->Visible == visible)
        return;
    c->Visible = visible;
    // Visible is already false at this point. A control without PaintWhenHidden gets its hidden
    // look painted this one time, while one with the flag goes through the normal drawing path.
    if (!visible && !c->PaintWhenHidden) {
        DrawControlHiding(page, c);
        Flush(page, false);
    } else {
        Redraw(page, c);
    }
}

void SetControlsVisible(TSkin* page, const QString* names, int count, bool visible) {
    for (int i = 0; names != nullptr && i < count; ++i)
        SetControlVisible(page, names[i], visible);
}

// Stores the flag without drawing, so set it before hiding the control if the hide itself should
// follow it.
void SetPaintWhenHidden(TSkin* page, const QString& name, bool on) {
    if (TSkinButton* c = FindControl(page, name))
        c->PaintWhenHidden = on;
}

// Keeps a group exclusive: when a control changes, the other checked members of its group are
// cleared. The changes collect in the work bitmap and one flush at the end shows them together.
void SetChecked(TSkin* page, const QString& name, bool checked) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    if (c->Checked != checked) {
        c->Checked = checked;
        DrawControl(page, c);
        // A negative group, the default, means the control stands alone. The sweep runs for
        // unchecking too, so unchecking a member leaves the whole group unchecked.
        if (c->Group >= 0) {
            for (const auto& other : page->Controls) {
                if (other.get() == c || other->Group != c->Group || !other->Checked)
                    continue;
                other->Checked = false;
                DrawControl(page, other.get());
            }
        }
    }
    Flush(page, false);
}

void SetCheckedList(TSkin* page, const QString* names, int count, bool checked) {
    // Names are applied in order, so when several belong to one group and checked is true, the
    // last one stays checked.
    for (int i = 0; names != nullptr && i < count; ++i)
        SetChecked(page, names[i], checked);
}

bool IsChecked(TSkin* page, const QString& name) {
    const TSkinButton* c = FindControl(page, name);
    return c != nullptr && c->Checked;
}

// Applies the same test to one control as HandCursorForPage applies to the whole page.
bool IsControlActive(TSkin* page, const QString& name) {
    const TSkinButton* c = FindControl(page, name);
    return c != nullptr && c->Visible && c->IsEffectivelyEnabled() && c->HitArea.AnyFlag();
}

// False means either that the control is missing or that the text was already set. In the second
// case the hit area and truncation flag are still refreshed.
bool SetCaption(TSkin* page, const QString& name, const QString& text) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return false;
    bool redrew = false;
    SetCaptionInternal(page, c, text, &redrew);
    return redrew;
}

// Applies a complete caption style with at most one redraw. Fields are stored first, then the
// text, because SetCaptionInternal measures with the stored box, fonts, alignment and wrap mode.
void SetCaptionStyle(TSkin* page, const QString& name, const QString& text, int alignment,
                     const TSkinFont& normalFont, const TSkinFont& overFont,
                     const TSkinFont& downFont, const TSkinFont& disabledFont, bool disabled,
                     bool wordWrap, bool fitHitArea, const SkinRect& textRect) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    bool changed = false;
    // Writes a field only when it differs and notes that in changed, so repeating a call with the
    // same values draws nothing.
    auto set = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    // An empty textRect means keep the current text box.
    if (textRect.Width() > 0 && textRect.Height() > 0)
        set(c->TextRect, textRect);
    set(c->WordWrap, wordWrap);
    set(c->Alignment, alignment);
    const TSkinFont* fonts[4] = {&normalFont, &overFont, &downFont, &disabledFont};
    for (int i = 0; i < 4; ++i) {
        set(c->Fonts[i].Size, fonts[i]->Size);
        set(c->Fonts[i].Style, fonts[i]->Style);
        // kNoColor keeps the colour this state already has, while size and style are still taken
        // over.
        if (fonts[i]->Color != kNoColor)
            set(c->Fonts[i].Color, fonts[i]->Color);
    }
    set(c->FitHitArea, fitHitArea);
    // The effective state is compared, so asking to disable a Once control that is currently
    // disarmed leaves Enabled as it is.
    if (c->IsEffectivelyEnabled() != !disabled)
        set(c->Enabled, !disabled);
    bool redrew = false;
    SetCaptionInternal(page, c, text, &redrew);
    // New text has already caused a redraw; this one covers a change of style alone.
    if (!redrew && changed)
        Redraw(page, c);
}

void SetCaptionUniform(TSkin* page, const QString& name, const QString& text, int alignment,
                       int size, TColorRef colour, int style, bool disabled, bool wordWrap,
                       bool fitHitArea, const SkinRect& textRect) {
    // All four states share one font record, so the caption looks the same whatever the mouse
    // does.
    const TSkinFont f{size, style, colour};
    SetCaptionStyle(page, name, text, alignment, f, f, f, f, disabled, wordWrap, fitHitArea,
                    textRect);
}

void SetCaptionThreeFonts(TSkin* page, const QString& name, const QString& text, int alignment,
                          const TSkinFont& normalFont, const TSkinFont& overFont,
                          const TSkinFont& downFont, bool disabled, bool wordWrap, bool fitHitArea,
                          const SkinRect& textRect) {
    // The normal font doubles as the disabled one.
    SetCaptionStyle(page, name, text, alignment, normalFont, overFont, downFont, normalFont,
                    disabled, wordWrap, fitHitArea, textRect);
}

void SetCaptionThreeColors(TSkin* page, const QString& name, const QString& text, int alignment,
                           int size, TColorRef normalColour, TColorRef overColour,
                           TColorRef downColour, int style, bool disabled, bool wordWrap,
                           bool fitHitArea, const SkinRect& textRect) {
    SetCaptionFourColors(page, name, text, alignment, size, normalColour, overColour, downColour,
                         normalColour, style, disabled, wordWrap, fitHitArea, textRect);
}

void SetCaptionFourColors(TSkin* page, const QString& name, const QString& text, int alignment,
                          int size, TColorRef normalColour, TColorRef overColour,
                          TColorRef downColour, TColorRef disabledColour, int style, bool disabled,
                          bool wordWrap, bool fitHitArea, const SkinRect& textRect) {
    // Passing kNoColor for one of the colours leaves just that state's colour unchanged.
    SetCaptionStyle(page, name, text, alignment, {size, style, normalColour},
                    {size, style, overColour}, {size, style, downColour},
                    {size, style, disabledColour}, disabled, wordWrap, fitHitArea, textRect);
}

// Replaces the colour of all four states, disabled included. Text size does not depend on colour,
// so the hit area needs no update. Without redraw the new colour waits for the next time the
// control is drawn.
void SetCaptionColor(TSkin* page, const QString& name, TColorRef colour, bool redraw) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    c->TextColor = colour;
    for (auto& f : c->Fonts)
        f.Color = colour;
    if (redraw)
        Redraw(page, c);
}

void SetBaseColor(TSkin* page, const QString& name, TColorRef colour, bool redraw) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    c->BaseColor = colour;
    if (redraw)
        Redraw(page, c);
}

void SetHint(TSkin* page, const QString& name, const QString& hint, bool showHint,
             bool hintIsCaption) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    if (c->Hint != hint)
        c->Hint = hint;
    c->ShowHint = showHint;
    // An explicit hint wins over the caption: with hint text given, the flag is stored as false
    // even if the caller asked for it.
    c->HintIsCaption = hintIsCaption && hint.isEmpty();
}

bool SetControlImages(TSkin* page, const QString& name, const std::filesystem::path& folder,
                      const QString& normalFile, const QString& overFile, const QString& downFile,
                      const QString& disableFile, bool samePosition) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return false;
    // With samePosition the picture is laid out like the page and is read at the control's own
    // coordinates. Otherwise the rectangle moves to the picture's corner: 30,40 to 90,60 becomes
    // 0,0 to 60,20.
    SkinRect src = c->HitArea;
    if (!samePosition)
        src = src.Translated(-src.left, -src.top);
    const QString disabled = disableFile.isEmpty() ? normalFile : disableFile;
    // Holds references, so writing remembered updates the control's ImageFiles directly, and the
    // local string disabled must outlive the array.
    struct Target {
        const QString& file;
        PageLook* look;
        std::filesystem::path& remembered;
    };
    // ImageFiles order is normal, over, down, disabled; painting goes normal, disabled,
    // over, down.
    Target targets[4] = {{normalFile, page->Normal.get(), c->ImageFiles[0]},
                         {disabled, page->Disable.get(), c->ImageFiles[3]},
                         {overFile, page->Over.get(), c->ImageFiles[1]},
                         {downFile, page->Down.get(), c->ImageFiles[2]}};
    bool copied = false;
    for (auto& t : targets) {
        if (t.file.isEmpty())
            continue;
        const std::filesystem::path path = plat::JoinRelative(folder, t.file.toStdString());
        // A path already in use is not loaded again, even if the file's content has changed since.
        if (path == t.remembered)
            continue;
        // Stored before loading, so a file that fails to load is not tried again until a different
        // path is given.
        t.remembered = path;
        const auto picture = LoadSkinBitmap(path);
        if (!picture || t.look == nullptr)
            continue;
        t.look->PasteFrom(*picture, src, c->HitArea.left, c->HitArea.top);
        copied = true;
    }
    // For a hidden control the page looks are already updated and show when it is next drawn.
    if (copied && c->Visible)
        Redraw(page, c);
    return copied;
}

// The link goes one way: c points to its partner, but the partner gets no pointer back. Both must
// exist or nothing changes.
void LinkControls(TSkin* page, const QString& name, const QString& partnerName, bool partnerVisible,
                  bool extendHitArea, bool keepLookWhenChecked) {
    TSkinButton* c = FindControl(page, name);
    TSkinButton* partner = FindControl(page, partnerName);
    if (c == nullptr || partner == nullptr)
        return;
    // A copy of the rectangle as it is now; later changes to the partner's Rect do not reach it.
    c->PartnerRect = partner->Rect;
    c->PartnerName = partnerName;
    c->Partner = partner;
    c->ExtendHitArea = extendHitArea;
    partner->KeepLookWhenChecked = keepLookWhenChecked;
    // Sets the flag directly, so unlike SetControlVisible nothing is drawn here.
    partner->Visible = partnerVisible;
}

// Runs the click handler from code. Enabled, Visible and Once are not consulted, and the kind's
// click step is not applied.
void Click(TSkin* page, const QString& name) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr || !page->OnClick)
        return;
    const TSkinClickEvent handler = page->OnClick;
    // The raised depth keeps the page alive if the handler destroys it. LeaveDispatch may then
    // delete it, so the page must not be touched after that call.
    ++page->DispatchDepth;
    SetSkinEventActive(true);
    handler(page, c);
    SetSkinEventActive(false);
    // Same deferral as a mouse event.
    skin_detail::LeaveDispatch(page);
}
