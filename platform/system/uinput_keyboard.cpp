/*
 * Types a text by playing key strokes on a virtual keyboard made through the kernel's uinput
 * interface. A text is first turned completely into strokes of the session's keyboard layout; only
 * when every character to be typed has one is the device opened, or reused, and the strokes
 * written one after another. The device outlives the text until an idle timer closes it. Failures
 * reach the caller as a line in the log and a false result.
 */
#include "platform/system/uinput_keyboard.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/hid/hidraw_sysfs.h"
#include "platform/system/keyboard_layout.h"
#include "platform/system/layout_keys.h"
#include "platform/system/text_keysyms.h"
#include "platform/ui/event_pump.h"

namespace plat {

namespace {

constexpr char kDeviceName[] = "harrow800 virtual keyboard";

QString ErrorText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// A character in a message: quoted, or its code point when it shows nothing.
QString Shown(char32_t cp) {
    const QString s = QString::fromUcs4(&cp, 1);
    // A code point above 0xFFFF starts with a surrogate, which does not count as printable, so
    // 0x1F600 is shown as U+1F600; 0x1B becomes U+001B.
    if (cp < 0x20 || !s.at(0).isPrint())
        return QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("\"%1\"").arg(s);
}

class UinputTextTyper final : public TextTyper {
public:
    UinputTextTyper(LogFn log, UinputTiming timing) : log_(std::move(log)), timing_(timing) {
        idle_.setSingleShot(true);
        QObject::connect(&idle_, &QTimer::timeout, &context_, [this] { Close(); });
    }
    ~UinputTextTyper() override { Close(); }

    bool TypeText(const QString& text) override {
        const XkbLayoutNames names = SessionKeyboardLayout();
        // The layout is compiled for the first text and again when the session's layout changes.
        // After a failed compile keys_ is null, so the next text tries anew.
        if (!keys_ || !(names == names_)) {
            QString error;
            keys_ = LayoutKeys::Compile(names, &error);
            names_ = names;
            if (!keys_) {
                Log(QStringLiteral("[TypeText] %1: cannot type text").arg(error));
                return false;
            }
        }
        // Every key is known before the first is sent: never a part of the text.
        std::vector<KeyStroke> strokes;
        std::vector<char32_t> missing;
        for (char32_t cp : TextCodePoints(text)) {
            // Skipped without a message: a text of nothing but such characters ends with no
            // strokes and still succeeds.
            if (IsUntypedControl(cp))
                continue;
            if (auto stroke = keys_->StrokeFor(cp))
                strokes.push_back(*stroke);
            else if (std::find(missing.begin(), missing.end(), cp) == missing.end())
                missing.push_back(cp);
        }
        if (!missing.empty()) {
            QStringList shown;
            for (char32_t cp : missing)
                shown.push_back(Shown(cp));
            Log(QStringLiteral("[TypeText] the keyboard layout %1 has no key for %2; nothing "
                               "was typed")
                    .arg(LayoutDisplayName(names_), shown.join(QStringLiteral(", "))));
            return false;
        }
        // Opened only after the check above, so a text the layout cannot produce makes no device.
        if (!Open())
            return false;
        // A timeout during the gaps between keys would close the device in the middle of the text.
        idle_.stop();
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            // The gap lies between strokes, not before the first: three strokes make two gaps.
            if (i > 0 && timing_.keyGapMs > 0)
                WaitUntil([] { return false; }, timing_.keyGapMs);
            if (!Send(strokes[i])) {
                Log(QStringLiteral("[TypeText] the virtual keyboard failed after %1 of %2 "
                                   "characters: %3")
                        .arg(i)
                        .arg(strokes.size())
                        .arg(ErrorText(errno)));
                // Closing resets fd_, so the next text starts on a newly made device instead of
                // the failed one.
                Close();
                return false;
            }
        }
        // Texts that follow within idleMs use the same device and are spared the settle time of a
        // new one.
        idle_.start(static_cast<int>(timing_.idleMs));
        return true;
    }

private:
    void Log(const QString& line) const {
        if (log_)
            log_(line);
    }

    bool Open() {
        if (fd_ >= 0)
            return true;
        const QString node = UinputNodePath();
        const int fd =
            ::open(QFile::encodeName(node).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Kept at once, because the calls that build the message may change errno.
            const int error = errno;
            Log(QStringLiteral("[TypeText] ") + UinputOpenErrorText(node, error, FindUdevRule()));
            return false;
        }
        bool ok = ::ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0;
        // The keys must be declared before UI_DEV_CREATE; the kernel drops events for codes the
        // device did not announce. The first failure ends the chain of calls, which leaves its
        // errno for the message.
        for (int key = 1; ok && key <= LayoutKeys::kMaxKey; ++key)
            ok = ::ioctl(fd, UI_SET_KEYBIT, key) == 0;
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        // The struct starts zeroed and the last byte is never written, so the name stays
        // terminated.
        std::strncpy(setup.name, kDeviceName, sizeof setup.name - 1);
        ok = ok && ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
        if (!ok) {
            Log(QStringLiteral("[TypeText] cannot make a virtual keyboard on %1: %2")
                    .arg(node, ErrorText(errno)));
            ::close(fd);
            return false;
        }
        // Set only once the device exists, so Close() never destroys one that was not created.
        fd_ = fd;
        // Programs that read input devices need a moment to notice a new one; keys sent before
        // that would be lost.
        if (timing_.settleMs > 0)
            WaitUntil([] { return false; }, timing_.settleMs);
        return true;
    }

    void Close() {
        idle_.stop();
        // Makes a repeated call harmless, as when the destructor runs after the idle timer has
        // already closed the device.
        if (fd_ < 0)
            return;
        ::ioctl(fd_, UI_DEV_DESTROY);
        ::close(fd_);
        fd_ = -1;
    }

    // Modifiers down, the key down and up, modifiers up: each event its own report.
    bool Send(const KeyStroke& stroke) {
        // A stroke with one modifier becomes four key events, each followed by its SYN_REPORT:
        // eight entries in one write.
        std::vector<input_event> events;
        auto add = [&](uint16_t key, int32_t value) {
            input_event e{};
            e.type = EV_KEY;
            e.code = key;
            e.value = value;
            events.push_back(e);
            input_event syn{};
            syn.type = EV_SYN;
            syn.code = SYN_REPORT;
            events.push_back(syn);
        };
        for (uint16_t m : stroke.modifiers)
            add(m, 1);
        add(stroke.key, 1);
        add(stroke.key, 0);
        // Released in reverse, so the modifier pressed first is held longest.
        for (auto it = stroke.modifiers.rbegin(); it != stroke.modifiers.rend(); ++it)
            add(*it, 0);
        const auto size = static_cast<ssize_t>(events.size() * sizeof(input_event));
        ssize_t written = -1;
        do {
            written = ::write(fd_, events.data(), static_cast<std::size_t>(size));
        } while (written < 0 && errno == EINTR);
        // A short write sets no errno, yet the caller words its message from it; EIO stands in.
        if (written >= 0 && written != size)
            errno = EIO;
        return written == size;
    }

    LogFn log_;
    UinputTiming timing_;
    XkbLayoutNames names_;
    std::unique_ptr<LayoutKeys> keys_;
    int fd_ = -1;
    // Receiver of the timer's signal. Declared before idle_, it is destroyed after it.
    QObject context_;
    QTimer idle_;
};

}  // namespace

QString UinputNodePath() {
    const QString root = qEnvironmentVariable(kTestDeviceRootVariable);
    if (root.isEmpty())
        return QStringLiteral("/dev/uinput");
    // A relative root is made absolute and cleaned first: "/tmp/x/../t" gives "/tmp/t/dev/uinput".
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath()) + QStringLiteral("/dev/uinput");
}

QString UinputOpenErrorText(const QString& node, int error, const UdevRule& rule) {
    const QString what =
        QStringLiteral("(the virtual keyboard that types text in a Wayland session)");
    // The advice depends on what is known of the udev rule: installed, so it only needs reloading;
    // found at a path, so it can be copied from there; otherwise just its name is given.
    if (error == EACCES || error == EPERM) {
        const QString reload = QStringLiteral(
            "\"sudo modprobe uinput && sudo udevadm control --reload && sudo udevadm trigger\"");
        const QString path = QString::fromStdString(rule.path.string());
        if (rule.installed)
            return QStringLiteral(
                       "No permission to open %1 %2, although the udev rule %3 is installed. "
                       "Run %4, or log in again at the seat.")
                .arg(node, what, path, reload);
        if (!rule.path.empty())
            return QStringLiteral(
                       "No permission to open %1 %2. Copy the udev rule %3 (it gives the user "
                       "at the seat access to it) into /etc/udev/rules.d, then run %4 or log in "
                       "again at the seat.")
                .arg(node, what, path, reload);
        return QStringLiteral(
                   "No permission to open %1 %2. Install harrow800's udev rule %3 (it gives the "
                   "user at the seat access to it) into /etc/udev/rules.d, then run %4 or log "
                   "in again at the seat.")
            .arg(node, what, QString::fromLatin1(kUdevRuleName), reload);
    }
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return QStringLiteral(
                   "%1 %2 does not exist: the kernel's uinput module is not loaded. Run \"sudo "
                   "modprobe uinput\".")
            .arg(node, what);
    return QStringLiteral("Cannot open %1 %2: %3").arg(node, what, ErrorText(error));
}

std::unique_ptr<TextTyper> MakeUinputTextTyper(TextTyper::LogFn log, UinputTiming timing) {
    return std::make_unique<UinputTextTyper>(std::move(log), timing);
}

}  // namespace plat
