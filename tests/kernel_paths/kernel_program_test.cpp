// harrow800's hidraw backend on served nodes: the start, Apply, the mouse's own reports,
// the receiver, hot-plug, a firmware update and nodes that answer wrongly.
#include <QElapsedTimer>
#include <QPoint>
#include <algorithm>
#include <atomic>

#include "core/k8_settings_block.h"

#include "core/k8_ids.h"
#include "tests/kernel_paths/kernel_program.h"

namespace kernelpaths {
namespace {

TEST_F(KernelProgram, FirstStartReadsTheMouseThroughItsNode) {
    PlugBoth();
    const int mouse = MouseNode();
    const int receiver = ReceiverNode();
    ASSERT_GE(mouse, 0);
    ASSERT_GE(receiver, 0);
    StartProgram();
    const auto p = WaitForProtocol(mouse, kInitialReadTransfers);
    EXPECT_EQ(CheckInitialRead(p), "") << Log().toStdString();
    // The receiver is only listened to: nothing is sent to it.
    EXPECT_TRUE(Protocol(root_->Transfers(), receiver).empty());
    EXPECT_FALSE(Log().contains(QStringLiteral("failed:"))) << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// Transfers after the first n of the node's protocol.
std::vector<Transfer> After(const std::vector<Transfer>& p, std::size_t n) {
    return n < p.size() ? std::vector<Transfer>(p.begin() + static_cast<long>(n), p.end())
                        : std::vector<Transfer>{};
}

bool IsCommand(const Transfer& t, uint8_t command) {
    return t.kind == 'W' && t.bytes.size() == core::K8CommandReportLength &&
           t.bytes[0] == core::K8CommandReportId && t.bytes[1] == command;
}

// A memory write request: report 66 with address and count.
bool IsWrite(const Transfer& t, uint16_t address, uint16_t count) {
    return t.kind == 'S' && t.ReportId() == core::K8MemoryDataReportId &&
           t.size == 1 + core::K8MemoryDataLength && t.bytes.size() >= 5 &&
           (t.bytes[1] | (t.bytes[2] << 8)) == address && (t.bytes[3] | (t.bytes[4] << 8)) == count;
}

TEST_F(KernelProgram, ApplyWithOneChangeWritesTheSettingsBlockOnly) {
    PlugBoth();
    const int mouse = MouseNode();
    StartProgram();
    ASSERT_EQ(CheckInitialRead(WaitForProtocol(mouse, kInitialReadTransfers)), "");
    const QPoint origin = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    ASSERT_NE(origin, QPoint(-1, -1));
    const auto before = Memory();
    // The caption names are the skin's; they set the codes below.
    const bool fastest = before[0] == core::kRate8000Hz;
    const uint8_t wanted = fastest ? core::kRate1000Hz : core::kRate8000Hz;
    const QString caption = fastest ? QStringLiteral("Report Rate 125 Caption")
                                    : QStringLiteral("Report Rate 1000 Caption");
    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page1"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect rate = SkinControl(QStringLiteral("K8/skin_performance.ini"), caption);
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    ASSERT_FALSE(rate.isEmpty()) << caption.toStdString();
    ClickAt(origin + tab.center());
    ClickAt(origin + pagePos.topLeft() + rate.center());
    const std::size_t shown = Protocol(root_->Transfers(), mouse).size();
    ClickAt(origin + apply.center());

    ASSERT_TRUE(Poll([&] { return Memory()[0] == wanted; }, 10000)) << Log().toStdString();
    // Command 2, the settings block and its ready poll, command 7.
    std::vector<Transfer> apply7;
    ASSERT_TRUE(Poll(
        [&] {
            apply7 = After(Protocol(root_->Transfers(), mouse), shown);
            return std::any_of(apply7.begin(), apply7.end(),
                               [](const Transfer& t) { return IsCommand(t, 7); });
        },
        10000));
    std::vector<Transfer> run;
    for (const auto& t : apply7) {
        if (run.empty() && !IsCommand(t, core::K8CommandWriteBegin))
            continue;
        run.push_back(t);
        if (IsCommand(t, core::K8CommandWriteEnd))
            break;
    }
    ASSERT_EQ(run.size(), 4u) << Show(apply7);
    EXPECT_TRUE(IsWrite(run[1], 0x0000, 48)) << Show(run);
    EXPECT_EQ(run[1].result, 261);
    EXPECT_EQ(run[2].kind, 'G');
    EXPECT_EQ(run[2].ReportId(), core::K8ReadyReportId);
    const auto after = Memory();
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i != 0 && i != 46 && i != 47) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_TRUE(core::SettingsBlock::ChecksumOk(std::span<const uint8_t, 48>(after.data(), 48)));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The mouse's own status report (a DPI button) reaches the program through read() and
// poll: it takes the stage and previews it back.
TEST_F(KernelProgram, StatusReportOfTheMouseIsReadAndTaken) {
    PlugBoth();
    const int mouse = MouseNode();
    StartProgram();
    ASSERT_EQ(CheckInitialRead(WaitForProtocol(mouse, kInitialReadTransfers)), "");
    const uint8_t stage = Memory()[1] == 2 ? 3 : 2;
    root_->ClearTransfers();
    std::string reply;
    ASSERT_TRUE(root_->Control("dpi-stage " + std::to_string(stage), &reply)) << reply;
    // The preview carries the settings block the program now shows: byte 1 is the stage.
    EXPECT_TRUE(Poll(
        [&] {
            const auto log = root_->Transfers();
            return std::any_of(log.begin(), log.end(), [&](const Transfer& t) {
                return t.node == mouse && t.kind == 'S' &&
                       t.ReportId() == core::K8PreviewReportId && t.bytes.size() == 49 &&
                       t.bytes[2] == stage && t.result == 49;
            });
        },
        5000))
        << Show(root_->Transfers()) << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

TEST_F(KernelProgram, UnplugDuringAWriteAndReplugUnderANewNumber) {
    PlugBoth();
    const int mouse = MouseNode();
    StartProgram();
    ASSERT_EQ(CheckInitialRead(WaitForProtocol(mouse, kInitialReadTransfers)), "");
    const QPoint origin = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    ASSERT_NE(origin, QPoint(-1, -1));
    const auto before = Memory();
    // The cable comes out while the first memory write of Apply is on its way.
    const sim::DeviceModel* model = k8_->Mouse().get();
    root_->SetGate([this, model](const Transfer& t) -> std::optional<int> {
        if (t.kind == 'S' && t.ReportId() == core::K8MemoryDataReportId) {
            root_->Unplug(model);
            return -ENODEV;
        }
        return std::nullopt;
    });
    const bool fastest = before[0] == core::kRate8000Hz;
    const QString caption = fastest ? QStringLiteral("Report Rate 125 Caption")
                                    : QStringLiteral("Report Rate 1000 Caption");
    ClickAt(origin +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page1")).center());
    ClickAt(origin +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos")).topLeft() +
            SkinControl(QStringLiteral("K8/skin_performance.ini"), caption).center());
    ClickAt(origin +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply")).center());
    ASSERT_TRUE(Poll([&] { return MouseNode() < 0; }, 10000)) << Log().toStdString();
    // The program lets go of the dead node: no transfer after the one that failed.
    std::vector<Transfer> old;
    EXPECT_TRUE(Poll(
        [&] {
            old = Protocol(root_->Transfers(), mouse);
            return root_->OpenFiles(mouse) == 0;
        },
        5000))
        << "the dead node stays open\n"
        << Log().toStdString();
    const auto failed = std::find_if(old.begin(), old.end(), [](const Transfer& t) {
        return t.kind == 'S' && t.ReportId() == core::K8MemoryDataReportId;
    });
    ASSERT_NE(failed, old.end()) << Show(old);
    EXPECT_EQ(failed->result, -ENODEV);
    EXPECT_LE(old.end() - failed, 2) << "transfers after the failure: " << Show(old);
    EXPECT_EQ(Memory(), before) << "nothing reached the mouse";

    root_->SetGate(nullptr);
    const int again = root_->Plug(k8_->Mouse());
    EXPECT_GT(again, mouse);
    EXPECT_EQ(CheckInitialRead(WaitForProtocol(again, kInitialReadTransfers)), "")
        << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// A node in the mouse's name that is not a hidraw device, or whose sysfs descriptor is cut
// short: each gets one clear line, and the real mouse on the next node is used.
struct BadNodeCase {
    const char* what;
    bool plainFile;
    std::size_t descriptorBytes;  // 0: the whole descriptor
    const char* line;             // %1: the test root
};
const BadNodeCase kBadNodes[] = {
    {"plain file", true, 0,
     "%1/dev/hidraw0 is not a hidraw device (HIDIOCGRAWINFO: Inappropriate ioctl for device)"},
    {"short descriptor", false, 20,
     "The report descriptor of %1/dev/hidraw0 (20 bytes) cannot be parsed"},
};

void PrintTo(const BadNodeCase& c, std::ostream* os) {
    *os << c.what;
}

class BadNode : public KernelProgram, public ::testing::WithParamInterface<BadNodeCase> {};

TEST_P(BadNode, IsToldOnceAndPassedOver) {
    const BadNodeCase& c = GetParam();
    kernelnodes::NodeOptions options;
    options.plainFile = c.plainFile;
    if (c.descriptorBytes > 0) {
        auto cut = sim::K8MouseReportDescriptor();
        cut.resize(c.descriptorBytes);
        options.sysfsDescriptor = cut;
    }
    sim::K8System other;
    ASSERT_EQ(root_->Plug(other.Mouse(), options), 0);
    PlugBoth();
    StartProgram();
    EXPECT_EQ(CheckInitialRead(WaitForProtocol(MouseNode(), kInitialReadTransfers)), "");
    const QString line = QString::fromLatin1(c.line).arg(Root());
    EXPECT_TRUE(WaitForLog(line, 5000)) << Log().toStdString();
    // Rescans on later hot-plug do not repeat it.
    root_->Plug(k8_->Receiver());
    root_->Unplug(k8_->Receiver().get());
    const int receiver = root_->Plug(k8_->Receiver());
    ASSERT_TRUE(Poll([&] { return root_->OpenFiles(receiver) > 0; }, 5000))
        << "the program did not take the receiver back";
    EXPECT_EQ(Log().count(line), 1) << Log().toStdString();
    EXPECT_TRUE(Protocol(root_->Transfers(), 0).empty());
    EXPECT_EQ(program_.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(KernelProgram, BadNode, ::testing::ValuesIn(kBadNodes), [](const auto& p) {
    return p.param.plainFile ? std::string("PlainFile") : std::string("ShortDescriptor");
});

// A feature read that fails: the read ends, the failure is named once with the call, and
// the next connection reads the mouse whole.
TEST_F(KernelProgram, AFailingIoctlIsNamedAndTheReadIsTriedAgain) {
    PlugBoth();
    const int mouse = MouseNode();
    std::atomic<int> failures = 2;
    root_->SetGate([&failures](const Transfer& t) -> std::optional<int> {
        if (t.kind == 'G' && t.ReportId() == core::K8MemoryDataReportId && failures > 0) {
            --failures;
            return -EIO;
        }
        return std::nullopt;
    });
    StartProgram();
    EXPECT_TRUE(
        WaitForLog(QStringLiteral("ioctl HIDIOCGFEATURE (report 66, 261 bytes) on %1/dev/hidraw%2: "
                                  "Input/output error")
                       .arg(Root())
                       .arg(mouse),
                   5000))
        << Log().toStdString();
    // Each failed attempt names its failure once; the one after them reads the mouse.
    std::vector<Transfer> p;
    ASSERT_TRUE(Poll(
        [&] {
            p = Protocol(root_->Transfers(), mouse);
            const auto last = std::find_if(p.rbegin(), p.rend(), [](const Transfer& t) {
                return IsCommand(t, core::K8CommandStatus);
            });
            return failures == 0 && last != p.rend() &&
                   CheckInitialRead(After(p, static_cast<std::size_t>(p.rend() - last - 1)))
                       .empty();
        },
        15000))
        << Show(p) << Log().toStdString();
    EXPECT_EQ(Log().count(QStringLiteral("261 bytes) on %1/dev/hidraw%2: Input/output error")
                              .arg(Root())
                              .arg(mouse)),
              2)
        << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// An input report shorter than the descriptor's: named, dropped by the device class, and
// the reports after it still arrive.
TEST_F(KernelProgram, AnInputReportOfTheWrongSizeIsNamed) {
    PlugBoth();
    const int mouse = MouseNode();
    StartProgram();
    ASSERT_EQ(CheckInitialRead(WaitForProtocol(mouse, kInitialReadTransfers)), "");
    ASSERT_TRUE(
        root_->Inject(k8_->Mouse().get(), {core::K8CommandReportId, core::K8CodeStatus, 2}));
    EXPECT_TRUE(WaitForLog(QStringLiteral("%1/dev/hidraw%2 sent input report 4 of 3 bytes; its "
                                          "report descriptor gives 64")
                               .arg(Root())
                               .arg(mouse),
                           5000))
        << Log().toStdString();
    const uint8_t stage = Memory()[1] == 2 ? 3 : 2;
    root_->ClearTransfers();
    ASSERT_TRUE(root_->Control("dpi-stage " + std::to_string(stage)));
    EXPECT_TRUE(Poll(
        [&] {
            const auto log = root_->Transfers();
            return std::any_of(log.begin(), log.end(), [&](const Transfer& t) {
                return t.kind == 'S' && t.ReportId() == core::K8PreviewReportId &&
                       t.bytes.size() == 49 && t.bytes[2] == stage;
            });
        },
        5000));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The node's descriptor is watched for reading: an idle mouse costs no reads, and a node
// that hangs up before udev has told anyone is let go of by its own POLLHUP and EIO.
TEST_F(KernelProgram, ReadsOnlyWhenTheNodeHasSomethingToSay) {
    PlugBoth();
    const int mouse = MouseNode();
    StartProgram();
    ASSERT_EQ(CheckInitialRead(WaitForProtocol(mouse, kInitialReadTransfers)), "");
    const int before = root_->Reads(mouse);
    QElapsedTimer idle;
    idle.start();
    Poll([] { return false; }, 1000);
    const int reads = root_->Reads(mouse) - before;
    // Each input report takes one read and the read that finds the queue empty; the LED
    // and preview timers send no command that is answered.
    EXPECT_LT(reads, 10) << reads << " reads in " << idle.elapsed() << " ms of idling";

    ASSERT_TRUE(root_->HangUp(k8_->Mouse().get()));
    EXPECT_TRUE(Poll([&] { return root_->OpenFiles(mouse) == 0; }, 3000))
        << "the hung-up node is still open\n"
        << Log().toStdString();
    EXPECT_LT(root_->Reads(mouse) - before - reads, 10);
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace kernelpaths
