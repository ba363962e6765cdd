// Any bytes as "lightSyncData.bin": a file of the right size and checksum is taken, and
// what it gives is written back as the same settings; anything else is not taken.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/light_sync_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An odd first byte makes the rest a file of the right size and checksum, so that
    // inputs reach the settings decoder and not only the outer checks.
    std::vector<uint8_t> file(data, data + size);
    const bool shaped = size > 0 && (data[0] & 1) != 0;
    if (shaped) {
        file.erase(file.begin());
        file.resize(core::kLightSyncFileSize, 0);
        const auto body = std::span<const uint8_t>(file).first(core::LightSyncSettings::kSize);
        core::PutU16LE(file, core::LightSyncSettings::kSize,
                       core::Checksum16(body, core::kLightSyncChecksumStart));
    }
    const auto decoded = core::DecodeLightSyncFile(file);
    if (shaped && !decoded)
        std::abort();
    if (decoded) {
        const auto written = core::EncodeLightSyncFile(*decoded);
        const auto again = core::DecodeLightSyncFile(written);
        if (!again || !(*again == *decoded))
            std::abort();
    }
    return 0;
}
