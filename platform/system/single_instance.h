#pragma once
// One running instance per user. The first start holds a lock file and serves a local
// socket in a folder only the user can enter; a later start connects to that socket,
// hands over one (message, wParam, lParam) frame and ends. Connections from another
// user are refused.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace plat {

class InstanceLock;
class MessageReceiver;

// The frame on the socket: four little-endian 32-bit words. The first instance answers
// every accepted frame with the same words and its own pid as the last one.
struct InstanceFrame {
    static constexpr std::size_t kSize = 16;
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    uint32_t senderPid = 0;

    std::array<uint8_t, kSize> Encode() const;
    static InstanceFrame Decode(std::span<const uint8_t, kSize> bytes);
};

// "QMX 800 Gaming Software Semaphore" -> "qmx-800-gaming-software-semaphore".
std::string InstanceFileName(std::string_view name);

// $XDG_RUNTIME_DIR when it is absolute, ours and closed to others, and short enough for
// a socket path with a file name of fileNameLength characters; else a 0700 folder of our
// own in the user's state folder ($XDG_STATE_HOME/harrow800/run, or run-HASH for a
// runtime folder that is only too long). Where another user took one of those names,
// others could write into it, or something other than a folder of ours holds it, the next
// of NAME.1 ... NAME.7 is used.
// Nothing when neither can be trusted.
std::optional<std::filesystem::path> InstanceDir(std::string* why = nullptr,
                                                 std::size_t fileNameLength = 0);

// The socket's file name in dir: NAME.socket, or a short hashed one where the whole path
// would be too long for a socket address. Both starts work it out the same way.
constexpr std::size_t kShortSocketNameLength = 16;  // "i" + 8 hex digits + ".socket"
std::string SocketFileName(const std::filesystem::path& dir, const std::string& fileName);

class SingleInstance : public QObject {
public:
    using LogFn = std::function<void(const QString&)>;
    enum class Role {
        First,      // this process is the running instance and serves the socket
        Second,     // another instance runs; Send() reaches it
        Unguarded,  // no safe folder or lock: runs as first without a server
    };

    explicit SingleInstance(std::string_view name, LogFn log = {});
    ~SingleInstance() override;

    Role Acquire();
    Role role() const { return role_; }

    // First: frames whose message is in `accepted` are posted to receiver.
    void SetReceiver(MessageReceiver* receiver, std::vector<uint32_t> accepted);
    // First: while refuse(message) is true such a frame is not posted; the sender hears
    // that it was refused (a firmware update must not be ended from outside).
    void SetRefusal(std::function<bool(uint32_t message)> refuse) { refuse_ = std::move(refuse); }

    // Second: sends one frame and waits (event loop) up to timeoutMs for the answer.
    bool Send(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t timeoutMs);
    // Second: the last Send was answered with a refusal.
    bool LastSendRefused() const { return refused_; }
    static constexpr uint32_t kRefusedCode = 0xFFFFFFFFu;
    // Second: pid of the running instance (from the socket peer credentials), or 0.
    int64_t FirstPid() const { return firstPid_; }
    // Second: waits up to timeoutMs for the running instance's process to end.
    bool WaitForFirstToEnd(uint32_t timeoutMs);
    // Second: ends the running instance by force (SIGTERM, then SIGKILL).
    void TerminateFirst();

    // Closes the server and frees the lock (also done by the destructor).
    void Release();

    std::filesystem::path SocketPath() const { return socketPath_; }

private:
    bool ConnectToFirst();
    void OnNewConnection();
    void Log(const QString& line) const;

    std::string fileName_;
    LogFn log_;
    Role role_ = Role::Unguarded;
    std::filesystem::path socketPath_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
    QLocalSocket* client_ = nullptr;
    int64_t firstPid_ = 0;
    int pidFd_ = -1;
    MessageReceiver* receiver_ = nullptr;
    std::vector<uint32_t> accepted_;
    std::function<bool(uint32_t)> refuse_;
    bool refused_ = false;
};

}  // namespace plat
