// Runs a fuzz harness over fixed inputs: the edge sizes, a valid store and macro file,
// and pseudo-random inputs of both kinds (taken as they are and shaped by the harness).
// A broken check aborts, which fails the test.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "core/macro_files.h"
#include "core/macro_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::vector<uint8_t>& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main() {
    Run({});
    Run({1});
    Run(std::vector<uint8_t>(core::kMacroFileSize, 0));
    Run(std::vector<uint8_t>(core::kMacroStoreFileSize, 0));
    const auto file = core::EncodeMacroFile(core::MacroRecord::New());
    Run(std::vector<uint8_t>(file.begin(), file.end()));
    Run(core::MacroStoreImage{}.Encode());

    std::mt19937 random(800);
    for (int i = 0; i < 200; ++i) {
        const std::size_t size =
            i % 2 ? 1 + core::kMacroStoreFileSize : random() % (2 * core::kMacroFileSize);
        std::vector<uint8_t> input(size);
        for (auto& b : input)
            b = static_cast<uint8_t>(random());
        if (!input.empty())
            input[0] = static_cast<uint8_t>(input[0] | (i % 4 == 0 ? 0 : 1));
        Run(input);
    }
    std::puts("replayed");
    return 0;
}
