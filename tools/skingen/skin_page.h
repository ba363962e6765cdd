#pragma once
// The description of one skin page: its size, its controls by name and rectangle, the
// look each control has, and the page background. Rendering turns it into the five
// state bitmaps, the window mask and the colour mask; the INI file lists the controls.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skingen {

enum class State { Normal, Over, Down, Disable, Hide };
inline constexpr State kStates[] = {State::Normal, State::Over, State::Down, State::Disable,
                                    State::Hide};

// How a control's place looks in the state bitmaps.
enum class Look {
    None,       // background only: labels, markers, pictures, LED overlays
    Button,     // command button
    Segment,    // one choice of a segmented row (radio group drawn as buttons)
    Tab,        // page tab: accent underline when checked
    Dropdown,   // button with a chevron; the caption stays left of it
    Icon,       // square button carrying a glyph
    IconTile,   // larger toggle tile with a glyph (light-sync device kinds)
    CloseIcon,  // window close button: red face under the mouse
    Check,      // square box left of its caption, accent tick when checked
    Radio,      // round box left of its caption, accent dot when checked
    RadioDot,   // round box alone (its caption is a separate label)
    Switch,     // on/off switch left of its caption
    Field,      // inset value field (edits are laid over it, or the engine draws a value)
    List,       // inset list area with row stripes
    Track,      // track bar groove; Down holds the accent fill
    Spin,       // up/down arrow column of a spin box
    Swatch,     // colour swatch: frame around a dark inner area the engine fills
    Badge,      // round number badge (assignment page)
    Progress,   // progress bar: Down is the fill, Over the fill past the threshold
    Area,       // place over which a widget is laid (colour panel, hue bar)
};

enum class Glyph {
    None,
    Minimise,
    Close,
    Help,
    Web,
    Prev,
    Next,
    Plus,
    Trash,
    TrashAll,
    Copy,
    Import,
    Export,
    Folder,
    Up,
    Down,
    Clock,
    Insert,
    Record,
    Stop,
    Update,
    Keyboard,
    Mouse,
    MousePad,
    Headset,
    Speaker,
    Chassis,
    Fan,
    Hub,
    Spectrum,
    SingleColour,
};

// A sample caption for the contact sheet, styled as the window that owns the page sets
// it (size in points, colour of the normal state, alignment -1 left, 0 centre, 1 right).
struct Caption {
    int row = -1;  // language row, or -1
    QString text;  // literal text when row < 0, else appended to the row ("PROFILE" + "1")
    int size = 8;
    QColor colour;  // invalid: the inverse of the centre pixel (the engine's default)
    int align = -1;
    bool bold = true;
    bool wrap = false;
};

struct Control {
    std::string name;
    QRect rect;
    Look look = Look::None;
    Glyph glyph = Glyph::None;
    std::optional<QRect> textArea;  // written as the text-area form of the control line
    bool once = false;
    bool hidden = false;  // the owner hides it; the contact sheet leaves it out
    // Contact-sheet samples.
    std::optional<Caption> caption;
    bool sampleChecked = false;
    std::optional<QColor> sampleFill;  // swatch fill or overlay colour
    double sampleTrack = -1;           // track bar position 0..1, progress fraction
    bool sampleSpectrum = false;
    std::string samplePicture;  // picture control: file relative to the skin folder
    // List areas: sample rows the program's list would show; "|" separates the columns
    // given by sampleColumns (x offsets), "^" and "v" in a column stand for the press and
    // release icons, "K" and "M" for the keyboard and mouse icons.
    std::vector<QString> sampleRows;
    std::vector<int> sampleColumns;
    int sampleRowHeight = 0;

    // Fluent setters so that a page reads as a list of controls.
    Control& Text(int row, int size, QColor colour, int align = 0, bool bold = true);
    Control& Literal(QString text, int size, QColor colour, int align = 0, bool bold = true);
    Control& Wrap();
    Control& Suffix(QString text);
    Control& With(Glyph g);
    Control& TextArea(QRect r);
    Control& Once();
    Control& Hidden();
    Control& Checked();
    Control& Fill(QColor c);
    Control& Spectrum();
    Control& TrackAt(double fraction);
    Control& Picture(std::string file);
    // The rectangle the caption is drawn into (the text area, or the whole control).
    QRect CaptionRect() const { return textArea.value_or(rect); }
};

struct Page {
    std::string ini;  // "skin_main.ini", "K8/skin_dpi.ini"
    QSize size;
    bool shaped = true;      // rounded window cut by a Mask
    bool colorMask = false;  // LED overlays take their colour only inside the mask shapes
    std::function<void(QPainter&)> background;
    // Shapes (page pixels) whose colour-mask pixels are black (key colour 0).
    std::vector<QRect> ledShapes;
    std::vector<Control> controls;

    Control& Add(std::string name, QRect rect, Look look);
    const Control* Find(const std::string& name) const;
    // "skin_dpi" for "K8/skin_dpi.ini": the stem that the page's bitmap names start with.
    std::string Stem() const;
    std::string Folder() const;  // "K8/" or ""
};

// The five state bitmaps (same size), the mask and the colour mask.
struct RenderedPage {
    QImage states[5];
    QImage mask;
    QImage colourMask;
};

RenderedPage Render(const Page& page);
// The INI text of the page; bitmap names as Write stores them.
std::string IniText(const Page& page);
// Writes the bitmaps and the INI file under skinDir; false with a message on failure.
bool Write(const Page& page, const RenderedPage& rendered, const std::string& skinDir,
           std::string* error);

}  // namespace skingen
