#include "controls/host_controls.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "components/CenterEdit.h"
#include "controls/button_config_menu.h"
#include "controls/menu_skin.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

template <typename T>
struct AuxTable {
    std::vector<QPointer<T>> entries;

    int Count() {
        std::erase_if(entries, [](const QPointer<T>& p) { return p.isNull(); });
        return static_cast<int>(entries.size());
    }
    bool HasRoom() { return Count() < kAuxiliaryTableSize; }
    void Add(T* object) { entries.emplace_back(object); }
    void FreeAll() {
        for (auto& p : entries)
            delete p.data();
        entries.clear();
    }
};

// The auxiliary objects of the run and the hooks that dialogs and tests put in place.
struct HostControlsState {
    AuxTable<QMenu> menus;
    AuxTable<TCenterEdit> edits;
    AuxTable<QTimer> timers;
    // Pickers are plain records; their widgets live with the owner form. A record goes
    // when none of its widgets is left (the edits' handlers refer to it).
    std::vector<std::unique_ptr<TColorPicker>> pickers;
    QPointer<QMenu> languageMenu;
    std::function<void(QAction*, QFont&)> languageFont;
    ColorChooser colorChooser;

    HostControlsState() = default;
    HostControlsState(const HostControlsState&) = delete;
    HostControlsState& operator=(const HostControlsState&) = delete;
    // Whatever the owners have not freed goes with the state (widgets only while the
    // application object exists).
    ~HostControlsState() {
        if (QCoreApplication::instance() != nullptr)
            FreeAll();
    }

    void FreeAll() {
        // The panels and bars first: the edits' handlers refer to the picker records.
        for (auto& p : pickers) {
            delete p->Panel.data();
            delete p->TrackBar.data();
        }
        pickers.clear();
        timers.FreeAll();
        edits.FreeAll();
        menus.FreeAll();
    }
};

HostControlsState& Controls() {
    return ProcessState::Current().Slot<HostControlsState>();
}

bool PickerGone(const std::unique_ptr<TColorPicker>& p) {
    if (!p->Panel.isNull() || !p->TrackBar.isNull())
        return false;
    for (const auto& e : p->Edits) {
        if (!e.isNull())
            return false;
    }
    return true;
}

int LivePickerCount() {
    auto& pickers = Controls().pickers;
    std::erase_if(pickers, PickerGone);
    return static_cast<int>(pickers.size());
}

QWidget* DefaultOwner(QWidget* owner) {
    if (owner != nullptr)
        return owner;
    return dynamic_cast<QWidget*>(GetHostWindow());
}

QColor ToQColor(TColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColorRef FromQColor(const QColor& c) {
    return MakeRgb(c.red(), c.green(), c.blue());
}

// Pixel height of a caption size in points, as the skin engine draws captions.
int PointsToPixels(int points) {
    return std::max(1, (points * 96 + 36) / 72);
}

QFont MainFont(int points, bool bold) {
    QFont font;
    const QString name = GetMainFontName();
    if (!name.isEmpty())
        font.setFamily(name);
    font.setPixelSize(PointsToPixels(points));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool IsLeafItem(const QAction* a) {
    return a != nullptr && !a->isSeparator() && !a->menu();
}

void SetPlainColors(QWidget* control, TColorRef fontColor, TColorRef color) {
    QPalette pal = control->palette();
    if (fontColor != kNoColor) {
        pal.setColor(QPalette::Text, ToQColor(fontColor));
        pal.setColor(QPalette::WindowText, ToQColor(fontColor));
    }
    if (color != kNoColor) {
        pal.setColor(QPalette::Base, ToQColor(color));
        pal.setColor(QPalette::Window, ToQColor(color));
    }
    control->setPalette(pal);
    control->setAutoFillBackground(color != kNoColor);
}

bool IsPlaceableClass(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) != nullptr ||
           qobject_cast<QAbstractItemView*>(w) != nullptr ||
           dynamic_cast<plat::ColorField*>(w) != nullptr ||
           dynamic_cast<plat::HueBar*>(w) != nullptr;
}

}  // namespace

bool CreatePopupMenu(QMenu*& slot, QWidget* owner) {
    if (slot != nullptr)
        return true;
    if (!Controls().menus.HasRoom())
        return false;
    auto* menu = new QMenu(DefaultOwner(owner));
    ApplyMenuStyle(menu, 0);
    Controls().menus.Add(menu);
    slot = menu;
    return true;
}

bool CreateNumberEdit(TCenterEdit*& slot, bool readOnly, int maxLength, QWidget* owner,
                      const NumberEditCallback& onChange) {
    if (slot != nullptr)
        return true;
    if (!Controls().edits.HasRoom())
        return false;
    auto* edit = new TCenterEdit(DefaultOwner(owner));
    edit->setFrame(false);
    edit->hide();
    edit->setReadOnly(readOnly);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->SetDigitFilter(true);
    if (onChange) {
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [edit, onChange](const QString&) { onChange(edit); });
    }
    Controls().edits.Add(edit);
    slot = edit;
    return true;
}

bool CreateTimer(QTimer*& slot, int interval, bool enabled, QWidget* owner,
                 const TimerCallback& onTimer) {
    if (slot != nullptr)
        return true;
    if (!Controls().timers.HasRoom())
        return false;
    auto* timer = new QTimer(DefaultOwner(owner));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval);
    if (onTimer) {
        QObject::connect(timer, &QTimer::timeout, timer, [timer, onTimer]() { onTimer(timer); });
    }
    if (enabled)
        timer->start();
    Controls().timers.Add(timer);
    slot = timer;
    return true;
}

QString ClampColorEditText(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0)
        return QStringLiteral("0");
    if (v >= 256)
        return QStringLiteral("255");
    return text;
}

bool CreateColorPicker(TColorPicker*& slot, ColorChangeCallback onColorChange,
                       NumberEditCallback onEditChange, QWidget* owner) {
    if (slot != nullptr)
        return true;
    if (LivePickerCount() >= kAuxiliaryTableSize)
        return false;
    QWidget* parent = DefaultOwner(owner);
    auto picker = std::make_unique<TColorPicker>();
    TColorPicker* p = picker.get();
    p->OnColorChange = std::move(onColorChange);
    p->OnEditChange = std::move(onEditChange);

    for (auto& edit : p->Edits) {
        TCenterEdit* e = nullptr;
        if (!CreateNumberEdit(e, false, 3, parent, nullptr)) {
            for (auto& made : p->Edits)
                delete made.data();
            return false;
        }
        edit = e;
        QObject::connect(e, &QLineEdit::textChanged, e, [p, e](const QString& text) {
            if (p->Clamping || !p->OnEditChange)
                return;
            const QString clamped = ClampColorEditText(text);
            if (clamped != text) {
                p->Clamping = true;
                e->setText(clamped);
                p->Clamping = false;
            }
            p->OnEditChange(e);
        });
    }
    auto* panel = new plat::ColorField(parent);
    auto* bar = new plat::HueBar(parent);
    panel->hide();
    bar->hide();
    panel->SetColor(Qt::black);
    panel->SetCrossColor(Qt::white);
    bar->SetArrowColor(panel->CrossColor());
    bar->SetArrowWidth(5);
    panel->LinkHueBar(bar);
    panel->OnColorChanged = [p](const QColor& c) {
        if (p->OnColorChange)
            p->OnColorChange(FromQColor(c));
    };
    p->Panel = panel;
    p->TrackBar = bar;
    Controls().pickers.push_back(std::move(picker));
    slot = p;
    return true;
}

int PopupMenuCount() {
    return Controls().menus.Count();
}
int NumberEditCount() {
    return Controls().edits.Count();
}
int TimerCount() {
    return Controls().timers.Count();
}
int ColorPickerCount() {
    return LivePickerCount();
}

void FreeAuxiliaryObjects() {
    Controls().FreeAll();
}

void AddMenuItem(QMenu* menu, const QString& caption, int tag) {
    if (menu == nullptr)
        return;
    QAction* a = menu->addAction(caption);
    a->setData(tag);
}

int MenuItemTag(const QAction* item) {
    return item ? item->data().toInt() : 0;
}

void ApplyMenuStyle(QMenu* menu, int minItemWidth) {
    if (menu == nullptr)
        return;
    menu->setFont(MainFont(11, false));
    SkinMenu(menu);
    SetMenuItemMetrics(menu, minItemWidth, 0);
}

QPoint PopupMenuPosition(TSkin* skin, TSkinButton* control, bool rightSide) {
    if (skin == nullptr || control == nullptr)
        return {};
    const SkinRect& r = control->Rect;
    const QPoint local = rightSide ? QPoint(r.right + 1, r.top) : QPoint(r.left + 1, r.bottom);
    if (skin->Image)
        return skin->Image->mapToGlobal(local);
    return local;
}

namespace {

// One row height and one font for every level of a skinned menu.
constexpr int kMenuRowHeight = 19;

void SetRowHeightOfTree(QMenu* menu, int height) {
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            SetMenuItemMetrics(sub, 0, height);
            SetRowHeightOfTree(sub, height);
        }
    }
}

QAction* TrackInSkinLook(QMenu* menu, const QPoint& at, const QRect& avoid, int minWidth) {
    menu->setFont(MainFont(11, false));
    SkinMenu(menu);
    // Every item at least as wide as the control less 19 pixels and 19 pixels high, in
    // the submenus as high as in the first level.
    SetMenuItemMetrics(menu, minWidth > 0 ? minWidth - 19 : 0, kMenuRowHeight);
    SetRowHeightOfTree(menu, kMenuRowHeight);
    SetMenuMinWidth(minWidth);
    if (menu != Controls().languageMenu || !Controls().languageFont)
        SetMenuItemFontCallback([](QAction*, QFont& font) { font = MainFont(11, false); });
    else
        SetMenuItemFontCallback(Controls().languageFont);
    SetPopupMenuActive(1);
    QPointer<QMenu> guard(menu);
    QAction* picked = TrackPopupMenu(menu, at, avoid);
    SetPopupMenuActive(0);
    SetMenuItemFontCallback(nullptr);
    if (guard) {
        SetMenuItemMetrics(menu, 0, 0);
        SetRowHeightOfTree(menu, 0);
    }
    return picked;
}

QAction* TrackAtControl(QMenu* menu, TSkin* skin, TSkinButton* control, bool rightSide) {
    if (menu == nullptr || skin == nullptr || control == nullptr)
        return nullptr;
    const QPoint at = PopupMenuPosition(skin, control, rightSide);
    const SkinRect& r = control->Rect;
    QRect avoid(r.left, r.top, r.Width(), r.Height());
    if (skin->Image)
        avoid.moveTopLeft(skin->Image->mapToGlobal(avoid.topLeft()));
    MouseLeave(skin);
    return TrackInSkinLook(menu, at, avoid, r.Width());
}

}  // namespace

QAction* PopupMenuAtPoint(QMenu* menu, const QPoint& at) {
    if (menu == nullptr)
        return nullptr;
    return TrackInSkinLook(menu, at, QRect(), 0);
}

void PopupMenuAtControl(QMenu* menu, TSkin* skin, TSkinButton* control, bool rightSide) {
    TrackAtControl(menu, skin, control, rightSide);
}

void PopupMenuWithCallback(QMenu* menu, TSkin* skin, TSkinButton* control,
                           const MenuPickCallback& onPick, bool rightSide) {
    if (menu == nullptr || skin == nullptr || control == nullptr)
        return;
    if (menu == GetButtonConfigMenu())
        ApplyButtonMenuVisibility(menu, CurrentDeviceMenuAnswers());
    QPointer<QAction> picked = TrackAtControl(menu, skin, control, rightSide);
    // The pick runs after the menu has closed, as a posted menu command would.
    if (picked && IsLeafItem(picked) && onPick)
        onPick(picked, MenuItemTag(picked));
}

void SetLanguageMenu(QMenu* menu, std::function<void(QAction*, QFont&)> itemFont) {
    Controls().languageMenu = menu;
    Controls().languageFont = std::move(itemFont);
}

void HideChildControls(QWidget* owner) {
    if (owner == nullptr)
        return;
    for (QWidget* w : owner->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(owner))
            continue;
        if (IsPlaceableClass(w))
            w->hide();
    }
}

void PlaceControl(const QRect& rect, QWidget* control, bool focus, TColorRef fontColor,
                  TColorRef color) {
    if (control == nullptr)
        return;
    control->setGeometry(rect);
    if (IsPlaceableClass(control)) {
        SetPlainColors(control, fontColor, color);
    } else if (fontColor != kNoColor) {
        SetPlainColors(control, fontColor, kNoColor);
    }
    control->show();
    control->raise();
    if (focus)
        control->setFocus();
}

bool PlaceControlOnSkin(TSkin* skin, const QString& name, QWidget* control, TColorRef color,
                        TColorRef fontColor, bool focus) {
    if (control == nullptr)
        return false;
    TSkinButton* c = skin ? FindControl(skin, name) : nullptr;
    if (c == nullptr) {
        control->hide();
        return false;
    }
    QRect rect(c->Rect.left, c->Rect.top, c->Rect.Width(), c->Rect.Height());
    // The skin window's position, in the coordinates of the control's parent.
    if (skin->Image) {
        QWidget* parent = control->parentWidget();
        const QPoint topLeft = parent
                                   ? parent->mapFromGlobal(skin->Image->mapToGlobal(rect.topLeft()))
                                   : skin->Image->mapToGlobal(rect.topLeft());
        rect.moveTopLeft(topLeft);
    }
    const TSkinFont& captionFont = c->Fonts[0];
    QFont font = MainFont(captionFont.Size, (captionFont.Style & fsBold) != 0);
    font.setItalic((captionFont.Style & fsItalic) != 0);
    font.setUnderline((captionFont.Style & fsUnderline) != 0);
    control->setFont(font);
    if (qobject_cast<QLineEdit*>(control) != nullptr) {
        const int textHeight = QFontMetrics(font).boundingRect(QStringLiteral("jqglih")).height();
        if (textHeight > 0 && textHeight < rect.height()) {
            rect.setTop(rect.top() + (rect.height() - textHeight) / 2);
            rect.setHeight(textHeight);
        }
    }
    if (fontColor == kNoColor)
        fontColor = captionFont.Color;
    if (color == kNoColor)
        color = c->BaseColor;
    PlaceControl(rect, control, focus, fontColor, color);
    return true;
}

bool PlaceControlOnSkinAtPixel(TSkin* skin, const QString& name, QWidget* control, int x, int y,
                               bool focus) {
    if (control == nullptr)
        return false;
    TSkinButton* c = skin ? FindControl(skin, name) : nullptr;
    if (c == nullptr || !skin->Normal) {
        control->hide();
        return false;
    }
    const TColorRef pixel = skin->Normal->Pixel(c->Rect.left + x, c->Rect.top + y);
    return PlaceControlOnSkin(skin, name, control, pixel, kNoColor, focus);
}

void SetColorChooser(ColorChooser chooser) {
    Controls().colorChooser = std::move(chooser);
}

bool ChooseColor(int* rgb, int mode, unsigned char* extra) {
    const ColorChooser chooser = Controls().colorChooser;
    if (rgb == nullptr || !chooser)
        return false;
    int colour = *rgb;
    unsigned char extraCopy = extra ? *extra : 0;
    if (!chooser(&colour, mode, extra ? &extraCopy : nullptr))
        return false;
    const bool changed = colour != *rgb || (extra && extraCopy != *extra);
    if (!changed)
        return false;
    *rgb = colour;
    if (extra)
        *extra = extraCopy;
    return true;
}
