/*
 * Runs the panel that inserts either a recording or a single delay before or after the current
 * row. Build creates two skin pages at one spot, and Open shows the first alone for recording or
 * the second on top of it for a delay. Clicks change the page's own option header or go on to
 * StartRecord, Confirm and Cancel, which drive the recorder, the event list and the host's edit
 * buffer. The first recording after an opening takes a snapshot of that buffer; Cancel puts it
 * back, while Confirm writes the rows out and drops it.
 */
#include "macro/insert_page.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include "components/CenterEdit.h"
#include "controls/menu_skin.h"
#include "core/language_rows.h"
#include "core/setup_modes.h"
#include "macro/event_editor.h"
#include "macro/macro_page_common.h"
#include "macro/macro_recorder.h"
#include "skin/skin_surface.h"

using namespace macropage;

namespace {

// Indexed by insertMode_. Bit 0 selects before (0) or after (1) the current row, bit 1 selects
// recording (0) or a delay (1), so mode 3 inserts a delay after the row.
constexpr int kInsertModeRows[4] = {142, 143, 196, 197};
const CaptionRow kInsertCaptions[] = {
    {"Caption Delay On", 160, 8, -1},
    {"Caption Delay Off", 161, 8, -1},
    {"Caption Delay Fixed", 162, 8, -1},
};

TCenterEdit* MakeDelayBox(QWidget* form, const char* name) {
    auto* box = new TCenterEdit(form);
    box->setObjectName(L(name));
    box->setFrame(false);
    box->setMaxLength(4);
    box->SetDigitFilter(true);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->hide();
    return box;
}

}  // namespace

InsertOptionPage::InsertOptionPage(QWidget* form, EventEditor& events, MacroRecorder& recorder,
                                   Host host)
    : form_(form), events_(events), recorder_(recorder), host_(std::move(host)) {
    TntPopupMenuMacroInsert = new QMenu(form);
    TntPopupMenuMacroInsert->setObjectName(QStringLiteral("TntPopupMenuMacroInsert"));
    // The tag of each entry is the insert mode itself, which the menu callback stores unchanged.
    for (int tag = 0; tag < 4; ++tag)
        AddMenuItem(TntPopupMenuMacroInsert, GetLanguageText(kInsertModeRows[tag]), tag);
    ApplyMenuStyle(TntPopupMenuMacroInsert, 0);
    CenterEditFixedDelay1 = MakeDelayBox(form, "CenterEditFixedDelay1");
    CenterEditInsertDelay = MakeDelayBox(form, "CenterEditInsertDelay");
    CenterEditInsertDelay->setText(QStringLiteral("20"));
    for (TCenterEdit* box : {CenterEditFixedDelay1, CenterEditInsertDelay}) {
        // Setting a clamped text emits textChanged again, so this handler can run nested. Only the
        // fixed delay is stored here; the delay to insert is read from its box on Confirm.
        QObject::connect(box, &QLineEdit::textChanged, form, [this, box] {
            if (loading_ || insertPage_ == nullptr)
                return;
            if (auto fixed = core::ClampNumberBox(box->text().toStdU16String(), 1, 1000))
                box->setText(QString::number(*fixed));
            if (box == CenterEditFixedDelay1)
                insertHeader_.fixedDelay = NumberOr(box->text(), 1);
        });
    }
}

// Can be called again, since the old pages are freed first. Either both pages exist afterwards or
// neither does, so the other methods can test insertPage_ alone.
void InsertOptionPage::Build(TSkin* main) {
    Free();
    TSkinButton* place = FindControl(main, QStringLiteral("Page Insert Option"));
    if (place == nullptr)
        return;
    // The marker's rectangle is relative to the main skin's image, while the pages are placed on
    // the form: an image at x 10 and a marker at 200 give 210.
    const int left = main->Image ? main->Image->x() + place->Rect.left : place->Rect.left;
    const int top = main->Image ? main->Image->y() + place->Rect.top : place->Rect.top;
    insertPage_ = CreateSkinPageOwnImage(
        GetSkinPath(), QStringLiteral("skin_macro_insert.ini"), form_,
        [this](TSkin*, TSkinButton* c) { Click(c); }, left, top, 0, 0);
    delayPage_ = CreateSkinPageOwnImage(
        GetSkinPath(), QStringLiteral("skin_macro_insert_delay.ini"), form_, {}, left, top, 0, 0);
    if (insertPage_ == nullptr || delayPage_ == nullptr) {
        Free();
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
    Button(insertPage_, "BUTTON_Start_Record", GetLanguageText(core::kRowStart));
    Button(insertPage_, "Ok", GetLanguageText(core::kRowSave));
    Button(insertPage_, "Cancel", GetLanguageText(core::kRowCancel));
    SetCaptionFourColors(insertPage_, QStringLiteral("Insert Mode Select"),
                         GetLanguageText(kInsertModeRows[insertMode_]), -1, 8, kSilver, kWhite,
                         kWhite, kGrey, 0, false, false, false, SkinRect{});
    SetCaption(insertPage_, QStringLiteral("Edit_Fixed_Delay"), QString());
    SetCaption(delayPage_, QStringLiteral("Edit_Fixed_Delay"), QString());
    // Painted once now but kept hidden until Open.
    for (TSkin* p : {insertPage_, delayPage_}) {
        Repaint(p, QString(), true);
        if (p->Image)
            p->Image->hide();
    }
}

void InsertOptionPage::Free() {
    for (TSkin** p : {&insertPage_, &delayPage_}) {
        if (*p != nullptr) {
            DestroySkinPage(*p);
            *p = nullptr;
        }
    }
    open_ = false;
}

// Without a snapshot, a later Cancel closes the page and leaves the edit buffer as it is.
void InsertOptionPage::Forget() {
    snapshotTaken_ = false;
    run_ = false;
}

void InsertOptionPage::LoadOptions() {
    if (insertPage_ == nullptr)
        return;
    const uint8_t o = insertHeader_.recordOptions;
    // Keeps the textChanged handler from treating the loaded value as typed input.
    loading_ = true;
    CenterEditFixedDelay1->setText(QString::number(insertHeader_.fixedDelay));
    loading_ = false;
    SetChecked(insertPage_, QStringLiteral("BUTTON_Delay_ON_OFF"), o & core::kRecordDelays);
    // The low two bits choose the radio button: 1 the first, 0 the second, and the third follows
    // the fixed delay flag. Click writes 1, 0 and 3 for them.
    SetChecked(insertPage_, L(kDelayRadios[0]), (o & 3) == 1);
    SetChecked(insertPage_, L(kDelayRadios[1]), (o & 3) == 0);
    SetChecked(insertPage_, L(kDelayRadios[2]), (o & core::kRecordFixedDelay) != 0);
}

void InsertOptionPage::Open() {
    // Modes 0 and 1 give 1, the recording layout; modes 2 and 3 give 2, the delay layout.
    Open((insertMode_ >> 1) + 1);
}

void InsertOptionPage::Open(int mode) {
    if (!Exists())
        return;
    open_ = true;
    // Each opening starts a new undo span, also when the mode menu reopens the page, so Cancel
    // reverts only what was recorded since then.
    snapshotTaken_ = false;
    SetCaption(insertPage_, QStringLiteral("Insert Mode Select"),
               GetLanguageText(kInsertModeRows[insertMode_]));
    LoadOptions();
    const bool record = mode == 1;
    // When recording, Ok stays disabled until StartRecord enables it; a delay can be confirmed at
    // once.
    SetControlEnabled(insertPage_, QStringLiteral("Ok"), !record);
    SetControlEnabled(insertPage_, QStringLiteral("BUTTON_Start_Record"),
                      record && !events_.Events().Full());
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
        // Both pages share one position, so the order of raising matters: the delay page covers
        // the insert page, and the edit box must come last to stay visible.
        delayPage_->Image->raise();
        PlaceControlOnSkin(delayPage_, QStringLiteral("Edit_Fixed_Delay"), CenterEditInsertDelay,
                           kNoColor, kNoColor, false);
        CenterEditInsertDelay->raise();
    }
    host_.shown(true);
    Repaint(insertPage_, QString(), true);
    Flush(insertPage_, true);
    Repaint(delayPage_, QString(), true);
    Flush(delayPage_, true);
}

void InsertOptionPage::Close() {
    // A running recording is stopped before the page disappears, whichever way it is closed.
    if (recorder_.Recording())
        host_.startStopRecording(false);
    open_ = false;
    run_ = false;
    for (TSkin* p : {insertPage_, delayPage_})
        if (p != nullptr && p->Image)
            p->Image->hide();
    CenterEditFixedDelay1->hide();
    CenterEditInsertDelay->hide();
    host_.shown(false);
}

void InsertOptionPage::Click(TSkinButton* control) {
    const QString& name = control->Name;
    if (name == QLatin1String("BUTTON_Delay_ON_OFF")) {
        insertHeader_.recordOptions =
            static_cast<uint8_t>((insertHeader_.recordOptions & ~core::kRecordDelays) |
                                 (IsChecked(insertPage_, name) ? core::kRecordDelays : 0));
    } else if (name == L(kDelayRadios[0]) || name == L(kDelayRadios[1]) ||
               name == L(kDelayRadios[2])) {
        const uint8_t bits = name == L(kDelayRadios[0]) ? 1 : name == L(kDelayRadios[1]) ? 0 : 3;
        // Only the low two bits are replaced: options 6 with the first radio button become 5. The
        // delay switch then follows bit 0, so it goes off for the second button only.
        insertHeader_.recordOptions =
            static_cast<uint8_t>((insertHeader_.recordOptions & ~3) | bits);
        SetChecked(insertPage_, QStringLiteral("BUTTON_Delay_ON_OFF"), bits & 1);
    } else if (name == QLatin1String("Insert Mode Select")) {
        PopupMenuWithCallback(
            TntPopupMenuMacroInsert, insertPage_, control,
            [this](QAction*, int tag) {
                // Stopped while insertMode_ still holds the mode the recording was started with.
                if (recorder_.Recording())
                    host_.startStopRecording(false);
                insertMode_ = tag;
                Open((tag >> 1) + 1);
            },
            false);
    } else if (name == QLatin1String("BUTTON_Start_Record")) {
        StartRecord(control);
    } else if (name == QLatin1String("Ok")) {
        Confirm();
    } else if (name == QLatin1String("Cancel")) {
        Cancel();
    }
}

// Toggles recording: the same button starts and stops a run. It does nothing in the two delay
// modes.
void InsertOptionPage::StartRecord(TSkinButton* control) {
    if (insertMode_ > 1)
        return;
    const QString& name = control->Name;
    core::MacroRecord& eb = host_.editBuffer();
    const core::EventList& rows = events_.Events();
    run_ = true;
    // Taken once per opening, before the first run changes anything, so Cancel undoes several runs
    // together. The row count is kept to tell whether any run added rows.
    if (!recorder_.Recording() && !snapshotTaken_) {
        // The run records with the page's own options; "Cancel" takes them back.
        undoBuffer_ = eb;
        const core::MacroRecord name0 = eb;
        eb.CopyHeaderFrom(insertHeader_);
        // The header copy must not rename the macro, so its own name is put back.
        eb.name = name0.name;
        snapshotTaken_ = true;
        snapshotCount_ = rows.Count();
    }
    if (host_.selectedMacro() < 0) {
        // The button is unchecked again because no recording starts without a selected macro.
        SetChecked(insertPage_, name, false);
        return;
    }
    // With row 3 current, recording goes in at 3 (before) or 4 (after). Without a current row it
    // goes to the start or the end of the list, and an empty list uses -1, which appends.
    const int current = events_.CurrentRow();
    if (current >= 0)
        recorder_.insertIndex = current + (insertMode_ & 1);
    else
        recorder_.insertIndex = rows.Count() == 0 ? -1 : (insertMode_ & 1) ? rows.Count() : 0;
    host_.startStopRecording(!recorder_.Recording());
    // Read back from the recorder instead of assumed, so the button shows the state actually
    // reached.
    const bool recording = recorder_.Recording();
    SetChecked(insertPage_, name, recording);
    SetCaption(insertPage_, name, GetLanguageText(recording ? core::kRowStop : core::kRowStart));
    // After a run that left the row count as it was at the snapshot, there is nothing to save and
    // Ok is disabled.
    SetControlEnabled(insertPage_, QStringLiteral("Ok"),
                      recording || rows.Count() != snapshotCount_);
    Repaint(insertPage_, QString(), true);
    Flush(insertPage_, true);
}

void InsertOptionPage::Confirm() {
    run_ = false;
    // The recording has to end before the rows are written back.
    if (recorder_.Recording())
        host_.startStopRecording(false);
    if (insertMode_ > 1) {
        const int current = events_.CurrentRow();
        // With 5 rows and row 2 current, mode 2 inserts at 2 and mode 3 at 3. Without a current
        // row both append at 5.
        const int at = current < 0 ? events_.Events().Count() : current + (insertMode_ & 1);
        events_.InsertDelayRow(at, NumberOr(CenterEditInsertDelay->text(), core::kInsertedDelayMs));
    }
    host_.writeBack();
    snapshotTaken_ = false;
    Close();
}

void InsertOptionPage::Cancel() {
    run_ = false;
    if (recorder_.Recording())
        host_.startStopRecording(false);
    // Without a snapshot no run was started since the page opened, so there is nothing to take
    // back.
    if (snapshotTaken_) {
        core::MacroRecord& eb = host_.editBuffer();
        // The name is carried over the restore, so a rename made since the snapshot survives
        // Cancel.
        const auto keepName = eb.name;
        eb = undoBuffer_;
        eb.name = keepName;
        // The rows recorded meanwhile went into the store's slot: it gets the old ones back.
        host_.restoreSlot();
        events_.Load(eb);
        snapshotTaken_ = false;
    }
    Close();
}
