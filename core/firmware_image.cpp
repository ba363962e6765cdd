/*
 * Reads and checks two forms of firmware image. A kind-5 image is judged on its raw bytes by size
 * and length field. HEX text first goes through DecodeIntelHex, which builds a full address space
 * plus a map of the written bytes; CheckHexImage then uses both, with the layout chosen by kind,
 * to compare the embedded header with what the caller expects. Failures come back as an empty
 * optional, false or an enum value, with a text for the user where the caller passes a string.
 * Apart from constant tables, no state is kept between calls.
 */
#include "core/firmware_image.h"

#include <algorithm>
#include <vector>

#include "core/byte_order.h"

namespace core {

namespace {

// Returns 0 to 15, or -1 for any other character, so callers test the sign before they use the
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The sizes are compared first because std::equal reads b for as long as a lasts. Only ASCII
// letters are folded, independent of the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Does nothing when the caller passed no string. The callers join it to their return value with a
// comma, so message and failure stay in one statement.
void Say(std::string* problem, std::string text) {
    if (problem != nullptr)
        *problem = std::move(text);
}

}  // namespace

// The prefix is compared with case, the extension without, and the extension is passed without its
// dot. With prefix "V" and extension "bin", "V1F.BIN" gives 1 * 16 + 15 = 31.
std::optional<int> ParseFirmwareFileVersion(std::string_view name, std::string_view prefix,
                                            std::string_view extension) {
    if (!name.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    int value = 0;
    std::size_t digits = 0;
    // Stops after two digits, so a third one lands where the dot must be and the name is refused
    // below.
    while (digits < rest.size() && digits < 2 && HexDigit(rest[digits]) >= 0) {
        value = value * 16 + HexDigit(rest[digits]);
        ++digits;
    }
    // Exactly the extension after the digits: "V18x.bin" or "V123.bin" is not our file.
    if (digits == 0 || rest.size() != digits + 1 + extension.size() || rest[digits] != '.' ||
        !EqualsIgnoringCase(rest.substr(digits + 1), extension)) {
        return std::nullopt;
    }
    return value;
}

// The size test has to come first: it guarantees that the four bytes of the length field at
// offsets 28 to 31 exist before they are read.
Kind5Problem CheckKind5Image(std::span<const uint8_t> image) {
    if (image.size() < kKind5MinSize)
        return Kind5Problem::TooShort;
    if (image.size() > kKind5MaxSize)
        return Kind5Problem::TooLong;
    if (GetU32LE(image.data() + kKind5LengthOffset) != image.size())
        return Kind5Problem::LengthField;
    return Kind5Problem::None;
}

// An exact multiple of the page size names one page more than the data fills: 4095 gives 1 and
// 4096 gives 2. A full image of 65536 would give 17 and is capped to 16.
uint8_t Kind5ErasePages(std::size_t length) {
    return static_cast<uint8_t>(std::min(kKind5MaxPages, (length >> 12) + 1));
}

bool HasHexExtension(std::string_view path) {
    return path.ends_with("hex") || path.ends_with("HEX");
}

// Works line by line and gives up at the first bad one; the partly filled image is local and is
// dropped. The problem text is written only on failure.
std::optional<HexImage> DecodeIntelHex(std::string_view text, std::string* problem) {
    HexImage image;
    image.bytes.fill(0xFF);
    bool anyData = false;
    std::size_t lineNo = 0;
    std::vector<uint8_t> rec;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view raw = text.substr(0, lf);
        // A newline at the very end leaves an empty text and ends the loop, so it adds no line. An
        // empty line in the middle is still seen and refused as having no record mark.
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        ++lineNo;
        std::string line;
        for (char c : raw)
            if (c != '\r')
                line.push_back(c);
        const std::string at = "line " + std::to_string(lineNo);
        if (line.size() > 255)
            return Say(problem, at + ": too long"), std::nullopt;
        if (line.empty() || line[0] != ':')
            return Say(problem, at + ": no record mark"), std::nullopt;
        if ((line.size() - 1) % 2 != 0)
            return Say(problem, at + ": odd number of digits"), std::nullopt;
        rec.clear();
        for (std::size_t i = 1; i < line.size(); i += 2) {
            const int hi = HexDigit(line[i]);
            const int lo = HexDigit(line[i + 1]);
            if (hi < 0 || lo < 0)
                return Say(problem, at + ": not a hexadecimal digit"), std::nullopt;
            rec.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        // The five extra bytes are count, two address bytes, type and checksum. The size test also
        // keeps the fixed indexes below within the record.
        if (rec.size() < 5 || rec.size() != std::size_t{rec[0]} + 5)
            return Say(problem, at + ": count does not match the record"), std::nullopt;
        // The checksum byte is part of the sum, so an intact record adds up to zero modulo 256. In
        // ":0100000041BE" the bytes before the checksum add up to 0x42, and 0x42 + 0xBE = 0x100.
        uint8_t sum = 0;
        for (uint8_t b : rec)
            sum = static_cast<uint8_t>(sum + b);
        if (sum != 0)
            return Say(problem, at + ": checksum"), std::nullopt;
        if (rec[3] != 0)
            continue;  // no extended addresses: other record types are checked and ignored
        // The address is stored high byte first, unlike the little-endian fields inside the image.
        const std::size_t address = (std::size_t{rec[1]} << 8) | rec[2];
        const std::size_t count = rec[0];
        if (address + count > HexImage::kSize)
            return Say(problem, at + ": data past the end of the image"), std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            // Writing a byte twice is refused even when both values agree.
            if (image.written[address + i])
                return Say(problem, at + ": overlaps an earlier record"), std::nullopt;
            image.written[address + i] = true;
            image.bytes[address + i] = rec[4 + i];
        }
        anyData = true;
    }
    if (!anyData)
        return Say(problem, "no data records"), std::nullopt;
    // Bytes that no record wrote count as 0xFF here, and the total wraps modulo 65536.
    uint16_t total = 0;
    for (uint8_t b : image.bytes)
        total = static_cast<uint16_t>(total + b);
    image.sum = total;
    return image;
}

// Any kind other than 4 gets the kind 3 layout, so callers check the kind beforehand. The tables
// are static and the returned reference stays valid.
const HexLoaderLayout& HexLayoutForKind(int kind) {
    static constexpr HexLoaderLayout kKind3{0x8000, {0x80, 0x08, 0x08, 0x80, 0x01}, 0x8000, 0xF400};
    static constexpr HexLoaderLayout kKind4{0x2400, {0x80, 0x09, 0x09, 0x80, 0x01}, 0x2400, 0xF000};
    return kind == 4 ? kKind4 : kKind3;
}

// Both entries are built once, on the first call. The running value passes from the header into
// the table, so the order of the two loops determines the table's bytes.
const HexLoaderUnlock& HexUnlockForKind(int kind) {
    static const std::array<HexLoaderUnlock, 2> kUnlock = [] {
        std::array<HexLoaderUnlock, 2> u{};
        for (int k = 0; k < 2; ++k) {
            uint8_t x = static_cast<uint8_t>(0x5A + 0x11 * k);
            for (auto& b : u[k].header)
                b = x = static_cast<uint8_t>(x * 13 + 7);
            for (auto& b : u[k].table)
                b = x = static_cast<uint8_t>(x * 29 + 3);
        }
        return u;
    }();
    return kUnlock[kind == 4 ? 1 : 0];
}

// The 16-bit field at base + 4 holds the address of the last program byte, inclusive. If no record
// wrote it, it reads 0xFFFF, which CheckHexImage refuses as out of range.
uint16_t HexImageEnd(const HexImage& image, int kind) {
    return GetU16LE(image.bytes.data() + HexLayoutForKind(kind).base + 4);
}

bool CheckHexImage(const HexImage& image, int kind, std::string_view idText, uint16_t version,
                   std::string* problem) {
    // Must precede the layout lookup, which would treat an unknown kind as kind 3.
    if (kind != 3 && kind != 4)
        return Say(problem, "not a HEX loader kind"), false;
    const HexLoaderLayout& layout = HexLayoutForKind(kind);
    const std::size_t b = layout.base;
    const std::size_t end = HexImageEnd(image, kind);
    // Both limits are exclusive: kind 3 accepts 0x8001 to 0xF3FF. This also bounds every later
    // index into the image.
    if (end <= layout.endAbove || end >= layout.endBelow)
        return Say(problem, "last address out of range"), false;

    std::vector<uint8_t> header(layout.ident.begin(), layout.ident.end());
    header.insert(header.end(), idText.begin(), idText.end());
    header.push_back(0);
    header.push_back(0x02);
    // Each nibble of the version becomes one character, so 0x1234 is expected as "12.34". A nibble
    // above 9 does not become a letter: 10 gives 0x3A, which is ':'.
    const auto digit = [&](int shift) {
        return static_cast<uint8_t>(((version >> shift) & 15) | 0x30);
    };
    header.insert(header.end(), {digit(12), digit(8), '.', digit(4), digit(0), 0});
    // The expected header starts 38 bytes after the base. Checking its length first keeps the
    // comparison within the program.
    if (b + 38 + header.size() > end + 1)
        return Say(problem, "program shorter than its header"), false;
    if (!std::equal(header.begin(), header.end(), image.bytes.begin() + b + 38))
        return Say(problem, "identification, loader id or version does not match"), false;
    for (std::size_t a = b; a <= end; ++a)
        if (!image.written[a])
            return Say(problem, "gap in the program"), false;

    // The sum field itself is left out, but the end address right after it is counted.
    uint32_t sum = 0;
    for (std::size_t a = b + 4; a <= end; ++a)
        sum += image.bytes[a];
    if (GetU32LE(image.bytes.data() + b) != sum)
        return Say(problem, "program sum"), false;
    return true;
}

}  // namespace core
