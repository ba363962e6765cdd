// Any bytes as a ".macro" file: accepted files round-trip exactly, and importing never
// grows the store beyond 100 macros.
#include <cstdlib>

#include "core/byte_order.h"
#include "core/macro_files.h"
#include "core/macro_store.h"
#include "tests/support/memory_file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An odd first byte makes the rest a well-formed file (302 bytes, checksum right), so
    // that inputs reach the record decoder and not only the size and checksum checks.
    std::vector<uint8_t> file(data, data + size);
    const bool shaped = size > 0 && (data[0] & 1) != 0;
    if (shaped) {
        file.erase(file.begin());
        file.resize(core::kMacroFileSize, 0);
        std::span<const uint8_t, core::MacroRecord::kSize> body(file.data(),
                                                                core::MacroRecord::kSize);
        core::PutU16LE(file.data() + core::MacroRecord::kSize, core::RecordChecksum(body));
    }
    std::span<const uint8_t> bytes(file);
    auto record = core::DecodeMacroFile(bytes);
    if (shaped && !record)
        std::abort();
    if (record) {
        auto again = core::EncodeMacroFile(*record);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
            std::abort();
    }

    MemoryFileIo io;
    core::MacroStore store(io, "macro.kiv");
    store.LoadStore(true);
    for (int i = 0; i < 3; ++i)
        store.NewMacro(i == 0 ? u"Jump" : u"");
    int before = store.Count();
    int target = store.ImportMacroBytes(bytes);
    if ((target >= 0) != record.has_value())
        std::abort();
    if (target >= 0 && (target >= store.Count() || store.Slot(target).HasEmptyName()))
        std::abort();
    if (store.Count() > before + 1)
        std::abort();
    return 0;
}
