/*
 * Builds the 43456 bytes expected for a default profile without using the program's own record
 * types, so a layout mistake there cannot hide here. ExpectedDefaultProfile starts from zeros and
 * fills in the name, the button records, the settings and the trailing fields at fixed offsets.
 * Numbers are stored low byte first. Each checksum is written after the bytes it covers, and the
 * one over the whole file comes last.
 */
#pragma once
// The default profile file computed from the record layouts on their own (offsets,
// catalogue words and defaults written out), to check the program's records against.
#include <cstdint>
#include <string>
#include <vector>

namespace k8test {

inline void PutLE16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Adds the bytes from from up to but not including to, starting at 0x3EFF, and keeps the low 16
// bits. An empty range gives 0x3EFF.
inline uint16_t Sum(const std::vector<uint8_t>& b, std::size_t from, std::size_t to) {
    uint32_t s = 0x3EFF;
    for (std::size_t i = from; i < to; ++i)
        s += b[i];
    return static_cast<uint16_t>(s);
}

// The factory assignments of the eight buttons written out as words: type, action id,
// repeat count, event count, events.
struct Factory {
    uint8_t type, actionId, repeat;
    std::vector<uint16_t> events;
};
inline const Factory kFactory[8] = {
    {0, 13, 0, {0x2001}}, {0, 14, 0, {0x2002}}, {0, 15, 0, {0x2004}}, {0, 20, 0, {0x2008}},
    {0, 21, 0, {0x2010}}, {9, 31, 1, {0x3005}}, {9, 32, 1, {0x3006}}, {7, 77, 1, {}},
};

// n counts from zero, so 0 gives the name PROFILE1.
inline std::vector<uint8_t> ExpectedDefaultProfile(int n) {
    std::vector<uint8_t> f(43456, 0);
    std::string name = "PROFILE" + std::to_string(n + 1);
    for (std::size_t i = 0; i < name.size(); ++i)
        PutLE16(f, 2 * i, name[i]);
    for (int k = 0; k < 8; ++k) {
        std::vector<uint8_t> a(254, 0);
        a[0] = kFactory[k].type;
        a[1] = kFactory[k].actionId;
        a[2] = kFactory[k].repeat;
        a[3] = static_cast<uint8_t>(kFactory[k].events.size());
        for (std::size_t e = 0; e < kFactory[k].events.size(); ++e)
            PutLE16(a, 4 + 2 * e, kFactory[k].events[e]);
        // Each 512-byte block holds the record twice (508 bytes), two zero bytes and the sum at
        // 510. Eight blocks from 39228 end at 43324, where the settings begin.
        const std::size_t block = 39228 + 512 * k;
        std::copy(a.begin(), a.end(), f.begin() + block);
        std::copy(a.begin(), a.end(), f.begin() + block + 254);
        PutLE16(f, block + 510, Sum(f, block, block + 510));
        // The same record goes into both 300-byte halves of a 600-byte entry, 46 bytes in, and
        // fills each half to its end. For button 0 that is 1130 and 1430.
        std::copy(a.begin(), a.end(), f.begin() + 1084 + 600 * k + 46);
        std::copy(a.begin(), a.end(), f.begin() + 1084 + 600 * k + 300 + 46);
    }
    const uint8_t settings[46] = {1, 2, 1,  128, 1, 3,   1,  1,   255, 0, 0, 1,  3,   0,   0,   255,
                                  1, 7, 0,  255, 0, 1,   15, 255, 255, 0, 1, 31, 255, 255, 255, 0,
                                  0, 0, 20, 0,   0, 255, 0,  0,   255, 0, 0, 1,  0,   0};
    std::copy(std::begin(settings), std::end(settings), f.begin() + 43324);
    PutLE16(f, 43324 + 46, Sum(f, 43324, 43324 + 46));
    PutLE32(f, 43372, 10);
    f[43376] = 0;
    PutLE32(f, 43377, 550);
    f[43381] = 3;
    const uint32_t presets[8] = {0x0000FF, 0x0040FF, 0x00FFFF, 0x00FF00,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 8; ++i)
        PutLE32(f, 43386 + 4 * i, presets[i]);
    PutLE32(f, 43418, 0);
    // Covers the earlier checksums too, so any field added must be written before this line.
    PutLE16(f, 43454, Sum(f, 0, 43454));
    return f;
}

}  // namespace k8test
