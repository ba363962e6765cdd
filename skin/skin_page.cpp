// The page object: lifetime (with deferral while dispatching), lookup, repaint, flush.
#include <QByteArray>
#include <cstring>
#include <utility>

#include "platform/system/free_memory.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

// Keeps a skin page alive, findable and small in memory. Drawing goes into a work bitmap,
// MarkDirty gathers the changed area, and Flush hands that area to the surface and arms the
// release timer when the page is unseen. The timer packs the bitmap of a hidden page, and the next
// Work() call unpacks it. While DispatchDepth is above zero, DestroySkinPage only marks the page
// and DeferOnPage only queues.
TSkinButton::TSkinButton(const QString& name, const SkinRect& rect)
    : Name(name),
      HitArea(rect),
      ValuePart(rect),
      UpPart(rect),
      DownPart(rect),
      ThumbArea(rect),
      TrackArea(rect),
      TextRect(rect),
      Rect(rect) {}

// The pointers lead into this button, so they must not outlive it. A kind without parts gives an
// empty list.
std::vector<TSkinArea*> TSkinButton::PartAreas() {
    switch (Kind) {
        case skSpinBox:
            return {&ValuePart, &UpPart, &DownPart};
        case skTrackBar:
            return {&ThumbArea, &TrackArea};
        default:
            return {};
    }
}

TSkin::TSkin() {
    LeaveTimer.setTimerType(Qt::PreciseTimer);
    LeaveTimer.setInterval(100);
    LeaveTimer.setSingleShot(false);
    // Half a second after an unseen page was drawn: its pictures go and its work bitmap
    // is packed. Not at once: a page drawn again soon (start-up draws every page several
    // times, and the main window is shown right after it) would only decode and unpack
    // again.
    ReleaseTimer.setSingleShot(true);
    ReleaseTimer.setInterval(500);
    QObject::connect(&ReleaseTimer, &QTimer::timeout, [this] {
        if (!Image || PendingDelete)
            return;
        // The state is read again here because the page may have been shown or uncovered during
        // the wait. A covered page that is still visible loses only its pictures; its work bitmap
        // stays unpacked.
        if (!Image->isVisible())
            ReleasePagePictures(this);
        else if (Covered)
            skin_detail::DropPictures(this);
    });
}

// Row pointers taken from the result do not survive PackWork, which replaces the bitmap with an
// empty one.
Bitmap24& TSkin::Work() {
    UnpackWork();
    return work_;
}

const Bitmap24& TSkin::Work() const {
    UnpackWork();
    return work_;
}

// zlib at its fastest: the flat areas and repeated rows of a page pack to a small part of
// it, and a page comes back in a millisecond or two.
void TSkin::PackWork() {
    if (WorkPacked() || work_.IsEmpty())
        return;
    // The rows are packed as one block starting at row 0, padding included. The cast comes first
    // so that the product is computed in the wider type.
    const auto bytes = static_cast<qsizetype>(work_.Stride()) * work_.Height();
    packedWork_ = qCompress(work_.Row(0), bytes, 1);
    // If compression fails, work_ is still whole and the page simply stays unpacked.
    if (packedWork_.isEmpty())
        return;
    packedWork_.squeeze();  // qCompress leaves room for the unpacked size
    // The packed bytes do not carry the picture's shape, so UnpackWork rebuilds the bitmap from
    // these two.
    packedWidth_ = work_.Width();
    packedHeight_ = work_.Height();
    work_ = Bitmap24();
}

void TSkin::UnpackWork() const {
    if (packedWork_.isEmpty())
        return;
    const QByteArray raw = qUncompress(packedWork_);
    // Once this is empty, later calls return early. Otherwise the next Work() would overwrite
    // newer drawing with the old pixels.
    packedWork_.clear();
    Bitmap24 pixels(packedWidth_, packedHeight_);
    const auto bytes = static_cast<qsizetype>(pixels.Stride()) * pixels.Height();
    // A failed unpack gives a different length, and copying then would read past the end of raw.
    // The page still gets a bitmap of its former size.
    if (raw.size() == bytes && bytes > 0)
        std::memcpy(pixels.Row(0), raw.constData(), static_cast<std::size_t>(bytes));
    work_ = std::move(pixels);
}

TSkin::~TSkin() {
    LeaveTimer.stop();
    ReleaseTimer.stop();
    if (Image) {
        // The surface may have been given another page meanwhile, and that one must stay attached.
        if (Image->Page() == this)
            Image->SetPage(nullptr);
        // deleteLater: the surface may be inside one of its own event handlers.
        if (OwnsImage)
            Image->deleteLater();
    }
    Controls.clear();
}

void TSkin::MarkDirty(const SkinRect& r) {
    // Clipping keeps DirtyRect inside the bitmap; Work() also unpacks a packed page here.
    const SkinRect c = r.Intersected(Work().Bounds());
    if (c.IsEmpty())
        return;
    if (DirtyRect.IsEmpty()) {
        DirtyRect = c;
    } else {
        // One box covers all changes, with whatever lies between them: (10,10,20,20) and
        // (50,5,60,15) become (10,5,60,20).
        DirtyRect = {std::min(DirtyRect.left, c.left), std::min(DirtyRect.top, c.top),
                     std::max(DirtyRect.right, c.right), std::max(DirtyRect.bottom, c.bottom)};
    }
    Dirty = true;
}

void DestroySkinPage(TSkin* page) {
    if (page == nullptr || page->PendingDelete)
        return;
    if (page->DispatchDepth == 0) {
        delete page;
        return;
    }
    // Handlers further up the stack still use the page, so it is only marked. Flush and the
    // release timer do nothing for a marked page.
    page->PendingDelete = true;
    page->LeaveTimer.stop();
    if (page->Image && page->Image->Page() == page)
        page->Image->SetPage(nullptr);
    if (page->Image && page->OwnsImage)
        page->Image->hide();
}

void DeferOnPage(TSkin* page, std::function<void()> work) {
    if (!work)
        return;
    // With no dispatch running, or no page at all, the work runs before this call returns;
    // otherwise it joins the end of the queue.
    if (page == nullptr || page->DispatchDepth == 0) {
        work();
        return;
    }
    page->Deferred.push_back(std::move(work));
}

// With duplicate names the first control wins. The page keeps ownership of the result.
TSkinButton* FindControl(TSkin* page, const QString& name) {
    if (page == nullptr)
        return nullptr;
    for (const auto& c : page->Controls) {
        if (c->Name == name)
            return c.get();
    }
    return nullptr;
}

void Repaint(TSkin* page, const QString& name, bool relayoutCaptions) {
    if (page == nullptr)
        return;
    auto one = [&](TSkinButton* c) {
        if (relayoutCaptions && c->FitHitArea) {
            bool redrew = false;
            // A separate copy, so that the text passed in does not refer to the control's own
            // Caption while the call works on that control.
            const QString text = c->Caption;
            skin_detail::SetCaptionInternal(page, c, text, &redrew);
        }
        skin_detail::DrawControl(page, c);
    };
    if (name.isEmpty()) {
        for (const auto& c : page->Controls)
            one(c.get());
    } else if (TSkinButton* c = FindControl(page, name)) {
        one(c);
    }
    // Forced, so the whole page goes to the surface even when the name matched no control.
    Flush(page, true);
}

void Flush(TSkin* page, bool force) {
    if (page == nullptr || page->PendingDelete)
        return;
    if (!(force || page->Dirty))
        return;
    if (page->Image) {
        // Work() may just have unpacked a hidden page, which is why the release timer is armed
        // again below.
        const SkinRect r = force ? page->Work().Bounds() : page->DirtyRect;
        page->Image->TakePicture(page->Work(), r, page->TransparentColor);
        skin_detail::ReleaseWhenUnseen(page);
    }
    page->Dirty = false;
    page->DirtyRect = {};
}

void BringToFront(TSkin* page) {
    if (page != nullptr && page->Image)
        page->Image->raise();
}

void SetPageFont(TSkin* page, const QString& fontName, int charset, bool repaint) {
    if (page == nullptr || !page->HasWork())
        return;
    bool changed = false;
    // An empty name means keep the current font; the charset has no such value and is compared as
    // given.
    if (!fontName.isEmpty() && fontName != page->FontName) {
        page->FontName = fontName;
        changed = true;
    }
    if (charset != page->FontCharset) {
        page->FontCharset = charset;
        changed = true;
    }
    if (repaint && changed)
        Repaint(page, QString(), true);
}

void ReleasePagePictures(TSkin* page) {
    if (page == nullptr)
        return;
    // Packing comes first so that the memory it frees is already free when DropPictures ends by
    // returning memory.
    page->PackWork();
    skin_detail::DropPictures(page);
}

void SetPageCovered(TSkin* page, bool covered) {
    if (page == nullptr)
        return;
    page->Covered = covered;
    // Uncovering does not stop a running timer; its handler looks at Covered again when it fires.
    if (covered)
        skin_detail::ReleaseWhenUnseen(page);
}

namespace skin_detail {

void DropPictures(TSkin* page) {
    for (PageLook* look : {page->Normal.get(), page->Over.get(), page->Down.get(),
                           page->Disable.get(), page->Hide.get(), page->ColorMask.get()}) {
        if (look != nullptr)
            look->Release();
    }
    plat::ReturnFreedMemory();
}

void ReleaseWhenUnseen(TSkin* page) {
    // A running timer is not restarted, so steady redrawing cannot put the release off: flushes at
    // 0, 200 and 400 ms still lead to one release at 500 ms.
    if (page->Image && (!page->Image->isVisible() || page->Covered) &&
        !page->ReleaseTimer.isActive())
        page->ReleaseTimer.start();
}

}  // namespace skin_detail
