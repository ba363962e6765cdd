/*
 * Builds the expected default profile image from literal tables and fixed offsets, so tests can
 * compare it with what the program encodes. DefaultEntry feeds DefaultAssignment, which fills both
 * the per-key records and the key blocks; the settings block and pointer settings follow, and a
 * checksum over everything before it closes the image. DescribeOffset goes the other way and turns
 * a byte offset into a field name for failure messages.
 */
#include "tests/k8_audit/audit_reference.h"

#include <cstdio>

namespace audit {
namespace {

void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Entry {
    uint8_t type;
    uint8_t actionId;
    uint8_t repeatCount;
    std::vector<uint16_t> events;
};

// Catalogue rows #4..#8, #50, #51 and #56, typed from the catalogue table.
const Entry& DefaultEntry(int button) {
    // Indexed by button 0..7 without a check. Being static, the table outlives the call, so
    // returning a reference into it is valid.
    static const Entry entries[8] = {
        {0, 13, 0, {0x2001}},  // MouseBtnLeft
        {0, 14, 0, {0x2002}},  // MouseBtnRight
        {0, 15, 0, {0x2004}},  // MouseBtnMid
        {0, 20, 0, {0x2008}},  // MouseBtn4B
        {0, 21, 0, {0x2010}},  // MouseBtn5F
        {9, 31, 1, {0x3005}},  // DpiInc
        {9, 32, 1, {0x3006}},  // DpiDec
        {7, 77, 1, {}},        // KeyDisabled
    };
    return entries[button];
}

}  // namespace

// Adds bytes, not words, and keeps the low 16 bits. The 32-bit total cannot overflow here: even
// 43454 bytes of 255 stay near 11 million.
uint16_t Sum16(const uint8_t* bytes, std::size_t count, uint16_t start) {
    uint32_t sum = start;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

std::array<uint8_t, 48> DefaultSettingsBlock() {
    std::array<uint8_t, 48> b{};
    const uint8_t head[46] = {1, 2,  1,   128, 1,   3,                            //
                              1, 1,  255, 0,   0,   1, 3,   0,   0,   255,        //
                              1, 7,  0,   255, 0,   1, 15,  255, 255, 0,          //
                              1, 31, 255, 255, 255,                               //
                              0, 0,  0,   20,  0,   0, 255, 0,   0,   255, 0, 0,  //
                              1, 0,  0};
    for (int i = 0; i < 46; ++i)
        b[i] = head[i];
    // The table adds up to 2769, so the sum is 0x3EFF + 2769 = 0x49D0, stored as 0xD0, 0x49.
    Put16(&b[46], Sum16(b.data(), 46, 0x3EFF));
    return b;
}

// Four head bytes, then the events as little-endian words, the rest zero. Button 0 gives 0, 13, 0,
// 1, 0x01, 0x20; button 7 has no events and a count of 0. There is room for (254 - 4) / 2 = 125
// events.
std::array<uint8_t, 254> DefaultAssignment(int button) {
    const Entry& e = DefaultEntry(button);
    std::array<uint8_t, 254> a{};
    a[0] = e.type;
    a[1] = e.actionId;
    a[2] = e.repeatCount;
    a[3] = static_cast<uint8_t>(e.events.size());
    for (std::size_t i = 0; i < e.events.size(); ++i)
        Put16(&a[4 + 2 * i], e.events[i]);
    return a;
}

std::array<uint8_t, 512> DefaultKeyBlock(int button) {
    std::array<uint8_t, 512> b{};
    const auto a = DefaultAssignment(button);
    // Both layers get the same assignment, at 0 and at 254. Bytes 508 and 509 stay zero but are
    // still covered by the checksum.
    for (int i = 0; i < 254; ++i) {
        b[i] = a[i];
        b[254 + i] = a[i];
    }
    Put16(&b[510], Sum16(b.data(), 510, 0x3EFF));
    return b;
}

std::vector<uint8_t> DefaultProfileImage(int profile) {
    std::vector<uint8_t> img(kImageSize, 0);
    const std::string name = "PROFILE" + std::to_string(profile + 1);
    // Names are stored as 16-bit units. Stopping at 20 units keeps the last unit of the 42-byte
    // field zero.
    for (std::size_t i = 0; i < name.size() && i < 20; ++i)
        Put16(&img[kNameAt + 2 * i], static_cast<uint8_t>(name[i]));

    // Keys 8..15 are the second layer of buttons 0..7 and repeat their defaults. Key 9 lands at
    // 1084 + 600 + 300 = 1984. The 46 bytes before each assignment stay zero.
    for (int key = 0; key < 16; ++key) {
        const auto a = DefaultAssignment(key % 8);
        for (int i = 0; i < 254; ++i)
            img[RecordOffset(key) + 46 + i] = a[i];
    }
    for (int k = 0; k < 8; ++k) {
        const auto b = DefaultKeyBlock(k);
        for (int i = 0; i < 512; ++i)
            img[kKeyAreaAt + 512 * k + i] = b[i];
    }
    const auto s = DefaultSettingsBlock();
    for (int i = 0; i < 48; ++i)
        img[kSettingsAt + i] = s[i];

    // The fields are packed without padding, hence the bytewise Put32 at odd offsets such as 5.
    // The last one ends at 50, exactly where the zero tail starts.
    uint8_t* p = &img[kPointerAt];
    Put32(p + 0, 10);   // cursorSpeed
    p[4] = 0;           // acceleration
    Put32(p + 5, 550);  // doubleClickTime
    p[9] = 3;           // reserved 3, 0, 0, 0, 0
    const uint32_t presets[8] = {0x0000FF, 0x0040FF, 0x00FFFF, 0x00FF00,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 8; ++i)
        Put32(p + 14 + 4 * i, presets[i]);
    Put32(p + 46, 0);  // colorPreset

    // Must come last, since it covers every byte before it, the inner checksums included.
    Put16(&img[kFileSumAt], Sum16(img.data(), kFileSumAt, 0x3EFF));
    return img;
}

// Tests the area starts in ascending order, so each branch may rely on the offset being past the
// earlier areas.
std::string DescribeOffset(std::size_t off) {
    char buf[160];
    if (off < kLinkedPathAt) {
        std::snprintf(buf, sizeof buf, "name unit %zu", off / 2);
    } else if (off < kRecordsAt) {
        std::snprintf(buf, sizeof buf, "linked path unit %zu", (off - kLinkedPathAt) / 2);
    } else if (off < kLaunchPathsAt) {
        const std::size_t rel = off - kRecordsAt;
        // Offset 2030 gives rel 946: button 1, layer 1, in 46, reported as record 9 assignment
        // byte 0.
        const std::size_t button = rel / 600, layer = (rel % 600) / 300, in = rel % 300;
        const int key = static_cast<int>(button + 8 * layer);
        if (in < 46)
            std::snprintf(buf, sizeof buf, "record %d header byte %zu", key, in);
        else
            std::snprintf(buf, sizeof buf, "record %d assignment byte %zu", key, in - 46);
    } else if (off < kSendTextsAt) {
        std::snprintf(buf, sizeof buf, "launch path %zu byte %zu", (off - kLaunchPathsAt) / 1042,
                      (off - kLaunchPathsAt) % 1042);
    } else if (off < kKeyAreaAt) {
        std::snprintf(buf, sizeof buf, "send text %zu byte %zu", (off - kSendTextsAt) / 1042,
                      (off - kSendTextsAt) % 1042);
    } else if (off < kSettingsAt) {
        const std::size_t k = (off - kKeyAreaAt) / 512, in = (off - kKeyAreaAt) % 512;
        // Below 508 lie the two 254-byte layers; 508 and 509 are the zero bytes, 510 and 511 the
        // checksum.
        if (in < 508)
            std::snprintf(buf, sizeof buf, "key block %zu layer %zu byte %zu", k, in / 254,
                          in % 254);
        else
            std::snprintf(buf, sizeof buf, "key block %zu byte %zu (%s)", k, in,
                          in < 510 ? "zero" : "checksum");
    } else if (off < kPointerAt) {
        std::snprintf(buf, sizeof buf, "settings byte %zu", off - kSettingsAt);
    } else if (off < kTailZeroAt) {
        std::snprintf(buf, sizeof buf, "pointer settings byte %zu", off - kPointerAt);
    } else if (off < kFileSumAt) {
        std::snprintf(buf, sizeof buf, "tail zero byte %zu", off - kTailZeroAt);
    } else {
        std::snprintf(buf, sizeof buf, "file checksum byte %zu", off - kFileSumAt);
    }
    return buf;
}

}  // namespace audit
