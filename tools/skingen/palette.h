#pragma once
// The colours of the skin. Text colours are the ones the program sets on captions; the
// surfaces are dark enough that 0x808080 captions keep a 4.5:1 contrast on them.
#include <QColor>

namespace skingen::pal {

inline const QColor Window{0x18, 0x18, 0x1A};  // window background
inline const QColor Card{0x11, 0x11, 0x13};    // panels and groups, set into the window
inline const QColor CardEdge{0x2A, 0x2A, 0x2E};
inline const QColor Strip{0x1F, 0x1F, 0x22};  // title and command strips
inline const QColor WindowEdge{0x3A, 0x3A, 0x3F};
inline const QColor Face{0x13, 0x13, 0x15};     // button face
inline const QColor FaceTop{0x2C, 0x2C, 0x31};  // 1 px highlight at the top of a face
inline const QColor Border{0x4B, 0x4B, 0x4B};
inline const QColor OverFace{0x38, 0x38, 0x3D};
inline const QColor OverBorder{0xC0, 0xC0, 0xC0};
inline const QColor DownFace{0x2E, 0x0A, 0x0F};
inline const QColor Accent{0xD0, 0x1E, 0x2E};
inline const QColor AccentDark{0x8E, 0x14, 0x20};
inline const QColor AccentHot{0xF0, 0x4A, 0x58};
inline const QColor DisFace{0x16, 0x16, 0x18};
inline const QColor DisBorder{0x33, 0x33, 0x36};
inline const QColor Field{0x0C, 0x0C, 0x0E};  // inset fields and lists
inline const QColor FieldStripe{0x10, 0x10, 0x13};
inline const QColor Groove{0x2E, 0x2E, 0x33};
inline const QColor Led{0x0A, 0x0A, 0x0C};  // LED shapes: dark, so overlays colour them
inline const QColor TextDim{0x80, 0x80, 0x80};
inline const QColor Text{0xC0, 0xC0, 0xC0};
inline const QColor TextOff{0x4B, 0x4B, 0x4B};
inline const QColor White{0xFF, 0xFF, 0xFF};
inline const QColor Red{0xFF, 0x00, 0x00};     // COLORREF 0x0000FF
inline const QColor Yellow{0xFF, 0xFF, 0x00};  // COLORREF 0x00FFFF

}  // namespace skingen::pal
