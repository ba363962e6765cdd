/*
 * Paints the skin's shared pictures and icons and writes them below the data folder.
 * WriteSharedFiles drives the work: it looks up control sizes in the finished pages, has a helper
 * paint each picture in memory, and saves the bitmaps under skins and the two icons beside that
 * folder. The first failed save ends the run with a message, and files written before it stay.
 * ThumbImage and ThumbKey hand the same thumb drawing and key colour to other code, so both uses
 * agree.
 */
#include "tools/skingen/shared_files.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <filesystem>

#include "tools/skingen/draw.h"
#include "tools/skingen/icons.h"
#include "tools/skingen/image_io.h"
#include "tools/skingen/mouse_drawing.h"
#include "tools/skingen/palette.h"

namespace skingen {
namespace {

// Pixels the thumb does not cover; the page takes this colour from a fixed edge pixel.
const QColor kThumbKey(0xFF, 0x00, 0xFF);

// A thumb knob: drawn with antialiasing over the card colour, then every pixel the knob
// does not touch becomes the key colour, so no pink fringe is left around it.
QImage Thumb(QSize size, bool vertical, bool enabled) {
    // Starts fully transparent, so that the alpha left afterwards tells which pixels the knob
    // touched.
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, true);
    // With this inset and the half pixel added below, the 1 pixel outline covers 1 to 15 of a
    // width of 16. The outermost ring stays untouched and so ends up in the key colour, which the
    // edge pixel read for the key depends on.
    QRectF knob = QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1);
    QLinearGradient g(knob.topLeft(), vertical ? knob.topRight() : knob.bottomLeft());
    if (enabled) {
        g.setColorAt(0, QColor(0xE6, 0xE6, 0xEA));
        g.setColorAt(1, QColor(0x9C, 0x9C, 0xA4));
    } else {
        g.setColorAt(0, QColor(0x50, 0x50, 0x56));
        g.setColorAt(1, QColor(0x3C, 0x3C, 0x42));
    }
    p.setPen(QPen(enabled ? QColor(0x2A, 0x2A, 0x2E) : QColor(0x26, 0x26, 0x2A), 1));
    p.setBrush(g);
    p.drawRoundedRect(knob.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QColor grip = enabled ? pal::Accent : QColor(0x2A, 0x2A, 0x2E);
    p.setPen(QPen(grip, 2, Qt::SolidLine, Qt::RoundCap));
    QPointF c = knob.center();
    if (vertical)
        p.drawLine(QPointF(knob.left() + 4, c.y()), QPointF(knob.right() - 4, c.y()));
    else
        p.drawLine(QPointF(c.x(), knob.top() + 4), QPointF(c.x(), knob.bottom() - 4));
    p.end();

    QImage out(size, QImage::Format_RGB32);
    out.fill(pal::Card);
    QPainter o(&out);
    o.drawImage(0, 0, shape);
    o.end();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The test reads shape, since out is opaque and its card colour cannot be told from
            // paint. A faint edge pixel with alpha 1 keeps its blend with the card; only alpha 0
            // is replaced.
            if (qAlpha(shape.pixel(x, y)) == 0)
                out.setPixel(x, y, kThumbKey.rgb());
        }
    }
    return out;
}

// 8 x 3 cells of 18 x 18: up, down, thumb, track (vertical), left, right, thumb, track
// (horizontal); rows normal, under the mouse, pressed.
QImage ScrollBarGrid() {
    QImage img(144, 54, QImage::Format_RGB32);
    img.fill(pal::Field);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int row = 0; row < 3; ++row) {
        const QColor face = row == 0   ? QColor(0x22, 0x22, 0x26)
                            : row == 1 ? pal::OverFace
                                       : pal::DownFace;
        const QColor ink = row == 0 ? pal::TextDim : row == 1 ? pal::Text : pal::White;
        const QColor thumb = row == 0   ? QColor(0x4A, 0x4A, 0x50)
                             : row == 1 ? QColor(0x70, 0x70, 0x78)
                                        : pal::Accent;
        for (int col = 0; col < 8; ++col) {
            QRectF cell(col * 18, row * 18, 18, 18);
            const bool horizontal = col >= 4;
            // The remainder picks the part and col >= 4 the direction: col 6 gives 2, a horizontal
            // thumb.
            switch (col % 4) {
                case 0:
                case 1: {
                    p.setPen(Qt::NoPen);
                    p.setBrush(face);
                    p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 3, 3);
                    Glyph g = horizontal ? (col % 4 == 0 ? Glyph::Prev : Glyph::Next)
                                         : (col % 4 == 0 ? Glyph::Up : Glyph::Down);
                    DrawGlyph(p, g, cell.adjusted(3, 3, -3, -3), ink);
                    break;
                }
                case 2: {
                    // Rounded ends stay within the 4-pixel end slices.
                    QRectF t = horizontal ? cell.adjusted(0, 5, 0, -5) : cell.adjusted(5, 0, -5, 0);
                    p.setPen(Qt::NoPen);
                    p.setBrush(thumb);
                    // The thumb is 18 - 5 - 5 = 8 pixels across, so a radius of 4 rounds its ends
                    // fully, and it fills the cell lengthwise.
                    p.drawRoundedRect(t, 4, 4);
                    break;
                }
                case 3: {
                    // A 2 pixel line around the cell's centre at 9, from 8 to 10, over the full
                    // cell length so that repeated cells join without gaps.
                    QRectF t = horizontal ? QRectF(cell.left(), cell.center().y() - 1, 18, 2)
                                          : QRectF(cell.center().x() - 1, cell.top(), 2, 18);
                    p.fillRect(t, row == 2 ? QColor(0x30, 0x14, 0x18) : QColor(0x1C, 0x1C, 0x20));
                    break;
                }
            }
        }
    }
    p.end();
    return img;
}

// The update button's pictures; the "-1" set carries the badge behind the count caption.
QImage UpdateButton(QSize size, State s, bool pending) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(pal::Strip);
    QPainter p(&img);
    // A bare control with no caption goes through DrawLook, so the picture gets the same drawing
    // code as the Look::Icon controls in Render.
    Control c;
    c.rect = QRect(QPoint(0, 0), size);
    c.look = Look::Icon;
    c.glyph = Glyph::Update;
    DrawLook(p, c, s);
    if (pending) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(pal::Strip, 1.5));
        p.setBrush(s == State::Over ? pal::AccentHot : pal::Accent);
        // The badge is 14 pixels wide and ends half a pixel from the right and top edges; its
        // outline in the strip colour parts it from the glyph.
        p.drawEllipse(QRectF(size.width() - 14.5, 0.5, 14, 14));
    }
    p.end();
    return img;
}

QImage FieldPicture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(pal::Card);
    QPainter p(&img);
    Control c;
    c.rect = QRect(QPoint(0, 0), size);
    c.look = Look::Field;
    DrawLook(p, c, State::Normal);
    p.end();
    return img;
}

QImage DevicePicture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(pal::Card);
    QPainter p(&img);
    DrawMouse(p, QRectF(8, 6, size.width() - 16, size.height() - 12), true);
    p.end();
    return img;
}

}  // namespace

// Needs a non-null error, which is written only on failure, and pages that hold the controls
// looked up below.
bool WriteSharedFiles(const std::vector<Page>& pages, const std::string& dataDir,
                      std::string* error) {
    namespace fs = std::filesystem;
    const fs::path skins = fs::path(dataDir) / "skins";
    std::error_code ec;
    // Creates skins and K8 in one call, before the first save; this overload reports through ec
    // instead of throwing.
    fs::create_directories(skins / "K8", ec);
    auto bmp = [&](const QImage& img, const std::string& name) {
        if (SaveBmp(img, (skins / name).string()))
            return true;
        *error = "cannot write " + (skins / name).string();
        return false;
    };
    auto find = [&](const std::string& ini, const std::string& name) -> QSize {
        for (const Page& page : pages) {
            if (page.ini != ini)
                continue;
            if (const Control* c = page.Find(name))
                return c->rect.size();
        }
        // A miss gives the invalid size -1 x -1, from which no picture can be made, so renaming
        // one of these controls means changing its name here too.
        return QSize();
    };

    const char* dirs[4] = {"up", "down", "left", "right"};
    for (int d = 0; d < 4; ++d) {
        const bool vertical = d >= 2;  // left/right thumbs serve vertical bars
        // The up and down files get the same 16 x 22 picture, left and right the same 22 x 16;
        // with the _dis set that makes eight files.
        const QSize size = vertical ? QSize(22, 16) : QSize(16, 22);
        if (!bmp(Thumb(size, vertical, true), std::string("scroll_arrow_") + dirs[d] + ".bmp"))
            return false;
        if (!bmp(Thumb(size, vertical, false), std::string("scroll_arrow_") + dirs[d] + "_dis.bmp"))
            return false;
    }
    if (!bmp(ScrollBarGrid(), "ScrollBar.bmp"))
        return false;

    const QSize tool = find("skin_main.ini", "Update Tool");
    const std::pair<State, const char*> looks[3] = {
        {State::Normal, "normal"}, {State::Over, "over"}, {State::Down, "down"}};
    for (const auto& [state, suffix] : looks) {
        if (!bmp(UpdateButton(tool, state, false),
                 std::string("Main_UpdateToolButton_") + suffix + ".bmp"))
            return false;
        if (!bmp(UpdateButton(tool, state, true),
                 std::string("Main_UpdateToolButton-1_") + suffix + ".bmp"))
            return false;
    }
    if (!bmp(FieldPicture(find("skin_macro_manager.ini", "Edit_Times")), "Macro_RepeatEdit.bmp"))
        return false;
    if (!bmp(FieldPicture(find("skin_macro_manager.ini", "Edit_Fixed_Delay")),
             "Macro_DelayEdit.bmp"))
        return false;
    if (!bmp(DevicePicture(find("skin_main.ini", "Device Image")), "K8/Device_Image.bmp"))
        return false;

    // Tested after the bitmaps are saved, so those are on disk even when this fails, but before
    // either icon is written.
    if (!LogoAvailable()) {
        *error = "the application icon (SVG) cannot be read";
        return false;
    }
    for (bool unplugged : {false, true}) {
        std::vector<QImage> sizes;
        for (int s : {16, 24, 32, 48, 64, 128, 256})
            sizes.push_back(RenderLogo(s, unplugged));
        const fs::path ico = fs::path(dataDir) / (unplugged ? "IconUnplug.ico" : "Icon.ico");
        if (!SaveIco(sizes, ico.string())) {
            *error = "cannot write " + ico.string();
            return false;
        }
    }
    return true;
}

}  // namespace skingen

namespace skingen {
// The sizes repeat those in WriteSharedFiles and have to change with them, or this thumb no longer
// matches the files.
QImage ThumbImage(bool vertical, bool enabled) {
    return Thumb(vertical ? QSize(22, 16) : QSize(16, 22), vertical, enabled);
}
QColor ThumbKey() {
    return kThumbKey;
}
}  // namespace skingen
