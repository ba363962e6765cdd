#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "device/device_k8.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "tests/k8_audit/audit_mouse.h"
#include "tests/k8_audit/audit_reference.h"

namespace {

using audit::AuditRig;

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The reference image of profile n renamed, so that defaults written over it show.
std::vector<uint8_t> CustomImage(int n) {
    auto img = audit::DefaultProfileImage(n);
    img[0] = 'M';
    img[2] = 'I';
    img[4] = 'N';
    img[6] = 'E';
    img[8] = 0;
    const uint16_t sum = audit::Sum16(img.data(), audit::kFileSumAt, 0x3EFF);
    img[audit::kFileSumAt] = sum & 0xFF;
    img[audit::kFileSumAt + 1] = sum >> 8;
    return img;
}

void WriteCustomProfiles(AuditRig& rig) {
    for (int n = 0; n < 5; ++n) {
        const auto img = CustomImage(n);
        std::ofstream(rig.ConfigDir() / ("Default" + std::to_string(n + 1) + ".K8"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(img.data()), img.size());
    }
}

// A mouse whose memory fails its checksums is rewritten at connection; that write
// saves all five profile files, and the four that were never loaded must keep their
// contents. The program's pages load all five when they are built, so this bites a
// device object without pages only.
TEST(FileSafetyAudit, RewriteAtConnectionKeepsProfilesNotYetLoaded) {
    AuditRig rig;
    WriteCustomProfiles(rig);
    ASSERT_EQ(rig.Connect(), 1);  // memory all zero: the checksums fail
    for (int n = 0; n < 5; ++n) {
        const auto file = ReadFile(rig.ConfigDir() / ("Default" + std::to_string(n + 1) + ".K8"));
        ASSERT_EQ(file.size(), audit::kImageSize);
        EXPECT_EQ(file[0], 'M') << "Default" << n + 1 << ".K8 was replaced";
    }
}

// The same through a profile switch before the window was ever shown.
TEST(FileSafetyAudit, ApplyBeforeWindowShownKeepsOtherProfiles) {
    AuditRig rig;
    WriteCustomProfiles(rig);
    const auto img = audit::DefaultProfileImage(0);
    std::copy_n(img.begin() + audit::kSettingsAt, 48, rig.Mouse().memory.begin());
    std::copy_n(img.begin() + audit::kKeyAreaAt, 4096, rig.Mouse().memory.begin() + 0xE000);
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().shownProfile = 2;
    rig.Device().ApplySettings(false);
    for (int n = 0; n < 5; ++n) {
        const auto file = ReadFile(rig.ConfigDir() / ("Default" + std::to_string(n + 1) + ".K8"));
        EXPECT_EQ(file[0], 'M') << "Default" << n + 1 << ".K8 was replaced";
    }
}

TEST(FileSafetyAudit, FailedInitialReadLeavesFilesAndMirror) {
    AuditRig rig;
    WriteCustomProfiles(rig);
    rig.Mouse().notReadyPolls = 1000000;  // never ready: every read request times out
    const auto before = ReadFile(rig.ConfigDir() / "Default1.K8");
    const uint32_t start = plat::TickCount();
    EXPECT_EQ(rig.Connect(), -100);
    const uint32_t took = plat::TickCount() - start;
    EXPECT_LT(took, 5000u) << "500 ready polls 2 ms apart";
    EXPECT_FALSE(rig.Device().settingsLoaded);
    EXPECT_EQ(ReadFile(rig.ConfigDir() / "Default1.K8"), before);
    std::size_t writes = 0;
    for (const auto& s : rig.Mouse().log)
        writes += (s.kind == 'S' && s.Id() == 66) ? 1 : 0;
    EXPECT_EQ(writes, 0u);
}

TEST(FileSafetyAudit, ExportThenImportIsByteExact) {
    AuditRig rig;
    WriteCustomProfiles(rig);
    rig.CreateDevice();
    rig.Device().LoadProfiles(-1);
    const auto out = rig.ConfigDir() / "exported.K8";
    EXPECT_TRUE(rig.Device().TransferProfile(false, 1, QString::fromStdString(out.string())));
    EXPECT_EQ(ReadFile(out), CustomImage(1));
    EXPECT_TRUE(rig.Device().TransferProfile(true, 3, QString::fromStdString(out.string())));
    const auto again = rig.Device().Profile(3).Encode();
    EXPECT_TRUE(std::equal(again.begin(), again.end(), CustomImage(1).begin()));

    // Wrong sizes and a bad checksum leave the profile as it was.
    const auto bad = rig.ConfigDir() / "bad.K8";
    auto bytes = CustomImage(2);
    for (int variant = 0; variant < 3; ++variant) {
        auto b = bytes;
        if (variant == 0)
            b.push_back(0);
        if (variant == 1)
            b.pop_back();
        if (variant == 2)
            b[100] ^= 0x40;
        std::ofstream(bad, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
        EXPECT_FALSE(rig.Device().TransferProfile(true, 3, QString::fromStdString(bad.string())));
        const auto now = rig.Device().Profile(3).Encode();
        EXPECT_TRUE(std::equal(now.begin(), now.end(), CustomImage(1).begin())) << variant;
    }
}

// An import path or a profile file that is a named pipe must be refused, not waited on.
// Opening one for reading blocks until a writer comes; the test plays that writer so
// that it ends either way.
TEST(FileSafetyAudit, NamedPipeIsRefusedWithoutWaiting) {
    AuditRig rig;
    const auto fifo = rig.ConfigDir() / "pipe.K8";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        (void)plat::ReadWholeFile(fifo, audit::kImageSize + 1);
        done = true;
    });
    plat::WaitUntil([&] { return done.load(); }, 500);
    const bool returned = done.load();
    if (!returned) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    reader.join();
    EXPECT_TRUE(returned) << "reading a named pipe waited for a writer";
}

}  // namespace
