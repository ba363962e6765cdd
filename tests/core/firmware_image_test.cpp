/*
 * Checks how firmware files are recognised and validated before use: the version in the file name,
 * the size and length field of kind-5 binary images, and the Intel HEX images of kinds 3 and 4.
 * The HEX tests build a program, encode it as text, then run DecodeIntelHex and CheckHexImage in
 * that order, since the check takes the decoded image.
 */
#include "core/firmware_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/byte_order.h"
#include "tests/support/hex_images.h"

namespace {

constexpr std::string_view kPrefix = "CB4L17-004-APP-ENC-V";
constexpr std::string_view kId = "TEST-LOADER-ID-17";

// The digits after the prefix are hexadecimal, so "V18" gives 0x18, which is 24 in decimal. One or
// two digits are accepted. The extension ignores case but the prefix does not, and anything left
// over, a blank included, yields no version.
TEST(FirmwareFileName, VersionFromName) {
    const struct {
        const char* name;
        std::optional<int> version;
    } cases[] = {
        {"CB4L17-004-APP-ENC-V18.bin", 0x18},
        {"CB4L17-004-APP-ENC-V18.BIN", 0x18},
        {"CB4L17-004-APP-ENC-Vff.Bin", 0xFF},
        {"CB4L17-004-APP-ENC-V7.bin", 7},
        {"CB4L17-004-APP-ENC-V18.hex", std::nullopt},
        {"CB4L17-004-APP-ENC-V.bin", std::nullopt},
        {"CB4L17-004-APP-ENC-V123.bin", std::nullopt},
        {"CB4L17-004-APP-ENC-V18x.bin", std::nullopt},
        {"CB4L17-004-APP-ENC-V 8.bin", std::nullopt},
        {"CB4L17-004-APP-ENC-V18.bin.bak", std::nullopt},
        {"cb4l17-004-app-enc-v18.bin", std::nullopt},
        {"K8-V18.bin", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ParseFirmwareFileVersion(c.name, kPrefix, "bin"), c.version) << c.name;
}

// The length field is little-endian at offset 28 and ends at byte 31. Images below 32 bytes have
// no room for it, so the guard keeps Kind5(0, 0) from writing outside the vector.
std::vector<uint8_t> Kind5(std::size_t size, uint32_t lengthField) {
    std::vector<uint8_t> image(size, 0x5A);
    if (size >= 32)
        core::PutU32LE(image.data() + 28, lengthField);
    return image;
}

// The smallest accepted image has 37 bytes, and the field must equal the real size: 4096 bytes
// that claim 4095 are refused. The 36-byte case has a matching field, so its size alone is the
// reason for TooShort.
TEST(Kind5Image, SizeAndLengthField) {
    using P = core::Kind5Problem;
    EXPECT_EQ(core::CheckKind5Image(Kind5(36, 36)), P::TooShort);
    EXPECT_EQ(core::CheckKind5Image(Kind5(0, 0)), P::TooShort);
    EXPECT_EQ(core::CheckKind5Image(Kind5(37, 37)), P::None);
    EXPECT_EQ(core::CheckKind5Image(Kind5(37, 38)), P::LengthField);
    EXPECT_EQ(core::CheckKind5Image(Kind5(4096, 4095)), P::LengthField);
    EXPECT_EQ(core::CheckKind5Image(Kind5(65536, 65536)), P::None);
    // The write offset is 16 bits: a longer image cannot be addressed.
    EXPECT_EQ(core::CheckKind5Image(Kind5(65537, 65537)), P::TooLong);
}

TEST(Kind5Image, ErasePages) {
    // The results follow length / 4096 + 1, limited to 16. An exact multiple therefore takes one
    // page more (4096 gives 2), and 65536 would give 17 without the limit.
    const std::pair<std::size_t, int> cases[] = {{37, 1},     {4095, 1},   {4096, 2},  {8191, 2},
                                                 {61439, 15}, {61440, 16}, {65536, 16}};
    for (auto [length, pages] : cases)
        EXPECT_EQ(core::Kind5ErasePages(length), pages) << length;
}

// Only the all-lower and all-upper spellings count, unlike the version parser, which also takes
// "Bin".
TEST(HexImage, ExtensionSpellings) {
    EXPECT_TRUE(core::HasHexExtension("/a/fw.hex"));
    EXPECT_TRUE(core::HasHexExtension("/a/fw.HEX"));
    EXPECT_FALSE(core::HasHexExtension("/a/fw.Hex"));
    EXPECT_FALSE(core::HasHexExtension("/a/fw.bin"));
    EXPECT_FALSE(core::HasHexExtension(""));
}

TEST(HexImage, GoodImagesOfBothKindsPass) {
    for (int kind : {3, 4}) {
        const uint16_t end = kind == 3 ? 0x9234 : 0x3456;
        const auto program = testsupport::MakeHexProgram(kind, kId, 0x0123, end);
        const auto base = core::HexLayoutForKind(kind).base;
        std::string why;
        const auto image =
            core::DecodeIntelHex(testsupport::EncodeHex(program, base, end, 32), &why);
        ASSERT_TRUE(image) << why;
        // The program vector is indexed by absolute address, so this comparison starts at address
        // 0 and also covers what lies below the base.
        EXPECT_TRUE(std::equal(program.begin(), program.end(), image->bytes.begin()));
        // The sum is kept modulo 65536; the cast drops the carry after each byte.
        uint16_t sum = 0;
        for (uint8_t b : program)
            sum = static_cast<uint16_t>(sum + b);
        EXPECT_EQ(image->sum, sum);
        EXPECT_TRUE(core::CheckHexImage(*image, kind, kId, 0x0123, &why)) << why;
        // 7 - kind swaps 3 and 4, so each good image is also offered as the other kind and must be
        // refused.
        EXPECT_FALSE(core::CheckHexImage(*image, 7 - kind, kId, 0x0123));
    }
}

TEST(HexImage, LinesWithoutCarriageReturnOrFinalLineFeed) {
    // The data bytes and the count add up to 0x0E, and the checksum F2 brings that to 0x100. Bytes
    // that no record wrote read as 0xFF, as the fifth one shows.
    const std::string text = ":0400000001020304F2\n:00000001FF";
    const auto image = core::DecodeIntelHex(text);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bytes[3], 4);
    EXPECT_EQ(image->bytes[4], 0xFF);
}

// Each case breaks a good kind-3 image in one way; none may pass the decode and check.
TEST(HexImage, BadImagesAreRejected) {
    const uint16_t end = 0x8800;
    const auto good = testsupport::MakeHexProgram(3, kId, 0x0018, end);
    const auto encode = [&](const std::vector<uint8_t>& p) {
        return testsupport::EncodeHex(p, 0x8000, end, 16);
    };
    // The byte is changed before encoding, so every record checksum is still right and the refusal
    // has to come from CheckHexImage.
    const auto patch = [&](std::size_t at, uint8_t value) {
        auto p = good;
        p[at] = value;
        return encode(p);
    };
    const std::string text = encode(good);
    // Offsets into this line follow the record layout: colon, two count digits, four address
    // digits and two type digits, so the data starts at offset 9.
    const std::size_t secondLine = text.find('\n') + 1;
    // Text edits aim at the decoder, patched bytes at the check. The record at 0xFFFF has a valid
    // checksum: its first byte still fits, but the second would land at 0x10000.
    const struct {
        const char* what;
        std::string hex;
        uint16_t version = 0x0018;
    } cases[] = {
        {"empty file", ""},
        {"only the end record", ":00000001FF\r\n"},
        {"bad record checksum", std::string(text).replace(secondLine + 9, 2, "00")},
        {"a gap in the program",
         std::string(text).erase(secondLine, text.find('\n', secondLine) + 1 - secondLine)},
        {"overlapping records",
         text + text.substr(secondLine, text.find('\n', secondLine) + 1 - secondLine)},
        {"truncated line", text.substr(0, secondLine + 20) + "\r\n"},
        {"not a digit", std::string(text).replace(secondLine + 11, 1, "G")},
        {"no record mark", std::string(text).replace(secondLine, 1, ";")},
        {"line too long", ":" + std::string(300, '0') + "\r\n" + text},
        {"count disagrees with length", std::string(text).replace(secondLine + 1, 2, "0F")},
        {"data past 0xFFFF",
         ":02FFFF00AABB"
         "9B\r\n" +
             text},
        {"wrong loader id", patch(0x8000 + 43, 'X')},
        {"wrong identification byte", patch(0x8000 + 39, 0x09)},
        {"version other than the name's", text, 0x0019},
        {"program sum", patch(0x8000 + 0x200, 0x00)},
        {"last address 0x8000", encode(testsupport::MakeHexProgram(3, kId, 0x18, 0x8000))},
        {"last address 0xF400", encode(testsupport::MakeHexProgram(3, kId, 0x18, 0xF400))},
        {"program shorter than its header",
         encode(testsupport::MakeHexProgram(3, kId, 0x18, 0x8000 + 40))},
    };
    for (const auto& c : cases) {
        const auto image = core::DecodeIntelHex(c.hex);
        // Either stage may refuse; the check runs only if decoding gave an image.
        EXPECT_FALSE(image && core::CheckHexImage(*image, 3, kId, c.version)) << c.what;
    }
}

}  // namespace
