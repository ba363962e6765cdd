#include "controls/menu_skin.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <memory>
#include <vector>

#include "host/host_services.h"
#include "host/process_state.h"

namespace {

// The frame ring of a menu window (the dialog frame of the system look).
constexpr int kFrame = 3;
constexpr int kSeparatorHeight = 8;
constexpr int kMinItemHeight = 18;
constexpr int kTextLeft = 22;
constexpr int kTextRightGap = 12;
constexpr int kMaxLevels = 20;
constexpr char kMinItemWidthProperty[] = "harrowMinItemWidth";
constexpr char kItemHeightProperty[] = "harrowItemHeight";
constexpr char kSkinnedProperty[] = "harrowMenuSkinned";

QColor Color(TColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

int AlphaOf(int percent) {
    return std::clamp(percent, 0, 100) * 256 / 100;
}

struct MenuSkinState {
    bool installed = false;
    MenuSkinStyle style;
    int backAlpha = 256;
    int highlightAlpha = 256;
    QImage check, back, highlight;
    std::function<void(int)> trackingCallback;
    std::function<void(QAction*, QFont&)> fontCallback;
    int minWidth = 0;
    bool tracking = false;
    // Level backgrounds of the open menu windows (at most kMaxLevels).
    QHash<const QWidget*, QImage> levels;
    std::vector<QPointer<QMenu>> skinned;
    // The skinned menus' style and their show/hide watcher, made on first use. Menus hold
    // the style through a guarded pointer, so one that outlives the state falls back to
    // the application's style.
    std::unique_ptr<QProxyStyle> menuStyle;
    std::unique_ptr<QObject> watcher;
};

MenuSkinState& SkinState() {
    return ProcessState::Current().Slot<MenuSkinState>();
}

QString VisibleText(const QString& text) {
    QString t = text.section(QLatin1Char('\t'), 0, 0);
    QString out;
    out.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&') && i + 1 < t.size())
            ++i;
        out += t[i];
    }
    return out;
}

void DrawMixed(QPainter* p, const QRect& r, const QImage& picture, int alpha) {
    if (alpha <= 0)
        return;
    p->save();
    if (alpha < 256)
        p->setOpacity(alpha / 256.0);
    p->drawImage(r, picture);
    p->restore();
}

class SkinMenuStyle final : public QProxyStyle {
public:
    SkinMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuPanelWidth:
                return kFrame;
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuDesktopFrameWidth:
                return 0;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || item == nullptr)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {kTextLeft, kSeparatorHeight};
        QFont font = item->font;
        if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
            font.setBold(true);
        const QFontMetrics fm(font);
        int h = std::max(fm.height() + 4, kMinItemHeight);
        int w = fm.horizontalAdvance(VisibleText(item->text)) + kTextLeft + kTextRightGap + 13;
        if (widget != nullptr) {
            const int fixed = widget->property(kItemHeightProperty).toInt();
            if (fixed > 0)
                h = fixed;
            w = std::max(w, widget->property(kMinItemWidthProperty).toInt());
        }
        return {w, h};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        if (element != PE_PanelMenu && element != PE_FrameMenu) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
            return;
        }
        const MenuSkinState& s = SkinState();
        const QRect r = widget ? widget->rect() : option->rect;
        if (element == PE_PanelMenu) {
            const QImage bg = s.levels.value(widget);
            if (!bg.isNull())
                p->drawImage(r.topLeft(), bg);
            else
                p->fillRect(r, Color(s.style.BackColor));
            return;
        }
        p->save();
        p->setPen(Color(s.style.FrameColor));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        if (element == CE_MenuEmptyArea)
            return;  // the panel is already there
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        const MenuSkinState& s = SkinState();
        const MenuSkinStyle& st = s.style;
        const QRect r = item->rect;
        p->save();
        const QImage bg = s.levels.value(widget);
        if (!bg.isNull())
            p->drawImage(r, bg, r);
        else
            p->fillRect(r, Color(st.BackColor));

        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            p->setPen(Color(st.FrameColor));
            const int y = r.top() + r.height() / 2;
            p->drawLine(r.left() + 1, y, r.right() - 1, y);
            p->restore();
            return;
        }

        const bool enabled = (item->state & State_Enabled) != 0;
        const bool selected = (item->state & State_Selected) != 0;
        const bool isDefault = item->menuItemType == QStyleOptionMenuItem::DefaultItem;
        TColorRef text = st.ItemTextColor;
        if (isDefault)
            text = st.DefaultTextColor;
        if (!enabled)
            text = st.DisabledTextColor;
        else if (selected)
            text = st.HighlightTextColor;

        if (selected && s.highlightAlpha > 0) {
            if (!s.highlight.isNull()) {
                DrawMixed(p, r, s.highlight, s.highlightAlpha);
            } else {
                const QRect bar = r.adjusted(0, 0, -1, -1);
                p->save();
                if (s.highlightAlpha < 256)
                    p->setOpacity(s.highlightAlpha / 256.0);
                p->setPen(Color(st.HighlightBorderColor));
                p->setBrush(Color(st.HighlightFillColor));
                p->drawRect(bar);
                p->restore();
                if (s.highlightAlpha < 256 && st.HighlightBorderColor != st.HighlightFillColor) {
                    p->setPen(Color(st.HighlightBorderColor));
                    p->setBrush(Qt::NoBrush);
                    p->drawRect(bar);
                }
            }
        }

        const QColor textColor = Color(text);
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            const int cx = r.right() - 10;
            const int cy = r.top() + r.height() / 2;
            const QPoint tri[3] = {{cx - 3, cy - 4}, {cx + 1, cy}, {cx - 3, cy + 4}};
            p->setPen(Qt::NoPen);
            p->setBrush(textColor);
            p->drawPolygon(tri, 3);
        }
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
            const QRect box(r.left() + 2, r.top() + (r.height() - 16) / 2, 16, 16);
            if (!s.check.isNull()) {
                p->drawImage(box, s.check);
            } else {
                QPen pen(textColor, 3);
                pen.setCapStyle(Qt::FlatCap);
                p->setPen(pen);
                p->setRenderHint(QPainter::Antialiasing, false);
                const QPoint mark[3] = {box.topLeft() + QPoint(3, 8), box.topLeft() + QPoint(6, 11),
                                        box.topLeft() + QPoint(12, 4)};
                p->drawPolyline(mark, 3);
            }
        }

        QFont font = item->font;
        if (isDefault)
            font.setBold(true);
        p->setFont(font);
        p->setPen(textColor);
        const QRect textRect(r.left() + kTextLeft, r.top(), r.width() - kTextLeft - kTextRightGap,
                             r.height());
        p->drawText(textRect,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                    item->text.section(QLatin1Char('\t'), 0, 0));
        p->restore();
    }
};

QProxyStyle* Style() {
    MenuSkinState& s = SkinState();
    if (!s.menuStyle)
        s.menuStyle = std::make_unique<SkinMenuStyle>();
    return s.menuStyle.get();
}

// Composes a menu window's level background when the style asks for one: the back
// picture or colour, mixed with a blurred copy of the screen behind by the opacity.
QImage ComposeLevel(QMenu* menu) {
    const MenuSkinState& s = SkinState();
    if (s.backAlpha >= 256 && s.back.isNull())
        return {};
    const QRect g = menu->geometry();
    if (g.isEmpty())
        return {};
    QImage composed(g.size(), QImage::Format_RGB888);
    if (!s.back.isNull()) {
        QPainter p(&composed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(composed.rect(), s.back);
    } else {
        composed.fill(Color(s.style.BackColor));
    }
    if (s.backAlpha >= 256)
        return composed;
    QScreen* screen = menu->screen();
    if (screen == nullptr)
        return composed;
    const QRect sg = screen->geometry();
    // Where the session gives no picture of the screen (Wayland), the menu is opaque.
    const QImage behind =
        screen->grabWindow(0, g.x() - sg.x(), g.y() - sg.y(), g.width(), g.height()).toImage();
    if (behind.isNull() || behind.size() != g.size())
        return composed;
    return MixPictures(composed, BoxBlur(behind.convertToFormat(QImage::Format_RGB888), 5),
                       s.backAlpha);
}

class MenuWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr)
            return false;
        MenuSkinState& s = SkinState();
        if (event->type() == QEvent::Show) {
            if (s.installed && s.levels.size() < kMaxLevels) {
                const QImage level = ComposeLevel(menu);
                if (!level.isNull())
                    s.levels.insert(menu, level);
            }
            const QRect g = menu->geometry();
            int itemHeight = 0;
            for (QAction* a : menu->actions()) {
                if (a->isVisible() && !a->isSeparator()) {
                    itemHeight = menu->actionGeometry(a).height();
                    break;
                }
            }
            DebugLog(QStringLiteral("[Menu] shown %1 at %2,%3 size %4x%5 item %6")
                         .arg(menu->objectName())
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(itemHeight));
        } else if (event->type() == QEvent::Hide) {
            s.levels.remove(menu);
        }
        return false;
    }
};

QObject* Watcher() {
    MenuSkinState& s = SkinState();
    if (!s.watcher)
        s.watcher = std::make_unique<MenuWatcher>();
    return s.watcher.get();
}

void ApplyFonts(QMenu* menu) {
    const MenuSkinState& s = SkinState();
    if (!s.fontCallback)
        return;
    for (QAction* a : menu->actions()) {
        QFont font = menu->font();
        s.fontCallback(a, font);
        a->setFont(font);
        if (a->menu())
            ApplyFonts(a->menu());
    }
}

}  // namespace

void RemeasureMenu(QMenu* menu) {
    if (menu == nullptr)
        return;
    // A style change is what makes a menu lay its items out again.
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(menu, &change);
}

void SetMenuItemMetrics(QMenu* menu, int minItemWidth, int itemHeight) {
    if (menu == nullptr)
        return;
    menu->setProperty(kMinItemWidthProperty, std::max(0, minItemWidth));
    menu->setProperty(kItemHeightProperty, std::max(0, itemHeight));
    RemeasureMenu(menu);
}

QImage BoxBlur(const QImage& source, int radius) {
    if (source.isNull() || radius <= 0)
        return source;
    const QImage in = source.convertToFormat(QImage::Format_RGB888);
    const int w = in.width();
    const int h = in.height();
    // Two passes of a running sum: horizontal, then vertical; each window clipped at the
    // edges, so a pixel is the average of the part of its square that lies inside.
    std::vector<int> tmp(static_cast<std::size_t>(w) * h * 3);
    std::vector<int> counts(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* row = in.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius);
            const int x1 = std::min(w - 1, x + radius);
            int sum[3] = {0, 0, 0};
            for (int k = x0; k <= x1; ++k) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += row[k * 3 + c];
            }
            for (int c = 0; c < 3; ++c)
                tmp[(static_cast<std::size_t>(y) * w + x) * 3 + c] = sum[c];
            counts[static_cast<std::size_t>(y) * w + x] = x1 - x0 + 1;
        }
    }
    QImage out(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        const int y0 = std::max(0, y - radius);
        const int y1 = std::min(h - 1, y + radius);
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            int n = 0;
            for (int k = y0; k <= y1; ++k) {
                const std::size_t i = static_cast<std::size_t>(k) * w + x;
                for (int c = 0; c < 3; ++c)
                    sum[c] += tmp[i * 3 + c];
                n += counts[i];
            }
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<uchar>(sum[c] / n);
        }
    }
    return out;
}

QImage MixPictures(const QImage& picture, const QImage& below, int alpha) {
    if (alpha <= 0 || picture.isNull())
        return below;
    if (alpha >= 256 || below.isNull() || below.size() != picture.size())
        return picture;
    const QImage a = picture.convertToFormat(QImage::Format_RGB888);
    const QImage b = below.convertToFormat(QImage::Format_RGB888);
    QImage out(a.size(), QImage::Format_RGB888);
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        uchar* po = out.scanLine(y);
        for (int i = 0; i < a.width() * 3; ++i)
            po[i] = static_cast<uchar>((alpha * pa[i] + (256 - alpha) * pb[i]) >> 8);
    }
    return out;
}

QImage LoadMenuPicture(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    QImageReader reader(path, suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
                                  ? QByteArray("jpeg")
                                  : QByteArray("bmp"));
    QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    return image.convertToFormat(QImage::Format_RGB888);
}

bool InstallMenuSkin(const MenuSkinStyle& style) {
    MenuSkinState& s = SkinState();
    s.style = style;
    s.backAlpha = AlphaOf(style.BackOpacity);
    s.highlightAlpha = AlphaOf(style.HighlightOpacity);
    s.check = LoadMenuPicture(style.CheckBitmapFile);
    s.back = LoadMenuPicture(style.BackBitmapFile);
    s.highlight = LoadMenuPicture(style.HighlightBitmapFile);
    s.installed = Style() != nullptr;
    return s.installed;
}

void RemoveMenuSkin() {
    MenuSkinState& s = SkinState();
    s.installed = false;
    s.check = s.back = s.highlight = QImage();
    s.levels.clear();
    for (const QPointer<QMenu>& m : s.skinned) {
        if (m) {
            m->setStyle(nullptr);
            m->removeEventFilter(Watcher());
            m->setProperty(kSkinnedProperty, QVariant());
        }
    }
    s.skinned.clear();
}

bool IsMenuSkinInstalled() {
    return SkinState().installed;
}

const MenuSkinStyle& CurrentMenuSkin() {
    return SkinState().style;
}

void SetMenuTrackingCallback(std::function<void(int)> callback) {
    SkinState().trackingCallback = std::move(callback);
}

void SetMenuItemFontCallback(std::function<void(QAction*, QFont&)> callback) {
    SkinState().fontCallback = std::move(callback);
}

void SetMenuMinWidth(int controlWidth) {
    SkinState().minWidth = std::max(0, controlWidth);
}

void SkinMenu(QMenu* menu) {
    MenuSkinState& s = SkinState();
    if (menu == nullptr || !s.installed)
        return;
    if (!menu->property(kSkinnedProperty).toBool()) {
        menu->setProperty(kSkinnedProperty, true);
        menu->setStyle(Style());
        menu->installEventFilter(Watcher());
        s.skinned.emplace_back(menu);
    }
    for (QAction* a : menu->actions()) {
        if (a->menu())
            SkinMenu(a->menu());
    }
}

namespace {

// Where a menu of this size opens at `at` without covering `avoid`: below (at `at`),
// above, right of, or left of the rectangle, the first that fits the screen.
QPoint PlaceBeside(const QSize& size, const QPoint& at, const QRect& avoid) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || avoid.isEmpty())
        return at;
    const QRect area = screen->availableGeometry();
    const auto fits = [&](const QPoint& p) { return area.contains(QRect(p, size)); };
    const int x =
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y =
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    const QPoint candidates[] = {
        {x, at.y()},
        {x, avoid.top() - size.height()},
        {avoid.right() + 1, y},
        {avoid.left() - size.width(), y},
    };
    for (const QPoint& p : candidates) {
        if (fits(p))
            return p;
    }
    return at;
}

}  // namespace

QAction* TrackPopupMenu(QMenu* menu, const QPoint& at, const QRect& avoid) {
    if (menu == nullptr)
        return nullptr;
    MenuSkinState& s = SkinState();
    if (s.trackingCallback)
        s.trackingCallback(1);
    s.levels.clear();
    s.tracking = true;
    SkinMenu(menu);
    ApplyFonts(menu);
    QPointer<QMenu> guard(menu);
    const int oldMin = menu->property(kMinItemWidthProperty).toInt();
    if (s.minWidth > 0)
        menu->setProperty(kMinItemWidthProperty, std::max(oldMin, s.minWidth - 2 * kFrame));
    RemeasureMenu(menu);
    QAction* picked = menu->exec(PlaceBeside(menu->sizeHint(), at, avoid));
    if (guard) {
        menu->setProperty(kMinItemWidthProperty, oldMin);
        RemeasureMenu(menu);
    }
    s.tracking = false;
    s.minWidth = 0;
    if (s.trackingCallback)
        s.trackingCallback(0);
    return picked;
}
