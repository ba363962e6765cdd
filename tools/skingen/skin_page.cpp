#include "tools/skingen/skin_page.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QPainterPath>
#include <filesystem>
#include <fstream>

#include "tools/skingen/draw.h"
#include "tools/skingen/image_io.h"

namespace skingen {

Control& Control::Text(int row, int size, QColor colour, int align, bool bold) {
    caption = Caption{row, {}, size, colour, align, bold, false};
    return *this;
}
Control& Control::Literal(QString text, int size, QColor colour, int align, bool bold) {
    caption = Caption{-1, std::move(text), size, colour, align, bold, false};
    return *this;
}
Control& Control::Suffix(QString text) {
    if (caption)
        caption->text = std::move(text);
    return *this;
}
Control& Control::Wrap() {
    if (caption)
        caption->wrap = true;
    return *this;
}
Control& Control::With(Glyph g) {
    glyph = g;
    return *this;
}
Control& Control::TextArea(QRect r) {
    textArea = r;
    return *this;
}
Control& Control::Once() {
    once = true;
    return *this;
}
Control& Control::Hidden() {
    hidden = true;
    return *this;
}
Control& Control::Checked() {
    sampleChecked = true;
    return *this;
}
Control& Control::Fill(QColor c) {
    sampleFill = c;
    return *this;
}
Control& Control::Spectrum() {
    sampleSpectrum = true;
    return *this;
}
Control& Control::Picture(std::string file) {
    samplePicture = std::move(file);
    return *this;
}
Control& Control::TrackAt(double fraction) {
    sampleTrack = fraction;
    return *this;
}

Control& Page::Add(std::string name, QRect rect, Look look) {
    Control c;
    c.name = std::move(name);
    c.rect = rect;
    c.look = look;
    // Boxes and switches carry their caption to the right of the mark.
    if ((look == Look::Check || look == Look::Radio) && rect.width() > 40) {
        c.textArea = QRect(rect.left() + 28, rect.top(), rect.width() - 28, rect.height());
    } else if (look == Look::Switch && rect.width() > 60) {
        c.textArea = QRect(rect.left() + 44, rect.top(), rect.width() - 44, rect.height());
    } else if (look == Look::Dropdown) {
        c.textArea = QRect(rect.left(), rect.top(), rect.width() - 28, rect.height());
    } else if (look == Look::Swatch) {
        c.textArea = rect.adjusted(4, 4, -4, -4);
    }
    controls.push_back(std::move(c));
    return controls.back();
}

const Control* Page::Find(const std::string& name) const {
    for (const Control& c : controls) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

std::string Page::Stem() const {
    std::filesystem::path p(ini);
    return p.stem().string();
}

std::string Page::Folder() const {
    auto slash = ini.rfind('/');
    return slash == std::string::npos ? std::string() : ini.substr(0, slash + 1);
}

namespace {

const char* kStateKeys[5] = {"Normal", "Over", "Down", "Disable", "Hide"};
const char* kStateFiles[5] = {"normal", "over", "down", "disable", "hide"};

std::string BitmapName(const Page& page, const char* suffix) {
    return page.Stem() + "_" + suffix + ".bmp";
}

}  // namespace

namespace {

// Keeps a state picture within the 256 colours of an 8-bit palette bitmap: the most used
// colours stay exact (backgrounds, keys, fills), the rarest anti-aliasing shades go to
// their nearest kept colour.
void LimitColours(QImage& img) {
    constexpr std::size_t kMax = 256;
    std::unordered_map<QRgb, std::size_t> uses;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++uses[row[x]];
    }
    if (uses.size() <= kMax)
        return;
    std::vector<std::pair<QRgb, std::size_t>> byUse(uses.begin(), uses.end());
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::unordered_map<QRgb, QRgb> remap;
    for (std::size_t i = kMax; i < byUse.size(); ++i) {
        const QRgb c = byUse[i].first;
        QRgb best = byUse[0].first;
        int bestDistance = INT32_MAX;
        for (std::size_t k = 0; k < kMax; ++k) {
            const QRgb t = byUse[k].first;
            const int dr = qRed(c) - qRed(t), dg = qGreen(c) - qGreen(t), db = qBlue(c) - qBlue(t);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
            }
        }
        remap.emplace(c, best);
    }
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const auto it = remap.find(row[x]);
            if (it != remap.end())
                row[x] = it->second;
        }
    }
}

}  // namespace

RenderedPage Render(const Page& page) {
    RenderedPage out;
    QImage base(page.size, QImage::Format_RGB32);
    {
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (page.background)
            page.background(p);
    }
    for (int s = 0; s < 5; ++s) {
        QImage img = base.copy();
        QPainter p(&img);
        for (const Control& c : page.controls)
            DrawLook(p, c, kStates[s]);
        p.end();
        LimitColours(img);
        out.states[s] = img;
    }
    if (page.shaped) {
        // Binary shape: black is kept, white (the key) is cut away.
        QImage mask(page.size, QImage::Format_RGB32);
        mask.fill(Qt::white);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(WindowPath(page.size), Qt::black);
        p.end();
        out.mask = mask;
    }
    if (page.colorMask) {
        QImage cm(page.size, QImage::Format_RGB32);
        cm.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&cm);
        for (const QRect& r : page.ledShapes)
            p.fillRect(r, Qt::black);
        p.end();
        out.colourMask = cm;
    }
    return out;
}

std::string IniText(const Page& page) {
    std::string t = "; " + page.ini + ": generated by skingen, do not edit\n[SCREEN]\n";
    for (int s = 0; s < 5; ++s) {
        t += std::string(kStateKeys[s]) + "=" + BitmapName(page, kStateFiles[s]) + "\n";
    }
    if (page.shaped)
        t += "Mask=" + BitmapName(page, "mask") + "\n";
    if (page.colorMask)
        t += "ColorMask=" + BitmapName(page, "colormask") + "\n";
    t += "OffsetX=0\nOffsetY=0\n\n[BUTTONPOS]\n";
    int n = 0;
    for (const Control& c : page.controls) {
        char key[32];
        std::snprintf(key, sizeof key, "Control%03d", ++n);
        const QRect& r = c.rect;
        std::string line = c.name + (c.once ? ",ONCE," : ", ") + std::to_string(r.x()) + "," +
                           std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
                           std::to_string(r.height());
        if (c.textArea) {
            const QRect& a = *c.textArea;
            line += "," + std::to_string(a.x()) + "," + std::to_string(a.y()) + "," +
                    std::to_string(a.width()) + "," + std::to_string(a.height());
        }
        t += std::string(key) + "=" + line + "\n";
    }
    return t;
}

bool Write(const Page& page, const RenderedPage& rendered, const std::string& skinDir,
           std::string* error) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(skinDir) / page.Folder();
    std::error_code ec;
    fs::create_directories(dir, ec);
    auto save = [&](const QImage& img, const char* suffix) {
        std::string path = (dir / BitmapName(page, suffix)).string();
        if (!SaveBmp(img, path)) {
            *error = "cannot write " + path;
            return false;
        }
        return true;
    };
    for (int s = 0; s < 5; ++s) {
        if (!save(rendered.states[s], kStateFiles[s]))
            return false;
    }
    if (page.shaped && !save(rendered.mask, "mask"))
        return false;
    if (page.colorMask && !save(rendered.colourMask, "colormask"))
        return false;
    fs::path iniPath = fs::path(skinDir) / page.ini;
    std::ofstream out(iniPath, std::ios::binary | std::ios::trunc);
    out << IniText(page);
    if (!out) {
        *error = "cannot write " + iniPath.string();
        return false;
    }
    return true;
}

}  // namespace skingen
