// Any bytes as "macro.kiv": loading either takes the file exactly or writes an empty
// store; the store operations stay within their 100 slots.
#include <cstdlib>

#include "core/byte_order.h"
#include "core/macro_files.h"
#include "core/macro_store.h"
#include "tests/support/memory_file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An odd first byte makes the rest a well-formed store (30004 bytes, a count of at
    // most 100, checksum right), so that inputs reach the slot decoder and the store
    // operations on what was loaded, not only the size, count and checksum checks.
    std::vector<uint8_t> file(data, data + size);
    const bool shaped = size > 0 && (data[0] & 1) != 0;
    if (shaped) {
        file.erase(file.begin());
        file.resize(core::kMacroStoreFileSize, 0);
        core::PutU16LE(file.data(),
                       static_cast<uint16_t>(core::GetU16LE(file.data()) % (core::kMaxMacros + 1)));
        const std::size_t sumAt = core::kMacroStoreFileSize - 2;
        core::PutU16LE(file.data() + sumAt,
                       core::StoreChecksum(std::span<const uint8_t>(file.data(), sumAt)));
    }
    std::span<const uint8_t> bytes(file);
    auto image = core::MacroStoreImage::Decode(bytes);
    if (shaped && !image)
        std::abort();
    if (image && image->Encode() != file)
        std::abort();

    MemoryFileIo io;
    io.files["macro.kiv"] = file;
    core::MacroStore store(io, "macro.kiv");
    bool valid = store.LoadStore(true);
    if (valid != image.has_value())
        std::abort();
    if (!valid && io.files["macro.kiv"] != core::MacroStoreImage{}.Encode())
        std::abort();

    store.NameUnnamedMacros(true, 0);
    core::MacroRecord probe = store.Count() > 0 ? store.Slot(0) : core::MacroRecord::New();
    probe.assignment.eventCount = probe.assignment.eventCount ? probe.assignment.eventCount : 1;
    store.AdoptDeviceMacro(probe);
    store.AdoptNamedMacro(probe);
    if (store.Count() > 100)
        std::abort();
    store.DeleteMacro(store.Count() / 2);
    return 0;
}
