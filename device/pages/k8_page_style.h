#pragma once
// Caption looks shared by the K8 pages: labels and four-colour captions, bold unless
// told otherwise.
#include <QString>

#include "skin/skin.h"

namespace k8_style {

inline constexpr TColorRef kWhite = 0xFFFFFF;
inline constexpr TColorRef kSilver = 0xC0C0C0;
inline constexpr TColorRef kGrey = 0x808080;
inline constexpr TColorRef kDark = 0x4B4B4B;
inline constexpr TColorRef kRed = 0x0000FF;
inline constexpr int kLeft = -1;
inline constexpr int kCentre = 0;
inline constexpr int kRight = 1;

inline QString Name(const char* pattern, int number) {
    return QString::fromLatin1(pattern).arg(number);
}

// A label: one look in every state, never reacting to the mouse.
inline void Label(TSkin* page, const QString& name, int alignment, int size, TColorRef colour,
                  bool fit = true) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    SetCaptionUniform(page, name, c->Caption, alignment, size, colour, fsBold, true, false, fit,
                      SkinRect{});
}

inline void FourColors(TSkin* page, const QString& name, int alignment, int size, TColorRef normal,
                       TColorRef over, TColorRef down, TColorRef disabled, bool fit = true) {
    TSkinButton* c = FindControl(page, name);
    if (c == nullptr)
        return;
    SetCaptionFourColors(page, name, c->Caption, alignment, size, normal, over, down, disabled,
                         fsBold, false, false, fit, SkinRect{});
}

inline void Enabled(TSkin* page, const QString& name, bool on) {
    SetControlEnabled(page, name, on);
}

}  // namespace k8_style
