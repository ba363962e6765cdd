// Ending the program while a modal window is open: each window opened by real pointer
// clicks, then `harrow800 Destroy` or SIGTERM. The window's loop ends as if cancelled
// and the normal exit follows, within a second: exit code 0, the instance's lock and
// socket removed, the settings files as they were. (The light-sync dialog runs on the
// colour chooser's loop; the K8 takes no part in light sync, so it cannot be opened here.)
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <map>
#include <string>

#include "host/instance_messages.h"
#include "platform/system/single_instance.h"
#include "tests/main_window/whole_program_fixture.h"

namespace mainwindow {
namespace {

enum class Ending { kDestroy, kSigterm, kSigint, kSighup, kTrayExit };

class ModalExit;

struct ModalCase {
    const char* name;
    // The clicks from the main window to the open window; true once it is shown.
    std::function<bool(ModalExit&)> open;
};

class ModalExit : public WholeProgram,
                  public ::testing::WithParamInterface<std::tuple<int, Ending>> {
public:
    using WholeProgram::ClickAt;
    void ClickMain(const char* control) {
        ClickAt(origin_ +
                SkinControl(QStringLiteral("skin_main.ini"), QLatin1String(control)).center());
    }
    void ClickPage(const char* tab, const char* iniFile, const char* control) {
        ClickMain(tab);
        const QRect pagePos =
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
        ClickAt(origin_ + pagePos.topLeft() +
                SkinControl(QLatin1String(iniFile), QLatin1String(control)).center());
    }
    // The button menu of the assignment page; row picks its visible row, -1 none.
    bool ButtonMenu(const char* button, int row) {
        ClickPage("Page4", "K8/skin_assignment.ini", button);
        QPoint at;
        int itemHeight = 0;
        if (!Poll(
                [&] {
                    log_ += program_.readAll();
                    return MenuShown(log_, QStringLiteral("TntPopupMenuButtonConfig"), &at,
                                     &itemHeight);
                },
                5000))
            return false;
        if (row >= 0)
            ClickAt(at + QPoint(40, 3 + row * itemHeight + itemHeight / 2));
        return true;
    }
    // Where the program logged a line that starts with prefix and ends in "at x,y".
    bool Shown(const QString& prefix, QPoint* at = nullptr) {
        const QRegularExpression re(QRegularExpression::escape(prefix) +
                                    QStringLiteral("[^\\n]* at (-?\\d+),(-?\\d+)"));
        QRegularExpressionMatch m;
        const bool seen = Poll(
            [&] {
                log_ += program_.readAll();
                m = re.match(QString::fromUtf8(log_));
                return m.hasMatch();
            },
            5000);
        if (seen && at != nullptr)
            *at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        return seen;
    }
    // True once the program shows more than `count` windows.
    bool MoreWindowsThan(std::size_t count) {
        return Poll([&] { return WindowsOf(program_.processId()).size() > count; }, 5000);
    }

    // An XEmbed tray panel (trayer) at the top right; false when there is none.
    bool StartTray() {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            return false;
        tray_.setProcessEnvironment(Env());
        tray_.start(
            trayer,
            {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
             QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
             QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
        return tray_.waitForStarted(5000) && Poll(
                                                 [&] {
                                                     const auto w = WindowsOf(tray_.processId());
                                                     if (!w.empty())
                                                         panel_ = w[0].second;
                                                     return !w.empty();
                                                 },
                                                 5000);
    }
    // The program's icon once the panel has embedded it.
    bool FindTrayIcon() {
        return Poll(
            [&] {
                for (const auto& [id, rect] : WindowsOf(program_.processId())) {
                    if (panel_.contains(rect))
                        icon_ = rect;
                }
                return !icon_.isEmpty();
            },
            15000);
    }
    // Opens the icon's menu with a right click; its rectangle, or an empty one.
    QRect OpenTrayMenu() {
        QStringList before;
        for (const auto& [id, rect] : WindowsOf(program_.processId()))
            before << id;
        QRect menu;
        for (int attempt = 0; attempt < 5 && menu.isEmpty(); ++attempt) {
            Xdotool({QStringLiteral("mousemove"), QString::number(icon_.center().x()),
                     QString::number(icon_.center().y()), QStringLiteral("click"),
                     QStringLiteral("3")});
            Poll(
                [&] {
                    for (const auto& [id, rect] : WindowsOf(program_.processId())) {
                        if (!before.contains(id))
                            menu = rect;
                    }
                    return !menu.isEmpty();
                },
                1000);
        }
        return menu;
    }

protected:
    QPoint origin_;
    QRect panel_, icon_;
};

// Every file of the folder with its content.
std::map<std::string, QByteArray> FolderContents(const QString& folder) {
    std::map<std::string, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            out[f.fileName().toStdString()] = file.readAll();
    }
    return out;
}

const ModalCase kCases[] = {
    {"ResetDefaultConfirmation",
     [](ModalExit& t) {
         t.ClickMain("RESET DEFAULT");
         return t.Shown(QStringLiteral("[Hint] shown skin_message"));
     }},
    {"ProfileManager",
     [](ModalExit& t) {
         t.ClickMain("Profile Management");
         return t.Shown(QStringLiteral("[Edit] shown skin_profile_manager.ini"));
     }},
    {"FileDialogOverTheProfileManager",
     [](ModalExit& t) {
         t.ClickMain("Profile Management");
         QPoint at;
         if (!t.Shown(QStringLiteral("[Edit] shown skin_profile_manager.ini"), &at))
             return false;
         t.ClickAt(at +
                   SkinControl(QStringLiteral("skin_profile_manager.ini"), QStringLiteral("Import"))
                       .center());
         return t.MoreWindowsThan(2);
     }},
    {"ColourChooser",
     [](ModalExit& t) {
         t.ClickPage("Page2", "K8/skin_dpi.ini", "DPI2 Color");
         return t.Shown(QStringLiteral("[Edit] shown skin_color_choice.ini"));
     }},
    {"LaunchProgram",
     [](ModalExit& t) {
         // "Launch program" is the menu's second row.
         return t.ButtonMenu("Btn2", 1) &&
                t.Shown(QStringLiteral("[Edit] shown skin_lanuch_program.ini"));
     }},
    {"MacroManager",
     [](ModalExit& t) {
         return t.ButtonMenu("Btn4", 0) &&
                t.Shown(QStringLiteral("[Setup] shown skin_macro_manager.ini"));
     }},
    {"UpdateWindow",
     [](ModalExit& t) {
         t.ClickMain("Update Tool");
         return t.Shown(QStringLiteral("[Update] shown"));
     }},
    {"ImportFileDialog",
     [](ModalExit& t) {
         t.ClickMain("Import");
         return t.MoreWindowsThan(1);
     }},
    {"ButtonMenu", [](ModalExit& t) { return t.ButtonMenu("Btn2", -1); }},
};

TEST_P(ModalExit, EndsAtOnceWithTheNormalExit) {
    const auto [index, ending] = GetParam();
    const ModalCase& c = kCases[index];
    if (ending == Ending::kTrayExit && !StartTray())
        GTEST_SKIP() << "trayer is needed for a tray on the private X server";
    StartBoth();
    if (ending == Ending::kTrayExit) {
        ASSERT_TRUE(FindTrayIcon()) << "the tray did not embed the icon";
    }
    origin_ = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    ASSERT_NE(origin_, QPoint(-1, -1));
    const auto settings = FolderContents(Path("config"));
    ASSERT_FALSE(settings.empty());
    ASSERT_TRUE(c.open(*this)) << c.name << "\n" << log_.toStdString();
    QPoint exitItem;
    if (ending == Ending::kTrayExit) {
        // The open window leaves the tray reachable.
        const QRect menu = OpenTrayMenu();
        ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not open over " << c.name;
        // Configuration, Start with the desktop, a separator, Exit: the last row.
        exitItem = QPoint(menu.center().x(), menu.bottom() - menu.height() / 8);
        Xdotool({QStringLiteral("mousemove"), QString::number(exitItem.x()),
                 QString::number(exitItem.y())});
    }

    QElapsedTimer sent;
    sent.start();
    QProcess destroy;
    if (ending == Ending::kTrayExit) {
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    } else if (ending == Ending::kDestroy) {
        destroy.setProcessEnvironment(Env());
        destroy.start(kProgram, {QStringLiteral("Destroy")});
    } else {
        const int sig = ending == Ending::kSigterm  ? SIGTERM
                        : ending == Ending::kSigint ? SIGINT
                                                    : SIGHUP;
        ::kill(static_cast<pid_t>(program_.processId()), sig);
    }
    const bool ended = program_.waitForFinished(1000);
    const qint64 ms = sent.elapsed();
    RecordProperty("ended_after_ms", static_cast<int>(ms));
    log_ += program_.readAll();
    ASSERT_TRUE(ended) << c.name << " still runs\n" << log_.toStdString();
    EXPECT_LT(ms, 1000);
    EXPECT_FALSE(log_.contains("[Modal] ")) << "every window went as asked\n" << log_.toStdString();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << log_.toStdString();
    EXPECT_EQ(program_.exitCode(), 0);
    if (ending == Ending::kDestroy) {
        ASSERT_TRUE(destroy.waitForFinished(5000));
        EXPECT_EQ(destroy.exitCode(), 0);
    }
    const QString base =
        Path("run/") + QString::fromStdString(plat::InstanceFileName(kInstanceName));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".socket")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".lock")));
    // The normal exit writes no settings file, and a cancelled window takes none away.
    const auto after = FolderContents(Path("config"));
    for (const auto& [name, content] : settings) {
        const auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name;
        EXPECT_EQ(it->second, content) << name;
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, Ending>>& p) {
    static const char* const kEndings[] = {"_Destroy", "_Sigterm", "_Sigint", "_Sighup",
                                           "_TrayExit"};
    return std::string(kCases[std::get<0>(p.param)].name) +
           kEndings[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalExit,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(kCases))),
                                            ::testing::Values(Ending::kDestroy, Ending::kSigterm)),
                         CaseName);
// The tray's "Exit" picked with the pointer in an XEmbed tray, over the profile manager
// and over a file dialog on top of it.
INSTANTIATE_TEST_SUITE_P(FromTheTray, ModalExit,
                         ::testing::Combine(::testing::Values(1, 2),
                                            ::testing::Values(Ending::kTrayExit)),
                         CaseName);
// The other signals take the same way; one window shows it.
INSTANTIATE_TEST_SUITE_P(OtherSignals, ModalExit,
                         ::testing::Combine(::testing::Values(1),
                                            ::testing::Values(Ending::kSigint, Ending::kSighup)),
                         CaseName);

}  // namespace
}  // namespace mainwindow
