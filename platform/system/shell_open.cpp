/*
 * Checks a path step by step and launches it at the first branch that fits; each refusal is logged
 * and returns false. DesktopShellOpener wraps ShellOpen() with a stored log function, while the
 * fake records paths instead of launching.
 */
#include "platform/system/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace plat {

bool IsWindowsStylePath(const QString& path) {
    // Matches "C:", "C:\x" and "c:/x" but not "C:x"; the second test catches "\\server".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return drive.match(path).hasMatch() || path.startsWith(QStringLiteral("\\\\"));
}

bool ShellOpen(const QString& path, const ShellLogFn& log) {
    auto say = [&](const QString& line) {
        if (log)
            log(line);
    };
    if (path.isEmpty()) {
        say(QStringLiteral("[ShellOpen] no path given"));
        return false;
    }
    // Tested before isAbsolute(), which would also reject "C:\x" here but with a less useful
    // message.
    if (IsWindowsStylePath(path)) {
        say(QStringLiteral("[ShellOpen] %1 is a Windows path; link a program of this system")
                .arg(path));
        return false;
    }
    const QFileInfo info(path);
    if (!info.isAbsolute()) {
        say(QStringLiteral("[ShellOpen] %1 is not an absolute path").arg(path));
        return false;
    }
    if (!info.exists()) {
        say(QStringLiteral("[ShellOpen] %1 does not exist").arg(path));
        return false;
    }
    // Folders usually carry the execute bit too, so isFile() keeps them for the desktop handler
    // below.
    if (info.isFile() && info.isExecutable()) {
        const QString program = info.absoluteFilePath();
        // Success means the program was started; its exit code is not seen here.
        if (!QProcess::startDetached(program, {}, info.absolutePath())) {
            say(QStringLiteral("[ShellOpen] cannot start %1").arg(program));
            return false;
        }
        return true;
    }
    // fromLocalFile() escapes characters such as # and %, which would otherwise be read as URL
    // syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        say(QStringLiteral("[ShellOpen] the desktop has no handler for %1").arg(path));
        return false;
    }
    return true;
}

namespace {

class DesktopShellOpener final : public ShellOpener {
public:
    explicit DesktopShellOpener(ShellLogFn log) : log_(std::move(log)) {}
    bool Open(const QString& path) override { return ShellOpen(path, log_); }

private:
    ShellLogFn log_;
};

}  // namespace

std::unique_ptr<ShellOpener> MakeDesktopShellOpener(ShellLogFn log) {
    return std::make_unique<DesktopShellOpener>(std::move(log));
}

bool FakeShellOpener::Open(const QString& path) {
    if (!allowed_) {
        std::fprintf(stderr, "FakeShellOpener: Open(\"%s\") without AllowOpening()\n",
                     path.toUtf8().constData());
        std::abort();
    }
    opened_.push_back(path);
    return answer_;
}

}  // namespace plat
