// Creating a page from its INI file: state bitmaps, transparency, offsets, arrow bitmaps
// and the controls of "BUTTONPOS" in file order.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/ini_file.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "skin/bitmap_loader.h"
#include "skin/control_line.h"
#include "skin/skin.h"
#include "skin/skin_prefetch.h"
#include "skin/skin_surface.h"

// The order is fixed: two entries per thumb side, enabled then disabled, so the index is side * 2,
// plus 1 for disabled. DrawTrackBar, MakeTrackBar and DecodeArrows all rely on it.
const std::array<const char*, kArrowBitmapCount> kArrowBitmapNames = {
    "scroll_arrow_up.bmp",       "scroll_arrow_up_dis.bmp",   "scroll_arrow_down.bmp",
    "scroll_arrow_down_dis.bmp", "scroll_arrow_left.bmp",     "scroll_arrow_left_dis.bmp",
    "scroll_arrow_right.bmp",    "scroll_arrow_right_dis.bmp"};

namespace {

constexpr int kMaxSlant = 4 * kMaxBitmapSide;

// With pixels given, also the picture's pixels (for the work bitmap).
std::unique_ptr<PageLook> LoadLook(const std::filesystem::path& dir, const core::IniFile& ini,
                                   const char* key, int maxWidth, int maxHeight,
                                   Bitmap24* pixels = nullptr) {
    // A missing key and a picture that cannot be loaded both give null. CreateSkinPage treats that
    // as fatal only for Normal; the other looks are optional.
    const std::string name = ini.ReadString("SCREEN", key);
    if (name.empty())
        return nullptr;
    const std::filesystem::path file = plat::JoinRelative(dir, name);
    // A look already decoded in advance is taken over; otherwise it is decoded now with the same
    // size limits.
    std::optional<PrefetchedLook> prefetched = TakePrefetchedLook(file, maxWidth, maxHeight);
    std::optional<PageLook> look =
        prefetched ? std::move(prefetched->look) : LoadSkinLook(file, maxWidth, maxHeight);
    if (!look)
        return nullptr;
    // The pixels have to be taken before the look is moved into the result. Those that came with
    // the prefetched look are reused, otherwise they are rebuilt from it.
    if (pixels != nullptr) {
        *pixels =
            prefetched && prefetched->pixels ? std::move(*prefetched->pixels) : look->ToBitmap();
    }
    return std::make_unique<PageLook>(std::move(*look));
}

// "%d,%d,%d" with missing parts -1.
std::optional<TColorRef> ParseTransparentColor(const std::string& value) {
    int rgb[3] = {-1, -1, -1};
    std::sscanf(value.c_str(), "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
    // One part missing or outside 0..255 rejects the whole colour: "255,0" leaves the third at -1
    // and gives none.
    for (int v : rgb) {
        if (v < 0 || v > 255)
            return std::nullopt;
    }
    return MakeRgb(rgb[0], rgb[1], rgb[2]);
}

// Both arrays use the index of kArrowBitmapNames. A picture that could not be loaded leaves a null
// bitmap and no key at its place. The bitmaps are shared, so pages copying this struct do not copy
// pixels.
struct FolderArrows {
    std::array<std::shared_ptr<const Bitmap24>, kArrowBitmapCount> bitmaps;
    std::array<std::optional<TColorRef>, kArrowBitmapCount> keys;
};

// The arrows of the folders loaded so far: every page of a folder draws the same ones.
struct ArrowCache {
    std::vector<std::pair<std::filesystem::path, FolderArrows>> folders;
};

FolderArrows DecodeArrows(const std::filesystem::path& folder) {
    FolderArrows arrows;
    for (int i = 0; i < kArrowBitmapCount; ++i) {
        auto bmp = LoadSkinBitmap(folder / kArrowBitmapNames[i]);
        if (!bmp)
            continue;
        const int w = bmp->Width();
        const int h = bmp->Height();
        int kx = 0;
        int ky = 0;
        // The key colour is read from the middle of one edge, chosen by direction: left edge for
        // up, right for down, top for left, bottom for right. A right arrow of 11 by 11 is sampled
        // at (5, 10).
        switch (i / 2) {
            case 0:
                kx = 0, ky = h / 2;
                break;
            case 1:
                kx = w - 1, ky = h / 2;
                break;
            case 2:
                kx = w / 2, ky = 0;
                break;
            default:
                kx = w / 2, ky = h - 1;
                break;
        }
        // The pixel is read first, because the next line moves the bitmap away.
        arrows.keys[i] = bmp->Pixel(kx, ky);
        arrows.bitmaps[i] = std::make_shared<const Bitmap24>(std::move(*bmp));
    }
    return arrows;
}

void LoadArrows(TSkin* page, const std::filesystem::path& folder) {
    auto& folders = ProcessState::Current().Slot<ArrowCache>().folders;
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&](const auto& entry) { return entry.first == folder; });
    // Each folder is decoded once and then served from the cache, including a folder without
    // arrows. The match is on the path as written, so two spellings of one folder are kept apart.
    if (it == folders.end()) {
        folders.emplace_back(folder, DecodeArrows(folder));
        it = std::prev(folders.end());
    }
    page->ArrowBitmaps = it->second.bitmaps;
    page->ArrowKeys = it->second.keys;
}

// Builds one control from a line: position, size, then up to four optional numbers for slants or a
// text rectangle. Normal must be loaded and the offsets read before, since both go into the
// geometry.
void AddControl(TSkin* page, const std::string& value) {
    const ControlLine line = ParseControlLine(value);
    if (!line.CreatesControl())
        return;
    const auto& v = line.values;
    const int pageW = page->Normal->Width();
    const int pageH = page->Normal->Height();
    // Wide arithmetic, because numbers from the file plus the offset can exceed an int.
    const long long x = static_cast<long long>(v[0]) + page->OffsetX;
    const long long y = static_cast<long long>(v[1]) + page->OffsetY;
    long long right = x + v[2];
    long long bottom = y + v[3];
    // The edge is held to the last column of the page: x 700 with width 200 on a page 800 wide
    // ends at 799, not 900.
    if (right >= pageW)
        right = pageW - 1;
    if (bottom >= pageH)
        bottom = pageH - 1;
    // Far-off numbers would overflow the geometry; such a control could never show anyway.
    if (x < -kMaxBitmapSide || y < -kMaxBitmapSide || x > kMaxBitmapSide || y > kMaxBitmapSide) {
        return;
    }
    const SkinRect rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(right),
                        static_cast<int>(bottom)};
    auto c = std::make_unique<TSkinButton>(QString::fromStdString(line.name), rect);

    // The text colour starts as the inverse of the pixel in the middle of the control, so it
    // stands out from the picture: 0x203040 gives 0xDFCFBF.
    c->BaseColor = page->Normal->Pixel(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    c->TextColor = c->BaseColor ^ 0xFFFFFFu;
    for (auto& f : c->Fonts)
        f.Color = c->TextColor;

    const int e1 = v[4], e2 = v[5], e3 = v[6], e4 = v[7];
    // The value -32768 stands for a number not given. If the last two numbers are both negative,
    // the first two are slants; otherwise the four are left, top, width and height of the text
    // rectangle.
    if (e1 != -32768) {
        if (e3 < 0 && e4 < 0) {
            // Slants beyond any page size only guard the edge arithmetic.
            c->SlantLeft = std::clamp(e1, -kMaxSlant, kMaxSlant);
            // A single slant applies to both sides, which keeps the edges parallel.
            c->SlantRight = std::clamp((e2 == -32768) ? e1 : e2, -kMaxSlant, kMaxSlant);
            // Only slants that cut into the rectangle narrow the text; those leaning outward leave
            // it alone.
            if (c->SlantLeft > 0)
                c->TextRect.left += c->SlantLeft;
            if (c->SlantRight < 0)
                c->TextRect.right += c->SlantRight;
        } else {
            // Each axis is accepted on its own and only if it lies inside the control: in
            // 100..300, left 110 with width 50 gives 110..160. Anything else keeps the full
            // extent.
            if (e3 > 0 && e1 >= rect.left && static_cast<long long>(e1) + e3 <= rect.right) {
                c->TextRect.left = e1;
                c->TextRect.right = e1 + e3;
            }
            if (e4 > 0 && e2 >= rect.top && static_cast<long long>(e2) + e4 <= rect.bottom) {
                c->TextRect.top = e2;
                c->TextRect.bottom = e2 + e4;
            }
        }
    }
    c->Once = line.IsOnce();
    page->Controls.push_back(std::move(c));
}

// What the engine copies out of the state pictures and the colour mask: the controls'
// rectangles, widened by their slants. Anything else it asks for is decoded on demand.
void KeepControlParts(TSkin* page) {
    std::vector<SkinRect> parts;
    parts.reserve(page->Controls.size());
    for (const auto& c : page->Controls) {
        const SkinRect& r = c->Rect;
        // Only outward slants widen the part: a left slant of -10 adds ten columns on the left, a
        // positive one adds none.
        parts.push_back({r.left + std::min(0, c->SlantLeft), r.top,
                         r.right + std::max(0, c->SlantRight), r.bottom});
    }
    // Normal is not in this list and stays whole.
    for (PageLook* look : {page->Over.get(), page->Down.get(), page->Disable.get(),
                           page->Hide.get(), page->ColorMask.get()}) {
        if (look != nullptr)
            look->KeepOnly(parts);
    }
}

}  // namespace

// Returns null when the INI file cannot be read or has no usable Normal picture; the half-built
// page is then freed. On success the caller gets the page as a raw pointer and has to see to its
// deletion.
TSkin* CreateSkinPage(const std::filesystem::path& folder, const QString& iniName, QWidget* owner,
                      TSkinSurface* image, TSkinClickEvent onClick, int left, int top, int maxWidth,
                      int maxHeight) {
    const std::filesystem::path path = plat::JoinRelative(folder, iniName.toStdString());
    // Pictures are looked up beside the INI file, which may lie in a subfolder, whereas the arrows
    // come from the folder passed in.
    const std::filesystem::path dir = path.parent_path();
    const auto text = plat::ReadTextFile(path);
    if (!text)
        return nullptr;
    const core::IniFile ini = core::IniFile::Parse(*text);

    auto page = std::make_unique<TSkin>();
    page->OnClick = std::move(onClick);
    page->Owner = owner;
    // Loaded first, because the page cannot exist without it and its pixels become the starting
    // content of the work bitmap.
    page->Normal = LoadLook(dir, ini, "Normal", maxWidth, maxHeight, &page->Work());
    if (!page->Normal)
        return nullptr;

    if (owner != nullptr) {
        const std::string tc = ini.ReadString("SCREEN", "TransparentColor");
        if (!tc.empty())
            page->TransparentColor = ParseTransparentColor(tc);
        // The attribute is set only on an owner that is a top-level window, not on an embedded
        // widget.
        if (page->TransparentColor && owner->isWindow()) {
            owner->setAttribute(Qt::WA_TranslucentBackground);
        }
    }
    const std::string mask = ini.ReadString("SCREEN", "Mask");
    if (!mask.empty())
        page->MaskFile = plat::JoinRelative(dir, mask);
    page->Over = LoadLook(dir, ini, "Over", maxWidth, maxHeight);
    page->Down = LoadLook(dir, ini, "Down", maxWidth, maxHeight);
    page->Disable = LoadLook(dir, ini, "Disable", maxWidth, maxHeight);
    page->Hide = LoadLook(dir, ini, "Hide", maxWidth, maxHeight);
    page->ColorMask = LoadLook(dir, ini, "ColorMask", maxWidth, maxHeight);
    // The offsets must be known before the control lines are read, as AddControl adds them to
    // every position.
    page->OffsetX = ini.ReadInteger("SCREEN", "OffsetX", 0);
    page->OffsetY = ini.ReadInteger("SCREEN", "OffsetY", 0);
    LoadArrows(page.get(), folder);

    TSkin* raw = page.get();
    // The timer is part of the page, so the connection goes when the page does and the raw pointer
    // cannot outlast it.
    QObject::connect(&page->LeaveTimer, &QTimer::timeout, [raw] { skin_detail::OnLeaveTick(raw); });

    // A surface passed in stays the caller's; one created here is marked as the page's own. With
    // neither surface nor owner the page has no image, hence the checks below.
    if (image != nullptr) {
        page->Image = image;
        page->OwnsImage = false;
    } else if (owner != nullptr) {
        page->Image = new TSkinSurface(owner);
        page->OwnsImage = true;
    }
    if (page->Image) {
        page->Image->SetPage(raw);
        page->Image->setCursor(Qt::ArrowCursor);
        page->Image->setEnabled(true);
        page->Image->show();
    }

    for (const auto& [key, unused] : ini.SectionEntries("BUTTONPOS")) {
        // The value of a duplicate key is the first one's, as the profile functions read it.
        const std::string value = ini.ReadString("BUTTONPOS", key);
        if (value.empty())
            continue;
        AddControl(raw, value);
    }
    // Has to follow the loop, since the parts to keep are taken from the finished controls.
    KeepControlParts(raw);

    const QString mainFont = GetMainFontName();
    if (!mainFont.isEmpty() && mainFont != page->FontName)
        page->FontName = mainFont;
    page->FontCharset = GetMainFontCharset();
    if (page->Image) {
        // The work bitmap still holds the plain Normal picture here; no control has been drawn
        // into it yet.
        page->Image->TakePicture(page->Work(), page->Work().Bounds(), page->TransparentColor);
        page->Image->move(left, top);
        skin_detail::ReleaseWhenUnseen(raw);
    }
    return page.release();
}

TSkin* CreateSkinPageOwnImage(const std::filesystem::path& folder, const QString& iniName,
                              QWidget* owner, TSkinClickEvent onClick, int left, int top,
                              int maxWidth, int maxHeight) {
    // Passing no surface makes the page create its own inside the owner.
    return CreateSkinPage(folder, iniName, owner, nullptr, std::move(onClick), left, top, maxWidth,
                          maxHeight);
}
