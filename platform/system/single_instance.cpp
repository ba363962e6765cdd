#include "platform/system/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <algorithm>
#include <cerrno>

#include "platform/system/instance_lock.h"
#include "platform/system/paths.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"

namespace plat {

namespace {

// A starting first instance holds the lock before its server listens; a second start
// retries the connection this long before it gives up.
constexpr uint32_t kServerStartWaitMs = 2000;
constexpr uint32_t kRetryIntervalMs = 50;
constexpr int kConnectTimeoutMs = 500;
// A peer that connects and says nothing is dropped after this time.
constexpr int kPeerIdleTimeoutMs = 2000;

void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The kernel records these values for the connected socket, so they do not depend on what the peer
// writes, unlike senderPid in the frame.
std::optional<ucred> PeerCredentials(qintptr fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        len != sizeof cred)
        return std::nullopt;
    return cred;
}

// A folder fit for the lock and the socket: a real folder (not a link), ours, closed
// to everyone else.
bool TrustedDir(const std::filesystem::path& dir, std::string* why) {
    // lstat judges a symbolic link itself instead of following it, so S_ISDIR fails for a link.
    // The mask 077 covers group and others: 0755 leaves 055 and is refused, 0700 leaves 0.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (why)
            *why = dir.string() + ": missing";
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (why)
            *why = dir.string() + ": not a private folder of this user";
        return false;
    }
    return true;
}

int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// With a pidfd the signal goes to that very process and a failure is final; kill() by pid is used
// only without one. The pid > 0 test matters because kill() takes 0 and negative values as groups
// of processes.
bool SignalProcess(int pidFd, int64_t pid, int sig) {
#ifdef SYS_pidfd_send_signal
    if (pidFd >= 0)
        return ::syscall(SYS_pidfd_send_signal, pidFd, sig, nullptr, 0) == 0;
#else
    (void)pidFd;
#endif
    return pid > 0 && ::kill(static_cast<pid_t>(pid), sig) == 0;
}

// FNV-1a, 32 bits, as eight hex digits.
std::string HexHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

// The zero timeout makes poll look without waiting. Without a pidfd, signal 0 tests for existence,
// and only ESRCH counts as ended, since EPERM means the process is there.
bool ProcessEnded(int pidFd, int64_t pid) {
    if (pidFd >= 0) {
        pollfd p{pidFd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

}  // namespace

std::array<uint8_t, InstanceFrame::kSize> InstanceFrame::Encode() const {
    std::array<uint8_t, kSize> out{};
    PutLe32(out.data() + 0, message);
    PutLe32(out.data() + 4, wParam);
    PutLe32(out.data() + 8, lParam);
    PutLe32(out.data() + 12, senderPid);
    return out;
}

InstanceFrame InstanceFrame::Decode(std::span<const uint8_t, kSize> bytes) {
    InstanceFrame f;
    f.message = GetLe32(bytes.data() + 0);
    f.wParam = GetLe32(bytes.data() + 4);
    f.lParam = GetLe32(bytes.data() + 8);
    f.senderPid = GetLe32(bytes.data() + 12);
    return f;
}

// Runs of other bytes become one dash and none stays at either end: "My  App!" gives "my-app".
// Bytes are tested by range, not by locale, so both starts get the same name; with nothing left
// the name is "instance".
std::string InstanceFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
        else if (u >= 'A' && u <= 'Z')
            out += static_cast<char>(u - 'A' + 'a');
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? std::string("instance") : out;
}

namespace {

// A folder of ours made where only we can make things. An older one that others could
// only look into is closed; one that others could write into may hold what they put there
// (a lock file we cannot take, a socket) and is refused, as is anything else in its place.
bool MakePrivateDir(const std::filesystem::path& dir, std::string* why) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = dir.string() + ": cannot create";
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0) {
        if ((st.st_mode & 022) != 0) {
            if (why)
                *why = dir.string() + ": open to others";
            return false;
        }
        ::chmod(dir.c_str(), 0700);
    }
    return TrustedDir(dir, why);
}

// The first of name, name.1 ... name.7 in parent that is, or can be made, a private folder
// of ours. A name that another user took, or that holds something else, is passed over:
// every start walks the same names and ends at the same folder, since nobody else can add
// one to a private folder of ours.
std::optional<std::filesystem::path> PrivateDirIn(const std::filesystem::path& parent,
                                                  const std::string& name, std::string* why) {
    constexpr int kNames = 8;
    std::string first;
    for (int i = 0; i < kNames; ++i) {
        const std::filesystem::path dir = parent / (i == 0 ? name : name + "." + std::to_string(i));
        std::string reason;
        if (MakePrivateDir(dir, &reason))
            return dir;
        if (first.empty())
            first = reason;
    }
    if (why)
        *why = first + " (and the " + std::to_string(kNames - 1) + " names after it)";
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> InstanceDir(std::string* why, std::size_t fileNameLength) {
    std::string reason;
    std::string ownName = "run";
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] == '/') {
        if (TrustedDir(xdg, &reason)) {
            if (std::strlen(xdg) + 1 + fileNameLength < sizeof(sockaddr_un::sun_path))
                return std::filesystem::path(xdg);
            // A stand-in of its own for this runtime folder, so that sessions (and test
            // runs) with different runtime folders still stay apart.
            reason = "XDG_RUNTIME_DIR too long for a socket path";
            ownName += "-" + HexHash(xdg);
        }
    } else {
        reason = "XDG_RUNTIME_DIR not set";
    }
    // Never a fixed name in a shared folder such as /tmp: another user could make it
    // first. The user's own state folder is closed to everyone else.
    const auto state = StateHome();
    if (!state) {
        if (why)
            *why = reason + "; no home folder";
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(*state, ec);
    std::string ownReason;
    const auto app = PrivateDirIn(*state, "harrow800", &ownReason);
    auto own = app ? PrivateDirIn(*app, ownName, &ownReason) : std::nullopt;
    if (own) {
        if (own->string().size() + 1 + kShortSocketNameLength < sizeof(sockaddr_un::sun_path))
            return own;
        ownReason = own->string() + ": too long for a socket path";
    }
    if (why)
        *why = reason + "; " + ownReason;
    return std::nullopt;
}

std::string SocketFileName(const std::filesystem::path& dir, const std::string& fileName) {
    std::string full = fileName + ".socket";
    if (dir.string().size() + 1 + full.size() < sizeof(sockaddr_un::sun_path))
        return full;
    return "i" + HexHash(fileName) + ".socket";
}

SingleInstance::SingleInstance(std::string_view name, LogFn log)
    : fileName_(InstanceFileName(name)), log_(std::move(log)) {}

SingleInstance::~SingleInstance() {
    Release();
}

void SingleInstance::Log(const QString& line) const {
    if (log_)
        log_(line);
}

// While another process holds the lock, socket and lock are tried in turn until one succeeds or
// time runs out. Failure to get a folder, lock or server gives Unguarded, so the caller can still
// go on.
SingleInstance::Role SingleInstance::Acquire() {
    std::string why;
    const auto dir = InstanceDir(&why, fileName_.size() + std::strlen(".socket"));
    if (!dir) {
        Log(QStringLiteral("[Instance] no private folder for the instance lock (%1)")
                .arg(QString::fromStdString(why)));
        return role_ = Role::Unguarded;
    }
    socketPath_ = *dir / SocketFileName(*dir, fileName_);
    // A live server answers at once; only without one may this process take over.
    if (ConnectToFirst())
        return role_ = Role::Second;

    const std::filesystem::path lockFile = *dir / (fileName_ + ".lock");
    lock_ = std::make_unique<InstanceLock>();
    const uint32_t start = TickCount();
    for (;;) {
        const InstanceLock::Result taken = lock_->TryLock(lockFile);
        if (taken == InstanceLock::Result::Locked)
            break;
        if (taken == InstanceLock::Result::Failed) {
            Log(QStringLiteral("[Instance] cannot create the instance lock in %1")
                    .arg(QString::fromStdString(dir->string())));
            lock_.reset();
            return role_ = Role::Unguarded;
        }
        // The holder is still starting: its server comes up in a moment.
        if (ConnectToFirst())
            return role_ = Role::Second;
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100 is
        // 0x200, or 512 ms.
        if (static_cast<uint32_t>(TickCount() - start) >= kServerStartWaitMs) {
            Log(QStringLiteral("[Instance] running instance (pid %1) does not answer")
                    .arg(InstanceLock::HolderPid(lockFile)));
            lock_.reset();
            // Second without a connection: client_ is null and firstPid_ is 0, so Send() returns
            // false and WaitForFirstToEnd() returns true at once.
            return role_ = Role::Second;
        }
        WaitUntil([] { return false; }, kRetryIntervalMs);
    }

    // We hold the lock and nobody answered: a socket file left there is stale.
    const QString path = QString::fromStdString(socketPath_.string());
    // Must come after the lock is won; before that it could remove the socket of a live server.
    // Without it, listen() fails on the leftover file.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        Log(QStringLiteral("[Instance] cannot serve %1: %2").arg(path, server_->errorString()));
        delete server_;
        server_ = nullptr;
        return role_ = Role::Unguarded;
    }
    ::chmod(socketPath_.c_str(), 0600);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return role_ = Role::First;
}

// Waits up to 500 ms for the connection. On success client_, firstPid_ and pidFd_ are set
// together; on failure they stay untouched. A server run by another user counts as none.
bool SingleInstance::ConnectToFirst() {
    auto* socket = new QLocalSocket(this);
    socket->connectToServer(QString::fromStdString(socketPath_.string()));
    if (!socket->waitForConnected(kConnectTimeoutMs)) {
        delete socket;
        return false;
    }
    const auto cred = PeerCredentials(socket->socketDescriptor());
    if (!cred || cred->uid != ::geteuid()) {
        Log(QStringLiteral("[Instance] server at %1 belongs to another user")
                .arg(QString::fromStdString(socketPath_.string())));
        socket->abort();
        delete socket;
        return false;
    }
    client_ = socket;
    firstPid_ = cred->pid;
    // Held from now on, so that a later signal cannot reach a new process with a reused pid.
    pidFd_ = PidfdOpen(cred->pid);
    return true;
}

// The receiver is not owned and must stay alive while frames can arrive. Until this call accepted_
// is empty and incoming frames are ignored.
void SingleInstance::SetReceiver(MessageReceiver* receiver, std::vector<uint32_t> accepted) {
    receiver_ = receiver;
    accepted_ = std::move(accepted);
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The socket is the receiver of its own deletion, so the later disconnect(this) leaves
        // this connection in place.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto cred = PeerCredentials(socket->socketDescriptor());
        if (!cred || cred->uid != ::geteuid()) {
            Log(cred ? QStringLiteral("[Instance] refused a connection of uid %1 (pid %2)")
                           .arg(cred->uid)
                           .arg(cred->pid)
                     : QStringLiteral("[Instance] refused a connection without credentials"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(static_cast<qint64>(InstanceFrame::kSize) * 4);
        // The time runs from the accept, so a second start has to call Send() within 2000 ms of
        // connecting. With the socket as context, the timer call is dropped if the socket is
        // deleted first.
        QTimer::singleShot(kPeerIdleTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A stream socket may deliver a frame in pieces; they stay buffered until 16 bytes are
            // there.
            if (socket->bytesAvailable() < static_cast<qint64>(InstanceFrame::kSize))
                return;
            std::array<uint8_t, InstanceFrame::kSize> bytes{};
            socket->read(reinterpret_cast<char*>(bytes.data()), InstanceFrame::kSize);
            // One frame per connection; anything after it is ignored.
            socket->disconnect(this);
            InstanceFrame frame = InstanceFrame::Decode(bytes);
            const bool accepted =
                std::find(accepted_.begin(), accepted_.end(), frame.message) != accepted_.end();
            // refuse_ is asked for each accepted frame as it arrives. A refusal echoes message and
            // lParam but carries kRefusedCode in wParam, which is how Send() tells it from
            // success.
            if (accepted && refuse_ && refuse_(frame.message)) {
                Log(QStringLiteral("[Instance] refused message %1 from pid %2")
                        .arg(frame.message)
                        .arg(frame.senderPid));
                frame.wParam = kRefusedCode;
                frame.senderPid = static_cast<uint32_t>(::getpid());
                const auto answer = frame.Encode();
                socket->write(reinterpret_cast<const char*>(answer.data()), answer.size());
                socket->flush();
            } else if (accepted && receiver_ != nullptr) {
                // Posted before the answer, so success at the sender means queued, not handled.
                PostMessage(receiver_, frame.message, frame.wParam,
                            static_cast<intptr_t>(frame.lParam));
                frame.senderPid = static_cast<uint32_t>(::getpid());
                const auto answer = frame.Encode();
                socket->write(reinterpret_cast<const char*>(answer.data()), answer.size());
                socket->flush();
            } else {
                Log(QStringLiteral("[Instance] ignored message %1 from pid %2")
                        .arg(frame.message)
                        .arg(frame.senderPid));
            }
            // Pending answer bytes are still written before the socket closes. An ignored frame
            // gets just the close, which ends the sender's wait early.
            socket->disconnectFromServer();
        });
        // Bytes that came before the handler was connected may raise no further signal, so it is
        // run by hand.
        if (socket->bytesAvailable() > 0)
            Q_EMIT socket->readyRead();
    }
}

// One connection carries one frame, so a second call after Acquire() fails. The result is true
// only if the first instance echoes all three words. wParam must differ from kRefusedCode, or a
// plain echo would also read as a refusal.
bool SingleInstance::Send(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t timeoutMs) {
    refused_ = false;
    if (client_ == nullptr || client_->state() != QLocalSocket::ConnectedState)
        return false;
    InstanceFrame frame{message, wParam, lParam, static_cast<uint32_t>(::getpid())};
    const auto bytes = frame.Encode();
    client_->write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    client_->flush();
    constexpr qint64 need = static_cast<qint64>(InstanceFrame::kSize);
    WaitUntil(
        [this] {
            // A closed connection also ends the wait; the answer may already be buffered then, so
            // the bytes are checked below, not the state.
            return client_->bytesAvailable() >= need ||
                   client_->state() != QLocalSocket::ConnectedState;
        },
        timeoutMs);
    if (client_->bytesAvailable() < need)
        return false;
    std::array<uint8_t, InstanceFrame::kSize> answer{};
    client_->read(reinterpret_cast<char*>(answer.data()), InstanceFrame::kSize);
    const InstanceFrame reply = InstanceFrame::Decode(answer);
    refused_ = reply.message == message && reply.wParam == kRefusedCode;
    return reply.message == message && reply.wParam == wParam && reply.lParam == lParam;
}

bool SingleInstance::WaitForFirstToEnd(uint32_t timeoutMs) {
    if (firstPid_ <= 0)
        return true;
    if (ProcessEnded(pidFd_, firstPid_))
        return true;
    bool ended = false;
    // Declared after ended, so notifier and timer are destroyed first and no callback can write to
    // a dead variable.
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer poll;
    if (pidFd_ >= 0) {
        // A pidfd becomes readable when the process ends.
        notifier = std::make_unique<QSocketNotifier>(pidFd_, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [&ended] { ended = true; });
    } else {
        poll.setInterval(static_cast<int>(kRetryIntervalMs));
        connect(&poll, &QTimer::timeout, this,
                [this, &ended] { ended = ProcessEnded(-1, firstPid_); });
        poll.start();
    }
    return WaitUntil([&ended] { return ended; }, timeoutMs) || ProcessEnded(pidFd_, firstPid_);
}

// Asks with SIGTERM and allows 500 ms, then forces the end with SIGKILL and waits up to 1000 ms
// more. The outcome is not returned; WaitForFirstToEnd() can tell it.
void SingleInstance::TerminateFirst() {
    if (firstPid_ <= 0 || ProcessEnded(pidFd_, firstPid_))
        return;
    SignalProcess(pidFd_, firstPid_, SIGTERM);
    if (WaitForFirstToEnd(500))
        return;
    SignalProcess(pidFd_, firstPid_, SIGKILL);
    WaitForFirstToEnd(1000);
}

// The server goes before the lock, so a start that wins the lock does not meet a server about to
// close. Each member is reset, which lets the destructor repeat an earlier call.
void SingleInstance::Release() {
    if (server_ != nullptr) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (client_ != nullptr) {
        client_->abort();
        delete client_;
        client_ = nullptr;
    }
    if (pidFd_ >= 0) {
        ::close(pidFd_);
        pidFd_ = -1;
    }
    lock_.reset();
}

}  // namespace plat
