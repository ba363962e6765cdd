/*
 * Maps a profile to its fixed byte image and back, builds the default one and brings an edited one
 * into the state the mouse expects. Encode and Decode mirror each other offset by offset, so a
 * layout change has to be made in both. Button assignments exist twice, in the records and in the
 * key area; PrepareForDevice copies them from the former to the latter. Checksums are stored
 * fields that encoding does not refresh, so they must be updated after the last edit.
 */
#include "core/k8_profile.h"

#include "core/action_catalogue.h"
#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

namespace {

// Writes every unit of the buffer, also those behind the end mark, so the field has a fixed size
// and leftovers survive a round trip. p needs room for two bytes per unit.
void PutText(uint8_t* p, std::span<const char16_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        PutU16LE(p + 2 * i, text[i]);
}

template <std::size_t N>
void GetText(const uint8_t* p, std::array<char16_t, N>& text) {
    // No end mark is enforced here; TextOf copes by never reading the last unit as text.
    for (std::size_t i = 0; i < N; ++i)
        text[i] = static_cast<char16_t>(GetU16LE(p + 2 * i));
}

constexpr std::size_t kTextBytes = 2 * kProfileTextUnits;

// These checks prove that each area starts where the one before it ends: the name takes 2 * 21 =
// 42 bytes, and the linked path ends at 42 + 1042 = 1084, where the records begin. Resizing a
// field means moving all later offsets.
static_assert(2 * kProfileNameUnits == ProfileImage::kLinkedPathOffset);
static_assert(ProfileImage::kLinkedPathOffset + kTextBytes == ProfileImage::kRecordsOffset);
static_assert(ProfileImage::kRecordsOffset + kK8KeyCount * MacroRecord::kSize ==
              ProfileImage::kLaunchPathsOffset);
static_assert(ProfileImage::kLaunchPathsOffset + kK8KeyCount * kTextBytes ==
              ProfileImage::kSendTextsOffset);
static_assert(ProfileImage::kSendTextsOffset + kK8KeyCount * kTextBytes ==
              ProfileImage::kKeyAreaOffset);
static_assert(ProfileImage::kKeyAreaOffset + kKeyAreaSize == ProfileImage::kSettingsOffset);
static_assert(ProfileImage::kSettingsOffset + SettingsBlock::kSize == ProfileImage::kPointerOffset);
static_assert(ProfileImage::kPointerOffset + PointerSettings::kSize ==
              ProfileImage::kReservedOffset);
static_assert(ProfileImage::kReservedOffset + ProfileImage::kReservedSize ==
              ProfileImage::kChecksumOffset);
static_assert(ProfileImage::kChecksumOffset + 2 == ProfileImage::kSize);
static_assert(4 + 1 + 4 + 5 + 4 * PointerSettings::kPresetCount + 4 == PointerSettings::kSize);

}  // namespace

PointerSettings PointerSettings::Defaults() {
    PointerSettings p;
    p.cursorSpeed = 10;
    p.acceleration = 0;
    p.doubleClickTime = 550;
    p.reserved = {3, 0, 0, 0, 0};
    // Red is the low byte, so 0x0000FF is red and 0xFF0000 is blue.
    p.colorPresets = {0x0000FF, 0x0040FF, 0x00FFFF, 0x00FF00,
                      0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    p.colorPreset = 0;
    return p;
}

std::array<uint8_t, PointerSettings::kSize> PointerSettings::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void PointerSettings::EncodeTo(std::span<uint8_t, kSize> out) const {
    uint8_t* p = out.data();
    // The fields are packed without padding, so the numbers at 5, 14 and 46 are not on four-byte
    // boundaries and are written through the byte helpers. The last preset starts at 14 + 4 * 7 =
    // 42 and ends right before colorPreset.
    PutI32LE(p + 0, cursorSpeed);
    p[4] = acceleration;
    PutI32LE(p + 5, doubleClickTime);
    for (std::size_t i = 0; i < reserved.size(); ++i)
        p[9 + i] = reserved[i];
    for (int i = 0; i < kPresetCount; ++i)
        PutI32LE(p + 14 + 4 * i, colorPresets[i]);
    PutI32LE(p + 46, colorPreset);
}

PointerSettings PointerSettings::Decode(std::span<const uint8_t, kSize> bytes) {
    const uint8_t* p = bytes.data();
    PointerSettings s;
    // Values are taken as stored; nothing here holds them to the ranges given in the header.
    s.cursorSpeed = GetI32LE(p + 0);
    s.acceleration = p[4];
    s.doubleClickTime = GetI32LE(p + 5);
    for (std::size_t i = 0; i < s.reserved.size(); ++i)
        s.reserved[i] = p[9 + i];
    for (int i = 0; i < kPresetCount; ++i)
        s.colorPresets[i] = GetI32LE(p + 14 + 4 * i);
    s.colorPreset = GetI32LE(p + 46);
    return s;
}

ProfileImage ProfileImage::Default(int n) {
    ProfileImage image;
    image.settings = SettingsBlock::Defaults();
    image.keyArea = DefaultKeyArea();
    for (int k = 0; k < kK8ButtonCount; ++k) {
        // The records are filled from the key blocks, the reverse of PrepareForDevice, so
        // preparing an unedited default leaves its buttons as they are.
        image.records[k].assignment = image.keyArea[k].layers[0];
        image.records[k + kK8ButtonCount].assignment = image.keyArea[k].layers[1];
    }
    std::string name = "PROFILE" + std::to_string(n + 1);
    // The name is plain ASCII, so widening each char gives correct UTF-16.
    SetText(image.name, std::u16string(name.begin(), name.end()));
    image.pointer = PointerSettings::Defaults();
    image.UpdateChecksum();
    return image;
}

uint16_t ProfileImage::ComputeChecksum() const {
    auto bytes = Encode();
    // The sum covers the first 43454 bytes, which include the checksums of the settings and key
    // blocks. Those have to be up to date first.
    return Checksum16(std::span<const uint8_t>(bytes.data(), kChecksumOffset), kChecksumStart);
}

void ProfileImage::PrepareForDevice() {
    settings.zero31 = 0;
    settings.UpdateChecksum();
    for (int k = 0; k < kK8ButtonCount; ++k) {
        // Keys 2 and 10, for example, become layers 0 and 1 of block 2. Assignments edited only in
        // keyArea are overwritten here.
        keyArea[k].layers[0] = records[k].assignment;
        keyArea[k].layers[1] = records[k + kK8ButtonCount].assignment;
        keyArea[k].UpdateChecksum();
    }
    // Comes last because the steps above change bytes that this sum covers.
    UpdateChecksum();
}

std::array<uint8_t, ProfileImage::kSize> ProfileImage::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

void ProfileImage::EncodeTo(std::span<uint8_t, kSize> out) const {
    uint8_t* p = out.data();
    PutText(p + kNameOffset, name);
    PutText(p + kLinkedPathOffset, linkedPath);
    for (int k = 0; k < kK8KeyCount; ++k) {
        // Records are interleaved by button, while paths and texts run in key order. Key 8's
        // record lies at 1084 + 300 = 1384, ahead of key 1's at 1684, but its launch path is the
        // ninth, at 5884 + 8 * 1042 = 14220.
        records[k].EncodeTo(out.subspan(RecordOffset(k)).first<MacroRecord::kSize>());
        PutText(p + kLaunchPathsOffset + kTextBytes * k, launchPaths[k]);
        PutText(p + kSendTextsOffset + kTextBytes * k, sendTexts[k]);
    }
    for (int k = 0; k < kK8ButtonCount; ++k) {
        keyArea[k].EncodeTo(
            out.subspan(kKeyAreaOffset + KeyBlock::kSize * k).first<KeyBlock::kSize>());
    }
    settings.EncodeTo(out.subspan<kSettingsOffset, SettingsBlock::kSize>());
    pointer.EncodeTo(out.subspan<kPointerOffset, PointerSettings::kSize>());
    for (std::size_t i = 0; i < kReservedSize; ++i)
        p[kReservedOffset + i] = reserved[i];
    PutU16LE(p + kChecksumOffset, checksum);
}

// Tests no checksum; the stored one is kept so that ChecksumOk can be asked afterwards.
ProfileImage ProfileImage::Decode(std::span<const uint8_t, kSize> bytes) {
    const uint8_t* p = bytes.data();
    ProfileImage image;
    GetText(p + kNameOffset, image.name);
    GetText(p + kLinkedPathOffset, image.linkedPath);
    for (int k = 0; k < kK8KeyCount; ++k) {
        image.records[k] =
            MacroRecord::Decode(bytes.subspan(RecordOffset(k)).first<MacroRecord::kSize>());
        GetText(p + kLaunchPathsOffset + kTextBytes * k, image.launchPaths[k]);
        GetText(p + kSendTextsOffset + kTextBytes * k, image.sendTexts[k]);
    }
    for (int k = 0; k < kK8ButtonCount; ++k) {
        image.keyArea[k] = KeyBlock::Decode(
            bytes.subspan(kKeyAreaOffset + KeyBlock::kSize * k).first<KeyBlock::kSize>());
    }
    image.settings = SettingsBlock::Decode(bytes.subspan<kSettingsOffset, SettingsBlock::kSize>());
    image.pointer =
        PointerSettings::Decode(bytes.subspan<kPointerOffset, PointerSettings::kSize>());
    for (std::size_t i = 0; i < kReservedSize; ++i)
        image.reserved[i] = p[kReservedOffset + i];
    image.checksum = GetU16LE(p + kChecksumOffset);
    return image;
}

std::optional<ProfileImage> ProfileImage::FromFileBytes(std::span<const uint8_t> bytes) {
    // Must precede first<kSize>(), which is undefined on a shorter span.
    if (bytes.size() != kSize)
        return std::nullopt;
    auto fixed = bytes.first<kSize>();
    // Only the file checksum decides; those inside the settings and key blocks are not tested
    // separately.
    if (GetU16LE(fixed.data() + kChecksumOffset) !=
        Checksum16(fixed.first(kChecksumOffset), kChecksumStart)) {
        return std::nullopt;
    }
    return Decode(fixed);
}

std::string ProfileFileName(int n) {
    return "Default" + std::to_string(n + 1) + ".K8";
}

}  // namespace core
