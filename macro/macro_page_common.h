#pragma once
// What the parts of the macro manager share: the caption looks of its labels and buttons,
// the delay radio group, and the text conversions.
#include <QListWidget>
#include <QString>
#include <string_view>

#include "controls/host_controls.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "skin/skin_button.h"

namespace macropage {

inline constexpr TColorRef kWhite = 0xFFFFFF;
inline constexpr TColorRef kSilver = 0xC0C0C0;
inline constexpr TColorRef kGrey = 0x808080;
inline constexpr TColorRef kDark = 0x4B4B4B;

struct CaptionRow {
    const char* name;
    int row;
    int size;
    int alignment = 0;  // 0 centred, -1 left (the options beside their radio buttons)
};

// The delay mode radio group of the main page and of the insert page.
inline const char* const kDelayRadios[3] = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF",
                                            "BUTTON_Delay_ON_FIXED"};

inline QString Text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString L(const char* s) {
    return QLatin1String(s);
}

inline void Label(TSkin* page, const CaptionRow& c) {
    SetCaptionUniform(page, L(c.name), GetLanguageText(c.row), c.alignment, c.size, kWhite, 0, true,
                      true, false, SkinRect{});
}

inline void Button(TSkin* page, const char* name, const QString& text) {
    SetCaptionFourColors(page, L(name), text, 0, 11, kSilver, kWhite, kWhite, kDark, fsBold, false,
                         false, false, SkinRect{});
}

inline int NumberOr(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// A list laid over a skin area: no frame, the skin's dark face, the hand cursor.
inline QListWidget* MakeList(QWidget* parent, const char* name, bool multi) {
    auto* list = new QListWidget(parent);
    list->setObjectName(L(name));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setCursor(Qt::PointingHandCursor);
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(
        QStringLiteral("QListWidget{background:#202024;color:#FFFFFF;outline:0}"
                       "QListWidget::item:selected{background:#4A5A6E;color:#FFFFFF}"));
    list->hide();
    return list;
}

}  // namespace macropage
