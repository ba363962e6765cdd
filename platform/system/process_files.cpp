#include "platform/system/process_files.h"

#include <QList>
#include <QString>

#include "core/program_match.h"

namespace plat {
namespace {

std::u16string Utf16(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes).toStdU16String();
}

}  // namespace

QByteArray ExeLinkPath(QByteArray target) {
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    return target;
}

std::vector<std::u16string> CommandLineArguments(const QByteArray& cmdline) {
    std::vector<std::u16string> args;
    for (const QByteArray& arg : cmdline.split('\0')) {
        if (!arg.isEmpty())
            args.push_back(Utf16(arg));
    }
    return args;
}

std::u16string ProgramOfProcessFiles(const QByteArray& exeTarget,
                                     const std::function<QByteArray()>& readCmdline) {
    const QByteArray exe = ExeLinkPath(exeTarget);
    if (exe.isEmpty())
        return {};
    const std::u16string exePath = Utf16(exe);
    std::vector<std::u16string> args;
    if (core::IsWineLoader(exePath))
        args = CommandLineArguments(readCmdline());
    return core::RunningProgram(exePath, args);
}

}  // namespace plat
