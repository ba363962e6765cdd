// harrow800ctl without the program: it opens the simulated mouse itself, saves the profile
// files as the program does, and holds the single-instance lock meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/k8_profile.h"
#include "core/k8_setting_ranges.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "tests/ctl/ctl_rig.h"
#include "tests/support/test_app.h"

namespace {

namespace fs = std::filesystem;
using ctltest::RunCtl;

// Output that is no JSON object becomes an empty object, so a failed run shows in the caller's
// checks as 0 or an empty string, not as a parse error.
const QJsonObject Parsed(const ctltest::CtlRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// The streambuf iterators take the bytes raw, whitespace included. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A home of its own: settings, state (the simulated mouse) and runtime folders.
class CtlAlone : public ::testing::Test {
protected:
    // Only the runtime folder is made here, with mode 0700 because the XDG standard wants
    // XDG_RUNTIME_DIR closed to other users. The state and config folders do not exist until
    // something writes there.
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(home_.isValid());
        root_ = home_.path().toStdString();
        fs::create_directories(root_ / "run");
        ::chmod((root_ / "run").c_str(), 0700);
    }
    // The folders stay the same for the length of a test, so a later run finds what an earlier one
    // wrote, while the user's real settings are left alone.
    QStringList Env() const {
        return {"XDG_RUNTIME_DIR=" + QString::fromStdString((root_ / "run").string()),
                "XDG_STATE_HOME=" + QString::fromStdString((root_ / "state").string()),
                "XDG_CONFIG_HOME=" + QString::fromStdString((root_ / "config").string())};
    }
    ctltest::CtlRun Ctl(QStringList args) {
        args.prepend("--simulate");
        return RunCtl(args, Env());
    }
    fs::path ConfigDir() const { return root_ / "config" / "harrow800" / "config"; }
    fs::path MouseMemory() const { return root_ / "state" / "harrow800" / "simulated-mouse.bin"; }
    // n counts from 0, one less than the number on the command line: ProfileFile(2) is what "reset
    // 3" writes. Assert on the result before reading through it.
    std::optional<core::ProfileImage> ProfileFile(int n) const {
        return core::ProfileImage::FromFileBytes(ReadBytes(ConfigDir() / core::ProfileFileName(n)));
    }

    // gtest builds a new fixture for each test, and this removes its folder when destroyed, so no
    // test sees another's files or mouse memory.
    QTemporaryDir home_;
    fs::path root_;
};

// The expected settings are taken from ProfileImage::Default, not written out, so the test follows
// a change of the defaults.
TEST_F(CtlAlone, ShowJsonOnAFreshFolderIsTheDefaultProfile) {
    const ctltest::CtlRun run = Ctl({"show", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject show = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const core::ProfileImage defaults = core::ProfileImage::Default(0);
    const QJsonObject profile = show["profile"].toObject();
    EXPECT_EQ(profile["number"].toInt(), 1);
    EXPECT_EQ(profile["name"].toString(), QStringLiteral("PROFILE1"));
    EXPECT_EQ(profile["report_rate"].toInt(), core::K8ReportRateHz(defaults.settings.reportRate));
    // Stages are stored from 0 and shown from 1.
    EXPECT_EQ(profile["dpi_stage"].toInt(), defaults.settings.dpiStage + 1);
    const QJsonArray stages = profile["dpi_stages"].toArray();
    ASSERT_EQ(stages.size(), 5);
    for (int s = 0; s < 5; ++s) {
        // The stored index counts steps of 200 DPI from 200: index 0 is 200, index 11 is 200 * 12
        // = 2400.
        EXPECT_EQ(stages[s]["dpi"].toInt(), 200 * (defaults.settings.dpiStages[s].dpiIndex + 1));
    }
    EXPECT_EQ(profile["light"]["on"].toBool(), defaults.settings.lightOn != 0);
    EXPECT_EQ(profile["buttons"][0]["function"].toString(), QStringLiteral("MouseBtnLeft"));
    EXPECT_EQ(profile["buttons"][7]["function"].toString(), QStringLiteral("off"));
    EXPECT_EQ(show["profiles"].toArray().size(), 5);
    // The files are the program's: the five profiles, the active one the default.
    for (int n = 0; n < 5; ++n) {
        // Nothing but the one "show" has run by now, so that command alone must have written all
        // five files.
        const auto file = ProfileFile(n);
        ASSERT_TRUE(file) << n;
        EXPECT_EQ(file->settings, core::ProfileImage::Default(n).settings) << n;
        EXPECT_EQ(file->keyArea, core::ProfileImage::Default(n).keyArea) << n;
    }
}

// The two sets are separate processes and the checks come after both, so the second run must also
// have kept the button the first one set.
TEST_F(CtlAlone, SetWritesTheMouseAndTheProfileFile) {
    ASSERT_EQ(Ctl({"set", "button", "4", "Copy"}).exitCode, 0);
    ASSERT_EQ(Ctl({"set", "dpi", "3", "2400", "--color", "123456"}).exitCode, 0);
    // The memory file holds the 64 KiB of memory, then the flashed version's trailer.
    std::vector<uint8_t> memory = ReadBytes(MouseMemory());
    // The size is checked before resize, which would fill up a short file with zeros and hide that
    // memory is missing.
    ASSERT_GE(memory.size(), 65536u);
    memory.resize(65536);
    // Button 4 is found in key block 4 here and in records[4] of the file, but at index 3 of the
    // JSON list, which counts from 0.
    const auto key =
        core::ButtonAssignment::Decode(std::span<const uint8_t, core::ButtonAssignment::kSize>(
            memory.data() + core::K8KeyAreaAddress + 4 * core::KeyBlock::kSize,
            core::ButtonAssignment::kSize));
    EXPECT_EQ(key, core::ActionEntry(23));
    // Stage 3 is the third entry of 5 bytes, so the offset is 6 + 10 + 1 = 17, and 2400 DPI is
    // stored as 12 - 1 = 11.
    EXPECT_EQ(memory[6 + 2 * 5 + 1], 2400 / 200 - 1) << "stage 3's DPI index";
    const auto file = ProfileFile(0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->records[4].assignment, core::ActionEntry(23));
    // The three channels differ, so a swap of red, green or blue would be noticed.
    EXPECT_EQ(file->settings.dpiStages[2].color, (core::Rgb{0x12, 0x34, 0x56}));
    // What was set reads back as it is set.
    const ctltest::CtlRun show = Ctl({"show", "--json"});
    const QJsonObject profile = Parsed(show)["profile"].toObject();
    EXPECT_EQ(profile["buttons"][3]["function"].toString(), QStringLiteral("Copy"));
    EXPECT_EQ(profile["dpi_stages"][2]["color"].toString(), QStringLiteral("123456"));
}

// Each its own test: a standalone run reads the mouse first, and the runs add up.
class CtlAloneFunction : public CtlAlone, public ::testing::WithParamInterface<const char*> {};

// The whole function, spaces included, goes in as a single argument, and "show" must give back
// exactly that string. Button 6 is index 5 in the list.
TEST_P(CtlAloneFunction, ReadsBackInTheFormItIsSetIn) {
    const QString function = QString::fromUtf8(GetParam());
    ASSERT_EQ(Ctl({"set", "button", "6", function}).exitCode, 0) << function.toStdString();
    const ctltest::CtlRun show = Ctl({"show", "--json"});
    const QJsonObject p = Parsed(show)["profile"].toObject();
    EXPECT_EQ(p["buttons"][5]["function"].toString(), function);
}

INSTANTIATE_TEST_SUITE_P(Functions, CtlAloneFunction,
                         ::testing::Values("key F5", "combo Ctrl+Shift+F5", "text hello world",
                                           "launch /usr/bin/true", "off", "VolInc"));

// The steps build on each other: profile 1's rate travels through the exported file into profile
// 3, the reset then clears it there, and the last switch must bring it back from profile 1.
TEST_F(CtlAlone, ProfileExportImportAndReset) {
    ASSERT_EQ(Ctl({"set", "rate", "4000"}).exitCode, 0);
    const QString exported = QString::fromStdString((root_ / "mine.K8").string());
    ASSERT_EQ(Ctl({"export", "1", exported}).exitCode, 0);
    ASSERT_EQ(Ctl({"import", "3", exported}).exitCode, 0);
    auto third = ProfileFile(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->settings.reportRate, core::kRate4000Hz);
    const ctltest::CtlRun show = Ctl({"show", "--json"});
    EXPECT_EQ(Parsed(show)["device"]["active_profile"].toInt(), 3)
        << "an applied import makes its profile the active one, as Apply does";
    ASSERT_EQ(Ctl({"reset", "3"}).exitCode, 0);
    // The file is read again because the earlier image is a copy from before the reset.
    third = ProfileFile(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->settings, core::ProfileImage::Default(2).settings);
    ASSERT_EQ(Ctl({"profile", "1"}).exitCode, 0);
    // Byte 0 of the memory is the report rate of the profile on the mouse, so it shows that the
    // switch reached the device and not just the files.
    EXPECT_EQ(ReadBytes(MouseMemory())[0], core::kRate4000Hz) << "profile 1 on the mouse again";
}

// RunCtl gives both runs LANG=C, so the change from English to German can come only from the
// settings file written in between.
TEST_F(CtlAlone, PlainOutputReadsLikeTheWindowInItsLanguage) {
    ctltest::CtlRun run = Ctl({"show"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* caption : {"Report rate: ", "Backlight Effect: Streamer",
                                "Assignment:", "  1  Left Click", "PROFILE 1: PROFILE1"})
        EXPECT_TRUE(run.out.contains(QLatin1String(caption))) << caption << run.out.toStdString();
    // German when the program's setting says so (config_main.ini, Language=4).
    fs::create_directories(ConfigDir());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next run starts.
    std::ofstream(ConfigDir() / "config_main.ini") << "[Setting]\nLanguage=4\n";
    run = Ctl({"show"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* caption : {"Abfragerate: ", "Lichteffekt: "})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(caption)))
            << caption << run.out.toStdString();
}

// The damaged file goes first: the good one must still be accepted after the refusal.
TEST_F(CtlAlone, FirmwareFromAFileAndABadFileChangesNothing) {
    const auto good = root_ / "CB4L17-004-APP-ENC-V30.bin";
    ASSERT_TRUE(plat::WriteFileAtomic(good, sim::MakeK8FirmwareImage(8192, 0x0030)));
    auto damaged = sim::MakeK8FirmwareImage(8192, 0x0031);
    // The image was built with a size of 8192, so cutting it to 5000 bytes loses its end while its
    // start stays as built.
    damaged.resize(5000);
    const auto bad = root_ / "CB4L17-004-APP-ENC-V31.bin";
    ASSERT_TRUE(plat::WriteFileAtomic(bad, damaged));
    const ctltest::CtlRun refused = Ctl({"firmware", QString::fromStdString(bad.string())});
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    const ctltest::CtlRun run = Ctl({"firmware", QString::fromStdString(good.string())});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // QProcess reads the output through a pipe, which is how the run is off a terminal.
    EXPECT_FALSE(run.out.contains(QStringLiteral("firmware:")))
        << "no progress line off a terminal";
}

class CtlAloneBadInput : public CtlAlone, public ::testing::WithParamInterface<std::size_t> {};

// The parameter is an index into the table, and at() throws if it is out of range. The message
// needs to hold only the row's text, not equal it.
TEST_P(CtlAloneBadInput, NamesWhatIsValid) {
    const ctltest::BadInput& bad = ctltest::BadInputs().at(GetParam());
    const ctltest::CtlRun run = Ctl(bad.args);
    EXPECT_EQ(run.exitCode, bad.exitCode) << bad.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(bad.message))
        << bad.args.join(' ').toStdString() << ": " << run.err.toStdString();
}

// The end of the range is the table's size, so a new row in BadInputs() gets its own test with no
// change here.
INSTANTIATE_TEST_SUITE_P(Table, CtlAloneBadInput,
                         ::testing::Range<std::size_t>(0, ctltest::BadInputs().size()));

// The steps run in order on one simulated mouse, each starting from the assignments the last one
// left.
TEST_F(CtlAlone, SomeOtherButtonAlwaysKeepsTheLeftClick) {
    for (const ctltest::BadInput& step : ctltest::LeftClickSteps()) {
        const ctltest::CtlRun run = Ctl(step.args);
        EXPECT_EQ(run.exitCode, step.exitCode) << step.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(step.message)) << run.err.toStdString();
    }
}

TEST_F(CtlAlone, AWindowStartedMeanwhileIsRefusedWithAMessage) {
    // Looking for a mouse on a socket nobody serves, harrow800ctl holds the lock a while.
    QProcess ctl;
    // RunCtl does not return until its process has ended, and here two must be alive together, so
    // both are started by hand with the same environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : Env())
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ctl.setProcessEnvironment(env);
    // Nothing creates this socket, so the search for a mouse must fail in the end. Its ".sock"
    // ending also keeps it from matching the ".socket" looked for below.
    const QString socket = QString::fromStdString((root_ / "nobody.sock").string());
    ctl.start(ctltest::CtlPath(), {"--hid-socket", socket, "show"});
    ASSERT_TRUE(ctl.waitForStarted(5000));
    QTimer poll;
    poll.start(10);
    // It serves the instance socket once it holds the lock.
    const auto serving = [&] {
        // With the error code, a folder that cannot be opened gives an empty walk instead of an
        // exception, and the answer is simply "not yet".
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ec)) {
            if (entry.path().extension() == ".socket")
                return true;
        }
        return false;
    };
    // The window may start only after this, or it could take the lock first and the roles would be
    // reversed.
    ASSERT_TRUE(plat::WaitUntil(serving, 5000));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(ctltest::ProgramPath(), {"--hid-socket", socket});
    ASSERT_TRUE(window.waitForStarted(5000));
    // The window has to end by itself; nothing here stops it.
    ASSERT_TRUE(plat::WaitUntil([&] { return window.state() == QProcess::NotRunning; }, 10000))
        << "the window did not give way";
    EXPECT_TRUE(QString::fromLocal8Bit(window.readAllStandardError())
                    .contains(QStringLiteral("harrow800ctl is using the mouse")));
    ASSERT_TRUE(plat::WaitUntil([&] { return ctl.state() == QProcess::NotRunning; }, 10000));
    // Having no mouse ends with 2, apart from the 1 that the bad input table expects.
    EXPECT_EQ(ctl.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(ctl.readAllStandardError()).contains("no mouse"));
}

}  // namespace
