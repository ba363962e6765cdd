// Any bytes as "macro.kiv": loading either takes the file exactly or writes an empty
// store; the store operations stay within their 100 slots.
#include <cstdlib>

#include "core/macro_files.h"
#include "core/macro_store.h"
#include "tests/support/memory_file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    auto image = core::MacroStoreImage::Decode(bytes);
    if (image && image->Encode() != std::vector<uint8_t>(bytes.begin(), bytes.end()))
        std::abort();

    MemoryFileIo io;
    io.files["macro.kiv"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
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
