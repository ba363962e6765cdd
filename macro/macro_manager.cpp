#include "macro/macro_manager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "components/CenterEdit.h"
#include "controls/file_choice.h"
#include "controls/host_controls.h"
#include "controls/keyboard_hook.h"
#include "controls/list_scroll_bars.h"
#include "controls/menu_skin.h"
#include "core/action_catalogue.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "macro/macro_editor.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_surface.h"

namespace {

constexpr TColorRef kWhite = 0xFFFFFF;
constexpr TColorRef kSilver = 0xC0C0C0;
constexpr TColorRef kGrey = 0x808080;
constexpr TColorRef kDark = 0x4B4B4B;
using core::kRowDeleteMacroContent;
using core::kRowInsertCaption;
using core::kRowPlaybackCaption;
using core::kRowSelectMacroFirst;
using core::kRowStart;
using core::kRowStop;
using core::kRowSureDeleteMacro;
constexpr int kTagRole = Qt::UserRole + 1;
const QString kFuchsia = QStringLiteral("#FF00FF");
constexpr int kInsertModeRows[4] = {142, 143, 196, 197};

struct CaptionRow {
    const char* name;
    int row;
    int size;
    int alignment = 0;  // 0 centred, -1 left (the options beside their radio buttons)
};
const CaptionRow kManagerCaptions[] = {
    {"Caption Macro Select", 185, 10},
    {"Caption Macro Name", 158, 10},
    {"Caption Macro Data", 159, 10},
    {"Caption Delay Time", 186, 8},
    {"Caption Record Mode", 187, 8},
    {"Caption Key SeqEx NO", 188, 8},
    {"Caption Key SeqEx Device", 189, 8},
    {"Caption Key SeqEx Action", 190, 8},
    {"Caption Key SeqEx Key", 191, 8},
    {"Caption Insert Option", 184, 10},
    {"Caption Delay On", 160, 8, -1},
    {"Caption Delay Off", 161, 8, -1},
    {"Caption Delay Fixed", 162, 8, -1},
    {"Caption Record Before", 142, 8, -1},
    {"Caption Record After", 143, 8, -1},
    {"Caption Edit Times", 163, 8, -1},
    {"Caption BUTTON_LoopTimes_Until_Press", 164, 8, -1},
    {"Caption BUTTON_LoopTimes_Until_Release", 165, 8, -1},
};
const CaptionRow kSelectorCaptions[] = {
    {"Caption Macro Select", 193, 10},
    {"Caption Repeat Times", 163, 8, -1},
    {"Caption Repeat Always", 164, 8, -1},
    {"Caption Repeat Break", 165, 8, -1},
};
const char* const kDelayRadios[3] = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF",
                                     "BUTTON_Delay_ON_FIXED"};
const CaptionRow kInsertCaptions[] = {
    {"Caption Delay On", 160, 8, -1},
    {"Caption Delay Off", 161, 8, -1},
    {"Caption Delay Fixed", 162, 8, -1},
};
const char* const kRecordRadios[2] = {"Record Before", "Record After"};
const char* const kManagerLoops[3] = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",
                                      "BUTTON_LoopTimes_Until_Release"};
const char* const kSelectorLoops[3] = {"Repeat Times", "Repeat Always", "Repeat Break"};
// Context-menu items: row, object name; mouse submenu rows 148..152 and 153..155.
constexpr uint16_t kMouseMasks[5] = {core::kMouseLeft, core::kMouseRight, core::kMouseMiddle,
                                     core::kMouseForward, core::kMouseBackward};
const char* const kMouseNames[5] = {"Left", "Right", "Middle", "Forward", "Backward"};
const char* const kMouseWhat[3] = {"Down", "Up", "Click"};

QString Text(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
QString L(const char* s) {
    return QLatin1String(s);
}

// The menu shows names as they are: no accelerators, no separators.
QString MenuCaption(const std::u16string& name) {
    QString text = Text(name);
    text.replace(QLatin1String("&"), QLatin1String("&&"));
    if (text == QLatin1String("-"))
        text = QStringLiteral("-&");
    return text;
}

// The device and action pictures of the rows.
void DrawDeviceIcon(QPainter& g, const QRect& r, core::EventRowKind kind) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.2));
    g.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(r).center();
    switch (kind) {
        case core::EventRowKind::kKeyPress:
        case core::EventRowKind::kKeyRelease: {
            const QRectF k(c.x() - 12, c.y() - 6, 24, 12);
            g.drawRoundedRect(k, 2, 2);
            for (int i = 0; i < 4; ++i)
                g.drawPoint(QPointF(k.left() + 4 + i * 5, k.top() + 4));
            g.drawLine(QPointF(k.left() + 6, k.bottom() - 3),
                       QPointF(k.right() - 6, k.bottom() - 3));
            break;
        }
        case core::EventRowKind::kMousePress:
        case core::EventRowKind::kMouseRelease:
            g.drawRoundedRect(QRectF(c.x() - 5, c.y() - 8, 10, 16), 5, 5);
            g.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() - 2));
            break;
        case core::EventRowKind::kDelay:
            g.drawEllipse(c, 7, 7);
            g.drawLine(c, QPointF(c.x(), c.y() - 5));
            g.drawLine(c, QPointF(c.x() + 4, c.y()));
            break;
    }
    g.restore();
}

void DrawActionIcon(QPainter& g, const QRect& r, core::EventRowKind kind) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(r).center();
    const bool down =
        kind == core::EventRowKind::kKeyPress || kind == core::EventRowKind::kMousePress;
    if (kind == core::EventRowKind::kDelay) {
        g.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.2));
        g.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        g.drawLine(QPointF(c.x() - 5, c.y() - 3), QPointF(c.x() - 5, c.y() + 3));
        g.drawLine(QPointF(c.x() + 5, c.y() - 3), QPointF(c.x() + 5, c.y() + 3));
    } else {
        g.setPen(Qt::NoPen);
        g.setBrush(down ? QColor(0xE0, 0x30, 0x30) : QColor(0x40, 0xB0, 0x60));
        const double s = down ? 1 : -1;
        const QPointF tri[3] = {
            {c.x() - 5, c.y() - 3 * s}, {c.x() + 5, c.y() - 3 * s}, {c.x(), c.y() + 4 * s}};
        g.drawPolygon(tri, 3);
    }
    g.restore();
}

// The event list's rows: number, device, action and text columns from the skin's markers.
class EventRowDelegate : public QStyledItemDelegate {
public:
    EventRowDelegate(QObject* parent, std::array<QRect, 4> columns, int rowHeight)
        : QStyledItemDelegate(parent), columns_(columns), rowHeight_(rowHeight) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(columns_[3].right(), rowHeight_);
    }
    void paint(QPainter* g, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        g->save();
        // Selected rows: a third of the way towards a light blue.
        g->fillRect(
            r, selected ? QColor((172 * 0x20 + 13944) / 256, (172 * 0x20 + 16968) / 256,
                                 (172 * 0x24 + 20160) / 256)
                        : (index.row() % 2 ? QColor(0x26, 0x26, 0x2B) : QColor(0x20, 0x20, 0x24)));
        const auto kind = static_cast<core::EventRowKind>(index.data(kTagRole).toUInt() & 0xFFFF);
        auto column = [&](int i) {
            return QRect(r.left() + columns_[i].left(), r.top(), columns_[i].width(), r.height());
        };
        g->setPen(QColor(0xC0, 0xC0, 0xC0));
        g->setFont(option.font);
        g->drawText(column(0), Qt::AlignCenter, QString::number(index.row() + 1));
        DrawDeviceIcon(*g, column(1), kind);
        DrawActionIcon(*g, column(2), kind);
        QRect text = column(3).adjusted(4, 0, 0, 0);
        text.setRight(std::min(text.right(), r.right()));
        g->setPen(QColor(0xFF, 0xFF, 0xFF));
        g->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        if (option.state & QStyle::State_HasFocus) {
            g->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
            g->drawRect(r.adjusted(0, 0, -1, -1));
        }
        g->restore();
    }

private:
    std::array<QRect, 4> columns_;
    int rowHeight_;
};

// The delay editor: Escape gives the row its old value back.
class DelayEdit final : public QLineEdit {
public:
    DelayEdit(QWidget* parent, std::function<void()> onEscape)
        : QLineEdit(parent), onEscape_(std::move(onEscape)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            onEscape_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> onEscape_;
};

// Sees every press and key of the application while a macro manager is open.
class WindowFilter final : public QObject {
public:
    using Press = std::function<void(QWidget*, Qt::MouseButton, const QPoint&)>;
    using Key = std::function<bool(QObject*, int)>;
    WindowFilter(Press press, Key key) : press_(std::move(press)), key_(std::move(key)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType()) {
            // A press a widget leaves comes again for its parent: it counts once.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->timestamp() == lastPress_ && mouse->timestamp() != 0)
                return false;
            lastPress_ = mouse->timestamp();
            press_(static_cast<QWidget*>(watched), mouse->button(),
                   mouse->globalPosition().toPoint());
        } else if (type == QEvent::KeyPress) {
            return key_(watched, static_cast<QKeyEvent*>(event)->key());
        }
        return false;
    }

private:
    Press press_;
    Key key_;
    quint64 lastPress_ = 0;
};

QListWidget* MakeList(QWidget* parent, const char* name, bool multi) {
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

void Label(TSkin* page, const CaptionRow& c) {
    SetCaptionUniform(page, L(c.name), GetLanguageText(c.row), c.alignment, c.size, kWhite, 0, true,
                      true, false, SkinRect{});
}

void Button(TSkin* page, const char* name, const QString& text) {
    SetCaptionFourColors(page, L(name), text, 0, 11, kSilver, kWhite, kWhite, kDark, fsBold, false,
                         false, false, SkinRect{});
}

int RowOfNumber(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

TMacroPage::TMacroPage(TFormSetup* form, core::MacroStore& store, const core::SystemKeyNames& names)
    : form_(form), store_(store), names_(names) {
    TntListBoxMacro = MakeList(form, "TntListBoxMacro", false);
    TntListBoxMacroData = MakeList(form, "TntListBoxMacroData", true);
    TntEditMacroName = new QLineEdit(form);
    TntEditMacroName->setObjectName(QStringLiteral("TntEditMacroName"));
    TntEditMacroName->setFrame(false);
    TntEditMacroName->setMaxLength(static_cast<int>(core::MacroRecord::kMaxNameLength));
    TntEditMacroName->setContextMenuPolicy(Qt::NoContextMenu);
    TntEditMacroName->hide();
    TntEditDelayTime = new DelayEdit(form, [this] { CloseDelayEditor(false); });
    TntEditDelayTime->setObjectName(QStringLiteral("TntEditDelayTime"));
    // A box no taller than the text: no frame and no padding, window text on window.
    TntEditDelayTime->setFrame(false);
    TntEditDelayTime->setTextMargins(0, 0, 0, 0);
    TntEditDelayTime->setStyleSheet(QStringLiteral("QLineEdit{padding:0;margin:0}"));
    {
        QPalette p = TntEditDelayTime->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        p.setColor(QPalette::Text, p.color(QPalette::WindowText));
        TntEditDelayTime->setPalette(p);
    }
    TntEditDelayTime->setContextMenuPolicy(Qt::NoContextMenu);
    TntEditDelayTime->hide();
    CenterEditFixedDelay = new TCenterEdit(form);
    CenterEditFixedDelay->setObjectName(QStringLiteral("CenterEditFixedDelay"));
    CenterEditFixedDelay->setFrame(false);
    CenterEditFixedDelay->setMaxLength(4);
    CenterEditFixedDelay->SetDigitFilter(true);
    CenterEditFixedDelay->setContextMenuPolicy(Qt::NoContextMenu);
    CenterEditFixedDelay->hide();
    TntPopupMenuMacroEdit = new QMenu(form);
    TntPopupMenuMacroEdit->setObjectName(QStringLiteral("TntPopupMenuMacroEdit"));
    TntPopupMenuMacroInsert = new QMenu(form);
    TntPopupMenuMacroInsert->setObjectName(QStringLiteral("TntPopupMenuMacroInsert"));
    for (int tag = 0; tag < 4; ++tag)
        AddMenuItem(TntPopupMenuMacroInsert, GetLanguageText(kInsertModeRows[tag]), tag);
    ApplyMenuStyle(TntPopupMenuMacroInsert, 0);
    for (TCenterEdit** box : {&CenterEditFixedDelay1, &CenterEditInsertDelay}) {
        *box = new TCenterEdit(form);
        (*box)->setFrame(false);
        (*box)->setMaxLength(4);
        (*box)->SetDigitFilter(true);
        (*box)->setContextMenuPolicy(Qt::NoContextMenu);
        (*box)->hide();
    }
    CenterEditFixedDelay1->setObjectName(QStringLiteral("CenterEditFixedDelay1"));
    CenterEditInsertDelay->setObjectName(QStringLiteral("CenterEditInsertDelay"));
    CenterEditInsertDelay->setText(QStringLiteral("20"));
    for (TCenterEdit* box : {CenterEditFixedDelay1, CenterEditInsertDelay}) {
        QObject::connect(box, &QLineEdit::textChanged, form, [this, box] {
            if (loading_ || page_ == nullptr)
                return;
            if (auto fixed = core::ClampNumberBox(box->text().toStdU16String(), 1, 1000))
                box->setText(QString::number(*fixed));
            if (box == CenterEditFixedDelay1)
                insertHeader_.fixedDelay = RowOfNumber(box->text(), 1);
        });
    }

    QObject::connect(TntListBoxMacro, &QListWidget::itemClicked, form,
                     [this](QListWidgetItem* item) { SelectMacro(TntListBoxMacro->row(item)); });
    QObject::connect(TntListBoxMacro, &QListWidget::itemDoubleClicked, form,
                     [this](QListWidgetItem* item) { StartNameEdit(TntListBoxMacro->row(item)); });
    QObject::connect(TntEditMacroName, &QLineEdit::textEdited, form, [this] { NameChanged(); });
    QObject::connect(TntEditMacroName, &QLineEdit::returnPressed, form, [this] { CommitName(); });
    QObject::connect(TntListBoxMacroData, &QListWidget::itemSelectionChanged, form, [this] {
        if (!loading_)
            UpdateCommands();
    });
    QObject::connect(
        TntListBoxMacroData, &QListWidget::itemDoubleClicked, form,
        [this](QListWidgetItem* item) { OpenDelayEditor(TntListBoxMacroData->row(item)); });
    TntListBoxMacroData->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(TntListBoxMacroData, &QWidget::customContextMenuRequested, form,
                     [this](const QPoint& at) { ShowContextMenu(at); });
    QObject::connect(TntEditDelayTime, &QLineEdit::returnPressed, form,
                     [this] { CloseDelayEditor(true); });
    QObject::connect(TntEditDelayTime, &QLineEdit::editingFinished, form,
                     [this] { CloseDelayEditor(true); });
    QObject::connect(CenterEditFixedDelay, &QLineEdit::textChanged, form, [this] {
        if (loading_ || page_ == nullptr)
            return;
        if (auto fixed =
                core::ClampNumberBox(CenterEditFixedDelay->text().toStdU16String(), 1, 1000))
            CenterEditFixedDelay->setText(QString::number(*fixed));
        EditBuffer().fixedDelay = RowOfNumber(CenterEditFixedDelay->text(), 1);
    });
    QObject::connect(form->CenterEditRepeat, &QLineEdit::textChanged, form, [this] {
        if (!loading_ && page_ != nullptr && mode_ == kSetupMacroManager)
            if (auto fixed =
                    core::ClampNumberBox(form_->CenterEditRepeat->text().toStdU16String(), 1, 255))
                form_->CenterEditRepeat->setText(QString::number(*fixed));
    });
    SkinListBoxScrollBars(TntListBoxMacro);
    SkinListBoxScrollBars(TntListBoxMacroData);
    chooseFile_ = [form](bool save, const QString& suggested) {
        return ChooseFile(form, {FileKind::Macro, save, QStringLiteral("Macro (*.macro)"),
                                 save ? suggested + QStringLiteral(".macro") : QString(),
                                 QStringLiteral("macro"), QString()});
    };
}

TMacroPage::~TMacroPage() {
    if (recording_)
        SetKeyboardHook(false);
    store_.SetView(nullptr);
    store_.SetEditorOpen(false);
}

int TMacroPage::Selected() const {
    const int row = TntListBoxMacro->currentRow();
    return TntListBoxMacro->currentItem() != nullptr &&
                   TntListBoxMacro->currentItem()->isSelected() && row >= 0 && row < store_.Count()
               ? row
               : -1;
}

void TMacroPage::ClearItems() {
    TntListBoxMacro->clear();
}
void TMacroPage::AddItem(const std::u16string& name) {
    TntListBoxMacro->addItem(Text(name));
}
void TMacroPage::SetItem(int index, const std::u16string& name) {
    if (QListWidgetItem* item = TntListBoxMacro->item(index))
        item->setText(Text(name));
}
void TMacroPage::RemoveItem(int index) {
    delete TntListBoxMacro->takeItem(index);
}
void TMacroPage::ShowEditBufferName(const std::u16string& name) {
    TntEditMacroName->setText(Text(name));
}
void TMacroPage::MacroNamesChanged() {
    RebuildMacroMenu();
}
void TMacroPage::StoreAdopted() {
    form_->RefreshMacroDialog(false);
}

void TMacroPage::Refresh() {
    if (page_ == nullptr)
        return;
    // What is being typed or edited goes into the store first.
    CloseDelayEditor(true);
    if (mode_ == kSetupMacroManager && !recording_ && Selected() >= 0)
        WriteBack();
    const bool typing = TntEditMacroName->hasFocus();
    const QString typed = TntEditMacroName->text();
    const int selected = Selected();
    snapshotTaken_ = false;
    insertRun_ = false;
    ClearItems();
    for (int i = 0; i < store_.Count(); ++i)
        AddItem(store_.Slot(i).Name());
    RebuildMacroMenu();
    if (insertOpen_)
        CloseInsert();
    if (recording_)
        StartStopRecording(false);
    const std::u16string name = EditBuffer().Name();
    int found = selected >= 0 && selected < store_.Count() && store_.Slot(selected).Name() == name
                    ? selected
                    : store_.FindMacroByName(name);
    SetCaption(page_, QStringLiteral("Macro Select"), QString());
    SetCaption(page_, QStringLiteral("Macro_Select"), QString());
    SelectMacro(found);
    if (typing) {
        TntEditMacroName->setText(typed);
        NameChanged();
    }
}

bool TMacroPage::Build(TSkin* page, int mode, const core::MacroRecord& record) {
    page_ = page;
    mode_ = mode;
    recording_ = false;
    insertIndex_ = -1;
    store_.SetView(this);
    store_.SetEditorOpen(true);
    inPlaceRow_ = -1;
    if (mode == kSetupMacroManager && !pressFilter_) {
        pressFilter_ = std::make_unique<WindowFilter>(
            [this](QWidget* target, Qt::MouseButton button, const QPoint& at) {
                WindowPress(target, button, at);
            },
            [this](QObject* watched, int key) {
                if (watched != TntEditMacroName || key != Qt::Key_Escape)
                    return false;
                RevertName();
                return true;
            });
        qApp->installEventFilter(pressFilter_.get());
    }
    EditBuffer() = record;
    // A button that never had a macro brings a bare header: it gets a new macro's options.
    core::MacroRecord& eb = EditBuffer();
    if (eb.loopTimes == 0 && eb.loopUntilPressed == 0 && eb.loopUntilReleased == 0) {
        const core::MacroRecord fresh = core::MacroRecord::New();
        eb.loopCount = fresh.loopCount;
        eb.recordOptions = fresh.recordOptions;
        eb.fixedDelay = fresh.fixedDelay;
        eb.loopTimes = fresh.loopTimes;
    }
    store_.LoadStore(true);
    if (mode == kSetupMacroSelect && store_.Count() == 0)
        return false;
    RebuildMacroMenu();
    if (mode == kSetupMacroManager)
        BuildManager();
    else
        BuildSelector();
    const int found = store_.FindMacroByName(EditBuffer().Name());
    SetCaption(page_, QStringLiteral("Macro Select"),
               found >= 0 ? Text(EditBuffer().Name()) : QString());
    SetCaption(page_, QStringLiteral("Macro_Select"),
               found >= 0 ? Text(EditBuffer().Name()) : QString());
    SelectMacro(found);
    form_->RefreshMacroDialog(true);
    return true;
}

void TMacroPage::BuildManager() {
    // Markers give places and sizes only; they must not take the clicks of what they cover.
    for (const char* marker :
         {"Page Insert Option", "BUTTON_List_MacroName ItemHeight",
          "BUTTON_List_key_sequence_ex_No", "BUTTON_List_key_sequence_ex_Device",
          "BUTTON_List_key_sequence_ex_Action", "BUTTON_List_key_sequence_ex_Key"})
        SetControlVisible(page_, L(marker), false);
    for (const CaptionRow& c : kManagerCaptions)
        Label(page_, c);
    for (const char* name : {"BUTTON_Start_Record", "BUTTON_Delay_ON_OFF", "Macro_Item_Insert"})
        MakeCheckBox(page_, L(name), -1, false);
    for (const char* name : kDelayRadios)
        MakeCheckBox(page_, L(name), 1, false);
    for (const char* name : kRecordRadios)
        MakeCheckBox(page_, L(name), 2, false);
    for (const char* name : kManagerLoops)
        MakeCheckBox(page_, L(name), 3, false);
    Button(page_, "BUTTON_Start_Record", GetLanguageText(kRowStart));
    SetCaptionFourColors(page_, QStringLiteral("Macro_Select"), QString(), 0, 11, kSilver, kWhite,
                         kWhite, kGrey, fsBold, false, false, false, SkinRect{});
    SetCaption(page_, QStringLiteral("Edit_Macro_Name"), QString());
    permanentNameBox_ = FindControl(page_, QStringLiteral("Edit_Macro_Name")) != nullptr;
    SetCaption(page_, QStringLiteral("Edit_Times"), QString());
    SetCaption(page_, QStringLiteral("Edit_Fixed_Delay"), QString());
    SetCaptionUniform(page_, QStringLiteral("Caption Edit Delay"), QStringLiteral("ms"), 0, 8,
                      kWhite, 0, true, false, false, SkinRect{});

    TSkinButton* nameRow = FindControl(page_, QStringLiteral("BUTTON_List_MacroName ItemHeight"));
    const int nameHeight = nameRow && nameRow->Rect.Height() > 0 ? nameRow->Rect.Height() : 16;
    TntListBoxMacro->setStyleSheet(
        TntListBoxMacro->styleSheet() +
        QStringLiteral("QListWidget::item{height:%1px;padding-left:4px}").arg(nameHeight));
    PlaceControlOnSkin(page_, QStringLiteral("BUTTON_List_MacroName"), TntListBoxMacro, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Macro_Name"), TntEditMacroName, kNoColor,
                       kNoColor, false);
    TntEditMacroName->setProperty("Tag", TntEditMacroName->palette().color(QPalette::Text).name());
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Times"), form_->CenterEditRepeat, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Fixed_Delay"), CenterEditFixedDelay, kNoColor,
                       kNoColor, false);

    // Event list columns from the markers.
    TSkinButton* area = FindControl(page_, QStringLiteral("BUTTON_List_key_sequence_ex"));
    std::array<QRect, 4> columns{};
    const char* const markers[4] = {
        "BUTTON_List_key_sequence_ex_No", "BUTTON_List_key_sequence_ex_Device",
        "BUTTON_List_key_sequence_ex_Action", "BUTTON_List_key_sequence_ex_Key"};
    for (int i = 0; i < 4; ++i) {
        if (TSkinButton* m = FindControl(page_, L(markers[i])); m && area)
            columns[i] = QRect(m->Rect.left - area->Rect.left, 0, m->Rect.Width(), 1);
    }
    TSkinButton* key = FindControl(page_, L(markers[3]));
    rowHeight_ = key && key->Rect.Height() >= 1 ? key->Rect.Height() : 16;
    keyColumnLeft_ = columns[3].left();
    delete TntListBoxMacroData->itemDelegate();
    TntListBoxMacroData->setItemDelegate(
        new EventRowDelegate(TntListBoxMacroData, columns, rowHeight_));
    PlaceControlOnSkin(page_, QStringLiteral("BUTTON_List_key_sequence_ex"), TntListBoxMacroData,
                       kNoColor, kNoColor, false);

    TntPopupMenuMacroEdit->clear();
    auto item = [&](QMenu* menu, const char* name, int row, std::function<void()> run) {
        QAction* a = menu->addAction(GetLanguageText(row));
        a->setObjectName(L(name));
        QObject::connect(a, &QAction::triggered, form_, std::move(run));
        return a;
    };
    item(TntPopupMenuMacroEdit, "StartRecordBefore", 142, [this] {
        insertIndex_ = CurrentRow();
        StartStopRecording(!recording_);
    });
    item(TntPopupMenuMacroEdit, "StartRecordAfter", 143, [this] {
        insertIndex_ = CurrentRow() >= 0 ? CurrentRow() + 1 : -1;
        StartStopRecording(!recording_);
    });
    item(TntPopupMenuMacroEdit, "InsertDelay", 196, [this] { InsertDelay(false); });
    item(TntPopupMenuMacroEdit, "InsertDelay1", 197, [this] { InsertDelay(true); });
    QMenu* mouse = TntPopupMenuMacroEdit->addMenu(GetLanguageText(core::kRowInsertMouseEvent));
    mouse->menuAction()->setObjectName(QStringLiteral("InsertMouseEvent"));
    for (int b = 0; b < 5; ++b) {
        QMenu* sub = mouse->addMenu(GetLanguageText(core::kRowMouseLeft + b));
        sub->menuAction()->setObjectName(L(kMouseNames[b]));
        for (int w = 0; w < 3; ++w) {
            const QString name = L(kMouseNames[b]) + L(kMouseWhat[w]);
            item(sub, name.toLatin1().constData(), 153 + w,
                 [this, b, w] { InsertMouse(kMouseMasks[b], w); });
        }
    }
    item(TntPopupMenuMacroEdit, "EditDelay", 146, [this] { OpenDelayEditor(CurrentRow()); });
    item(TntPopupMenuMacroEdit, "Delete", 147, [this] { DeleteRows(); });
    ApplyMenuStyle(TntPopupMenuMacroEdit, 0);
    MakeCheckBox(page_, QStringLiteral("Macro_Item_Insert"), -1, false);
    BuildInsertPages();
}

void TMacroPage::BuildInsertPages() {
    FreeInsertPages();
    TSkinButton* place = FindControl(page_, QStringLiteral("Page Insert Option"));
    if (place == nullptr)
        return;
    const int left = page_->Image ? page_->Image->x() + place->Rect.left : place->Rect.left;
    const int top = page_->Image ? page_->Image->y() + place->Rect.top : place->Rect.top;
    insertPage_ = CreateSkinPageOwnImage(
        GetSkinPath(), QStringLiteral("skin_macro_insert.ini"), form_,
        [this](TSkin*, TSkinButton* c) { InsertClick(c); }, left, top, 0, 0);
    delayPage_ = CreateSkinPageOwnImage(
        GetSkinPath(), QStringLiteral("skin_macro_insert_delay.ini"), form_, {}, left, top, 0, 0);
    if (insertPage_ == nullptr || delayPage_ == nullptr) {
        FreeInsertPages();
        return;
    }
    for (const CaptionRow& c : kInsertCaptions)
        Label(insertPage_, c);
    Label(delayPage_, CaptionRow{"Caption Delay Fixed", 144, 10});
    for (TSkin* p : {insertPage_, delayPage_})
        SetCaptionUniform(p, QStringLiteral("Caption Edit Delay"), QStringLiteral("ms"), 0, 8,
                          kWhite, 0, true, false, false, SkinRect{});
    MakeCheckBox(insertPage_, QStringLiteral("BUTTON_Start_Record"), -1, false);
    MakeCheckBox(insertPage_, QStringLiteral("BUTTON_Delay_ON_OFF"), -1, false);
    for (const char* name : kDelayRadios)
        MakeCheckBox(insertPage_, L(name), 1, false);
    Button(insertPage_, "BUTTON_Start_Record", GetLanguageText(kRowStart));
    Button(insertPage_, "Ok", GetLanguageText(core::kRowSave));
    Button(insertPage_, "Cancel", GetLanguageText(core::kRowCancel));
    SetCaptionFourColors(insertPage_, QStringLiteral("Insert Mode Select"),
                         GetLanguageText(kInsertModeRows[insertMode_]), -1, 8, kSilver, kWhite,
                         kWhite, kGrey, 0, false, false, false, SkinRect{});
    SetCaption(insertPage_, QStringLiteral("Edit_Fixed_Delay"), QString());
    SetCaption(delayPage_, QStringLiteral("Edit_Fixed_Delay"), QString());
    for (TSkin* p : {insertPage_, delayPage_}) {
        Repaint(p, QString(), true);
        if (p->Image)
            p->Image->hide();
    }
}

void TMacroPage::FreeInsertPages() {
    for (TSkin** p : {&insertPage_, &delayPage_}) {
        if (*p != nullptr) {
            DestroySkinPage(*p);
            *p = nullptr;
        }
    }
    insertOpen_ = false;
}

void TMacroPage::LoadInsertOptions() {
    if (insertPage_ == nullptr)
        return;
    const uint8_t o = insertHeader_.recordOptions;
    loading_ = true;
    CenterEditFixedDelay1->setText(QString::number(insertHeader_.fixedDelay));
    loading_ = false;
    SetChecked(insertPage_, QStringLiteral("BUTTON_Delay_ON_OFF"), o & core::kRecordDelays);
    SetChecked(insertPage_, L(kDelayRadios[0]), (o & 3) == 1);
    SetChecked(insertPage_, L(kDelayRadios[1]), (o & 3) == 0);
    SetChecked(insertPage_, L(kDelayRadios[2]), (o & core::kRecordFixedDelay) != 0);
}

void TMacroPage::OpenInsert(int mode) {
    if (insertPage_ == nullptr || delayPage_ == nullptr)
        return;
    insertOpen_ = true;
    snapshotTaken_ = false;
    SetChecked(page_, QStringLiteral("Macro_Item_Insert"), true);
    SetCaption(page_, QStringLiteral("Caption Insert Option"), GetLanguageText(kRowInsertCaption));
    SetCaption(insertPage_, QStringLiteral("Insert Mode Select"),
               GetLanguageText(kInsertModeRows[insertMode_]));
    LoadInsertOptions();
    const bool record = mode == 1;
    SetControlEnabled(insertPage_, QStringLiteral("Ok"), !record);
    SetControlEnabled(insertPage_, QStringLiteral("BUTTON_Start_Record"),
                      record && !events_.Full());
    insertPage_->Image->show();
    insertPage_->Image->raise();
    if (record) {
        delayPage_->Image->hide();
        CenterEditInsertDelay->hide();
        PlaceControlOnSkin(insertPage_, QStringLiteral("Edit_Fixed_Delay"), CenterEditFixedDelay1,
                           kNoColor, kNoColor, false);
        CenterEditFixedDelay1->raise();
    } else {
        CenterEditFixedDelay1->hide();
        delayPage_->Image->show();
        delayPage_->Image->raise();
        PlaceControlOnSkin(delayPage_, QStringLiteral("Edit_Fixed_Delay"), CenterEditInsertDelay,
                           kNoColor, kNoColor, false);
        CenterEditInsertDelay->raise();
    }
    form_->CenterEditRepeat->hide();
    CenterEditFixedDelay->hide();
    UpdateCommands();
    Repaint(insertPage_, QString(), true);
    Flush(insertPage_, true);
    Repaint(delayPage_, QString(), true);
    Flush(delayPage_, true);
}

void TMacroPage::CloseInsert() {
    if (recording_)
        StartStopRecording(false);
    insertOpen_ = false;
    insertRun_ = false;
    for (TSkin* p : {insertPage_, delayPage_})
        if (p != nullptr && p->Image)
            p->Image->hide();
    CenterEditFixedDelay1->hide();
    CenterEditInsertDelay->hide();
    SetCaption(page_, QStringLiteral("Caption Insert Option"),
               GetLanguageText(kRowPlaybackCaption));
    SetChecked(page_, QStringLiteral("Macro_Item_Insert"), false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Times"), form_->CenterEditRepeat, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Fixed_Delay"), CenterEditFixedDelay, kNoColor,
                       kNoColor, false);
    UpdateCommands();
    Repaint(page_, QString(), true);
    Flush(page_, true);
    TntListBoxMacroData->setFocus();
}

void TMacroPage::InsertClick(TSkinButton* control) {
    const QString& name = control->Name;
    core::MacroRecord& eb = EditBuffer();
    if (name == QLatin1String("BUTTON_Delay_ON_OFF")) {
        insertHeader_.recordOptions =
            static_cast<uint8_t>((insertHeader_.recordOptions & ~core::kRecordDelays) |
                                 (IsChecked(insertPage_, name) ? core::kRecordDelays : 0));
    } else if (name == L(kDelayRadios[0]) || name == L(kDelayRadios[1]) ||
               name == L(kDelayRadios[2])) {
        const uint8_t bits = name == L(kDelayRadios[0]) ? 1 : name == L(kDelayRadios[1]) ? 0 : 3;
        insertHeader_.recordOptions =
            static_cast<uint8_t>((insertHeader_.recordOptions & ~3) | bits);
        SetChecked(insertPage_, QStringLiteral("BUTTON_Delay_ON_OFF"), bits & 1);
    } else if (name == QLatin1String("Insert Mode Select")) {
        PopupMenuWithCallback(
            TntPopupMenuMacroInsert, insertPage_, control,
            [this](QAction*, int tag) {
                const bool wasRecording = recording_;
                if (wasRecording)
                    StartStopRecording(false);
                insertMode_ = tag;
                OpenInsert((tag >> 1) + 1);
            },
            false);
    } else if (name == QLatin1String("BUTTON_Start_Record")) {
        if (insertMode_ > 1)
            return;
        insertRun_ = true;
        if (!recording_ && !snapshotTaken_) {
            undoBuffer_ = eb;
            const core::MacroRecord name0 = eb;
            eb.CopyHeaderFrom(insertHeader_);
            eb.name = name0.name;
            snapshotTaken_ = true;
            snapshotCount_ = events_.Count();
        }
        if (Selected() < 0) {
            SetChecked(insertPage_, name, false);
            return;
        }
        const int current = CurrentRow();
        if (current >= 0)
            insertIndex_ = current + (insertMode_ & 1);
        else
            insertIndex_ = events_.Count() == 0 ? -1 : (insertMode_ & 1) ? events_.Count() : 0;
        StartStopRecording(!recording_);
        SetChecked(insertPage_, name, recording_);
        SetCaption(insertPage_, name, GetLanguageText(recording_ ? kRowStop : kRowStart));
        SetControlEnabled(insertPage_, QStringLiteral("Ok"),
                          recording_ || events_.Count() != snapshotCount_);
        Repaint(insertPage_, QString(), true);
        Flush(insertPage_, true);
    } else if (name == QLatin1String("Ok")) {
        insertRun_ = false;
        if (recording_)
            StartStopRecording(false);
        if (insertMode_ > 1) {
            const int current = CurrentRow();
            const int at = current < 0 ? events_.Count() : current + (insertMode_ & 1);
            const int ms = RowOfNumber(CenterEditInsertDelay->text(), core::kInsertedDelayMs);
            if (events_.Insert(at, *core::RowOfWord(names_, core::DelayEvent(static_cast<uint16_t>(
                                                                std::clamp(ms, 1, 16383))))))
                ShowEvents(std::min(at, events_.Count() - 1));
        }
        WriteBack();
        snapshotTaken_ = false;
        CloseInsert();
    } else if (name == QLatin1String("Cancel")) {
        insertRun_ = false;
        if (recording_)
            StartStopRecording(false);
        if (snapshotTaken_) {
            const auto keepName = eb.name;
            eb = undoBuffer_;
            eb.name = keepName;
            // The rows recorded meanwhile went into the store's slot: it gets the old ones back.
            if (Selected() >= 0)
                store_.StoreEditBuffer(Selected());
            FillEvents();
            snapshotTaken_ = false;
        }
        CloseInsert();
    }
}

void TMacroPage::BuildSelector() {
    for (const CaptionRow& c : kSelectorCaptions)
        Label(page_, c);
    for (const char* name : kSelectorLoops)
        MakeCheckBox(page_, L(name), 3, false);
    SetCaptionFourColors(page_, QStringLiteral("Macro Select"), QString(), 0, 11, kSilver, kWhite,
                         kWhite, kGrey, fsBold, false, false, false, SkinRect{});
}

void TMacroPage::RebuildMacroMenu() {
    QMenu* menu = form_->TntPopupMenu;
    menu->clear();
    for (int i = 0; i < store_.Count(); ++i)
        AddMenuItem(menu, MenuCaption(store_.Slot(i).Name()), i);
    ApplyMenuStyle(menu, 0);
}

void TMacroPage::SelectMacro(int index) {
    core::MacroRecord& eb = EditBuffer();
    if (index >= 0 && index < store_.Count()) {
        const core::MacroRecord options = eb;
        eb = store_.Slot(index);
        // The playback and recording options belong to the dialog and the button.
        eb.loopCount = options.loopCount;
        eb.recordOptions = options.recordOptions;
        eb.fixedDelay = options.fixedDelay;
        eb.loopTimes = options.loopTimes;
        eb.loopUntilPressed = options.loopUntilPressed;
        eb.loopUntilReleased = options.loopUntilReleased;
        eb.shortcutNone = options.shortcutNone;
        eb.shortcutModifiers = options.shortcutModifiers;
        TntListBoxMacro->setCurrentRow(index);
    } else {
        eb = core::MacroRecord::New();
        TntListBoxMacro->clearSelection();
        TntListBoxMacro->setCurrentRow(-1);
    }
    LoadEditBuffer(true);
}

void TMacroPage::LoadEditBuffer(bool full) {
    loading_ = true;
    core::MacroRecord& eb = EditBuffer();
    if (mode_ == kSetupMacroManager)
        FillEvents();
    if (full) {
        const QString name = Text(eb.Name());
        SetCaption(page_, QStringLiteral("Macro_Select"), name);
        SetCaption(page_, QStringLiteral("Macro Select"), Selected() >= 0 ? name : QString());
        const uint8_t o = eb.recordOptions;
        if (mode_ == kSetupMacroManager) {
            form_->CenterEditRepeat->setText(QString::number(eb.loopCount));
            CenterEditFixedDelay->setText(QString::number(eb.fixedDelay));
            TntEditMacroName->setText(name);
            SetChecked(page_, QStringLiteral("BUTTON_Delay_ON_OFF"), o & core::kRecordDelays);
            SetChecked(page_, L(kDelayRadios[0]), (o & 3) == 1);
            SetChecked(page_, L(kDelayRadios[1]), (o & 3) == 0);
            SetChecked(page_, L(kDelayRadios[2]), (o & core::kRecordFixedDelay) != 0);
            SetChecked(page_, L(kRecordRadios[1]), (o & core::kRecordAfter) != 0);
            SetChecked(page_, L(kRecordRadios[0]), (o & core::kRecordAfter) == 0);
        }
        const char* const* loops = mode_ == kSetupMacroManager ? kManagerLoops : kSelectorLoops;
        SetChecked(page_, L(loops[0]), eb.loopTimes == 1);
        SetChecked(page_, L(loops[1]), eb.loopUntilPressed == 1);
        SetChecked(page_, L(loops[2]), eb.loopUntilReleased == 1);
    }
    loading_ = false;
    UpdateCommands();
    Repaint(page_, QString(), true);
    Flush(page_, true);
}

void TMacroPage::FillEvents() {
    events_.Load(EditBuffer(), names_);
    delayEditRow_ = -1;
    ShowEvents(events_.Count() - 1);
    TntListBoxMacroData->clearSelection();
    TntListBoxMacroData->scrollToBottom();
}

void TMacroPage::ShowEvents(int current) {
    const bool was = loading_;
    loading_ = true;
    QListWidget* list = TntListBoxMacroData;
    list->setUpdatesEnabled(false);
    list->clear();
    for (const core::EventRow& row : events_.Rows()) {
        auto* item = new QListWidgetItem(Text(row.text), list);
        item->setData(kTagRole, row.Tag());
        item->setSizeHint(QSize(0, rowHeight_));
    }
    if (current >= 0 && current < list->count()) {
        list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(current));
    }
    list->setUpdatesEnabled(true);
    loading_ = was;
}

std::vector<int> TMacroPage::SelectedRows() const {
    std::vector<int> rows;
    for (QListWidgetItem* item : TntListBoxMacroData->selectedItems())
        rows.push_back(TntListBoxMacroData->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TMacroPage::CurrentRow() const {
    const int row = TntListBoxMacroData->currentRow();
    return row >= 0 && row < events_.Count() ? row : -1;
}

void TMacroPage::UpdateCommands() {
    if (mode_ != kSetupMacroManager || page_ == nullptr)
        return;
    const bool selected = Selected() >= 0;
    const std::vector<int> rows = SelectedRows();
    const bool items = selected && !recording_ && events_.Count() > 0 && CurrentRow() >= 0;
    const bool one = items && rows.size() == 1 && !events_.Full();
    SetControlEnabled(page_, QStringLiteral("Insert_Delay"), one);
    SetControlEnabled(page_, QStringLiteral("Macro_Item_Delete"), items && !rows.empty());
    SetControlEnabled(page_, QStringLiteral("Macro_Item_Up"),
                      items && !rows.empty() && rows.front() > 0);
    SetControlEnabled(page_, QStringLiteral("Macro_Item_Down"),
                      items && !rows.empty() && rows.back() < events_.Count() - 1);
    SetControlEnabled(page_, QStringLiteral("Macro_Item_Insert"),
                      insertOpen_ || (one && insertPage_ != nullptr && delayPage_ != nullptr));
    SetControlEnabled(page_, QStringLiteral("Macro_Item_Delete_All"),
                      selected && !recording_ && events_.Count() > 0);
    const bool idle = !recording_ && !insertOpen_;
    SetControlEnabled(page_, QStringLiteral("BUTTON_Delete"), selected && idle);
    SetControlEnabled(page_, QStringLiteral("BUTTON_Copy"),
                      selected && idle && store_.Count() < 100);
    SetControlEnabled(page_, QStringLiteral("BUTTON_ExportMacro"),
                      selected && idle && !EditBuffer().HasEmptyName());
    bool room = store_.Count() < 100;
    for (int i = 0; i < store_.Count() && !room; ++i)
        room = store_.Slot(i).HasEmptyName();
    SetControlEnabled(page_, QStringLiteral("BUTTON_New"), idle && room);
    SetControlEnabled(page_, QStringLiteral("BUTTON_ImportMacro"), idle && room);
    SetControlEnabled(page_, QStringLiteral("Macro_Select"), idle && store_.Count() > 0);
    for (const char* name : {"BUTTON_Delay_ON_OFF", kDelayRadios[0], kDelayRadios[1],
                             kDelayRadios[2], kRecordRadios[0], kRecordRadios[1], kManagerLoops[0],
                             kManagerLoops[1], kManagerLoops[2], "Ok"})
        SetControlEnabled(page_, L(name), idle && (selected || L(name) == QLatin1String("Ok")));
    form_->CenterEditRepeat->setEnabled(selected && idle);
    CenterEditFixedDelay->setEnabled(selected && idle);
    TntEditMacroName->setEnabled(idle);
    TntListBoxMacro->setEnabled(idle);
    SetChecked(page_, QStringLiteral("BUTTON_Start_Record"), recording_);
    SetCaption(page_, QStringLiteral("BUTTON_Start_Record"),
               GetLanguageText(recording_ ? kRowStop : kRowStart));
    SetControlEnabled(page_, QStringLiteral("BUTTON_Start_Record"),
                      !insertOpen_ && (selected || recording_));
    SetControlEnabled(page_, QStringLiteral("BUTTON_Record_Start"),
                      !insertOpen_ && selected && !recording_);
    SetControlEnabled(page_, QStringLiteral("BUTTON_Record_Stop"), !insertOpen_ && recording_);
}

bool TMacroPage::WriteBack() {
    const int slot = Selected();
    if (slot < 0)
        return false;
    if (!events_.WriteBack(EditBuffer(), form_->CenterEditRepeat->text().toStdU16String()))
        return false;
    store_.StoreEditBuffer(slot);
    return true;
}

void TMacroPage::StartStopRecording(bool on) {
    if (on == recording_)
        return;
    if (on) {
        if (Selected() < 0)
            return;
        if (insertIndex_ == -1) {
            // Recording from the main page replaces the macro.
            EditBuffer().assignment = core::MacroTemplate();
            events_.Clear();
            ShowEvents(-1);
        }
        store_.NameUnnamedMacros(false, Selected());
        recording_ = true;
        recorder_.Reset();
        SetKeyboardHook(true);
        DebugLog(QStringLiteral("[Setup] recording on"));
    } else {
        const int current = CurrentRow();
        recording_ = false;
        SetKeyboardHook(false);
        if (events_.Count() > 0)
            WriteBack();
        const int slot = Selected();
        SelectMacro(slot);
        ShowEvents(current >= 0 ? current : events_.Count() - 1);
        DebugLog(QStringLiteral("[Setup] recording off, %1 rows").arg(events_.Count()));
    }
    UpdateCommands();
    Repaint(page_, QString(), true);
    Flush(page_, true);
    TntListBoxMacroData->setFocus();
}

bool TMacroPage::HookKey(const plat::HookKeyEvent& event) {
    if (!recording_)
        return false;
    const core::HookKey key =
        core::KeyFromHook(names_, event.virtualKey, event.scanCode, event.flags);
    const auto result =
        recorder_.Feed(key, event.flags, event.time, EditBuffer(), &events_, insertIndex_);
    if (result.isNew) {
        ShowEvents(result.lastRow);
        if (insertIndex_ < 0)
            TntListBoxMacroData->scrollToBottom();
    }
    if (result.listFull)
        StartStopRecording(false);
    return form_->isActiveWindow();
}

void TMacroPage::Click(TSkinButton* control) {
    const QString& name = control->Name;
    core::MacroRecord& eb = EditBuffer();
    const char* const* loops = mode_ == kSetupMacroManager ? kManagerLoops : kSelectorLoops;
    for (int i = 0; i < 3; ++i) {
        if (name == L(loops[i])) {
            SetLoopMode(i);
            return;
        }
    }
    if (name == QLatin1String("Macro_Select") || name == QLatin1String("Macro Select")) {
        PopupMenuWithCallback(
            form_->TntPopupMenu, page_, control,
            [this](QAction* item, int tag) {
                SetCaption(page_, QStringLiteral("Macro Select"), item->text());
                SelectMacro(tag);
            },
            false);
    } else if (mode_ != kSetupMacroManager) {
        return;
    } else if (name == QLatin1String("BUTTON_New")) {
        NewMacro();
    } else if (name == QLatin1String("BUTTON_Delete")) {
        DeleteMacro();
    } else if (name == QLatin1String("BUTTON_Copy")) {
        CopyMacro();
    } else if (name == QLatin1String("BUTTON_ExportMacro")) {
        ExportMacro();
    } else if (name == QLatin1String("BUTTON_ImportMacro")) {
        ImportMacro();
    } else if (name == QLatin1String("BUTTON_Start_Record") ||
               name == QLatin1String("BUTTON_Record_Start") ||
               name == QLatin1String("BUTTON_Record_Stop")) {
        if (!recording_ && Selected() < 0) {
            SetChecked(page_, name, false);
            ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                           GetLanguageText(kRowSelectMacroFirst), QString(), QString());
        } else {
            insertIndex_ = -1;
            StartStopRecording(name == QLatin1String("BUTTON_Record_Start")  ? true
                               : name == QLatin1String("BUTTON_Record_Stop") ? false
                                                                             : !recording_);
        }
    } else if (name == QLatin1String("BUTTON_Delay_ON_OFF")) {
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~core::kRecordDelays) |
                                                (IsChecked(page_, name) ? core::kRecordDelays : 0));
    } else if (name == L(kDelayRadios[0]) || name == L(kDelayRadios[1]) ||
               name == L(kDelayRadios[2])) {
        const uint8_t bits = name == L(kDelayRadios[0]) ? 1 : name == L(kDelayRadios[1]) ? 0 : 3;
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~3) | bits);
        SetChecked(page_, QStringLiteral("BUTTON_Delay_ON_OFF"), bits & 1);
    } else if (name == L(kRecordRadios[0]) || name == L(kRecordRadios[1])) {
        const bool after = IsChecked(page_, L(kRecordRadios[1]));
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~core::kRecordAfter) |
                                                (after ? core::kRecordAfter : 0));
    } else if (name == QLatin1String("Insert_Delay")) {
        InsertDelay(false);
    } else if (name == QLatin1String("Macro_Item_Delete")) {
        DeleteRows();
    } else if (name == QLatin1String("Macro_Item_Delete_All")) {
        if (ShowMessageBox(QStringLiteral("skin_message.ini"),
                           GetLanguageText(kRowDeleteMacroContent), QString(), QString()) == 1) {
            events_.Clear();
            ShowEvents(-1);
            WriteBack();
            UpdateCommands();
        }
    } else if (name == QLatin1String("Macro_Item_Insert")) {
        if (IsChecked(page_, name))
            OpenInsert((insertMode_ >> 1) + 1);
        else
            CloseInsert();
    } else if (name == QLatin1String("Macro_Item_Up")) {
        MoveRows(-1);
    } else if (name == QLatin1String("Macro_Item_Down")) {
        MoveRows(+1);
    }
}

void TMacroPage::SetLoopMode(int which) {
    core::MacroRecord& eb = EditBuffer();
    eb.loopTimes = which == 0;
    eb.loopUntilPressed = which == 1;
    eb.loopUntilReleased = which == 2;
}

void TMacroPage::NewMacro() {
    const std::u16string typed = TntEditMacroName->text().toStdU16String();
    int slot = -1;
    int unnamed = store_.FindMacroByName(u"");
    if (store_.FindMacroByName(typed) < 0) {
        if (unnamed >= 0) {
            EditBuffer() = core::MacroRecord::New();
            store_.SetEditBufferName(unnamed, typed);
            slot = unnamed;
        } else {
            slot = store_.NewMacro(typed);
        }
    } else {
        slot = unnamed >= 0 ? unnamed : store_.NewMacro(u"");
    }
    if (slot < 0)
        return;
    RebuildMacroMenu();
    SelectMacro(slot);
    StartNameEdit(slot);
}

void TMacroPage::CopyMacro() {
    const core::MacroRecord remembered = EditBuffer();
    const std::optional<std::u16string> name = store_.CopyName();
    if (!name)
        return;
    const int slot = store_.NewMacro(u"");
    if (slot < 0)
        return;
    EditBuffer() = remembered;
    store_.SetEditBufferName(slot, *name);
    RebuildMacroMenu();
    SelectMacro(slot);
    StartNameEdit(slot);
}

void TMacroPage::DeleteMacro() {
    const int slot = Selected();
    if (slot < 0)
        return;
    if (ShowMessageBox(QStringLiteral("skin_message.ini"), GetLanguageText(kRowSureDeleteMacro),
                       QString(), QString()) != 1)
        return;
    const int next = store_.DeleteMacro(slot);
    RebuildMacroMenu();
    SelectMacro(next);
}

void TMacroPage::ImportMacro() {
    if (store_.Count() >= 100)
        return;
    const QString file = chooseFile_(false, QString());
    if (file.isEmpty())
        return;
    const int slot = store_.ImportMacro(file.toStdString());
    if (slot < 0)
        return;
    store_.NameUnnamedMacros(true, slot);
    RebuildMacroMenu();
    SelectMacro(slot);
}

void TMacroPage::ExportMacro() {
    if (Selected() < 0 || events_.Count() == 0 || EditBuffer().HasEmptyName())
        return;
    WriteBack();
    const QString file = chooseFile_(true, Text(EditBuffer().Name()));
    if (!file.isEmpty())
        store_.ExportMacro(file.toStdString());
}

void TMacroPage::NameChanged() {
    const std::u16string typed = TntEditMacroName->text().toStdU16String();
    const int owner = store_.FindMacroByName(typed);
    const bool other = owner >= 0 && owner != Selected();
    // Over a row the box is dark text on white; in its own place it keeps the page's colour.
    const QColor normal =
        inPlaceRow_ >= 0 ? QColor(Qt::black) : QColor(TntEditMacroName->property("Tag").toString());
    QPalette p = TntEditMacroName->palette();
    p.setColor(QPalette::Text, other ? QColor(kFuchsia) : normal);
    TntEditMacroName->setPalette(p);
}

void TMacroPage::StartNameEdit(int row) {
    if (page_ == nullptr || row < 0 || row >= store_.Count() || recording_)
        return;
    if (Selected() != row)
        SelectMacro(row);
    QLineEdit* box = TntEditMacroName;
    if (!permanentNameBox_) {
        QListWidget* list = TntListBoxMacro;
        const QRect r = list->visualItemRect(list->item(row));
        box->setGeometry(QRect(list->viewport()->mapTo(form_, r.topLeft()), r.size()));
        box->setFont(list->font());
        inPlaceRow_ = row;
        QPalette p = box->palette();
        p.setColor(QPalette::Base, Qt::white);
        box->setPalette(p);
        NameChanged();
        box->show();
        box->raise();
    }
    box->setFocus();
    box->selectAll();
}

void TMacroPage::HideInPlaceBox() {
    if (inPlaceRow_ < 0)
        return;
    inPlaceRow_ = -1;
    if (!permanentNameBox_) {
        TntEditMacroName->hide();
        TntEditMacroName->setPalette(form_->palette());
    }
}

void TMacroPage::RevertName() {
    const int row = inPlaceRow_;
    HideInPlaceBox();
    const int slot = Selected();
    if (slot >= 0 && store_.Slot(slot).HasEmptyName()) {
        // A new macro that never got a name goes again.
        const int next = store_.DeleteMacro(slot);
        RebuildMacroMenu();
        SelectMacro(next);
    } else if (row >= 0 && row != slot) {
        SelectMacro(row);
    } else {
        TntEditMacroName->setText(slot >= 0 ? Text(store_.Slot(slot).Name()) : QString());
    }
    NameChanged();
}

QString TMacroPage::ControlUnder(const QPoint& global) const {
    if (page_ == nullptr || !page_->Image)
        return {};
    const QPoint at = page_->Image->mapFromGlobal(global);
    for (const auto& c : page_->Controls) {
        const TSkinArea& a = c->HitArea;
        if (c->Visible && at.x() >= a.left && at.x() < a.right && at.y() >= a.top &&
            at.y() < a.bottom)
            return c->Name;
    }
    return {};
}

void TMacroPage::WindowPress(QWidget* target, Qt::MouseButton button, const QPoint& global) {
    if (page_ == nullptr || mode_ != kSetupMacroManager || target->window() != form_)
        return;
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool left = button == Qt::LeftButton;
    if (delayEditRow_ >= 0 && target != TntEditDelayTime)
        CloseDelayEditor(left);
    QLineEdit* box = TntEditMacroName;
    if (!form_->isActiveWindow() || recording_ || !box->isVisible() || !box->isEnabled())
        return;
    if (target == box || box->isAncestorOf(target))
        return;
    // Nothing to commit or drop: no macro and no text.
    if (Selected() < 0 && box->text().isEmpty())
        return;
    if (permanentNameBox_) {
        for (QWidget* w :
             {static_cast<QWidget*>(TntListBoxMacro), static_cast<QWidget*>(TntListBoxMacroData),
              static_cast<QWidget*>(TntEditDelayTime)}) {
            if (target == w || w->isAncestorOf(target))
                return;
        }
    }
    const QString control = target == page_->Image ? ControlUnder(global) : QString();
    if (left && control == QLatin1String("BUTTON_New"))
        return;  // the button reads the typed name itself
    if (left && control != QLatin1String("Macro_Select"))
        CommitName();
    else
        RevertName();
}

void TMacroPage::CommitName() {
    HideInPlaceBox();
    const int slot = Selected();
    const std::u16string typed = TntEditMacroName->text().toStdU16String();
    const int owner = store_.FindMacroByName(typed);
    if (slot >= 0 && owner < 0) {
        store_.SetEditBufferName(slot, typed);
        RebuildMacroMenu();
        SetCaption(page_, QStringLiteral("Macro_Select"), Text(EditBuffer().Name()));
        UpdateCommands();
    } else if (owner >= 0 && owner != slot) {
        if (typed.empty()) {
            store_.NameUnnamedMacros(false, slot);
            SelectMacro(store_.FindMacroByName(u""));
            return;
        }
        if (slot >= 0 && store_.Slot(slot).HasEmptyName()) {
            store_.DeleteMacro(slot);
            RebuildMacroMenu();
        }
        SelectMacro(store_.FindMacroByName(typed));
    }
    NameChanged();
}

void TMacroPage::InsertDelay(bool after) {
    const int current = CurrentRow();
    if (current < 0 || Selected() < 0)
        return;
    const int at = after ? current + 1 : current;
    if (!events_.Insert(at, *core::RowOfWord(names_, core::DelayEvent(core::kInsertedDelayMs))))
        return;
    ShowEvents(at);
    WriteBack();
    UpdateCommands();
    OpenDelayEditor(at);
}

void TMacroPage::InsertMouse(uint16_t mask, int what) {
    int at = CurrentRow();
    if (Selected() < 0)
        return;
    if (at < 0)
        at = events_.Count();
    bool ok = true;
    if (what != 1)
        ok = events_.Insert(at, *core::RowOfWord(names_, core::MouseEvent(mask, false)));
    if (ok && what != 0)
        events_.Insert(what == 2 ? at + 1 : at,
                       *core::RowOfWord(names_, core::MouseEvent(mask, true)));
    ShowEvents(at);
    WriteBack();
    UpdateCommands();
}

void TMacroPage::DeleteRows() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const int current = events_.Delete(rows);
    ShowEvents(current);
    WriteBack();
    UpdateCommands();
}

void TMacroPage::MoveRows(int step) {
    std::vector<int> rows = SelectedRows();
    const int current = CurrentRow();
    if (current < 0 || rows.empty())
        return;
    const std::vector<int> before = rows;
    if (!events_.Move(rows, step))
        return;
    QListWidget* list = TntListBoxMacroData;
    const int visible = std::max(1, list->viewport()->height() / rowHeight_);
    const int top = core::TopAfterMove(before.front(), before.back(), step, visible,
                                       list->indexAt(QPoint(1, 1)).row(), events_.Count());
    const int newCurrent =
        std::find(before.begin(), before.end(), current) != before.end() ? current + step : current;
    ShowEvents(-1);
    loading_ = true;
    for (int r : rows)
        list->item(r)->setSelected(true);
    list->setCurrentRow(newCurrent, QItemSelectionModel::Current);
    list->scrollToItem(list->item(std::max(top, 0)), QAbstractItemView::PositionAtTop);
    loading_ = false;
    WriteBack();
    UpdateCommands();
}

void TMacroPage::OpenDelayEditor(int row) {
    if (row < 0 || row >= events_.Count() || events_.Rows()[row].kind != core::EventRowKind::kDelay)
        return;
    delayEditRow_ = row;
    QListWidget* list = TntListBoxMacroData;
    // Over the row's text column, centred on the row.
    const QRect r = list->visualItemRect(list->item(row));
    const int height = list->fontMetrics().height() - 2;
    const QPoint at = list->viewport()->mapTo(
        form_, QPoint(r.left() + keyColumnLeft_, r.top() + (r.height() - height) / 2));
    TntEditDelayTime->setGeometry(at.x(), at.y(), std::max(24, r.width() - keyColumnLeft_), height);
    TntEditDelayTime->setText(QString::number(core::EventDelayMs(events_.Rows()[row].word)));
    list->setEnabled(false);
    TntEditDelayTime->show();
    TntEditDelayTime->raise();
    TntEditDelayTime->setFocus();
    TntEditDelayTime->selectAll();
}

void TMacroPage::CloseDelayEditor(bool commit) {
    if (delayEditRow_ < 0)
        return;
    const int row = delayEditRow_;
    delayEditRow_ = -1;
    if (commit &&
        events_.SetDelay(row, core::DelayFromText(TntEditDelayTime->text().toStdU16String()))) {
        ShowEvents(row);
        WriteBack();
    }
    TntEditDelayTime->hide();
    TntListBoxMacroData->setEnabled(true);
    TntListBoxMacroData->setFocus();
    UpdateCommands();
}

void TMacroPage::ShowContextMenu(const QPoint& at) {
    QListWidget* list = TntListBoxMacroData;
    QListWidgetItem* item = list->itemAt(at);
    if (item != nullptr && !item->isSelected())
        list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    else if (item != nullptr)
        list->setCurrentItem(item, QItemSelectionModel::Current);
    const std::vector<int> rows = SelectedRows();
    const int current = CurrentRow();
    if (Selected() < 0 || recording_ || current < 0)
        return;
    const bool one = rows.size() == 1 && !events_.Full();
    for (QAction* a : TntPopupMenuMacroEdit->actions()) {
        const QString n = a->objectName();
        if (n.startsWith(QLatin1String("StartRecord")) ||
            n.startsWith(QLatin1String("InsertDelay")))
            a->setVisible(one);
        else if (n == QLatin1String("EditDelay"))
            a->setVisible(rows.size() == 1 &&
                          events_.Rows()[current].kind == core::EventRowKind::kDelay);
        else if (n == QLatin1String("Delete"))
            a->setVisible(!rows.empty());
        else if (n == QLatin1String("InsertMouseEvent"))
            a->setVisible(false);  // built, never offered
    }
    DebugLog(QStringLiteral("[Setup] context menu at %1,%2")
                 .arg(list->mapToGlobal(at).x())
                 .arg(list->mapToGlobal(at).y()));
    if (QAction* picked = TrackPopupMenu(TntPopupMenuMacroEdit, list->mapToGlobal(at)))
        Q_UNUSED(picked);
}

bool TMacroPage::Apply(core::MacroRecord& out) {
    if (recording_)
        StartStopRecording(false);
    const int slot = Selected();
    if (slot < 0)
        return false;
    if (mode_ == kSetupMacroManager) {
        if (!WriteBack())
            return false;
        store_.NameUnnamedMacros(true, slot);
        store_.SaveStore();
    } else {
        core::ApplyLoopMode(EditBuffer());
    }
    out = EditBuffer();
    return true;
}

void TMacroPage::Activation(bool active) {
    if (!recording_)
        return;
    SetKeyboardHook(active);
    if (active)
        recorder_.Reset();
}

void TMacroPage::Close() {
    if (recording_) {
        recording_ = false;
        SetKeyboardHook(false);
    }
    CloseDelayEditor(false);
    FreeInsertPages();
    insertRun_ = false;
    snapshotTaken_ = false;
    pressFilter_.reset();
    HideInPlaceBox();
    store_.SetView(nullptr);
    store_.SetEditorOpen(false);
    page_ = nullptr;
}
