#include "macro/event_editor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <algorithm>

#include "controls/host_controls.h"
#include "controls/list_scroll_bars.h"
#include "controls/menu_skin.h"
#include "core/language_rows.h"
#include "macro/event_row_delegate.h"
#include "macro/macro_page_common.h"

using namespace macropage;

namespace {

// Context-menu items: the mouse submenu rows follow the button and the action.
constexpr uint16_t kMouseMasks[5] = {core::kMouseLeft, core::kMouseRight, core::kMouseMiddle,
                                     core::kMouseForward, core::kMouseBackward};
const char* const kMouseNames[5] = {"Left", "Right", "Middle", "Forward", "Backward"};
const char* const kMouseWhat[3] = {"Down", "Up", "Click"};
const char* const kColumnMarkers[4] = {
    "BUTTON_List_key_sequence_ex_No", "BUTTON_List_key_sequence_ex_Device",
    "BUTTON_List_key_sequence_ex_Action", "BUTTON_List_key_sequence_ex_Key"};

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

}  // namespace

EventEditor::EventEditor(QWidget* form, const core::SystemKeyNames& names, Host host)
    : form_(form), names_(names), host_(std::move(host)) {
    TntListBoxMacroData = MakeList(form, "TntListBoxMacroData", true);
    TntEditDelayTime = new DelayEdit(form, [this] { CloseDelayEditor(false); });
    TntEditDelayTime->setObjectName(QStringLiteral("TntEditDelayTime"));
    // A box no taller than the text: no frame and no padding, window text on window.
    TntEditDelayTime->setFrame(false);
    TntEditDelayTime->setTextMargins(0, 0, 0, 0);
    TntEditDelayTime->setStyleSheet(QStringLiteral("QLineEdit{padding:0;margin:0}"));
    QPalette p = TntEditDelayTime->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    p.setColor(QPalette::Text, p.color(QPalette::WindowText));
    TntEditDelayTime->setPalette(p);
    TntEditDelayTime->setContextMenuPolicy(Qt::NoContextMenu);
    TntEditDelayTime->hide();
    TntPopupMenuMacroEdit = new QMenu(form);
    TntPopupMenuMacroEdit->setObjectName(QStringLiteral("TntPopupMenuMacroEdit"));

    QObject::connect(TntListBoxMacroData, &QListWidget::itemSelectionChanged, form, [this] {
        if (!loading_)
            host_.selectionChanged();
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
    SkinListBoxScrollBars(TntListBoxMacroData);
}

void EventEditor::Build(TSkin* page) {
    TSkinButton* area = FindControl(page, QStringLiteral("BUTTON_List_key_sequence_ex"));
    std::array<QRect, 4> columns{};
    for (int i = 0; i < 4; ++i) {
        if (TSkinButton* m = FindControl(page, L(kColumnMarkers[i])); m && area)
            columns[i] = QRect(m->Rect.left - area->Rect.left, 0, m->Rect.Width(), 1);
    }
    TSkinButton* key = FindControl(page, L(kColumnMarkers[3]));
    rowHeight_ = key && key->Rect.Height() >= 1 ? key->Rect.Height() : 16;
    keyColumnLeft_ = columns[3].left();
    delete TntListBoxMacroData->itemDelegate();
    TntListBoxMacroData->setItemDelegate(
        new EventRowDelegate(TntListBoxMacroData, columns, rowHeight_));
    PlaceControlOnSkin(page, QStringLiteral("BUTTON_List_key_sequence_ex"), TntListBoxMacroData,
                       kNoColor, kNoColor, false);
    BuildMenu();
}

void EventEditor::BuildMenu() {
    QMenu* menu = TntPopupMenuMacroEdit;
    menu->clear();
    auto item = [&](QMenu* in, const char* name, int row, std::function<void()> run) {
        QAction* a = in->addAction(GetLanguageText(row));
        a->setObjectName(L(name));
        QObject::connect(a, &QAction::triggered, form_, std::move(run));
        return a;
    };
    item(menu, "StartRecordBefore", 142, [this] { host_.recordAt(CurrentRow()); });
    item(menu, "StartRecordAfter", 143,
         [this] { host_.recordAt(CurrentRow() >= 0 ? CurrentRow() + 1 : -1); });
    item(menu, "InsertDelay", 196, [this] { InsertDelay(false); });
    item(menu, "InsertDelay1", 197, [this] { InsertDelay(true); });
    QMenu* mouse = menu->addMenu(GetLanguageText(core::kRowInsertMouseEvent));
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
    item(menu, "EditDelay", 146, [this] { OpenDelayEditor(CurrentRow()); });
    item(menu, "Delete", 147, [this] { DeleteRows(); });
    ApplyMenuStyle(menu, 0);
}

void EventEditor::Load(core::MacroRecord& record) {
    events_.Load(record, names_);
    delayEditRow_ = -1;
    Show(events_.Count() - 1);
    TntListBoxMacroData->clearSelection();
    TntListBoxMacroData->scrollToBottom();
}

void EventEditor::Show(int current) {
    const bool was = loading_;
    loading_ = true;
    QListWidget* list = TntListBoxMacroData;
    list->setUpdatesEnabled(false);
    list->clear();
    for (const core::EventRow& row : events_.Rows()) {
        auto* item = new QListWidgetItem(Text(row.text), list);
        item->setData(kRowTagRole, row.Tag());
        item->setSizeHint(QSize(0, rowHeight_));
    }
    if (current >= 0 && current < list->count()) {
        list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(current));
    }
    list->setUpdatesEnabled(true);
    loading_ = was;
}

void EventEditor::Clear() {
    events_.Clear();
    Show(-1);
}

bool EventEditor::WriteBack(core::MacroRecord& record, const QString& loopCountText) {
    return events_.WriteBack(record, loopCountText.toStdU16String());
}

std::vector<int> EventEditor::SelectedRows() const {
    std::vector<int> rows;
    for (QListWidgetItem* item : TntListBoxMacroData->selectedItems())
        rows.push_back(TntListBoxMacroData->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

int EventEditor::CurrentRow() const {
    const int row = TntListBoxMacroData->currentRow();
    return row >= 0 && row < events_.Count() ? row : -1;
}

void EventEditor::UpdateItemCommands(TSkin* page, bool enabled, bool insertPagesExist,
                                     bool insertOpen) {
    const std::vector<int> rows = SelectedRows();
    const bool items = enabled && events_.Count() > 0 && CurrentRow() >= 0;
    const bool one = items && rows.size() == 1 && !events_.Full();
    SetControlEnabled(page, QStringLiteral("Insert_Delay"), one);
    SetControlEnabled(page, QStringLiteral("Macro_Item_Delete"), items && !rows.empty());
    SetControlEnabled(page, QStringLiteral("Macro_Item_Up"),
                      items && !rows.empty() && rows.front() > 0);
    SetControlEnabled(page, QStringLiteral("Macro_Item_Down"),
                      items && !rows.empty() && rows.back() < events_.Count() - 1);
    SetControlEnabled(page, QStringLiteral("Macro_Item_Insert"),
                      insertOpen || (one && insertPagesExist));
    SetControlEnabled(page, QStringLiteral("Macro_Item_Delete_All"),
                      enabled && events_.Count() > 0);
}

void EventEditor::InsertDelay(bool after) {
    const int current = CurrentRow();
    if (current < 0 || !host_.macroSelected())
        return;
    const int at = after ? current + 1 : current;
    if (!events_.Insert(at, *core::RowOfWord(names_, core::DelayEvent(core::kInsertedDelayMs))))
        return;
    Show(at);
    host_.edited();
    OpenDelayEditor(at);
}

bool EventEditor::InsertDelayRow(int at, int ms) {
    const auto word = core::DelayEvent(static_cast<uint16_t>(std::clamp(ms, 1, 16383)));
    if (!events_.Insert(at, *core::RowOfWord(names_, word)))
        return false;
    Show(std::min(at, events_.Count() - 1));
    return true;
}

void EventEditor::InsertMouse(uint16_t mask, int what) {
    int at = CurrentRow();
    if (!host_.macroSelected())
        return;
    if (at < 0)
        at = events_.Count();
    bool ok = true;
    if (what != 1)
        ok = events_.Insert(at, *core::RowOfWord(names_, core::MouseEvent(mask, false)));
    if (ok && what != 0)
        events_.Insert(what == 2 ? at + 1 : at,
                       *core::RowOfWord(names_, core::MouseEvent(mask, true)));
    Show(at);
    host_.edited();
}

void EventEditor::DeleteRows() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const int current = events_.Delete(rows);
    Show(current);
    host_.edited();
}

void EventEditor::MoveRows(int step) {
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
    Show(-1);
    loading_ = true;
    for (int r : rows)
        list->item(r)->setSelected(true);
    list->setCurrentRow(newCurrent, QItemSelectionModel::Current);
    list->scrollToItem(list->item(std::max(top, 0)), QAbstractItemView::PositionAtTop);
    loading_ = false;
    host_.edited();
}

void EventEditor::OpenDelayEditor(int row) {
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

void EventEditor::CloseDelayEditor(bool commit) {
    if (delayEditRow_ < 0)
        return;
    const int row = delayEditRow_;
    delayEditRow_ = -1;
    const bool changed =
        commit &&
        events_.SetDelay(row, core::DelayFromText(TntEditDelayTime->text().toStdU16String()));
    if (changed)
        Show(row);
    TntEditDelayTime->hide();
    TntListBoxMacroData->setEnabled(true);
    TntListBoxMacroData->setFocus();
    if (changed)
        host_.edited();
    else
        host_.selectionChanged();
}

void EventEditor::ShowContextMenu(const QPoint& at) {
    QListWidget* list = TntListBoxMacroData;
    QListWidgetItem* item = list->itemAt(at);
    if (item != nullptr && !item->isSelected())
        list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    else if (item != nullptr)
        list->setCurrentItem(item, QItemSelectionModel::Current);
    const std::vector<int> rows = SelectedRows();
    const int current = CurrentRow();
    if (!host_.macroSelected() || host_.recording() || current < 0)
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
    PopupMenuAtPoint(TntPopupMenuMacroEdit, list->mapToGlobal(at));
}
