#pragma once
// One K8 profile: everything the mouse stores (key area and settings block) plus what
// only the PC uses (name, linked program, macro records, launch paths, texts, pointer
// settings). The 43456-byte image is both the in-memory unit and the ".K8" file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/k8_key_block.h"
#include "core/k8_settings_block.h"
#include "core/macro_record.h"

namespace core {

// The PC's pointer settings of a profile and its eight lighting colour presets.
struct PointerSettings {
    static constexpr std::size_t kSize = 50;
    static constexpr int kPresetCount = 8;
    static constexpr int kMultiColorPreset = 8;

    int32_t cursorSpeed = 0;      // 1..20
    uint8_t acceleration = 0;     // 0/1
    int32_t doubleClickTime = 0;  // 200..900 ms
    std::array<uint8_t, 5> reserved{};
    std::array<int32_t, kPresetCount> colorPresets{};  // 0x00BBGGRR
    int32_t colorPreset = 0;                           // 0..7, 8 = multi-colour

    static PointerSettings Defaults();

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static PointerSettings Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const PointerSettings&) const = default;
};

inline constexpr int kK8ProfileCount = 5;
inline constexpr int kK8KeyCount = 16;                 // key k is button k % 8 in layer k / 8
inline constexpr std::size_t kProfileTextUnits = 521;  // 520 characters and the end mark
inline constexpr std::size_t kProfileNameUnits = 21;   // 20 characters and the end mark

using ProfileText = std::array<char16_t, kProfileTextUnits>;
using ProfileName = std::array<char16_t, kProfileNameUnits>;

struct ProfileImage {
    static constexpr std::size_t kSize = 43456;
    static constexpr uint16_t kChecksumStart = 0x3EFF;

    static constexpr std::size_t kNameOffset = 0;
    static constexpr std::size_t kLinkedPathOffset = 42;
    static constexpr std::size_t kRecordsOffset = 1084;
    static constexpr std::size_t kLaunchPathsOffset = 5884;
    static constexpr std::size_t kSendTextsOffset = 22556;
    static constexpr std::size_t kKeyAreaOffset = 39228;
    static constexpr std::size_t kSettingsOffset = 43324;
    static constexpr std::size_t kPointerOffset = 43372;
    static constexpr std::size_t kReservedOffset = 43422;
    static constexpr std::size_t kReservedSize = 32;
    static constexpr std::size_t kChecksumOffset = 43454;

    ProfileName name{};
    ProfileText linkedPath{};
    std::array<MacroRecord, kK8KeyCount> records{};
    std::array<ProfileText, kK8KeyCount> launchPaths{};
    std::array<ProfileText, kK8KeyCount> sendTexts{};
    KeyArea keyArea{};
    SettingsBlock settings;
    PointerSettings pointer;
    std::array<uint8_t, kReservedSize> reserved{};
    uint16_t checksum = 0;

    // Offset of key k's MacroRecord: the two layers of a button lie side by side.
    static constexpr std::size_t RecordOffset(int key) {
        return kRecordsOffset + 600 * static_cast<std::size_t>(key % 8) +
               300 * static_cast<std::size_t>(key / 8);
    }

    // DefaultProfile: factory settings and buttons, name "PROFILE<n + 1>", checksum.
    static ProfileImage Default(int n);

    uint16_t ComputeChecksum() const;
    void UpdateChecksum() { checksum = ComputeChecksum(); }
    bool ChecksumOk() const { return checksum == ComputeChecksum(); }

    // Before a write to the mouse: byte 31 cleared and the settings sealed, every key
    // block rebuilt from the records (layer 0 from key k, layer 1 from key k + 8,
    // bytes 508..509 kept) and sealed, then the file checksum.
    void PrepareForDevice();

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static ProfileImage Decode(std::span<const uint8_t, kSize> bytes);

    // A profile file's content: exactly kSize bytes with a right checksum, else nothing.
    static std::optional<ProfileImage> FromFileBytes(std::span<const uint8_t> bytes);

    bool operator==(const ProfileImage&) const = default;
};

// The text up to its end mark (the last unit always ends it).
template <std::size_t N>
std::u16string TextOf(const std::array<char16_t, N>& buffer) {
    std::size_t n = 0;
    while (n + 1 < N && buffer[n] != 0)
        ++n;
    return std::u16string(buffer.data(), n);
}

// Clears the buffer and copies at most N - 1 units of text (longer text is cut).
template <std::size_t N>
void SetText(std::array<char16_t, N>& buffer, std::u16string_view text) {
    buffer.fill(0);
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = text[i];
}

// "Default1.K8" .. "Default5.K8" for n = 0..4.
std::string ProfileFileName(int n);

}  // namespace core
