#pragma once
// A flat FUSE folder of device-like files, served from one thread's event loop: every
// request is answered on that thread, so the files' state needs no locks. A file that is
// removed vanishes from the folder at once while descriptors already open on it keep
// reaching it, as with a device node that udev deletes.
#include <fuse_lowlevel.h>

#include <QSocketNotifier>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kernelnodes {

// One served file. Each call answers its request, now or later (a blocking read).
class ServedFile {
public:
    virtual ~ServedFile() = default;
    // 0 or a negative errno.
    virtual int Open(uint64_t fh, int flags) = 0;
    virtual void Release(uint64_t fh) = 0;
    virtual void Read(fuse_req_t req, uint64_t fh, std::size_t size, int flags) = 0;
    virtual void Write(fuse_req_t req, uint64_t fh, const uint8_t* data, std::size_t size) = 0;
    // Restricted ioctls only: the kernel copies _IOC_SIZE bytes in and out by the
    // direction in the number.
    virtual void Ioctl(fuse_req_t req, uint64_t fh, unsigned cmd, const void* in,
                       std::size_t inSize, std::size_t outSize) = 0;
    // ph, when not null, is the file's to keep and notify (or destroy).
    virtual void Poll(fuse_req_t req, uint64_t fh, fuse_pollhandle* ph) = 0;
};

class FuseServer {
public:
    FuseServer();
    ~FuseServer();
    FuseServer(const FuseServer&) = delete;
    FuseServer& operator=(const FuseServer&) = delete;

    // On the thread whose event loop serves the mount.
    bool Mount(const std::string& folder, std::string* error);
    void Unmount();
    void Add(const std::string& name, std::shared_ptr<ServedFile> file);
    void Remove(const std::string& name);

private:
    struct Entry {
        std::string name;
        std::shared_ptr<ServedFile> file;
    };
    friend struct FuseOps;
    void OnReadable();

    fuse_session* session_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    fuse_buf buffer_{};
    bool mounted_ = false;
    std::map<fuse_ino_t, Entry> entries_;  // present in the folder
    std::map<uint64_t, std::shared_ptr<ServedFile>> open_;
    fuse_ino_t nextIno_ = 2;
    uint64_t nextFh_ = 1;
};

}  // namespace kernelnodes
