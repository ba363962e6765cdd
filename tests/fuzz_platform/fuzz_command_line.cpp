// Any bytes as the program's arguments (split at zero bytes, UTF-8): parsing never
// leaves a path option set to an empty path, and a path given empty is an error.
#include <QString>
#include <QStringList>
#include <cstdlib>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList args;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (i > start || i < size)
                args << QString::fromUtf8(text + start, static_cast<qsizetype>(i - start));
            start = i + 1;
        }
    }

    const CommandLine c = ParseCommandLine(args);
    if ((c.configDir && c.configDir->empty()) || (c.dataDir && c.dataDir->empty()) ||
        (c.simMemory && c.simMemory->empty()) || (c.hidSocket && c.hidSocket->isEmpty()))
        std::abort();
    // The first argument is always read as an option (later ones may be values).
    const bool needsValue = args.size() == 1 && (args[0] == QLatin1String("--config-dir") ||
                                                 args[0] == QLatin1String("--hid-socket"));
    const bool emptyPath =
        !args.isEmpty() &&
        (args[0] == QLatin1String("--config-dir=") || args[0] == QLatin1String("--data-dir=") ||
         args[0] == QLatin1String("--hid-socket=") || args[0] == QLatin1String("--sim-memory="));
    if ((needsValue || emptyPath) && c.error.isEmpty())
        std::abort();
    return 0;
}
