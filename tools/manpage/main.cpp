// manpage PROGRAM VERSION OUT: writes the manual page of harrow800 or harrow800-sim from
// the option table that --help prints.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/command_options.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: manpage harrow800|harrow800-sim|harrow800ctl VERSION OUT\n", stderr);
        return 2;
    }
    const std::string program = argv[1];
    const core::ProgramOptions* options = nullptr;
    for (const core::ProgramOptions* each :
         {&core::HarrowOptions(), &core::SimulatorOptions(), &core::CtlOptions()}) {
        if (program == each->program)
            options = each;
    }
    if (options == nullptr) {
        std::fprintf(stderr, "manpage: no option table for %s\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << core::ManPage(*options, argv[2]);
    out.close();
    if (!out) {
        std::fprintf(stderr, "manpage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
