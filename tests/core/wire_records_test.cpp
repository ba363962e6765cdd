// The status report and the loader reports, against byte tables written out by hand.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/k8_settings_block.h"
#include "core/k8_status_report.h"
#include "core/loader_reports.h"

namespace core {
namespace {

// A report with a different value in nearly every field, so that two swapped fields cannot pass
// unnoticed. The DPI value is little-endian: 0x90 and 0x01 make 0x0190, which is 400. Bytes not
// set here stay zero.
std::array<uint8_t, K8StatusReport::kSize> StatusBytes() {
    std::array<uint8_t, K8StatusReport::kSize> d{};
    d[0] = 1;
    d[2] = kRate4000Hz;
    d[3] = 3;     // stage
    d[4] = 7;     // lighting on
    d[5] = 0x84;  // effect 4, multi-colour
    d[6] = 9;     // brightness
    d[7] = 5;     // speed
    d[8] = 0x10;
    d[9] = 0x20;
    d[10] = 0x30;
    d[11] = 0x90;  // 400 DPI
    d[12] = 0x01;
    return d;
}

TEST(StatusReportTest, FieldsSitWhereTheMouseSendsThem) {
    const auto r = K8StatusReport::Decode(StatusBytes());
    EXPECT_EQ(r.code, K8CodeStatus);
    EXPECT_EQ(r.reportRate, kRate4000Hz);
    EXPECT_EQ(r.dpiStage, 3);
    EXPECT_EQ(r.lightOn, 7);
    EXPECT_EQ(r.lightEffect, 0x84);
    EXPECT_EQ(r.lightBrightness, 9);
    EXPECT_EQ(r.lightSpeed, 5);
    EXPECT_EQ(r.lightColor, (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(r.stageValues[0], 400);
}

// Compares the raw bytes, so a byte that no named field covers must survive as well. The pattern
// steps by 37 modulo 256 (11, 48, 85 and so on), which gives neighbouring bytes different values
// and exposes a swap.
TEST(StatusReportTest, EveryByteRoundTrips) {
    std::array<uint8_t, K8StatusReport::kSize> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(K8StatusReport::Decode(bytes).Encode(), bytes);
}

// Brightness comes before speed in the report and after it in the settings block.
TEST(StatusReportTest, LightingLandsInTheSettingsBlockBytes) {
    SettingsBlock s = SettingsBlock::Defaults();
    K8StatusReport::Decode(StatusBytes()).ApplyTo(s);
    const auto block = s.Encode();
    EXPECT_EQ(block[0], kRate4000Hz);
    EXPECT_EQ(block[1], 3);
    // The report said 7 for the light; any such non-zero value has to arrive in the block as plain
    // 1.
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(block[3], 0x84);
    EXPECT_EQ(block[4], 5);  // speed
    EXPECT_EQ(block[5], 9);  // brightness
    EXPECT_EQ(block[37], 0x10);
    EXPECT_EQ(block[38], 0x20);
    EXPECT_EQ(block[39], 0x30);
}

// Rate and stage are judged separately: the second case refuses rate 3 but still takes stage 1.
// Each case starts from fresh defaults, so a refused value shows as the default.
TEST(StatusReportTest, ValuesTheSettingsCannotHoldAreIgnored) {
    struct Case {
        uint8_t rate, stage;
        uint8_t wantRate, wantStage;
    } cases[] = {
        {kRate8000Hz, 4, kRate8000Hz, 4},
        {3, 1, kRate8000Hz, 1},  // not a rate code: the default stays
        {0, 5, kRate8000Hz, 2},  // no stage 5: the default stays
    };
    for (const auto& c : cases) {
        SettingsBlock s = SettingsBlock::Defaults();
        // Stages count from 0, so this switches off the fifth. The first case then names it as
        // current, and ApplyTo has to enable it again.
        s.dpiStages[4].enabled = 0;
        K8StatusReport r;
        r.reportRate = c.rate;
        r.dpiStage = c.stage;
        r.ApplyTo(s);
        EXPECT_EQ(s.reportRate, c.wantRate) << int{c.rate};
        EXPECT_EQ(s.dpiStage, c.wantStage) << int{c.stage};
        EXPECT_EQ(s.lightOn, 0);
        // A stage named current is enabled.
        EXPECT_EQ(s.dpiStages[c.wantStage].enabled, 1);
    }
}

// Adds in unsigned int and keeps the low eight bits, so a total of 0x1A3 gives 0xA3. Written here
// separately from the code under test, so the two check each other.
uint8_t Sum(std::span<const uint8_t> bytes) {
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEST(LoaderReportTest, Kind5RequestLayout) {
    std::vector<uint8_t> data(10);
    std::iota(data.begin(), data.end(), uint8_t{1});
    // The value 0x0123 goes out low byte first in bytes 3 and 4, followed by the 2 in byte 5. Data
    // starts at byte 6 and has room for 256 bytes, which puts the checksum at 262.
    const auto bytes = Kind5LoaderRequest::Make(5, kLoaderWrite, 0x0123, 2, data).Encode();
    ASSERT_EQ(bytes.size(), 263u);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 0x82);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0x23);
    EXPECT_EQ(bytes[4], 0x01);
    EXPECT_EQ(bytes[5], 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[6 + i], i + 1);
    // Ten bytes of data leave the rest of the data area zero; the report keeps its full length.
    for (std::size_t i = 16; i < 262; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[262], Sum(std::span(bytes).first(262)));
    EXPECT_TRUE(Kind5LoaderRequest::ChecksumOk(bytes));
    // A reset carries 0x32 in byte 2, where the write above has 0.
    EXPECT_EQ(Kind5LoaderRequest::Make(5, kLoaderReset, 0, 0).Encode()[2], 0x32);
}

TEST(LoaderReportTest, HexRequestLayoutAndDataCutToTheReport) {
    // More data than fits: the first 128 bytes fill 6 to 133, the other 172 are dropped, and the
    // checksum follows at 134.
    std::vector<uint8_t> data(300, 0xAB);
    const auto bytes = HexLoaderRequest::Make(6, kLoaderCheck, 0x8000, 128, data).Encode();
    ASSERT_EQ(bytes.size(), 135u);
    EXPECT_EQ(bytes[1], 0x83);
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(bytes[4], 0x80);
    EXPECT_EQ(bytes[5], 128);
    EXPECT_EQ(bytes[6], 0xAB);
    EXPECT_EQ(bytes[133], 0xAB);
    EXPECT_EQ(bytes[134], Sum(std::span(bytes).first(134)));
    EXPECT_EQ(HexLoaderRequest::Decode(bytes).Encode(), bytes);
    auto damaged = bytes;
    // Changes a data byte and leaves the checksum alone, so the two no longer agree.
    damaged[40] ^= 1;
    EXPECT_FALSE(HexLoaderRequest::ChecksumOk(damaged));
}

TEST(LoaderReportTest, PollBufferNeverReadsAsTheAnswer) {
    // The buffer starts with the right report id but a different command byte, so contents that no
    // answer has replaced are not taken for one.
    const auto buffer = Kind5LoaderAnswer::PollBuffer(5, kLoaderErase);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[1], 0x7E);
    EXPECT_FALSE(Kind5LoaderAnswer::Decode(buffer).Answers(5, kLoaderErase));
}

// What a HEX answer must echo; each damage alone makes it no answer to the request.
TEST(LoaderReportTest, HexAnswerEchoesTheRequest) {
    const auto request = HexLoaderRequest::Make(5, kLoaderWrite, 0x8080, 64);
    std::array<uint8_t, 135> good{};
    good[0] = 5;
    good[1] = 0x82;
    good[2] = 0;
    good[3] = 0x80;
    good[4] = 0x80;
    good[5] = 64;
    good[50] = 0x5A;
    good[134] = Sum(std::span(good).first(134));
    const auto answer = HexLoaderAnswer::Decode(good);
    EXPECT_TRUE(answer.Echoes(request));
    EXPECT_EQ(answer.Encode(), good);
    // Data begins at byte 6, so byte 50 of the report is data[44].
    EXPECT_EQ(answer.data[44], 0x5A);
    // Byte 2, the status, is left out on purpose and tested below. For the others the checksum is
    // made right again, so the refusal comes from the changed field; at 134 the checksum itself is
    // the damage.
    for (std::size_t at : {0, 1, 3, 4, 5, 134}) {
        auto bad = good;
        bad[at] ^= 0x01;
        if (at != 134)
            bad[134] = Sum(std::span(bad).first(134));
        EXPECT_FALSE(HexLoaderAnswer::Decode(bad).Echoes(request)) << at;
    }
    // The status is the answer's to give; it does not break the echo.
    auto failed = good;
    failed[2] = 1;
    failed[134] = Sum(std::span(failed).first(134));
    EXPECT_TRUE(HexLoaderAnswer::Decode(failed).Echoes(request));
}

}  // namespace
}  // namespace core
