// Mouse memory: the factory image, a state file to start from, and dumps.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "core/k8_settings_block.h"
#include "sim/k8_state.h"

namespace sim {

// Memory starts as all 0xFF, gets the default settings and key blocks, and is then replaced as a
// whole if a kept state decodes. A state that does not decode leaves the defaults standing.
K8State::K8State(K8Options opts) : options(std::move(opts)) {
    wireless = options.wireless;
    mousePresent = !wireless;
    auto settings = core::SettingsBlock::Defaults().Encode();
    std::copy(settings.begin(), settings.end(), memory.begin() + core::K8SettingsAddress);
    auto keys = core::EncodeKeyArea(core::DefaultKeyArea());
    std::copy(keys.begin(), keys.end(), memory.begin() + core::K8KeyAreaAddress);
    if (options.initialMemory) {
        if (auto kept = DecodeK8State(*options.initialMemory)) {
            memory = std::move(kept->memory);
            // A state without a trailer carries no version, so the one from the options stays.
            options.firmwareVersion = kept->firmwareVersion.value_or(options.firmwareVersion);
        }
    }
    options.initialMemory.reset();
    // The starting state counts as already heard, so a mouse that is never changed does not call
    // keepMemory.
    keptMemory = memory;
    keptVersion = options.firmwareVersion;
}

K8State::~K8State() {
    KeepMemory();
}

void K8State::KeepMemory() {
    if (!options.keepMemory || (memory == keptMemory && options.firmwareVersion == keptVersion))
        return;
    // The new baseline is set before the call, so a nested KeepMemory would find nothing changed.
    keptMemory = memory;
    keptVersion = options.firmwareVersion;
    options.keepMemory(EncodeK8State(memory, keptVersion));
}

namespace {

constexpr uint8_t kTrailerMark[4] = {'K', '8', 'F', 'W'};
constexpr uint16_t kTrailerChecksumStart = 0x3EFF;

}  // namespace

// Eight bytes follow the memory: the mark at 0, the version at 4 and, at 6, the checksum of the
// six bytes before it, which makes 65544 in all.
std::vector<uint8_t> EncodeK8State(std::span<const uint8_t> memory, uint16_t firmwareVersion) {
    std::vector<uint8_t> out(memory.begin(), memory.end());
    out.resize(kK8MemorySize + kK8StateTrailerSize, 0);
    uint8_t* t = out.data() + kK8MemorySize;
    std::copy(std::begin(kTrailerMark), std::end(kTrailerMark), t);
    core::PutU16LE(t + 4, firmwareVersion);
    core::PutU16LE(t + 6, core::Checksum16(std::span<const uint8_t>(t, 6), kTrailerChecksumStart));
    return out;
}

std::optional<K8StateImage> DecodeK8State(std::span<const uint8_t> file) {
    K8StateImage image;
    // The length alone tells the two formats apart: 65544 bytes must have a valid trailer, 65536
    // are bare memory, and any other length is refused.
    if (file.size() == kK8MemorySize + kK8StateTrailerSize) {
        const auto t = file.subspan(kK8MemorySize);
        if (!std::equal(std::begin(kTrailerMark), std::end(kTrailerMark), t.begin()) ||
            core::GetU16LE(t.data() + 6) != core::Checksum16(t.first(6), kTrailerChecksumStart)) {
            return std::nullopt;
        }
        image.firmwareVersion = core::GetU16LE(t.data() + 4);
    } else if (file.size() != kK8MemorySize) {
        return std::nullopt;
    }
    image.memory.assign(file.begin(), file.begin() + kK8MemorySize);
    return image;
}

bool K8State::DumpMemory(const std::filesystem::path& file, std::string& reply) const {
    std::filesystem::path temp = file;
    // The dump goes to a side file first, so a failed write does not leave half a dump under the
    // requested name. The inner block closes the stream before the rename.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(memory.data()),
                  static_cast<std::streamsize>(memory.size()));
        // Buffered data may fail only when it is flushed, so the stream is tested after this.
        out.flush();
        if (!out) {
            reply = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        reply = "cannot rename to " + file.string() + ": " + ec.message();
        // This call overwrites ec, so the reply has to be built before it.
        std::filesystem::remove(temp, ec);
        return false;
    }
    reply = "memory written to " + file.string();
    return true;
}

std::array<uint8_t, 48> K8State::StoredSettings() const {
    std::array<uint8_t, 48> block{};
    std::copy_n(memory.begin() + core::K8SettingsAddress, block.size(), block.begin());
    return block;
}

std::array<uint8_t, 48> K8State::ShownSettings() const {
    return previewActive ? previewBlock : StoredSettings();
}

// Recomputes the checksum over the settings bytes in front of it. Code that edits the stored block
// in memory has to call this afterwards, or the old checksum no longer matches.
void K8State::SealStoredSettings() {
    uint8_t* p = memory.data() + core::K8SettingsAddress;
    core::PutU16LE(
        p + core::SettingsBlock::kChecksumOffset,
        core::Checksum16(std::span<const uint8_t>(p, core::SettingsBlock::kChecksumOffset),
                         core::SettingsBlock::kChecksumStart));
}

}  // namespace sim
