// UpdateDeviceFirmware: every check of a chosen file runs before the loader sends its
// first request; a good file is confirmed, written and the mouse returns updated.
#include "update/update_device_firmware.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "controls/hint_window.h"
#include "core/byte_order.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "sim/k8_firmware.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "tests/k8/k8_fixture.h"
#include "tests/support/hex_images.h"
#include "tests/support/wait_for.h"

namespace {

using k8test::Rig;

// Goes into the generated HEX programs and is also what Kind3Device reports, so an image matches
// the device unless a test alters it.
constexpr char kIdText[] = "TEST-K3-LOADER-17";

// A K8 whose loader is of kind 3: firmware in Intel HEX named "K3-V<version>-<sum>.hex".
class Kind3Device : public TClassDeviceK8 {
public:
    using TClassDeviceK8::TClassDeviceK8;
    int LoaderKind() override { return 3; }
    QString LoaderIdText() override { return QString::fromLatin1(kIdText); }
    // Takes at most two hex digits of version and four of sum: "K3-V12-8A3F.hex" gives 0x12 and
    // 0x8A3F. The tail only proves that something follows the dot; "Hex" parses here too, so a
    // wrong extension has to be caught by the caller. On failure the outputs stay untouched.
    bool ParseFirmwareFileName(const QString& name, int* version, int* checksum) override {
        int v = 0;
        unsigned sum = 0;
        char tail[8] = {};
        if (std::sscanf(name.toLatin1().constData(), "K3-V%2x-%4x.%3s", &v, &sum, tail) != 3)
            return false;
        *version = v;
        *checksum = static_cast<int>(sum);
        return true;
    }
};

// A simulated mouse, a folder for firmware files and, on request, a second device object of loader
// kind 3 on the same pointer. kind3Device is declared last, so it is destroyed before the rig it
// refers to. The language is fixed because the tests compare message texts.
struct Fixture {
    explicit Fixture(bool kind3 = false) {
        rig.FollowHotplug();
        EXPECT_EQ(rig.Connect(), 1);
        SetAppPaths(HARROW_BUILD_DATA_DIR, rig.ConfigDir());
        CurrentLanguage().Choose(0, 0);
        if (kind3)
            kind3Device = std::make_unique<Kind3Device>(&rig.Pointer());
    }

    // The file is closed when f goes out of scope, so its content is complete on disk once the
    // path is returned. Subfolders in name must exist already.
    QString Write(const QString& name, const std::vector<uint8_t>& bytes) {
        QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    QString Write(const QString& name, const std::string& text) {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Runs a file update of the given device with path as the user's choice, answering
    // the message box that comes with `button`; returns the result and the box's text.
    std::pair<int, QString> Update(TClassDevice& d, const QString& path, const char* button) {
        // The chooser holds its own copy of path and stays installed after this call. An empty
        // path acts as a cancelled choice.
        SetFirmwareFileChooser([path](const QString&) { return path; });
        QString shown;
        // UpdateDeviceFirmware does not return while its message box is open, so the answer has to
        // come from a timer that fires in the box's event loop.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TSkin* page = TFormHint::Instance()->Page();
            if (page == nullptr || !TFormHint::Instance()->isVisible())
                return;
            // The text is copied before the click, which may close the box. If no box appears, it
            // stays empty.
            shown = FindControl(page, QStringLiteral("Caption Message"))->Caption;
            Click(page, QLatin1String(button));
        });
        answer.start(5);
        const int r =
            UpdateDeviceFirmware(&d, nullptr, nullptr, false, false, QString(), QString());
        return {r, shown};
    }
    // Counts logged transfers of either direction that carry report id 5, the one used for the
    // loader's commands. Zero means that the loader was not addressed.
    int LoaderTransfers() const {
        int n = 0;
        for (const auto& t : const_cast<Rig&>(rig).Log())
            n += t.Id() == 5 ? 1 : 0;
        return n;
    }

    Rig rig;
    QTemporaryDir dir;
    std::unique_ptr<Kind3Device> kind3Device;
};

std::vector<uint8_t> Good(std::size_t length = 4096, uint16_t version = 0x20) {
    return sim::MakeK8FirmwareImage(length, version);
}

// Each file goes through the whole update call, and each must end in the same error box without a
// loader transfer. The names carry different versions or endings, so the files can share one
// folder without overwriting each other.
TEST(UpdateDeviceFirmware, RejectedFilesSendNothingToTheMouse) {
    Fixture fx;
    const QString dir = fx.dir.path() + QLatin1Char('/');
    auto lengthOff = Good();
    // The length field is 32 bits, little-endian, at offset 28: it now says 4000 while the file
    // has 4096 bytes.
    core::PutU32LE(lengthOff.data() + 28, 4000);
    auto truncated = Good(4096);
    truncated.resize(3000);
    // Opening a pipe that has no writer blocks a plain reader, so a check that opened it like a
    // normal file would hang the test.
    const QString fifo = dir + QStringLiteral("CB4L17-004-APP-ENC-V21.bin");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir + QStringLiteral("CB4L17-004-APP-ENC-V22.bin");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Unreadable: no read permission, or (for root, who ignores it) a file that fails
    // every read.
    QString unreadable = fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V23.bin"), Good());
    ::chmod(unreadable.toLocal8Bit().constData(), 0);
    // Root can still read a file of mode 0. The link replaces it with a file that opens, but whose
    // read at offset 0 fails because nothing is mapped at that address.
    if (::access(unreadable.toLocal8Bit().constData(), R_OK) == 0) {
        QFile::remove(unreadable);
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), unreadable));
    }
    // In the version row, name and image both say 9A, so they agree and the range has to reject
    // the file. The oversized row is 65540 bytes, 4 more than 16 * 4096.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"wrong name", fx.Write(QStringLiteral("firmware.bin"), Good())},
        {"name with more after the version",
         fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V20x.bin"), Good())},
        {"HEX extension", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V20.hex"), Good())},
        {"empty", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V24.bin"), std::vector<uint8_t>{})},
        {"36 bytes", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V25.bin"), Good(36))},
        {"truncated", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V26.bin"), truncated)},
        {"length field", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V27.bin"), lengthOff)},
        {"oversized", fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V28.bin"), Good(65540))},
        {"version outside the range",
         fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V9A.bin"), Good(4096, 0x9A))},
        {"a folder", folder},
        {"a named pipe", fifo},
        {"unreadable", unreadable},
        {"missing", dir + QStringLiteral("CB4L17-004-APP-ENC-V29.bin")},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a transfer is blamed on the file that caused it.
        fx.rig.Log().clear();
        const auto [result, message] = fx.Update(fx.rig.Device(), c.path, "Exit");
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(message, QStringLiteral("Firmware file error!")) << c.what;
        EXPECT_EQ(fx.LoaderTransfers(), 0) << c.what;
    }
    // Checked once after the loop, since anything a case left behind would still show here: a
    // changed version, an open box or a device marked as updating.
    EXPECT_EQ(fx.rig.Device().firmwareVersion, 0x18);
    EXPECT_FALSE(IsDialogOpen());
    EXPECT_EQ(GetUpdatingDevice(), nullptr);
}

TEST(UpdateDeviceFirmware, RejectedHexFilesSendNothing) {
    Fixture fx(true);
    Kind3Device& dev = *fx.kind3Device;
    ASSERT_EQ(dev.PollConnection(), 0);  // the rig's device holds the mouse; this one checks files
    // The address of the last byte, not one past it: the program covers 0x8000 to 0x8A00, which is
    // 2561 bytes.
    const uint16_t end = 0x8A00;
    const auto program = testsupport::MakeHexProgram(3, kIdText, 0x12, end);
    const std::string hex = testsupport::EncodeHex(program, 0x8000, end);
    const auto decoded = core::DecodeIntelHex(hex);
    ASSERT_TRUE(decoded);
    const auto name = [&](uint16_t version, uint16_t sum, const char* ext) {
        return QString::asprintf("K3-V%02X-%04X.%s", version, sum, ext);
    };
    // Bounds of the second record, from its colon to just past its line break. A record opens with
    // a colon and eight digits for length, address and type, so second + 9 is its first data byte.
    // Overwriting that byte alone leaves the record's checksum stale.
    const std::size_t second = hex.find('\n') + 1;
    const std::size_t secondEnd = hex.find('\n', second) + 1;
    auto wrongId = program;
    // The program is indexed by absolute address. One flipped bit spoils the id text, and the file
    // is then named after its own recomputed sum, so the sum check cannot be what rejects it.
    wrongId[0x8000 + 43] ^= 1;
    const std::string wrongIdHex = testsupport::EncodeHex(wrongId, 0x8000, end);
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"bad record checksum",
         fx.Write(name(0x12, decoded->sum, "hex"), std::string(hex).replace(second + 9, 2, "00"))},
        {"a gap", fx.Write(name(0x12, decoded->sum, "HEX"),
                           std::string(hex).erase(second, secondEnd - second))},
        {"wrong loader id",
         fx.Write(name(0x12, core::DecodeIntelHex(wrongIdHex)->sum, "hex"), wrongIdHex)},
        {"version other than the image's", fx.Write(name(0x13, decoded->sum, "hex"), hex)},
        {"sum in the name differs", fx.Write(name(0x12, decoded->sum ^ 1, "hex"), hex)},
        {"extension Hex", fx.Write(name(0x12, decoded->sum, "Hex"), hex)},
    };
    // These files are updated through the kind 3 device, while the log read afterwards belongs to
    // the rig's mouse.
    for (const auto& c : cases) {
        fx.rig.Log().clear();
        const auto [result, message] = fx.Update(dev, c.path, "Exit");
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(message, QStringLiteral("Firmware file error!")) << c.what;
        EXPECT_EQ(fx.LoaderTransfers(), 0) << c.what;
    }
}

// The HEX loader: unlock, enter, erase, write, verify and reboot, against a simulated
// mouse whose loader is of kind 3.
TEST(UpdateDeviceFirmware, HexLoaderWritesVerifiesAndRestartsTheDevice) {
    // The simulated loader and Kind3Device must agree on the kind, or the two would speak
    // different protocols.
    sim::K8Options options;
    options.loaderKind = 3;
    Rig rig(options);
    Kind3Device dev(&rig.Pointer());
    // Hot-plug events go to dev instead of the rig's own device, which is left unconnected so that
    // dev can take the mouse and find it again after the reboot.
    rig.FollowHotplug(&dev);
    ASSERT_TRUE(testsupport::WaitFor([&] { return dev.PollConnection() == 1; }, 2000));
    ASSERT_TRUE(dev.IsConnected());
    SetAppPaths(HARROW_BUILD_DATA_DIR, rig.ConfigDir());
    CurrentLanguage().Choose(0, 0);
    // Events queued while connecting are handled now, before the update starts.
    testsupport::Drain();

    const uint16_t end = 0x8A10;
    const auto program = testsupport::MakeHexProgram(3, kIdText, 0x0012, end);
    const std::string hex = testsupport::EncodeHex(program, 0x8000, end);
    QTemporaryDir dir;
    // The name has to carry the sum of the decoded image, so it can only be built once the HEX
    // text exists.
    QString path =
        dir.filePath(QString::asprintf("K3-V12-%04X.hex", core::DecodeIntelHex(hex)->sum));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hex.data(), static_cast<qint64>(hex.size()));
    f.close();
    SetFirmwareFileChooser([&](const QString&) { return path; });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (TFormHint::Instance()->isVisible() && TFormHint::Instance()->Page())
            Click(TFormHint::Instance()->Page(), QStringLiteral("Ok"));
    });
    answer.start(5);
    // Drops the traffic of connecting, because the positions checked below count from the update's
    // first request.
    rig.Log().clear();
    EXPECT_EQ(UpdateDeviceFirmware(&dev, nullptr, nullptr, false, false, QString(), QString()), 0);
    answer.stop();
    // The chooser refers to the local path by reference, so it must be removed before this
    // function returns.
    SetFirmwareFileChooser(nullptr);

    std::vector<std::pair<uint8_t, uint8_t>> sets;  // report id, command
    // Only the requests sent to the mouse count, not the status reads between them. The command is
    // the byte after the report id, or 0 if the report has none.
    for (const auto& t : rig.Log())
        if (t.kind == k8test::Transfer::SetFeature && (t.Id() == 5 || t.Id() == 6))
            sets.emplace_back(t.Id(), t.bytes.size() > 1 ? t.bytes[1] : 0);
    // Adding 1 counts the inclusive last address and adding 127 rounds up: 2577 bytes make 21
    // chunks of 128.
    const std::size_t chunks = (end - 0x8000 + 1 + 127) / 128;
    // Nine unlock reports, enter, erase, 21 writes, 21 verifies and the reboot: 54 requests.
    ASSERT_EQ(sets.size(), 9 + 1 + 1 + 2 * chunks + 1);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(sets[i].first, 6) << i;
    EXPECT_EQ(sets[9].second, 0x80);
    EXPECT_EQ(sets[10].second, 0x81);
    // With 21 chunks the first write is at index 11, the first verify at 32 and the reboot at 53.
    EXPECT_EQ(sets[11].second, 0x82);
    EXPECT_EQ(sets[11 + chunks].second, 0x83);
    EXPECT_EQ(sets.back().second, 0x84);
    EXPECT_TRUE(dev.IsConnected());
    EXPECT_EQ(dev.firmwareVersion, 0x0012);
}

TEST(UpdateDeviceFirmware, ConfirmedFileIsWrittenAndTheMouseReturnsUpdated) {
    Fixture fx;
    const QString path = fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V30.bin"), Good(8192, 0x30));
    const auto [result, message] = fx.Update(fx.rig.Device(), path, "Ok");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Are you sure to update the firmware?")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("(FW: 0.30)"))) << message.toStdString();
    // The new version shows only once the restarted mouse has been connected again, which may be
    // after the update call has returned.
    EXPECT_TRUE(testsupport::WaitFor([&] { return fx.rig.Device().firmwareVersion == 0x30; }));
    EXPECT_FALSE(IsFirmwareUpdating());
    EXPECT_FALSE(IsLoaderMode());
    EXPECT_EQ(GetUpdatingDevice(), nullptr);
}

// The two ways out give different results: declining the question returns 1, as a rejected file
// does, while choosing no file returns -1 and shows no box.
TEST(UpdateDeviceFirmware, DeclinedOrCancelledRunsNothing) {
    Fixture fx;
    const QString path = fx.Write(QStringLiteral("CB4L17-004-APP-ENC-V30.bin"), Good());
    fx.rig.Log().clear();
    EXPECT_EQ(fx.Update(fx.rig.Device(), path, "Cancel").first, 1);
    EXPECT_EQ(fx.LoaderTransfers(), 0);
    const auto [result, message] = fx.Update(fx.rig.Device(), QString(), "Ok");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(fx.LoaderTransfers(), 0);
}

TEST(UpdateDeviceFirmware, StoredImageIsTakenFromTheDataFolder) {
    Fixture fx;
    TClassDeviceK8& dev = fx.rig.Device();
    // The program ships no image: nothing to update from.
    SetAppPaths(fx.dir.path().toStdString(), fx.rig.ConfigDir());
    // With the fifth argument true the image comes from the data folder instead of the chooser.
    EXPECT_EQ(UpdateDeviceFirmware(&dev, nullptr, nullptr, false, true, QString(), QString()), -1);

    QDir(fx.dir.path()).mkpath(QStringLiteral("Firmware/K8-CB4L17-004"));
    fx.Write(QStringLiteral("Firmware/K8-CB4L17-004/CB4L17-004-APP-ENC-V18.bin"), Good(4096, 0x18));
    // No timer answers boxes here, so this path has to finish without asking. The image has the
    // mouse's own version, 0x18, and is written all the same.
    EXPECT_EQ(UpdateDeviceFirmware(&dev, nullptr, nullptr, false, true, QString(), QString()), 0);
    EXPECT_EQ(dev.firmwareVersion, 0x18);
    EXPECT_GT(fx.LoaderTransfers(), 0);
}

TEST(UpdateDeviceFirmware, FilterMatchesTheDevicesFirmwareFiles) {
    Fixture fx;
    EXPECT_EQ(
        FirmwareFileFilter(fx.rig.Device()),
        QStringLiteral("K8 F/W file (CB4L17-004-APP-ENC-V??.bin CB4L17-004-APP-ENC-V??.BIN)"));
}

}  // namespace
