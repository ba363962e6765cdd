/*
 * Lays the macro manager or the smaller macro selector over a skin page and ties the name list,
 * event list, insert page and recorder to the store's one edit buffer. SelectMacro copies a slot
 * into that buffer and shows it, WriteBack returns the edited rows to the slot, and Apply hands
 * the buffer to the dialog at the end. Build has to come first in a run and Close last; in
 * between, the store reports its changes to this page's list. UpdateCommands works out what is
 * enabled from the selection, the recording and the insert page, so it must run after any of them
 * changes.
 */
#include "macro/macro_manager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include "components/CenterEdit.h"
#include "core/action_catalogue.h"
#include "core/language_rows.h"
#include "core/setup_modes.h"
#include "macro/macro_editor.h"
#include "macro/macro_page_common.h"
#include "skin/skin_surface.h"

using namespace macropage;

namespace {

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
// The three loop captions use the same language rows as the manager's, 163 to 165, under the
// selector's own control names.
const CaptionRow kSelectorCaptions[] = {
    {"Caption Macro Select", 193, 10},
    {"Caption Repeat Times", 163, 8, -1},
    {"Caption Repeat Always", 164, 8, -1},
    {"Caption Repeat Break", 165, 8, -1},
};
const char* const kRecordRadios[2] = {"Record Before", "Record After"};
// The position is the loop mode that Click passes to SetLoopMode: 0 a number of times, 1 until
// pressed, 2 until released. kSelectorLoops has to keep the same order.
const char* const kManagerLoops[3] = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",
                                      "BUTTON_LoopTimes_Until_Release"};
const char* const kSelectorLoops[3] = {"Repeat Times", "Repeat Always", "Repeat Break"};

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
            // Both deliveries carry the same timestamp, so a press at 5000 on a label and again at
            // 5000 on its parent is reported once. Events with timestamp 0 cannot be told apart
            // this way and all count.
            if (mouse->timestamp() == lastPress_ && mouse->timestamp() != 0)
                return false;
            lastPress_ = mouse->timestamp();
            press_(static_cast<QWidget*>(watched), mouse->button(),
                   mouse->globalPosition().toPoint());
        } else if (type == QEvent::KeyPress) {
            // Presses are merely observed, but a key for which the callback returns true is
            // swallowed before its widget sees it.
            return key_(watched, static_cast<QKeyEvent*>(event)->key());
        }
        return false;
    }

private:
    Press press_;
    Key key_;
    quint64 lastPress_ = 0;
};

}  // namespace

// The parts reach this page through the callbacks given here. The insert page alone also holds
// other parts directly: the event list, and the recorder it shares with the main page.
TMacroPage::TMacroPage(TFormSetup* form, core::MacroStore& store, const core::SystemKeyNames& names)
    : form_(form),
      store_(store),
      names_(names),
      events_(form, names,
              {[this] { return Selected() >= 0; }, [this] { return Recording(); },
               [this] {
                   WriteBack();
                   UpdateCommands();
               },
               [this] {
                   // Filling the event list would otherwise update the commands again and again;
                   // LoadEditBuffer does it once when the load is over.
                   if (!loading_)
                       UpdateCommands();
               },
               [this](int insertAt) {
                   // The index must be set before the start, because StartStopRecording reads -1
                   // as "replace the whole macro" and keeps the existing rows for other values.
                   recorder_.insertIndex = insertAt;
                   StartStopRecording(!Recording());
               }}),
      list_(form, form->TntPopupMenu, store,
            {[this](int index) { SelectMacro(index); }, [this] { return Recording(); },
             [this] {
                 SetCaption(page_, QStringLiteral("Macro_Select"), Text(EditBuffer().Name()));
                 UpdateCommands();
             },
             [this] {
                 // A macro without events has nothing to export.
                 if (events_.Events().Count() == 0)
                     return false;
                 WriteBack();
                 return true;
             },
             [this] { form_->RefreshMacroDialog(false); }}),
      insert_(
          form, events_, recorder_,
          {[this]() -> core::MacroRecord& { return EditBuffer(); }, [this] { return Selected(); },
           [this](bool on) { StartStopRecording(on); }, [this] { WriteBack(); },
           [this] {
               // The buffer goes to the slot as it is. WriteBack would first put the rows of the
               // event list into it and so undo what "Cancel" has just restored.
               if (Selected() >= 0)
                   store_.StoreEditBuffer(Selected());
           },
           [this](bool open) { InsertShown(open); }}) {
    TntListBoxMacro = list_.TntListBoxMacro;
    TntEditMacroName = list_.TntEditMacroName;
    TntListBoxMacroData = events_.TntListBoxMacroData;
    TntEditDelayTime = events_.TntEditDelayTime;
    TntPopupMenuMacroEdit = events_.TntPopupMenuMacroEdit;
    TntPopupMenuMacroInsert = insert_.TntPopupMenuMacroInsert;
    CenterEditFixedDelay1 = insert_.CenterEditFixedDelay1;
    CenterEditInsertDelay = insert_.CenterEditInsertDelay;
    CenterEditFixedDelay = new TCenterEdit(form);
    CenterEditFixedDelay->setObjectName(QStringLiteral("CenterEditFixedDelay"));
    CenterEditFixedDelay->setFrame(false);
    // Four digits are needed for the upper limit of 1000 but also let 1500 through, so the handler
    // below still has to correct the range.
    CenterEditFixedDelay->setMaxLength(4);
    CenterEditFixedDelay->SetDigitFilter(true);
    CenterEditFixedDelay->setContextMenuPolicy(Qt::NoContextMenu);
    CenterEditFixedDelay->hide();
    QObject::connect(CenterEditFixedDelay, &QLineEdit::textChanged, form, [this] {
        // While a macro is being loaded, the buffer is the source of the text and must not be
        // written from it.
        if (loading_ || page_ == nullptr)
            return;
        if (auto fixed =
                core::ClampNumberBox(CenterEditFixedDelay->text().toStdU16String(), 1, 1000))
            CenterEditFixedDelay->setText(QString::number(*fixed));
        // Read from the box again, since the line above may have corrected the text. A box without
        // a number counts as 1.
        EditBuffer().fixedDelay = NumberOr(CenterEditFixedDelay->text(), 1);
    });
    // The form's own handler lets this box go down to 0, which the manager does not accept. The
    // number is not stored here; WriteBack takes it from the box's text.
    QObject::connect(form->CenterEditRepeat, &QLineEdit::textChanged, form, [this] {
        if (!loading_ && page_ != nullptr && mode_ == kSetupMacroManager)
            if (auto fixed =
                    core::ClampNumberBox(form_->CenterEditRepeat->text().toStdU16String(), 1, 255))
                form_->CenterEditRepeat->setText(QString::number(*fixed));
    });
}

// The store is not owned and can outlive this page, so it must not keep a pointer to the list that
// goes with it.
TMacroPage::~TMacroPage() {
    recorder_.Stop();
    store_.SetView(nullptr);
    store_.SetEditorOpen(false);
}

void TMacroPage::Refresh() {
    if (page_ == nullptr)
        return;
    // What is being typed or edited goes into the store first.
    events_.CloseDelayEditor(true);
    // Not during a recording, which has its own write when it stops.
    if (mode_ == kSetupMacroManager && !Recording() && Selected() >= 0)
        WriteBack();
    // SelectMacro below overwrites the name box, so a name being typed is remembered here and put
    // back at the end.
    const bool typing = TntEditMacroName->hasFocus();
    const QString typed = TntEditMacroName->text();
    const int selected = Selected();
    // Ends an insert run before the insert page is closed, so that what it has recorded stays.
    insert_.Forget();
    list_.Reload();
    list_.RebuildMacroMenu();
    if (insert_.IsOpen())
        insert_.Close();
    if (Recording())
        StartStopRecording(false);
    const std::u16string name = EditBuffer().Name();
    // The slots may have moved. The old index is kept if it still holds the same name; otherwise
    // the macro is looked up by name, and if it is gone, -1 clears the selection.
    int found = selected >= 0 && selected < store_.Count() && store_.Slot(selected).Name() == name
                    ? selected
                    : store_.FindMacroByName(name);
    SetCaption(page_, QStringLiteral("Macro Select"), QString());
    SetCaption(page_, QStringLiteral("Macro_Select"), QString());
    SelectMacro(found);
    if (typing) {
        TntEditMacroName->setText(typed);
        list_.NameChanged();
    }
}

// Of the given record, the name and the options are what count: the name finds the macro in the
// store, and SelectMacro then takes the content from the slot while keeping the options. A false
// return leaves the view and the editor flag set, so the caller must call Close.
bool TMacroPage::Build(TSkin* page, int mode, const core::MacroRecord& record) {
    page_ = page;
    mode_ = mode;
    recorder_.Stop();
    recorder_.insertIndex = -1;
    // The view is set before LoadStore, so that the list hears of what the load changes.
    store_.SetView(&list_);
    store_.SetEditorOpen(true);
    // The filter sits on the application because a press on any widget of the form can end a name
    // edit. Close destroys it, and a later Build installs a new one.
    if (mode == kSetupMacroManager && !pressFilter_) {
        pressFilter_ = std::make_unique<WindowFilter>(
            [this](QWidget* target, Qt::MouseButton button, const QPoint& at) {
                WindowPress(target, button, at);
            },
            [this](QObject* watched, int key) {
                // Escape is caught here before the name box or the form can act on it, so it drops
                // the name and not the dialog.
                if (watched != TntEditMacroName || key != Qt::Key_Escape)
                    return false;
                list_.RevertName();
                return true;
            });
        qApp->installEventFilter(pressFilter_.get());
    }
    EditBuffer() = record;
    // A button that never had a macro brings a bare header: it gets a new macro's options.
    core::MacroRecord& eb = EditBuffer();
    // SetLoopMode leaves exactly one of the three flags set, so all three at zero mark a record
    // whose options were never chosen. The name and the events of the record are left alone.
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
    list_.RebuildMacroMenu();
    if (mode == kSetupMacroManager)
        BuildManager();
    else
        BuildSelector();
    // The button's macro may have been deleted from the store since; then the captions stay empty
    // and nothing is selected.
    const int found = store_.FindMacroByName(EditBuffer().Name());
    SetCaption(page_, QStringLiteral("Macro Select"),
               found >= 0 ? Text(EditBuffer().Name()) : QString());
    SetCaption(page_, QStringLiteral("Macro_Select"),
               found >= 0 ? Text(EditBuffer().Name()) : QString());
    SelectMacro(found);
    // Carries out a refresh that the store asked for during the load, when the window was still
    // hidden.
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
    Button(page_, "BUTTON_Start_Record", GetLanguageText(core::kRowStart));
    SetCaptionFourColors(page_, QStringLiteral("Macro_Select"), QString(), 0, 11, kSilver, kWhite,
                         kWhite, kGrey, fsBold, false, false, false, SkinRect{});
    // Edit boxes are laid over these places and show the values, so the skin's own captions are
    // emptied.
    SetCaption(page_, QStringLiteral("Edit_Times"), QString());
    SetCaption(page_, QStringLiteral("Edit_Fixed_Delay"), QString());
    SetCaptionUniform(page_, QStringLiteral("Caption Edit Delay"), QStringLiteral("ms"), 0, 8,
                      kWhite, 0, true, false, false, SkinRect{});
    list_.Build(page_);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Times"), form_->CenterEditRepeat, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Fixed_Delay"), CenterEditFixedDelay, kNoColor,
                       kNoColor, false);
    events_.Build(page_);
    insert_.Build(page_);
}

// The selector has no name box, event list or insert page: a macro is chosen through the menu
// alone, and the loop mode is the one option it shows.
void TMacroPage::BuildSelector() {
    for (const CaptionRow& c : kSelectorCaptions)
        Label(page_, c);
    for (const char* name : kSelectorLoops)
        MakeCheckBox(page_, L(name), 3, false);
    SetCaptionFourColors(page_, QStringLiteral("Macro Select"), QString(), 0, 11, kSilver, kWhite,
                         kWhite, kGrey, fsBold, false, false, false, SkinRect{});
}

void TMacroPage::SelectMacro(int index) {
    core::MacroRecord& eb = EditBuffer();
    if (index >= 0 && index < store_.Count()) {
        // eb refers to the buffer itself, so the options need a real copy before the slot
        // overwrites them. A button set to "until release" thus stays so when another macro is
        // picked. An index outside the store gives a new, empty macro and no selection.
        const core::MacroRecord options = eb;
        eb = store_.Slot(index);
        // The playback and recording options belong to the dialog and the button.
        eb.CopyOptionsFrom(options);
        // The selection must be shown before LoadEditBuffer, which asks Selected() for the caption
        // and for the commands.
        list_.ShowSelection(index);
    } else {
        eb = core::MacroRecord::New();
        list_.ShowSelection(-1);
    }
    LoadEditBuffer(true);
}

// Brings the controls in line with the edit buffer. With full false just the event list is loaded,
// while name, options and loop mode stay as shown. loading_ keeps the boxes' handlers from
// treating these texts as input.
void TMacroPage::LoadEditBuffer(bool full) {
    loading_ = true;
    core::MacroRecord& eb = EditBuffer();
    if (mode_ == kSetupMacroManager)
        events_.Load(eb);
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
            // The low two bits choose the radio: 1 checks the first and 0 the second, while 3
            // leaves both clear and checks the third through its fixed-delay bit. Click writes the
            // same three values.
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

// Sets all of the manager's controls from the current state and not from what has changed, so it
// can be called at any time. A recording or an open insert page locks nearly everything except
// what is needed to end it.
void TMacroPage::UpdateCommands() {
    if (mode_ != kSetupMacroManager || page_ == nullptr)
        return;
    const bool selected = Selected() >= 0;
    const bool recording = Recording();
    const bool insertOpen = insert_.IsOpen();
    events_.UpdateItemCommands(page_, selected && !recording, insert_.Exists(), insertOpen);
    const bool idle = !recording && !insertOpen;
    SetControlEnabled(page_, QStringLiteral("BUTTON_Delete"), selected && idle);
    SetControlEnabled(page_, QStringLiteral("BUTTON_Copy"),
                      selected && idle && store_.Count() < 100);
    SetControlEnabled(page_, QStringLiteral("BUTTON_ExportMacro"),
                      selected && idle && !EditBuffer().HasEmptyName());
    // With all 100 slots in use, New is still possible if one of them is unnamed, because NewMacro
    // takes that slot over.
    bool room = store_.Count() < 100;
    for (int i = 0; i < store_.Count() && !room; ++i)
        room = store_.Slot(i).HasEmptyName();
    SetControlEnabled(page_, QStringLiteral("BUTTON_New"), idle && room);
    SetControlEnabled(page_, QStringLiteral("BUTTON_ImportMacro"), idle && room);
    SetControlEnabled(page_, QStringLiteral("Macro_Select"), idle && store_.Count() > 0);
    // "Ok" stays enabled without a selection; Apply then returns false and the dialog ends as
    // cancelled.
    for (const char* name : {"BUTTON_Delay_ON_OFF", kDelayRadios[0], kDelayRadios[1],
                             kDelayRadios[2], kRecordRadios[0], kRecordRadios[1], kManagerLoops[0],
                             kManagerLoops[1], kManagerLoops[2], "Ok"})
        SetControlEnabled(page_, L(name), idle && (selected || L(name) == QLatin1String("Ok")));
    form_->CenterEditRepeat->setEnabled(selected && idle);
    CenterEditFixedDelay->setEnabled(selected && idle);
    TntEditMacroName->setEnabled(idle);
    TntListBoxMacro->setEnabled(idle);
    SetChecked(page_, QStringLiteral("BUTTON_Start_Record"), recording);
    SetCaption(page_, QStringLiteral("BUTTON_Start_Record"),
               GetLanguageText(recording ? core::kRowStop : core::kRowStart));
    // This button is a toggle and must stay enabled during a recording to stop it. The two buttons
    // below split its work, so at most one of them is enabled.
    SetControlEnabled(page_, QStringLiteral("BUTTON_Start_Record"),
                      !insertOpen && (selected || recording));
    SetControlEnabled(page_, QStringLiteral("BUTTON_Record_Start"),
                      !insertOpen && selected && !recording);
    SetControlEnabled(page_, QStringLiteral("BUTTON_Record_Stop"), !insertOpen && recording);
}

// False means that the store was not touched, either because no macro is selected or because the
// event list refused. The repeat count is passed as text since its box does not write to the
// buffer itself.
bool TMacroPage::WriteBack() {
    const int slot = Selected();
    if (slot < 0)
        return false;
    if (!events_.WriteBack(EditBuffer(), form_->CenterEditRepeat->text()))
        return false;
    store_.StoreEditBuffer(slot);
    return true;
}

void TMacroPage::StartStopRecording(bool on) {
    // A request for the state that already holds does nothing, so the callers need not check
    // first.
    if (on == Recording())
        return;
    if (on) {
        if (Selected() < 0)
            return;
        // With any other index the recording is an insert, and the rows already there must stay.
        if (recorder_.insertIndex == -1) {
            // Recording from the main page replaces the macro.
            EditBuffer().assignment = core::MacroTemplate();
            events_.Clear();
        }
        store_.NameUnnamedMacros(false, Selected());
        recorder_.Start();
    } else {
        // Read now because SelectMacro reloads the event list, after which the old row is shown
        // again.
        const int current = events_.CurrentRow();
        recorder_.Stop();
        const int rows = events_.Events().Count();
        // With no rows nothing is written, and SelectMacro loads the slot as it stands over the
        // buffer that the start had emptied.
        if (rows > 0)
            WriteBack();
        SelectMacro(Selected());
        // Without a current row the last one is shown: of 8 rows, that is row 7.
        events_.Show(current >= 0 ? current : rows - 1);
        DebugLog(QStringLiteral("[Setup] recording off, %1 rows").arg(rows));
    }
    UpdateCommands();
    Repaint(page_, QString(), true);
    Flush(page_, true);
    TntListBoxMacroData->setFocus();
}

bool TMacroPage::HookKey(const plat::HookKeyEvent& event) {
    if (!Recording())
        return false;
    const auto result = recorder_.RecordHookKey(event, names_, EditBuffer(), events_.Events());
    if (result.isNew) {
        events_.Show(result.lastRow);
        // A recording at the end follows the newest row, while an insert keeps the view at its
        // place in the middle.
        if (recorder_.insertIndex < 0)
            TntListBoxMacroData->scrollToBottom();
    }
    // A full list ends the recording just as the stop button would, with the rows written back.
    if (result.listFull)
        StartStopRecording(false);
    // The key is swallowed while this form is the active window; with another window in front it
    // goes on to that one.
    return form_->isActiveWindow();
}

// The loop modes and the macro menu work in both modes and come first. Everything after the mode
// test belongs to the manager alone.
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
                // The menu text still has its ampersands doubled; SelectMacro puts the plain name
                // into the same caption right after.
                SetCaption(page_, QStringLiteral("Macro Select"), item->text());
                SelectMacro(tag);
            },
            false);
    } else if (mode_ != kSetupMacroManager) {
        return;
    } else if (name == QLatin1String("BUTTON_New")) {
        list_.NewMacro();
    } else if (name == QLatin1String("BUTTON_Delete")) {
        list_.DeleteMacro();
    } else if (name == QLatin1String("BUTTON_Copy")) {
        list_.CopyMacro();
    } else if (name == QLatin1String("BUTTON_ExportMacro")) {
        list_.ExportMacro();
    } else if (name == QLatin1String("BUTTON_ImportMacro")) {
        list_.ImportMacro();
    } else if (name == QLatin1String("BUTTON_Start_Record") ||
               name == QLatin1String("BUTTON_Record_Start") ||
               name == QLatin1String("BUTTON_Record_Stop")) {
        if (!Recording() && Selected() < 0) {
            // The click has already checked the button, so it is unchecked again before the hint
            // appears.
            SetChecked(page_, name, false);
            ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                           GetLanguageText(core::kRowSelectMacroFirst), QString(), QString());
        } else {
            // An earlier insert may have left its row here; a recording from the main page has to
            // start from -1 to replace the macro.
            recorder_.insertIndex = -1;
            StartStopRecording(name == QLatin1String("BUTTON_Record_Start")  ? true
                               : name == QLatin1String("BUTTON_Record_Stop") ? false
                                                                             : !Recording());
        }
    } else if (name == QLatin1String("BUTTON_Delay_ON_OFF")) {
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~core::kRecordDelays) |
                                                (IsChecked(page_, name) ? core::kRecordDelays : 0));
    } else if (name == L(kDelayRadios[0]) || name == L(kDelayRadios[1]) ||
               name == L(kDelayRadios[2])) {
        // Only the low two bits are replaced, so the before/after choice survives. The first and
        // third radio give 1 and 3, whose lowest bit turns the delay switch on; the second gives 0
        // and turns it off.
        const uint8_t bits = name == L(kDelayRadios[0]) ? 1 : name == L(kDelayRadios[1]) ? 0 : 3;
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~3) | bits);
        SetChecked(page_, QStringLiteral("BUTTON_Delay_ON_OFF"), bits & 1);
    } else if (name == L(kRecordRadios[0]) || name == L(kRecordRadios[1])) {
        const bool after = IsChecked(page_, L(kRecordRadios[1]));
        eb.recordOptions = static_cast<uint8_t>((eb.recordOptions & ~core::kRecordAfter) |
                                                (after ? core::kRecordAfter : 0));
    } else if (name == QLatin1String("Insert_Delay")) {
        events_.InsertDelay(false);
    } else if (name == QLatin1String("Macro_Item_Delete")) {
        events_.DeleteRows();
    } else if (name == QLatin1String("Macro_Item_Delete_All")) {
        if (ShowMessageBox(QStringLiteral("skin_message.ini"),
                           GetLanguageText(core::kRowDeleteMacroContent), QString(),
                           QString()) == 1) {
            events_.Clear();
            WriteBack();
            UpdateCommands();
        }
    } else if (name == QLatin1String("Macro_Item_Insert")) {
        // The control has changed its state before this call, so checked means that the page is to
        // open. InsertShown sets it again, which keeps it right when the page is closed some other
        // way.
        if (IsChecked(page_, name))
            insert_.Open();
        else
            insert_.Close();
    } else if (name == QLatin1String("Macro_Item_Up")) {
        events_.MoveRows(-1);
    } else if (name == QLatin1String("Macro_Item_Down")) {
        events_.MoveRows(+1);
    }
}

// Sets one flag and clears the other two, so a record always has a single loop mode: which 2 gives
// 0, 0, 1.
void TMacroPage::SetLoopMode(int which) {
    core::MacroRecord& eb = EditBuffer();
    eb.loopTimes = which == 0;
    eb.loopUntilPressed = which == 1;
    eb.loopUntilReleased = which == 2;
}

void TMacroPage::InsertShown(bool open) {
    SetChecked(page_, QStringLiteral("Macro_Item_Insert"), open);
    SetCaption(page_, QStringLiteral("Caption Insert Option"),
               GetLanguageText(open ? core::kRowInsertCaption : core::kRowPlaybackCaption));
    if (open) {
        // The edit boxes are real widgets laid over the skin and would show on top of the insert
        // page, so they are hidden and placed again when it closes.
        form_->CenterEditRepeat->hide();
        CenterEditFixedDelay->hide();
        UpdateCommands();
        return;
    }
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Times"), form_->CenterEditRepeat, kNoColor,
                       kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Edit_Fixed_Delay"), CenterEditFixedDelay, kNoColor,
                       kNoColor, false);
    UpdateCommands();
    Repaint(page_, QString(), true);
    Flush(page_, true);
    TntListBoxMacroData->setFocus();
}

// Gives the name of the first visible control under the point, or an empty name. The right and
// bottom edges do not belong to a control: one from 10 to 20 covers 10 to 19. Markers that
// BuildManager has hidden are passed over.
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
    // The filter hears the whole application, so presses in menus, message boxes and other windows
    // are sorted out here.
    if (page_ == nullptr || mode_ != kSetupMacroManager || target->window() != form_)
        return;
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool left = button == Qt::LeftButton;
    // The delay box closes before the name box is dealt with; a left press keeps its value and a
    // right press drops it.
    if (events_.DelayEditing() && target != TntEditDelayTime)
        events_.CloseDelayEditor(left);
    const bool onEventList = target == TntListBoxMacroData ||
                             TntListBoxMacroData->isAncestorOf(target) ||
                             target == TntEditDelayTime;
    // A skin control can be under the pointer only when the page's image was pressed; for other
    // widgets the name stays empty.
    list_.WindowPress(target, left, target == page_->Image ? ControlUnder(global) : QString(),
                      onEventList);
}

// Runs while the page still exists, before Close. A recording is stopped first, so that its rows
// reach the buffer. On false, out is not changed.
bool TMacroPage::Apply(core::MacroRecord& out) {
    if (Recording())
        StartStopRecording(false);
    const int slot = Selected();
    if (slot < 0)
        return false;
    if (mode_ == kSetupMacroManager) {
        if (!WriteBack())
            return false;
        // Unnamed macros get their names before the store is saved and before the buffer is copied
        // to out, since the button finds its macro by name the next time.
        store_.NameUnnamedMacros(true, slot);
        store_.SaveStore();
    } else {
        // The selector leaves the stored macros alone and adjusts just the buffer that goes to the
        // button.
        core::ApplyLoopMode(EditBuffer());
    }
    out = EditBuffer();
    return true;
}

void TMacroPage::Activation(bool active) {
    recorder_.Activation(active);
}

// Ends a run without saving: an open delay edit is dropped, so whatever is to be kept must have
// gone through Apply before. The insert pages are freed here, ahead of the main page, which the
// form destroys afterwards.
void TMacroPage::Close() {
    recorder_.Stop();
    events_.CloseDelayEditor(false);
    insert_.Free();
    insert_.Forget();
    pressFilter_.reset();
    list_.HideInPlaceBox();
    store_.SetView(nullptr);
    store_.SetEditorOpen(false);
    // The edit boxes belong to the form and outlive the page; with page_ null their handlers
    // ignore later text changes.
    page_ = nullptr;
}
