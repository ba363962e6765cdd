// The program as a user runs it: harrow800 against harrow800-sim over the HID socket,
// under a private X server, with real pointer clicks; the mouse's memory is checked
// through the simulator's dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <fstream>
#include <iterator>

#include "core/ini_file.h"
#include "core/k8_profile.h"
#include "core/k8_settings_block.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "skin/control_line.h"
#include "tests/main_window/whole_program_fixture.h"

namespace mainwindow {
namespace {

// Drives one setting from click to memory. The test picks a report rate the mouse doesn't have
// yet, selects it on the performance page, checks that memory is unchanged, then presses Apply and
// polls the dump until the new code shows in byte 0. Comparing full dumps from before and after
// also catches a write that lands anywhere else.
TEST_F(WholeProgram, ApplyByPointerClickWritesTheChangedReportRate) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    // The program connects by this path, so it is started only after the socket file exists;
    // starting both at once would leave the connection to chance.
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));

    program_.setProcessEnvironment(Env());
    // Merging standard error into standard output lets readAll() return both, so the awaited log
    // lines are found whichever stream they were written to.
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    // readAll() hands over only the bytes that arrived since the last call. They are collected
    // here because a line may come in two pieces, and because the failure messages print the whole
    // run.
    QByteArray log;
    const bool shown = Poll(
        [&] {
            log += program_.readAll();
            // This line marks a start with the main window visible. The tray test starts with Hide
            // and waits for ShowMainWindow(0, 1) instead.
            return log.contains("ShowMainWindow(1, 1)");
        },
        15000);
    ASSERT_TRUE(shown) << log.toStdString();

    QString window;
    const bool mapped = Poll(
        [&] {
            // The search prints one window id per line and nothing when no window matches. The
            // first line is kept, and an empty one makes the poll try again. The ^ and $ anchors
            // stop a window whose title merely contains this text from matching.
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000);
    ASSERT_TRUE(mapped);
    const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), window});
    // The answer has a part such as "Position: 120,80", which gives the origin (120, 80). The
    // pattern takes digits only, so a window placed at a negative coordinate doesn't match and
    // fails the assertion below.
    const QRegularExpression pos(QStringLiteral("Position: (\\d+),(\\d+)"));
    const auto m = pos.match(geometry);
    ASSERT_TRUE(m.hasMatch()) << geometry.toStdString();
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());

    const auto before = DumpMemory(QStringLiteral("before.bin"));
    // A full dump is 64 KiB. The size is asserted before anything is indexed, since a failed dump
    // would make before[0] and the later byte loop read outside the vector.
    ASSERT_EQ(before.size(), 65536u);
    // Byte 0 holds the report rate code: 1 goes with the 1000 caption and 8 with the 125 caption.
    // From 1 the test asks for 8, from any other value it asks for 1, so the expected byte always
    // differs from the old one and can't be met without a write.
    const bool fastest = before[0] == 1;
    const QString rateCaption = fastest ? QStringLiteral("Report Rate 125 Caption")
                                        : QStringLiteral("Report Rate 1000 Caption");
    const uint8_t wanted = fastest ? 8 : 1;

    // Rectangles come from the skin files, so the clicks follow the layout if a control is moved.
    // An empty rectangle means there is nothing to aim at, and its centre would send the click to
    // a wrong place.
    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page1"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect rate = SkinControl(QStringLiteral("K8/skin_performance.ini"), rateCaption);
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    ASSERT_FALSE(tab.isEmpty());
    ASSERT_FALSE(rate.isEmpty());
    ASSERT_FALSE(apply.isEmpty());
    ClickAt(origin + tab.center());
    // Controls of a page are placed relative to the page, so the page's corner is added to the
    // window's. With an origin of (100, 50), a page at (20, 60) and a control centre of (30, 10),
    // the click goes to (150, 120). The tab and Apply belong to the main skin and need the origin
    // alone.
    ClickAt(origin + pagePos.topLeft() + rate.center());
    // Choosing a rate may change what the window shows but must not reach the mouse. The whole
    // image is compared here, including the checksum bytes that are exempt after Apply.
    EXPECT_EQ(DumpMemory(QStringLiteral("previewed.bin")), before) << "only Apply writes";
    ClickAt(origin + apply.center());

    // Apply is handled after the rate click: once the rate is in the mouse, both were.
    std::vector<uint8_t> after;
    // This is an EXPECT so that a timeout still runs the checks below, which report the code that
    // was found. The size test comes first in the condition, so a short dump is retried and not
    // indexed.
    EXPECT_TRUE(Poll(
        [&] {
            after = DumpMemory(QStringLiteral("after.bin"));
            return after.size() == 65536u && after[0] == wanted;
        },
        10000));
    ASSERT_EQ(after.size(), 65536u);
    EXPECT_EQ(after[0], wanted);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Bytes 46 and 47 hold the settings block's checksum, a sum that includes byte 0, so they
        // follow the rate. Going from code 1 to code 8 raises it by 7.
        if (i != 0 && i != 46 && i != 47) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // The remaining output is collected first, so that if the program has exited the message shows
    // its last words.
    log += program_.readAll();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// Follows the second button from the assignment page through a popup menu and its submenu to
// Apply. Menus aren't described by the skin files, so their place and row height are taken from
// the program's log and the rows are worked out from those.
TEST_F(WholeProgram, ButtonGetsAMultimediaKeyByPointerClicksAndApplyWritesItsKeyBlock) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    // Returns true so that it can stand before && in a poll condition: the log is brought up to
    // date first and searched afterwards, on each round.
    auto readLog = [&] {
        log += program_.readAll();
        return true;
    };
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("ShowMainWindow(1, 1)"); }, 15000))
        << log.toStdString();
    QString window;
    ASSERT_TRUE(Poll(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000));
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    ASSERT_TRUE(m.hasMatch());
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());
    const auto before = DumpMemory(QStringLiteral("before.bin"));
    ASSERT_EQ(before.size(), 65536u);

    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page4"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect button =
        SkinControl(QStringLiteral("K8/skin_assignment.ini"), QStringLiteral("Btn2"));
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    ASSERT_FALSE(button.isEmpty());
    // The tab has to come first, because the button's rectangle belongs to the assignment page and
    // means that button only while the page is on show.
    ClickAt(origin + tab.center());
    ClickAt(origin + pagePos.topLeft() + button.center());

    // The menu opens under the button; "Multimedia" is its fourth item, "Mute" the sixth
    // of that submenu.
    QPoint menuAt;
    int itemHeight = 0;
    ASSERT_TRUE(Poll(
        [&] {
            // MenuShown is given the log and fills in the position and row height, so both are
            // usable only after this poll has succeeded.
            return readLog() &&
                   MenuShown(log, QStringLiteral("TntPopupMenuButtonConfig"), &menuAt, &itemHeight);
        },
        5000))
        << log.toStdString();
    // Height in pixels of the menu's border above its first row. Without it the click point would
    // drift upwards from the middle of the row.
    constexpr int kFrame = 3;
    // Row i, counted from 0, has its middle at kFrame + i * height + height / 2. With rows of 22
    // pixels the fourth item is at 3 + 66 + 11 = 80. The 40 pixels across only have to land inside
    // the row.
    ClickAt(menuAt + QPoint(40, kFrame + 3 * itemHeight + itemHeight / 2));
    QPoint subAt;
    int subHeight = 0;
    ASSERT_TRUE(Poll(
        [&] {
            // The submenu is logged under its own name with its own position and row height. They
            // are read afresh because neither follows from the parent menu's.
            return readLog() && MenuShown(log, QStringLiteral("MultiMedia"), &subAt, &subHeight);
        },
        5000))
        << log.toStdString();
    // The sixth item is row 5, so with rows of 22 pixels the click goes 3 + 110 + 11 = 124 pixels
    // below the submenu's top.
    ClickAt(subAt + QPoint(40, kFrame + 5 * subHeight + subHeight / 2));
    ClickAt(origin + apply.center());

    // An independent reading of the key block of the second button: layer 0 first,
    // type byte, action id, repeat count, event count, then little-endian event words.
    const std::size_t block = 0xE000 + 512;
    std::vector<uint8_t> after;
    ASSERT_TRUE(Poll(
        [&] {
            after = DumpMemory(QStringLiteral("after.bin"));
            // The type is in the low four bits of the first byte. The mask keeps the upper four,
            // which the test makes no claim about, out of the comparison.
            return after.size() == 65536u && (after[block] & 0x0F) == 5;
        },
        5000))
        << "Apply wrote no consumer key";
    EXPECT_EQ(after[block] & 0x0F, 5) << "consumer key";
    EXPECT_EQ(after[block + 3], 1) << "one event";
    // The low byte comes first: 0xE2 followed by 0x10 reads as 0x10E2.
    EXPECT_EQ(after[block + 4] | (after[block + 5] << 8), 0x10E2) << "Mute";
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Exactly 0xE200 to 0xE3FF may differ. Unlike in the report rate test, bytes 46 and 47 are
        // compared too, since assigning a key must leave the settings block alone.
        if (i < block || i >= block + 512) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    readLog();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// Builds a Ctrl+F5 shortcut for the third button. Ctrl is set with the pointer and F5 comes from a
// key event sent through the X server, so the dialog's own keyboard handling is exercised on the
// way to the key block.
TEST_F(WholeProgram, ComboKeyByPointerClicksAndARealKeyPress) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    auto readLog = [&] {
        log += program_.readAll();
        return true;
    };
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("ShowMainWindow(1, 1)"); }, 15000))
        << log.toStdString();
    QString window;
    ASSERT_TRUE(Poll(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000));
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    ASSERT_TRUE(m.hasMatch());
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());

    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page4"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect button =
        SkinControl(QStringLiteral("K8/skin_assignment.ini"), QStringLiteral("Btn3"));
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    ClickAt(origin + tab.center());
    ClickAt(origin + pagePos.topLeft() + button.center());
    QPoint menuAt;
    int itemHeight = 0;
    ASSERT_TRUE(Poll(
        [&] {
            return readLog() &&
                   MenuShown(log, QStringLiteral("TntPopupMenuButtonConfig"), &menuAt, &itemHeight);
        },
        5000));
    // "Combo Key" is the eighteenth visible item of the K8's menu.
    ClickAt(menuAt + QPoint(40, 3 + 17 * itemHeight + itemHeight / 2));

    // The dialog reports where it opened, and its controls are aimed at from there. The optional
    // minus sign allows for a dialog that starts left of or above the screen's corner.
    const QRegularExpression shown(
        QStringLiteral("\\[Setup\\] shown skin_shortcut.ini at (-?\\d+),(-?\\d+)"));
    QRegularExpressionMatch dialog;
    ASSERT_TRUE(Poll(
        [&] {
            readLog();
            // The whole log is matched again on each round, so a line that was cut between two
            // reads is found once its second half has arrived. The first match is taken, which is
            // enough because the dialog opens once in this run.
            dialog = shown.match(QString::fromUtf8(log));
            return dialog.hasMatch();
        },
        5000))
        << log.toStdString();
    const QPoint at(dialog.captured(1).toInt(), dialog.captured(2).toInt());
    // The dialog's skin gives places inside the dialog, so they are added to its own corner and
    // not to the main window's origin.
    ClickAt(at + SkinControl(QStringLiteral("skin_shortcut.ini"), QStringLiteral("Ctrl")).center());
    ClickAt(
        at +
        SkinControl(QStringLiteral("skin_shortcut.ini"), QStringLiteral("Single Key")).center());
    // No window is named, so the key goes to whatever holds the keyboard focus. The click on the
    // key field before it is what directs F5 there.
    Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    // Ok is pressed only after the program has logged the key. A quicker click could close the
    // dialog before F5 was taken. 0x3E is the USB HID usage code of F5, the same value that is
    // expected in the key block.
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("[Setup] key 0x003e"); }, 5000))
        << log.toStdString();
    ClickAt(at + SkinControl(QStringLiteral("skin_shortcut.ini"), QStringLiteral("Ok")).center());
    ClickAt(origin + apply.center());

    // The third button's block is two blocks past the first: 0xE000 + 1024 = 0xE400.
    const std::size_t block = 0xE000 + 2 * 512;
    std::vector<uint8_t> after;
    ASSERT_TRUE(Poll(
        [&] {
            after = DumpMemory(QStringLiteral("after.bin"));
            return after.size() == 65536u && (after[block] & 0x0F) == 3;
        },
        5000))
        << "Apply wrote no shortcut";
    // Event words start after the four header bytes and take two bytes each, low byte first.
    // word(4), for example, joins bytes 12 and 13 of the block.
    auto word = [&](int i) { return after[block + 4 + 2 * i] | (after[block + 5 + 2 * i] << 8); };
    EXPECT_EQ(after[block] & 0x0F, 3) << "shortcut";
    // Five events are expected although two keys were chosen: Ctrl is in the first word and F5 in
    // the last. Of the three between them, the first is checked to be 0.
    EXPECT_EQ(after[block + 3], 5);
    EXPECT_EQ(word(0), 0x0100) << "Ctrl";
    EXPECT_EQ(word(1), 0);
    EXPECT_EQ(word(4), 0x003E) << "F5";
    readLog();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// A macro made by pointer clicks and real keys: the manager opened from the assignment
// page, a new macro named in its box, Ctrl down, A, Ctrl up recorded with the window
// holding the keyboard, saved, and Apply writes it into the fourth button's key block.
TEST_F(WholeProgram, RecordedMacroByPointerClicksAndRealKeysReachesTheKeyBlock) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    auto readLog = [&] {
        log += program_.readAll();
        return true;
    };
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("ShowMainWindow(1, 1)"); }, 15000))
        << log.toStdString();
    QString window;
    ASSERT_TRUE(Poll(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000));
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    ASSERT_TRUE(m.hasMatch());
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());

    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page4"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect button =
        SkinControl(QStringLiteral("K8/skin_assignment.ini"), QStringLiteral("Btn4"));
    ClickAt(origin + tab.center());
    ClickAt(origin + pagePos.topLeft() + button.center());
    QPoint menuAt;
    int itemHeight = 0;
    ASSERT_TRUE(Poll(
        [&] {
            return readLog() &&
                   MenuShown(log, QStringLiteral("TntPopupMenuButtonConfig"), &menuAt, &itemHeight);
        },
        5000));
    // "Macro manager" is the first visible item.
    ClickAt(menuAt + QPoint(40, 3 + itemHeight / 2));

    const QRegularExpression shown(
        QStringLiteral("\\[Setup\\] shown skin_macro_manager.ini at (-?\\d+),(-?\\d+)"));
    QRegularExpressionMatch dialog;
    ASSERT_TRUE(Poll(
        [&] {
            readLog();
            dialog = shown.match(QString::fromUtf8(log));
            return dialog.hasMatch();
        },
        5000))
        << log.toStdString();
    const QPoint at(dialog.captured(1).toInt(), dialog.captured(2).toInt());
    // Turns a control's name into a screen point by adding its centre to the corner where the
    // dialog opened. The points hold only as long as the dialog stays where it was logged.
    auto control = [&](const char* name) {
        return at +
               SkinControl(QStringLiteral("skin_macro_manager.ini"), QLatin1String(name)).center();
    };
    // The click puts the keyboard in the name box, since the typed text goes to whatever has the
    // focus. The name is entered before New is pressed.
    ClickAt(control("Edit_Macro_Name"));
    Xdotool({QStringLiteral("type"), QStringLiteral("Strafe")});
    ClickAt(control("BUTTON_New"));
    ClickAt(control("BUTTON_Start_Record"));
    // Keys pressed before the recorder is on would be missing from the macro, so the log has to
    // confirm it before the first key goes down.
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("[Setup] recording on"); }, 3000))
        << log.toStdString();
    // A hand's pace between the keys, so the recorder has delays to keep.
    Xdotool(QStringLiteral("keydown ctrl sleep 0.15 keydown a sleep 0.15 keyup a sleep 0.15 "
                           "keyup ctrl")
                .split(QLatin1Char(' ')));
    // The pointer leaves the button and comes back, as a hand does between two clicks.
    Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x() + 5), QString::number(at.y() + 5)});
    // The same button ends the recording: its first click logged "recording on", and this one is
    // expected to log "recording off".
    ClickAt(control("BUTTON_Start_Record"));
    // Ok waits for the recorder to stop, so the macro is complete when it is saved.
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("[Setup] recording off"); }, 3000))
        << log.toStdString();
    ClickAt(control("Ok"));
    ClickAt(origin +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply")).center());

    // The fourth button's block starts three blocks past the first, at 0xE000 + 1536 = 0xE600.
    const std::size_t block = 0xE000 + 3 * 512;
    std::vector<uint8_t> after;
    ASSERT_TRUE(Poll(
        [&] {
            after = DumpMemory(QStringLiteral("after.bin"));
            return after.size() == 65536u && (after[block] & 0x0F) == 8;
        },
        5000))
        << "Apply wrote no macro";
    auto word = [&](int i) { return after[block + 4 + 2 * i] | (after[block + 5 + 2 * i] << 8); };
    EXPECT_EQ(after[block] & 0x0F, 8) << "macro";
    // Four key events have three gaps between them, so 4 + 3 = 7 words. This one is an ASSERT
    // because the loops below read words 0 to 6 and mean nothing with another count.
    ASSERT_EQ(after[block + 3], 7) << "four keys with the three delays between them";
    // Keys are in the even words. The low byte is the HID usage code, 0xE0 for left Ctrl and 0x04
    // for A, and 0x4000 marks a release: A down is 0x0004 and A up is 0x4004. The order is Ctrl
    // down, A down, A up, Ctrl up.
    const int keys[4] = {0x00E0, 0x0004, 0x4004, 0x40E0};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(word(2 * k), keys[k]) << "key " << k;
    for (int d = 0; d < 3; ++d) {
        // Delays are in the odd words 1, 3 and 5. Both top bits set tell them from key events, and
        // the low 14 bits hold the length, so 0xC096 would be a delay of 150. Only a wide range is
        // checked, because the real pauses depend on how busy the machine is.
        const int w = word(2 * d + 1);
        EXPECT_EQ(w & 0xC000, 0xC000) << "delay " << d;
        EXPECT_GT(w & 0x3FFF, 0);
        EXPECT_LE(w & 0x3FFF, 5000);
    }
    readLog();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// The tray menu as a desktop panel shows it (an XEmbed tray), clicked with the pointer:
// "Start with the desktop" writes the autostart entry, a second click removes it.
TEST_F(WholeProgram, StartWithTheDesktopIsToggledFromTheTrayMenu) {
    // The tray is a separate program that may not be installed. Its absence skips the test, since
    // it says nothing about the code under test.
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer is needed for a tray on the private X server";
    tray_.setProcessEnvironment(Env());
    tray_.start(trayer,
                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                 QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                 QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
                 QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
    ASSERT_TRUE(tray_.waitForStarted(5000));
    QRect panel;
    ASSERT_TRUE(Poll(
        [&] {
            // The panel's place is read from its real window and not worked out from the options
            // above. It is needed below to tell whether the icon has been embedded.
            const auto windows = WindowsOf(tray_.processId());
            if (!windows.empty())
                panel = windows[0].second;
            return !windows.empty();
        },
        5000));

    QProcessEnvironment env = Env();
    // Autostart entries belong under XDG_CONFIG_HOME. Pointing it at a folder of the test's own
    // keeps the entry out of the desktop session of whoever runs the test, and fixes the path
    // checked below.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("xdg-config"));
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::MergedChannels);
    // The program is started with --simulate and no socket, so this test doesn't start the
    // separate simulator process.
    program_.start(kProgram, {QStringLiteral("--simulate"), QStringLiteral("--config-dir"),
                              Path("config"), QStringLiteral("Hide")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    // The tray icon is the program's only visible window (Hide keeps the main one away),
    // clickable once the panel has embedded it.
    QRect icon;
    ASSERT_TRUE(Poll(
        [&] {
            const auto windows = WindowsOf(program_.processId());
            // Requires exactly one window, lying fully inside the panel. Before embedding, the
            // icon's window may be somewhere else, and a position taken then would send the clicks
            // to the wrong spot.
            if (windows.size() != 1 || !panel.contains(windows[0].second))
                return false;
            icon = windows[0].second;
            return true;
        },
        15000))
        << program_.readAll().toStdString();

    const std::filesystem::path entry =
        Path("xdg-config/autostart/harrow800.desktop").toStdString();
    // The tray takes clicks once the first device scan is over.
    QByteArray log;
    ASSERT_TRUE(Poll(
        [&] {
            log += program_.readAll();
            return log.contains("ShowMainWindow(0, 1)");
        },
        15000))
        << log.toStdString();
    // Opens the tray menu with the right button and clicks its second row. Returns false if no
    // menu came up after five tries. Each try waits up to a second, and the loop stops as soon as
    // a menu is found.
    const auto clickMenuItem = [&] {
        QRect menu;
        const auto menuShown = [&] {
            // The menu has no name to look for, so it is found by elimination: a window of the
            // program whose rectangle isn't the icon's. This relies on no other window being open
            // when the lambda is called.
            for (const auto& [id, rect] : WindowsOf(program_.processId())) {
                if (rect != icon)
                    menu = rect;
            }
            return !menu.isEmpty();
        };
        for (int attempt = 0; attempt < 5 && menu.isEmpty(); ++attempt) {
            Xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x()),
                     QString::number(icon.center().y()), QStringLiteral("click"),
                     QStringLiteral("3")});
            Poll(menuShown, 1000);
        }
        if (menu.isEmpty())
            return false;
        // Configuration, Start with the desktop, a separator, Exit: the second row sits
        // a little above the middle.
        const QPoint item(menu.center().x(), menu.top() + menu.height() * 45 / 100);
        Xdotool({QStringLiteral("mousemove"), QString::number(item.x()), QString::number(item.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        return true;
    };

    // The entry must be absent at the start, otherwise finding it after the click would prove
    // nothing.
    ASSERT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(clickMenuItem()) << "the tray menu did not open";
    ASSERT_TRUE(Poll([&] { return std::filesystem::exists(entry); }, 5000));
    // An unreadable file becomes an empty text, which fails the search below with a message and
    // doesn't throw.
    const std::string text = plat::ReadTextFile(entry).value_or("");
    // The program runs with a settings folder of its own: the start at login keeps it.
    EXPECT_NE(text.find("Exec=" + kProgram.toStdString() + " --config-dir " +
                        Path("config").toStdString() + " Hide\n"),
              std::string::npos)
        << text;

    // The menu closed with the click; the next one shows the item checked, and clicking
    // it again takes the entry away.
    ASSERT_TRUE(Poll([&] { return WindowsOf(program_.processId()).size() == 1; }, 5000));
    ASSERT_TRUE(clickMenuItem()) << "the tray menu did not open again";
    EXPECT_TRUE(Poll([&] { return !std::filesystem::exists(entry); }, 5000));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The local firmware update as a user does it: "Update Tool", "Borwse", a file typed into
// the file dialog, "Ok" on the question; the mouse restarts with the new firmware.
TEST_F(WholeProgram, LocalFirmwareUpdateByPointerClicks) {
    // Version 0x0030 is the one the mouse must report after the update, which the log shows as
    // "firmware 0.30".
    const auto image = sim::MakeK8FirmwareImage(16384, 0x0030);
    const QString file = Path("CB4L17-004-APP-ENC-V30.bin");
    ASSERT_TRUE(plat::WriteFileAtomic(file.toStdString(), image));
    StartBoth();

    const QPoint main = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    // WindowOrigin answers (-1, -1) when it finds no such window, so this is checked before clicks
    // are aimed from it.
    ASSERT_NE(main, QPoint(-1, -1));
    ClickAt(main +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Update Tool")).center());
    const QPoint update = WindowOrigin(QStringLiteral("TFormUpdate"));
    ASSERT_NE(update, QPoint(-1, -1)) << "the update window did not open";
    // The id of the focused window is kept while the update window is in front. The file dialog is
    // later recognised by the focus having moved to another window, so its title needn't be known.
    const QString updateWindow = Xdotool({QStringLiteral("getwindowfocus")});
    // Nothing is pending (the program holds no image): the local file page shows.
    ClickAt(update +
            SkinControl(QStringLiteral("skin_update_exe.ini"), QStringLiteral("Borwse")).center());
    // The file dialog has the keyboard once it is up.
    ASSERT_TRUE(Poll([&] { return FocusedWindowIsNot(updateWindow); }, 5000))
        << (log_ += program_.readAll()).toStdString();
    // The full path is typed, so it doesn't matter which folder the dialog opens in. Return then
    // accepts it.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const QPoint question = MessageBoxOrigin(QStringLiteral("skin_message.ini"));
    ASSERT_NE(question, QPoint(-1, -1)) << log_.toStdString();
    ClickAt(question +
            SkinControl(QStringLiteral("skin_message.ini"), QStringLiteral("Ok")).center());

    // This is the longest wait in these tests, as it spans the whole transfer of the image.
    // Success is logged first and the reconnection is checked after it.
    ASSERT_TRUE(WaitForLog("[Loader] Firmware update is successful.", 30000)) << log_.toStdString();
    // The mouse restarts on its own and comes back through hot-plug.
    EXPECT_TRUE(WaitForLog("connected, firmware 0.30", 10000)) << log_.toStdString();
    // The window is usable again and closes (a click may come while it finishes the run).
    const QPoint close =
        update +
        SkinControl(QStringLiteral("skin_update_exe.ini"), QStringLiteral("Close")).center();
    // The search prints nothing once no visible window has this title, so empty output means that
    // the window has closed.
    const auto gone = [&] {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^TFormUpdate$")})
            .isEmpty();
    };
    bool closed = false;
    // A click that comes too early may have no effect, so it is repeated up to five times with a
    // second's wait after each. Checking closed before each round avoids clicking at that spot
    // once the window is gone.
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
        ClickAt(close);
        closed = Poll(gone, 1000);
    }
    EXPECT_TRUE(closed) << (log_ += program_.readAll()).toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The DPI page's stage colour by pointer clicks: the swatch opens the chooser, a user
// colour slot and Ok keep it for the stage, Apply writes the settings block.
TEST_F(WholeProgram, StageColourFromAUserSlotByPointerClicksIsWrittenByApply) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    auto readLog = [&] {
        log += program_.readAll();
        return true;
    };
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("ShowMainWindow(1, 1)"); }, 15000))
        << log.toStdString();
    QString window;
    ASSERT_TRUE(Poll(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000));
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    ASSERT_TRUE(m.hasMatch());
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());
    const auto before = DumpMemory(QStringLiteral("before.bin"));
    ASSERT_EQ(before.size(), 65536u);

    // Stage s holds enabled, DPI index, red, green, blue at 6 + 5 s. The fifth user slot
    // is blue and the fourth green by default: take the one the stage does not have yet.
    constexpr std::size_t kStage2 = 6 + 5 * 1;
    const bool blueAlready =
        before[kStage2 + 2] == 0 && before[kStage2 + 3] == 0 && before[kStage2 + 4] == 0xFF;
    const QString slot = blueAlready ? QStringLiteral("UserDef4") : QStringLiteral("UserDef5");
    // The expected colour has to agree with the slot chosen above, green for UserDef4 and blue for
    // UserDef5. If the default user colours change, both expressions must change together.
    const std::array<uint8_t, 3> wanted =
        blueAlready ? std::array<uint8_t, 3>{0, 0xFF, 0} : std::array<uint8_t, 3>{0, 0, 0xFF};

    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page2"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect swatch =
        SkinControl(QStringLiteral("K8/skin_dpi.ini"), QStringLiteral("DPI2 Color"));
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    const QRect user = SkinControl(QStringLiteral("skin_color_choice.ini"), slot);
    const QRect ok = SkinControl(QStringLiteral("skin_color_choice.ini"), QStringLiteral("Ok"));
    ASSERT_FALSE(swatch.isEmpty());
    ASSERT_FALSE(user.isEmpty());
    ASSERT_FALSE(ok.isEmpty());
    ClickAt(origin + tab.center());
    // The swatch is on the DPI page, so the page's corner is added, while the chooser it opens is
    // a window of its own whose controls are aimed at from its logged position.
    ClickAt(origin + pagePos.topLeft() + swatch.center());

    const QRegularExpression shown(
        QStringLiteral("\\[Edit\\] shown skin_color_choice.ini at (-?\\d+),(-?\\d+)"));
    QRegularExpressionMatch dialog;
    ASSERT_TRUE(Poll(
        [&] {
            readLog();
            dialog = shown.match(QString::fromUtf8(log));
            return dialog.hasMatch();
        },
        5000))
        << log.toStdString();
    const QPoint at(dialog.captured(1).toInt(), dialog.captured(2).toInt());
    // The colour passes through three steps: the slot selects it, Ok hands it to the stage, and
    // Apply writes it to the mouse. Without the last one the poll below would time out.
    ClickAt(at + user.center());
    ClickAt(at + ok.center());
    ClickAt(origin + apply.center());

    std::vector<uint8_t> after;
    ASSERT_TRUE(Poll(
        [&] {
            after = DumpMemory(QStringLiteral("after.bin"));
            return after.size() == 65536u && after[kStage2 + 2] == wanted[0] &&
                   after[kStage2 + 3] == wanted[1] && after[kStage2 + 4] == wanted[2];
        },
        10000))
        << "Apply wrote no new stage colour\n"
        << log.toStdString();
    // Only the colour and the block's checksum changed.
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Bytes 13 to 15 and the checksum at 46 and 47 are left out. The neighbouring stages are
        // compared, so a colour written to the wrong stage is caught.
        if ((i < kStage2 + 2 || i > kStage2 + 4) && i != 46 && i != 47) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // The checksum is worked out here independently: 0x3EFF plus bytes 0 to 45, stored low byte
    // first. It is recomputed because a comparison with the old one proves little: going from blue
    // to green moves the 0xFF from one byte to another and leaves the sum unchanged.
    unsigned sum = 0x3EFF;
    for (std::size_t i = 0; i < 46; ++i)
        sum += after[i];
    EXPECT_EQ(after[46] | (after[47] << 8), static_cast<int>(sum & 0xFFFF));
    // Only the presence of the file with the user colours is checked, not its contents.
    EXPECT_TRUE(QFileInfo::exists(Path("config/customDefineColor.txt")));
    readLog();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// Bytes of a UTF-16 text as the profile files hold it.
QByteArray Utf16Bytes(const QString& text) {
    // Copies the text's 16-bit units as raw bytes without a terminator, so "Arena" gives 10 bytes.
    // The units keep the machine's byte order: on a little-endian one "A" becomes 0x41 0x00.
    // QByteArray makes its own copy, so the result stays valid after the text is gone.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST_F(WholeProgram, GameProfileLinkedByPointerClicksSwitchesWhenTheGameStarts) {
    const QString fakeGame = QStringLiteral(HARROW_BIN_DIR "/harrow800-fake-game");
    ASSERT_TRUE(QFileInfo::exists(fakeGame));
    // Profiles 2 and 4 have report rates of their own, so the mouse shows which one is
    // active; profile 4 names a Windows program as a link made on Windows.
    ::mkdir(Path("config").toLocal8Bit().constData(), 0700);
    // The array is indexed from 0 while profiles are named from 1, so the 2000 Hz entry at index 1
    // is profile 2 and the 4000 Hz entry at index 3 is profile 4.
    const uint8_t rates[] = {core::kRate1000Hz, core::kRate2000Hz, core::kRate1000Hz,
                             core::kRate4000Hz, core::kRate1000Hz};
    for (int n = 0; n < 5; ++n) {
        core::ProfileImage image = core::ProfileImage::Default(n);
        image.settings.reportRate = rates[n];
        // The settings have a checksum of their own, and the image has another. The image's is
        // renewed last, after the rate and the linked path are in place, because a change made
        // after it would leave it out of date.
        image.settings.UpdateChecksum();
        if (n == 3)
            core::SetText(image.linkedPath, std::u16string(u"C:\\Games\\GameB.exe"));
        image.UpdateChecksum();
        const auto bytes = image.Encode();
        ASSERT_TRUE(plat::WriteFileAtomic(
            std::filesystem::path(Path("config").toStdString()) / core::ProfileFileName(n), bytes));
    }
    int dumps = 0, lastRate = -1;
    // Each call writes a dump under a new name, m1.bin, m2.bin and so on, so an old file can't be
    // mistaken for a fresh one. An empty dump gives -1, which no byte can equal, and lastRate
    // keeps the value for the failure messages.
    auto mouseRate = [&] {
        const auto memory = DumpMemory(QStringLiteral("m%1.bin").arg(++dumps));
        lastRate = memory.empty() ? -1 : int{memory[0]};
        return lastRate;
    };
    const QString gameA = Path("game-a");
    // The game is run from a copy because profiles are linked by the program's path. QFile::copy
    // carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(fakeGame, gameA));
    const QString wineLoader = Path("wine64-preloader");
    // Wine runs Windows programs through a loader of this name. The process's own path is then the
    // loader's, and the Windows program appears only in the command line.
    ASSERT_TRUE(QFile::copy(fakeGame, wineLoader));

    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    auto readLog = [&] {
        log += program_.readAll();
        return true;
    };
    ASSERT_TRUE(Poll([&] { return readLog() && log.contains("ShowMainWindow(1, 1)"); }, 15000))
        << log.toStdString();
    QString window;
    ASSERT_TRUE(Poll(
        [&] {
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^Nyxon Harrow 800$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000));
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    ASSERT_TRUE(m.hasMatch());
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());

    const QRect management =
        SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Profile Management"));
    ASSERT_FALSE(management.isEmpty());
    ClickAt(origin + management.center());
    const QRegularExpression shown(
        QStringLiteral("\\[Edit\\] shown skin_profile_manager.ini at (-?\\d+),(-?\\d+)"));
    QRegularExpressionMatch at;
    ASSERT_TRUE(Poll(
        [&] {
            readLog();
            at = shown.match(QString::fromUtf8(log));
            return at.hasMatch();
        },
        5000))
        << log.toStdString();
    const QPoint dialog(at.captured(1).toInt(), at.captured(2).toInt());
    auto control = [&](const char* name) {
        const QRect r =
            SkinControl(QStringLiteral("skin_profile_manager.ini"), QLatin1String(name));
        // An EXPECT is used because a fatal assertion can't be placed in a function that returns a
        // value. A missing control is thus reported by name and the test goes on.
        EXPECT_FALSE(r.isEmpty()) << name;
        return dialog + r.center();
    };
    // Ctrl+A selects what the box already holds, so the typed text replaces it and isn't added to
    // it.
    auto typeInto = [&](const char* box, const QString& text) {
        ClickAt(control(box));
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    };
    // Profile 2 is selected first, so that the name and the path typed next belong to it.
    ClickAt(control("Profile2"));
    typeInto("Profile name", QStringLiteral("Arena"));
    // Linked in other letter case than the program runs from: the match ignores case.
    const QString linked = Path("GAME-A");
    typeInto("Gaming path to executeable", linked);
    // Back to profile 1 (the typed path is committed by this press), then OK.
    ClickAt(control("Profile1"));
    // The watcher restarts for the new link; a window made while it restarts is not seen,
    // so the game starts only once the restart after OK is in the log.
    readLog();
    // The watcher has been started before, so the presence of its line proves nothing. The lines
    // are counted just before Ok, and the wait is for one more.
    const qsizetype startsBefore = log.count("program watcher started");
    ClickAt(control("Ok"));
    ASSERT_TRUE(Poll(
        [&] {
            readLog();
            // Two things must hold: a new start was logged, and the latest start comes after the
            // latest stop. The second rules out a watcher that has already been stopped again.
            return log.count("program watcher started") > startsBefore &&
                   log.lastIndexOf("program watcher started") >
                       log.lastIndexOf("program watcher stopped");
        },
        5000))
        << log.toStdString();

    // Index 1 is profile 2. Reading its file shows that Ok saved the edits to disk, apart from
    // what the running program holds in memory.
    const auto file = plat::ReadWholeFile(
        std::filesystem::path(Path("config").toStdString()) / core::ProfileFileName(1), 1 << 20);
    ASSERT_TRUE(file.has_value());
    const QByteArray bytes(reinterpret_cast<const char*>(file->data()),
                           static_cast<qsizetype>(file->size()));
    EXPECT_TRUE(bytes.contains(Utf16Bytes(QStringLiteral("Arena"))));
    // The path must be stored in the letter case it was typed in; case is ignored when matching,
    // not when saving.
    EXPECT_TRUE(bytes.contains(Utf16Bytes(linked)));
    // Profile 1 took the mouse's own settings when it connected; the others differ.
    const int baseRate = mouseRate();
    // If the mouse already had one of these rates, the matching poll below would succeed without
    // any switch.
    ASSERT_NE(baseRate, core::kRate2000Hz);
    ASSERT_NE(baseRate, core::kRate4000Hz);

    // The game's window appears: profile 2 becomes the mouse's and the selector's.
    QProcess game;
    game.setProcessEnvironment(Env());
    game.start(gameA, {});
    ASSERT_TRUE(game.waitForStarted(3000));
    // The rate in the mouse's memory and the selector in the log are checked separately, since the
    // one could change without the other.
    EXPECT_TRUE(Poll([&] { return mouseRate() == core::kRate2000Hz; }, 10000))
        << "report rate code " << lastRate;
    EXPECT_TRUE(
        Poll([&] { return readLog() && log.contains("profile selector: PROFILE2"); }, 10000))
        << log.toStdString();
    // Closing it does not switch back.
    game.kill();
    game.waitForFinished(2000);

    // A Wine game: the loader's command line names the Windows program linked to profile 4.
    QProcess wine;
    wine.setProcessEnvironment(Env());
    // The argument is the same Windows path that was stored in profile 4's image above. It is the
    // only link between this process and the profile, since the file being run is the loader.
    wine.start(wineLoader, {QStringLiteral("C:\\Games\\GameB.exe")});
    ASSERT_TRUE(wine.waitForStarted(3000));
    EXPECT_TRUE(Poll([&] { return mouseRate() == core::kRate4000Hz; }, 10000))
        << "report rate code " << lastRate;
    EXPECT_TRUE(
        Poll([&] { return readLog() && log.contains("profile selector: PROFILE4"); }, 10000));
    wine.kill();
    wine.waitForFinished(2000);
    // Collects the last output for the message below, then checks that the program outlived both
    // switches.
    readLog();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

}  // namespace
}  // namespace mainwindow
