/*
 * Reads and writes 16-bit and 32-bit integers with the low byte first, whatever the byte order or
 * alignment rules of the machine. The pointer versions do the work byte by byte, and the span
 * versions add an offset and call them.
 */
#pragma once
// Little-endian field access for the fixed-size records. Callers check sizes; the
// offsets here are always within the span they are given.
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

inline uint16_t GetU16LE(const uint8_t* p) {
    // The bytes 34 12 (hexadecimal) give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32LE(const uint8_t* p) {
    // Widening before the shift matters: a top byte of 0x80 or more, shifted by 24 as a signed
    // int, would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32LE(const uint8_t* p) {
    // The bit pattern is kept, so FF FF FF FF reads as -1.
    return static_cast<int32_t>(GetU32LE(p));
}

inline void PutU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32LE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32LE(uint8_t* p, int32_t v) {
    PutU32LE(p, static_cast<uint32_t>(v));
}

// Nothing is checked here: offset + 2 must not exceed the span's size, or offset + 4 for the
// 32-bit versions.
inline uint16_t GetU16LE(std::span<const uint8_t> b, std::size_t offset) {
    return GetU16LE(b.data() + offset);
}
inline uint32_t GetU32LE(std::span<const uint8_t> b, std::size_t offset) {
    return GetU32LE(b.data() + offset);
}
inline int32_t GetI32LE(std::span<const uint8_t> b, std::size_t offset) {
    return GetI32LE(b.data() + offset);
}
inline void PutU16LE(std::span<uint8_t> b, std::size_t offset, uint16_t v) {
    PutU16LE(b.data() + offset, v);
}
inline void PutU32LE(std::span<uint8_t> b, std::size_t offset, uint32_t v) {
    PutU32LE(b.data() + offset, v);
}
inline void PutI32LE(std::span<uint8_t> b, std::size_t offset, int32_t v) {
    PutI32LE(b.data() + offset, v);
}

}  // namespace core
