// The help viewer of a desktop that has nothing to open the manual with, under a bare X
// server (no window manager, so no frame to close a window by): Escape closes it, and so
// does its own close control, clicked with the pointer.
#include <QDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/manual_window.h"
#include "tests/main_window/whole_program_fixture.h"

namespace mainwindow {
namespace {

class ManualWindow : public WholeProgram {
protected:
    // The manual's window, once the program says it is shown: its origin and the close
    // control's rectangle within it.
    bool Shown(int times, QPoint* at, QRect* close) {
        const QRegularExpression re(QStringLiteral(
            "\\[Manual\\] shown at (-?\\d+),(-?\\d+), close at (\\d+),(\\d+) (\\d+)x(\\d+)"));
        return Poll(
            [&] {
                log_ += program_.readAll();
                int seen = 0;
                for (auto it = re.globalMatch(QString::fromUtf8(log_)); it.hasNext(); ++seen) {
                    const auto m = it.next();
                    *at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                    *close = QRect(m.captured(3).toInt(), m.captured(4).toInt(),
                                   m.captured(5).toInt(), m.captured(6).toInt());
                }
                return seen >= times && !VisibleManual().isEmpty();
            },
            5000);
    }
    QString VisibleManual() {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("user manual")});
    }
    bool Gone() {
        return Poll([&] { return VisibleManual().isEmpty(); }, 3000);
    }
};

TEST_F(ManualWindow, EscapeAndItsCloseControlCloseIt) {
    // No program on the path opens the file, so the program shows it itself.
    ASSERT_TRUE(QDir().mkpath(Path("empty-bin")));
    envOverrides_.insert(QStringLiteral("PATH"), Path("empty-bin"));
    StartBoth();
    const QPoint main = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    ASSERT_NE(main, QPoint(-1, -1));
    const QPoint help =
        main + SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Help")).center();

    ClickAt(help);
    QPoint at;
    QRect close;
    ASSERT_TRUE(Shown(1, &at, &close)) << log_.toStdString();
    if (const char* dir = std::getenv("HARROW_RENDER_DIR")) {
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("DISPLAY=%1 import -window root %2/manual_xvfb.png")
                               .arg(display_, QString::fromLocal8Bit(dir))});
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(Gone()) << "Escape";

    ClickAt(help);
    ASSERT_TRUE(Shown(2, &at, &close)) << log_.toStdString();
    ASSERT_FALSE(close.isEmpty());
    ClickAt(at + close.center());
    EXPECT_TRUE(Gone()) << "the close control";
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// Headings stand apart: "Contents" is a block of its own, and every heading keeps room
// above and below it.
TEST(ManualText, HeadingsHaveTheirSpace) {
    TestApp();
    TFormManual manual(nullptr);
    ASSERT_TRUE(manual.Load(BuildDataDir() / "manual" / "index.html"));
    const QTextDocument* doc = manual.Browser()->document();
    bool contents = false;
    int headings = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(QStringLiteral("Contents"))) {
            contents = true;
            EXPECT_EQ(b.text(), QStringLiteral("Contents"));
            EXPECT_GT(b.blockFormat().topMargin(), 8);
        }
        if (b.blockFormat().headingLevel() == 2) {
            ++headings;
            EXPECT_GE(b.blockFormat().topMargin(), 20) << b.text().toStdString();
            EXPECT_GE(b.blockFormat().bottomMargin(), 8) << b.text().toStdString();
        }
    }
    EXPECT_TRUE(contents);
    EXPECT_GT(headings, 10);
}

}  // namespace
}  // namespace mainwindow
