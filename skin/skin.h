#pragma once
// A skin page: the bitmaps of one skin INI file, its controls in file order and the
// surface that shows the composed page. The page turns the surface's mouse events into
// control states and click events (skin_dispatch.cpp).
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "skin/bitmap24.h"
#include "skin/page_look.h"
#include "skin/skin_button.h"
#include "skin/skin_types.h"

class TSkin;
class TSkinSurface;
namespace plat {
class MessageReceiver;
}

// Called with the page and the clicked control; may call any page operation, show modal
// windows, or destroy the page through DestroySkinPage (deferred while dispatching).
using TSkinClickEvent = std::function<void(TSkin* page, TSkinButton* control)>;

inline constexpr uint32_t kSkinWindowMovedMessage = 1224;  // WM_USER + 200
inline constexpr int kArrowBitmapCount = 8;
// Order of ArrowBitmaps: up, up disabled, down, down disabled, left, ..., right disabled.
extern const std::array<const char*, kArrowBitmapCount> kArrowBitmapNames;

class TSkin {
public:
    TSkin();
    ~TSkin();  // use DestroySkinPage: it defers while the page is dispatching
    TSkin(const TSkin&) = delete;
    TSkin& operator=(const TSkin&) = delete;

    // Normal is held whole; of the others and ColorMask only the controls' rectangles.
    std::unique_ptr<PageLook> Normal, Over, Down, Disable, Hide;
    std::unique_ptr<PageLook> ColorMask;
    TSkinClickEvent OnClick;
    // Writes the page's texts in the current language (SetPageTexts); the page's surface
    // runs it at every language change.
    std::function<void(TSkin*)> WriteTexts;
    // Shared by every page of the same skin folder.
    std::array<std::shared_ptr<const Bitmap24>, kArrowBitmapCount> ArrowBitmaps;
    std::array<std::optional<TColorRef>, kArrowBitmapCount> ArrowKeys;
    QTimer LeaveTimer;  // 100 ms, single instance per page
    // Runs half a second after a page whose surface is not shown was drawn: the decoded
    // pictures go and the work bitmap is packed; both come back when used.
    QTimer ReleaseTimer;
    bool Covered = false;  // see SetPageCovered
    QPointer<QWidget> Owner;
    QPointer<TSkinSurface> Image;
    bool OwnsImage = false;
    std::vector<std::unique_ptr<TSkinButton>> Controls;
    TSkinButton* Captured = nullptr;
    QPoint DragOrigin;
    bool Dragging = false;
    bool Dirty = false;
    bool Draggable = true;
    bool IgnoreButton = false;
    std::filesystem::path MaskFile;
    // The page as drawn. While the page's surface is not shown it may be held packed
    // (PackWork); the first use unpacks it, so every caller sees the same pixels.
    Bitmap24& Work();
    const Bitmap24& Work() const;
    void PackWork();
    bool WorkPacked() const { return !packedWork_.isEmpty(); }
    // Whether the page has a work bitmap at all (packed or not), without unpacking it.
    bool HasWork() const { return WorkPacked() || !work_.IsEmpty(); }

    // Canvas font of the work bitmap.
    QString FontName;
    int FontCharset = 1;
    int OffsetX = 0;
    int OffsetY = 0;
    std::optional<TColorRef> TransparentColor;
    // Receives message 1224 while the window is dragged; null: the main window.
    plat::MessageReceiver* MoveMessageTarget = nullptr;

    // Part of the work bitmap changed since the last flush (page pixels).
    SkinRect DirtyRect;
    void MarkDirty(const SkinRect& r);

    // Dispatch bookkeeping: a page destroyed or rebuilt from inside its own click handler
    // is detached at once and deleted when the outermost event has returned.
    int DispatchDepth = 0;
    bool PendingDelete = false;
    std::vector<std::function<void()>> Deferred;
    // Button and window state of the event being dispatched (click delivery reads them).
    bool EventDown = false;
    bool EventActive = false;

private:
    void UnpackWork() const;
    mutable Bitmap24 work_;
    mutable QByteArray packedWork_;
    mutable int packedWidth_ = 0, packedHeight_ = 0;
};

// folder: the skin folder; iniName: relative to it, may name a subfolder ("K8\x.ini").
TSkin* CreateSkinPage(const std::filesystem::path& folder, const QString& iniName, QWidget* owner,
                      TSkinSurface* image, TSkinClickEvent onClick, int left, int top, int maxWidth,
                      int maxHeight);
TSkin* CreateSkinPageOwnImage(const std::filesystem::path& folder, const QString& iniName,
                              QWidget* owner, TSkinClickEvent onClick, int left, int top,
                              int maxWidth, int maxHeight);
// Destroys the page now, or, while one of its events is being dispatched, detaches it
// from its surface and timer at once and deletes it after the outermost event returns.
void DestroySkinPage(TSkin* page);
// Runs work now, or after the outermost event of the page has returned. Owners rebuild a
// window this way from inside a click handler.
void DeferOnPage(TSkin* page, std::function<void()> work);

TSkinButton* FindControl(TSkin* page, const QString& name);
void Repaint(TSkin* page, const QString& name, bool relayoutCaptions);
void Flush(TSkin* page, bool force);
void BringToFront(TSkin* page);
void SetPageFont(TSkin* page, const QString& fontName, int charset, bool repaint);
// Drops the decoded pixels of the page's pictures and packs its work bitmap; both come
// back when drawn.
void ReleasePagePictures(TSkin* page);
// A page under another page of its window (a device's pages lie on top of each other):
// it keeps its work bitmap, which the window may still paint, but lets its decoded
// pictures go once drawn, as an unseen page does.
void SetPageCovered(TSkin* page, bool covered);
int PlaceWindow(TSkin* page, int left, int top, int right, int bottom, bool centre,
                TColorRef maskKeyColor);

void MouseEvent(TSkin* page, int x, int y, bool leftDown);
void HandleMouse(TSkin* page, int x, int y, bool leftDown, bool active);
void MouseLeave(TSkin* page);

// Codes carried by message 1224 (the program's own PlainCommandCode and MessageGuard);
// the main window sets them at start-up.
void SetWindowMovedMessageCodes(uintptr_t wParam, intptr_t lParam);

// Engine internals shared by the skin/ sources.
namespace skin_detail {
// Ends one level of dispatch; the outermost runs deferred work and a deferred deletion.
void LeaveDispatch(TSkin* page);
bool IsLeftButtonDown();
QPoint CursorPos();
bool IsOwnerActive(TSkin* page);
bool MouseHasLeft(TSkin* page);
void OnLeaveTick(TSkin* page);
void RestartLeaveTimer(TSkin* page);
void StartDrag(TSkin* page);
void DragStep(TSkin* page, bool down, bool active);
void SetCursorFor(TSkin* page, bool hand);
// Starts the release timer when the page's surface is not shown.
void ReleaseWhenUnseen(TSkin* page);
// Lets the page's decoded pictures go (ReleasePagePictures without the packing).
void DropPictures(TSkin* page);
// Rectangles, one per run of non-key pixels per row, of a mask bitmap as decoded.
std::vector<SkinRect> MaskRuns(const Bitmap24& mask, int bitCount, int greenBits, TColorRef key);
// The window shape of those runs.
QRegion RegionOfRuns(const std::vector<SkinRect>& runs);
}  // namespace skin_detail
