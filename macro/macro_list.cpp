/*
 * Keeps the list of names, the macro menu and the name box in step with the macro store. List row,
 * menu tag and slot index are the same number, which is why a command changes the store first,
 * then rebuilds the menu and lets the host select the resulting slot. That selection loads the
 * edit buffer and comes back here through ShowSelection. The name box is either a permanent field
 * of the page or is laid over a list row; in both forms CommitName or RevertName ends the edit.
 */
#include "macro/macro_list.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "controls/file_choice.h"
#include "controls/list_scroll_bars.h"
#include "controls/menu_skin.h"
#include "core/language_rows.h"
#include "macro/macro_editor.h"
#include "macro/macro_page_common.h"

using namespace macropage;

namespace {

// The text colour of a typed name that already belongs to another macro.
const QString kFuchsia = QStringLiteral("#FF00FF");
const QString kListStyle = QStringLiteral(
    "QListWidget{background:#202024;color:#FFFFFF;outline:0}"
    "QListWidget::item:selected{background:#4A5A6E;color:#FFFFFF}");

// The menu shows names as they are: no accelerators, no separators.
QString MenuCaption(const std::u16string& name) {
    // "A&B" becomes "A&&B", which Qt draws with a single ampersand, and a name that is just "-"
    // becomes "-&", so it is no longer a bare dash.
    QString text = Text(name);
    text.replace(QLatin1String("&"), QLatin1String("&&"));
    if (text == QLatin1String("-"))
        text = QStringLiteral("-&");
    return text;
}

}  // namespace

MacroList::MacroList(QWidget* form, QMenu* macroMenu, core::MacroStore& store, Host host)
    : form_(form), menu_(macroMenu), store_(store), host_(std::move(host)) {
    TntListBoxMacro = MakeList(form, "TntListBoxMacro", false);
    TntEditMacroName = new QLineEdit(form);
    TntEditMacroName->setObjectName(QStringLiteral("TntEditMacroName"));
    TntEditMacroName->setFrame(false);
    TntEditMacroName->setMaxLength(static_cast<int>(core::MacroRecord::kMaxNameLength));
    TntEditMacroName->setContextMenuPolicy(Qt::NoContextMenu);
    TntEditMacroName->hide();
    // itemClicked comes from the mouse and not from setCurrentRow, so ShowSelection can move the
    // selection without calling selectMacro again.
    QObject::connect(
        TntListBoxMacro, &QListWidget::itemClicked, form,
        [this](QListWidgetItem* item) { host_.selectMacro(TntListBoxMacro->row(item)); });
    QObject::connect(TntListBoxMacro, &QListWidget::itemDoubleClicked, form,
                     [this](QListWidgetItem* item) { StartNameEdit(TntListBoxMacro->row(item)); });
    // textEdited is raised by typing but not by setText, so code that sets the text itself has to
    // call NameChanged where the colour matters, as RevertName does.
    QObject::connect(TntEditMacroName, &QLineEdit::textEdited, form, [this] { NameChanged(); });
    QObject::connect(TntEditMacroName, &QLineEdit::returnPressed, form, [this] { CommitName(); });
    SkinListBoxScrollBars(TntListBoxMacro);
    // The default chooser, which SetFileChooser can replace. For a save it suggests the macro's
    // name with the extension: "Fire" is offered as "Fire.macro". An empty answer counts as no
    // choice.
    chooseFile_ = [form](bool save, const QString& suggested) {
        return ChooseFile(form, {FileKind::Macro, save, QStringLiteral("Macro (*.macro)"),
                                 save ? suggested + QStringLiteral(".macro") : QString(),
                                 QStringLiteral("macro"), QString()});
    };
}

void MacroList::Build(TSkin* page) {
    // A row remembered from an earlier page means nothing on the new one.
    inPlaceRow_ = -1;
    SetCaption(page, QStringLiteral("Edit_Macro_Name"), QString());
    permanentNameBox_ = FindControl(page, QStringLiteral("Edit_Macro_Name")) != nullptr;
    TSkinButton* nameRow = FindControl(page, QStringLiteral("BUTTON_List_MacroName ItemHeight"));
    // The marker control gives the row height; if it is missing or has no height, rows are 16
    // pixels high.
    const int nameHeight = nameRow && nameRow->Rect.Height() > 0 ? nameRow->Rect.Height() : 16;
    TntListBoxMacro->setStyleSheet(
        kListStyle +
        QStringLiteral("QListWidget::item{height:%1px;padding-left:4px}").arg(nameHeight));
    PlaceControlOnSkin(page, QStringLiteral("BUTTON_List_MacroName"), TntListBoxMacro, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page, QStringLiteral("Edit_Macro_Name"), TntEditMacroName, kNoColor,
                       kNoColor, false);
    // The page's own text colour is kept as a colour name, so NameChanged can return to it after
    // the fuchsia.
    TntEditMacroName->setProperty("Tag", TntEditMacroName->palette().color(QPalette::Text).name());
}

// The current row alone is not enough: an item can be current without being selected, and while
// the store is changing the list may briefly hold a row that the store does not have. Both cases
// give -1.
int MacroList::Selected() const {
    const int row = TntListBoxMacro->currentRow();
    return TntListBoxMacro->currentItem() != nullptr &&
                   TntListBoxMacro->currentItem()->isSelected() && row >= 0 && row < store_.Count()
               ? row
               : -1;
}

void MacroList::ShowSelection(int index) {
    if (index >= 0) {
        TntListBoxMacro->setCurrentRow(index);
    } else {
        TntListBoxMacro->clearSelection();
        TntListBoxMacro->setCurrentRow(-1);
    }
}

// Rows are added in slot order, which keeps row and slot equal. Clearing the list also loses the
// selection, so the caller has to select again.
void MacroList::Reload() {
    ClearItems();
    for (int i = 0; i < store_.Count(); ++i)
        AddItem(store_.Slot(i).Name());
}

void MacroList::ClearItems() {
    TntListBoxMacro->clear();
}
void MacroList::AddItem(const std::u16string& name) {
    TntListBoxMacro->addItem(Text(name));
}
void MacroList::SetItem(int index, const std::u16string& name) {
    if (QListWidgetItem* item = TntListBoxMacro->item(index))
        item->setText(Text(name));
}
void MacroList::RemoveItem(int index) {
    // takeItem hands the item over to the caller, so it must be deleted here. For a row that does
    // not exist it returns null, and deleting null does nothing.
    delete TntListBoxMacro->takeItem(index);
}
void MacroList::ShowEditBufferName(const std::u16string& name) {
    TntEditMacroName->setText(Text(name));
}
void MacroList::MacroNamesChanged() {
    RebuildMacroMenu();
}
void MacroList::StoreAdopted() {
    host_.storeAdopted();
}

// The tag is the slot index that the popup later passes to SelectMacro, so the menu must be
// rebuilt whenever slots are added, removed or renamed.
void MacroList::RebuildMacroMenu() {
    menu_->clear();
    for (int i = 0; i < store_.Count(); ++i)
        AddMenuItem(menu_, MenuCaption(store_.Slot(i).Name()), i);
    ApplyMenuStyle(menu_, 0);
}

// Reuses an unnamed slot where there is one, so repeated use does not pile up nameless macros.
// With a free name in the box, that slot or a new one takes it at once. If the name is taken, say
// "Fire" is typed and exists, the slot stays unnamed and the name edit that follows asks for
// another.
void MacroList::NewMacro() {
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
    host_.selectMacro(slot);
    StartNameEdit(slot);
}

void MacroList::CopyMacro() {
    // The content is copied before NewMacro, which works on the same store and may change its edit
    // buffer, and is put back once the new slot exists. Without a name for the copy, nothing is
    // created.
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
    host_.selectMacro(slot);
    StartNameEdit(slot);
}

void MacroList::DeleteMacro() {
    const int slot = Selected();
    if (slot < 0)
        return;
    if (ShowMessageBox(QStringLiteral("skin_message.ini"),
                       GetLanguageText(core::kRowSureDeleteMacro), QString(), QString()) != 1)
        return;
    // The store says which slot to select next; the host treats an index outside the store as no
    // selection.
    const int next = store_.DeleteMacro(slot);
    RebuildMacroMenu();
    host_.selectMacro(next);
}

void MacroList::ImportMacro() {
    if (store_.Count() >= 100)
        return;
    const QString file = chooseFile_(false, QString());
    if (file.isEmpty())
        return;
    const int slot = store_.ImportMacro(file.toStdString());
    if (slot < 0)
        return;
    // Names are settled before the menu is rebuilt, so the menu shows them.
    store_.NameUnnamedMacros(true, slot);
    RebuildMacroMenu();
    host_.selectMacro(slot);
}

void MacroList::ExportMacro() {
    // The order of the tests matters: the rows are written back only for a selected macro that has
    // a name. That write stands even if the file choice is then cancelled.
    if (Selected() < 0 || EditBuffer().HasEmptyName() || !host_.writeBackForExport())
        return;
    const QString file = chooseFile_(true, Text(EditBuffer().Name()));
    if (!file.isEmpty())
        store_.ExportMacro(file.toStdString());
}

// Warns by colour alone and blocks nothing; CommitName decides what a taken name leads to. The
// selected macro's own name does not count as taken.
void MacroList::NameChanged() {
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

void MacroList::StartNameEdit(int row) {
    if (row < 0 || row >= store_.Count() || host_.recording())
        return;
    // CommitName and RevertName work on the selected slot, so the row being named has to be the
    // selected one.
    if (Selected() != row)
        host_.selectMacro(row);
    QLineEdit* box = TntEditMacroName;
    if (!permanentNameBox_) {
        QListWidget* list = TntListBoxMacro;
        // The item's rectangle is relative to the list's viewport, while the box is a child of the
        // form, hence the mapping.
        const QRect r = list->visualItemRect(list->item(row));
        box->setGeometry(QRect(list->viewport()->mapTo(form_, r.topLeft()), r.size()));
        box->setFont(list->font());
        inPlaceRow_ = row;
        QPalette p = box->palette();
        p.setColor(QPalette::Base, Qt::white);
        box->setPalette(p);
        // Called once inPlaceRow_ is set, so that it picks black for the white box instead of the
        // page's colour.
        NameChanged();
        box->show();
        box->raise();
    }
    box->setFocus();
    box->selectAll();
}

// Without an in-place edit this does nothing, so commit, revert and the closing page can all call
// it without asking first.
void MacroList::HideInPlaceBox() {
    if (inPlaceRow_ < 0)
        return;
    inPlaceRow_ = -1;
    if (!permanentNameBox_) {
        TntEditMacroName->hide();
        TntEditMacroName->setPalette(form_->palette());
    }
}

void MacroList::RevertName() {
    // Read before HideInPlaceBox resets it to -1. If the selection has moved since the edit began,
    // this row is selected again.
    const int row = inPlaceRow_;
    HideInPlaceBox();
    const int slot = Selected();
    if (slot >= 0 && store_.Slot(slot).HasEmptyName()) {
        // A new macro that never got a name goes again.
        const int next = store_.DeleteMacro(slot);
        RebuildMacroMenu();
        host_.selectMacro(next);
    } else if (row >= 0 && row != slot) {
        host_.selectMacro(row);
    } else {
        TntEditMacroName->setText(slot >= 0 ? Text(store_.Slot(slot).Name()) : QString());
    }
    NameChanged();
}

// Ends a name edit when the user presses elsewhere: left commits, right drops, and a left press on
// "Macro_Select" drops too.
void MacroList::WindowPress(QWidget* target, bool left, const QString& control, bool onEventList) {
    QLineEdit* box = TntEditMacroName;
    if (!form_->isActiveWindow() || host_.recording() || !box->isVisible() || !box->isEnabled())
        return;
    if (target == box || box->isAncestorOf(target))
        return;
    // Nothing to commit or drop: no macro and no text.
    if (Selected() < 0 && box->text().isEmpty())
        return;
    // With a permanent box, a press on either list is no end of the edit; the typed text is left
    // alone here.
    if (permanentNameBox_ &&
        (onEventList || target == TntListBoxMacro || TntListBoxMacro->isAncestorOf(target)))
        return;
    if (left && control == QLatin1String("BUTTON_New"))
        return;  // the button reads the typed name itself
    if (left && control != QLatin1String("Macro_Select"))
        CommitName();
    else
        RevertName();
}

// A free name renames the selected macro. A name that belongs to another macro renames nothing and
// selects that macro instead, and the macro's own name changes nothing in the store.
void MacroList::CommitName() {
    HideInPlaceBox();
    const int slot = Selected();
    const std::u16string typed = TntEditMacroName->text().toStdU16String();
    const int owner = store_.FindMacroByName(typed);
    if (slot >= 0 && owner < 0) {
        store_.SetEditBufferName(slot, typed);
        RebuildMacroMenu();
        host_.renamed();
    } else if (owner >= 0 && owner != slot) {
        if (typed.empty()) {
            store_.NameUnnamedMacros(false, slot);
            host_.selectMacro(store_.FindMacroByName(u""));
            return;
        }
        // A new macro that was given an existing name goes away: after New and "Fire", the unnamed
        // slot is deleted and the old "Fire" is selected.
        if (slot >= 0 && store_.Slot(slot).HasEmptyName()) {
            store_.DeleteMacro(slot);
            RebuildMacroMenu();
        }
        // Looked up again because the deletion can shift the slots: with slot 2 gone, an owner at
        // 5 would be found at 4.
        host_.selectMacro(store_.FindMacroByName(typed));
    }
    NameChanged();
}
