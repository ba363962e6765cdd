// Mouse memory: the factory image, a state file to start from, and dumps.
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

// Factory contents are laid down first and replaced as a whole if the given image has the right
// size. keptMemory then starts equal to memory, so a mouse that is never written to reports
// nothing to keepMemory.
K8State::K8State(K8Options opts) : options(std::move(opts)) {
    wireless = options.wireless;
    mousePresent = !wireless;
    auto settings = core::SettingsBlock::Defaults().Encode();
    std::copy(settings.begin(), settings.end(), memory.begin() + core::K8SettingsAddress);
    auto keys = core::EncodeKeyArea(core::DefaultKeyArea());
    std::copy(keys.begin(), keys.end(), memory.begin() + core::K8KeyAreaAddress);
    if (options.initialMemory && options.initialMemory->size() == kMemorySize)
        memory = *options.initialMemory;
    // Drops the caller's image, which is no longer needed once copied.
    options.initialMemory.reset();
    keptMemory = memory;
}

// Hands over changes not yet reported by a write end. The keepMemory callback must therefore stay
// usable until the last owner of the state is gone.
K8State::~K8State() {
    KeepMemory();
}

void K8State::KeepMemory() {
    if (!options.keepMemory || memory == keptMemory)
        return;
    keptMemory = memory;
    options.keepMemory(memory);
}

bool K8State::DumpMemory(const std::filesystem::path& file, std::string& reply) const {
    std::filesystem::path temp = file;
    // Writing beside the target and renaming afterwards keeps an existing dump intact if the write
    // fails.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(memory.data()),
                  static_cast<std::streamsize>(memory.size()));
        // Pushes buffered bytes out so that a full disk shows in the check below; the scope then
        // closes the file before the rename.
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

// A preview covers the stored block without changing it, so ending the preview brings the stored
// settings back.
std::array<uint8_t, 48> K8State::ShownSettings() const {
    return previewActive ? previewBlock : StoredSettings();
}

// Has to follow any edit of the stored block. The sum covers the bytes before the checksum field,
// never the field itself.
void K8State::SealStoredSettings() {
    uint8_t* p = memory.data() + core::K8SettingsAddress;
    core::PutU16LE(
        p + core::SettingsBlock::kChecksumOffset,
        core::Checksum16(std::span<const uint8_t>(p, core::SettingsBlock::kChecksumOffset),
                         core::SettingsBlock::kChecksumStart));
}

}  // namespace sim
