/*
 * Connects libfuse's low-level callbacks to ServedFile objects, with a Qt socket notifier in place
 * of libfuse's own loop. Mount creates the session and the notifier; from then on a readable
 * session descriptor makes OnReadable take one request and hand it to a FuseOps callback, which
 * finds the server through the request's user data. Two maps carry the state: entries_ decides
 * which names can be looked up, listed and opened, while open_ ties a file handle to its file, so
 * calls on an open descriptor do not depend on the folder. Unmount tears this down in a fixed
 * order, because late replies need a live session.
 */
#include "tests/kernel_nodes/fuse_server.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kernelnodes {

struct FuseOps {
    static FuseServer* Self(fuse_req_t req) {
        return static_cast<FuseServer*>(fuse_req_userdata(req));
    }

    static struct stat Attr(fuse_ino_t ino) {
        struct stat st {};
        st.st_ino = ino;
        st.st_uid = ::getuid();
        st.st_gid = ::getgid();
        if (ino == FUSE_ROOT_ID) {
            st.st_mode = S_IFDIR | 0755;
            st.st_nlink = 2;
        } else {
            // A regular file, since opening a character device inode would make the kernel go to
            // the driver behind its device number instead of asking this server. The size stays 0;
            // reads still arrive because Open sets direct_io.
            st.st_mode = S_IFREG | 0666;
            st.st_nlink = 1;
        }
        return st;
    }

    static void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
        FuseServer* s = Self(req);
        if (parent == FUSE_ROOT_ID) {
            for (const auto& [ino, e] : s->entries_) {
                if (e.name == name) {
                    fuse_entry_param p{};
                    p.ino = ino;
                    p.attr = Attr(ino);
                    // No caching: a removed node must be gone for the next open.
                    p.attr_timeout = 0;
                    p.entry_timeout = 0;
                    fuse_reply_entry(req, &p);
                    return;
                }
            }
        }
        fuse_reply_err(req, ENOENT);
    }

    // A removed file still open answers too: fstat keeps working on its descriptor.
    static void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
        const struct stat st = Attr(ino);
        fuse_reply_attr(req, &st, 0);
    }

    // The offset stored with an entry is its 1-based position, and the kernel passes back the last
    // one it consumed. With three entries, off 0 yields positions 1 to 3; the next call comes with
    // off 3, skips them all and sends an empty buffer, which means the end.
    static void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
        if (ino != FUSE_ROOT_ID) {
            fuse_reply_err(req, ENOTDIR);
            return;
        }
        FuseServer* s = Self(req);
        std::vector<char> out(size);
        std::size_t used = 0;
        off_t index = 0;
        for (const auto& [entryIno, e] : s->entries_) {
            ++index;
            if (index <= off)
                continue;
            struct stat st = Attr(entryIno);
            // Returns the space the entry needs even when it does not fit, and then writes
            // nothing, so the entry is left for the next call.
            const std::size_t n =
                fuse_add_direntry(req, out.data() + used, size - used, e.name.c_str(), &st, index);
            if (n > size - used)
                break;
            used += n;
        }
        fuse_reply_buf(req, out.data(), used);
    }

    static void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
        FuseServer* s = Self(req);
        auto it = s->entries_.find(ino);
        if (it == s->entries_.end()) {
            fuse_reply_err(req, ENOENT);
            return;
        }
        // Taken before the file is asked, so a refused open uses up its number and no two opens
        // share one.
        const uint64_t fh = s->nextFh_++;
        if (const int r = it->second.file->Open(fh, fi->flags); r < 0) {
            fuse_reply_err(req, -r);
            return;
        }
        // This reference keeps the file alive after Remove() has dropped its entry, until Release.
        s->open_[fh] = it->second.file;
        fi->fh = fh;
        // One read or write call per system call, at no file position.
        fi->direct_io = 1;
        fi->nonseekable = 1;
        fi->keep_cache = 0;
        // A failed reply means the open was interrupted and the kernel will send no release for
        // this handle, so it has to be undone here.
        if (fuse_reply_open(req, fi) != 0) {
            s->open_[fh]->Release(fh);
            s->open_.erase(fh);
        }
    }

    // Looks up by handle, not by inode, which is how a removed file stays reachable. The pointer
    // is borrowed from open_ and holds only until that handle is released.
    static ServedFile* FileOf(fuse_req_t req, fuse_file_info* fi) {
        FuseServer* s = Self(req);
        auto it = s->open_.find(fi->fh);
        return it != s->open_.end() ? it->second.get() : nullptr;
    }

    static void Release(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
        FuseServer* s = Self(req);
        if (auto it = s->open_.find(fi->fh); it != s->open_.end()) {
            // The copy keeps the file alive through its own Release(): for a file already removed
            // from the folder, the erase below may drop the last other reference.
            auto file = it->second;
            s->open_.erase(it);
            file->Release(fi->fh);
        }
        fuse_reply_err(req, 0);
    }

    // Sent for each close() of a descriptor, so after dup() or fork() it can come several times
    // for one open. Only Release ends the handle's state.
    static void Flush(fuse_req_t req, fuse_ino_t, fuse_file_info*) { fuse_reply_err(req, 0); }

    static void Read(fuse_req_t req, fuse_ino_t, size_t size, off_t, fuse_file_info* fi) {
        if (ServedFile* f = FileOf(req, fi))
            f->Read(req, fi->fh, size, fi->flags);
        else
            fuse_reply_err(req, EBADF);
    }

    // The bytes at buf are valid only during this call; a file that needs them later must copy
    // them.
    static void Write(fuse_req_t req, fuse_ino_t, const char* buf, size_t size, off_t,
                      fuse_file_info* fi) {
        if (ServedFile* f = FileOf(req, fi))
            f->Write(req, fi->fh, reinterpret_cast<const uint8_t*>(buf), size);
        else
            fuse_reply_err(req, EBADF);
    }

    static void Ioctl(fuse_req_t req, fuse_ino_t, unsigned int cmd, void*, fuse_file_info* fi,
                      unsigned flags, const void* in, size_t inSize, size_t outSize) {
        // A 32-bit caller on a 64-bit kernel may lay out its structures differently, so its ioctls
        // are refused before a file sees them.
        if (flags & FUSE_IOCTL_COMPAT) {
            fuse_reply_err(req, ENOSYS);
            return;
        }
        if (ServedFile* f = FileOf(req, fi))
            f->Ioctl(req, fi->fh, cmd, in, inSize, outSize);
        else
            fuse_reply_err(req, EBADF);
    }

    static void Poll(fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* ph) {
        if (ServedFile* f = FileOf(req, fi)) {
            f->Poll(req, fi->fh, ph);
        } else {
            // No file takes ownership of the handle here, so it must be destroyed or it would
            // leak.
            if (ph != nullptr)
                fuse_pollhandle_destroy(ph);
            fuse_reply_err(req, EBADF);
        }
    }
};

FuseServer::FuseServer() = default;

FuseServer::~FuseServer() {
    Unmount();
}

bool FuseServer::Mount(const std::string& folder, std::string* error) {
    static const fuse_lowlevel_ops ops = [] {
        fuse_lowlevel_ops o{};
        o.lookup = FuseOps::Lookup;
        o.getattr = FuseOps::GetAttr;
        o.readdir = FuseOps::ReadDir;
        o.open = FuseOps::Open;
        o.release = FuseOps::Release;
        o.flush = FuseOps::Flush;
        o.read = FuseOps::Read;
        o.write = FuseOps::Write;
        o.ioctl = FuseOps::Ioctl;
        o.poll = FuseOps::Poll;
        return o;
    }();
    const char* argv[] = {"harrow-test-nodes"};
    fuse_args args = FUSE_ARGS_INIT(1, const_cast<char**>(argv));
    // The session keeps `this` as user data for FuseOps::Self, so the server must stay at its
    // address while the session lives.
    session_ = fuse_session_new(&args, &ops, sizeof ops, this);
    fuse_opt_free_args(&args);
    if (session_ == nullptr) {
        *error = "fuse_session_new failed";
        return false;
    }
    if (fuse_session_mount(session_, folder.c_str()) != 0) {
        *error = "cannot mount a FUSE file system on " + folder;
        fuse_session_destroy(session_);
        // Cleared so that Unmount(), which the destructor also runs, does not destroy the session
        // a second time.
        session_ = nullptr;
        return false;
    }
    mounted_ = true;
    // The notifier belongs to the calling thread, which must run a Qt event loop or no request is
    // ever answered.
    notifier_ = std::make_unique<QSocketNotifier>(fuse_session_fd(session_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { OnReadable(); });
    return true;
}

void FuseServer::OnReadable() {
    if (session_ == nullptr)
        return;
    const int r = fuse_session_receive_buf(session_, &buffer_);
    // Nothing was received; the notifier stays enabled and fires again when a request is there.
    if (r == -EINTR || r == -EAGAIN)
        return;
    // Zero means the session has ended, a negative value that reading failed. The descriptor may
    // stay readable in that state, so the notifier is switched off to keep the event loop from
    // spinning.
    if (r <= 0 || fuse_session_exited(session_)) {
        notifier_->setEnabled(false);
        return;
    }
    fuse_session_process_buf(session_, &buffer_);
}

void FuseServer::Unmount() {
    // Goes first so that no new request arrives during the teardown. A second call finds nothing
    // left to undo.
    notifier_.reset();
    // Files answer what they still hold while the session can carry it.
    for (auto& [fh, file] : open_)
        file->Release(fh);
    open_.clear();
    // Dropping the entries may destroy files, and their destructors may still answer requests, so
    // this too comes before the session is destroyed.
    entries_.clear();
    if (session_ != nullptr) {
        if (mounted_)
            fuse_session_unmount(session_);
        mounted_ = false;
        fuse_session_destroy(session_);
        session_ = nullptr;
    }
    // libfuse allocates this memory on the first receive and reuses it for later ones; freeing it
    // is left to the owner of the buffer.
    std::free(buffer_.mem);
    buffer_ = {};
}

void FuseServer::Add(const std::string& name, std::shared_ptr<ServedFile> file) {
    // Keeps names unique, which lets Remove() stop at its first match. The replacement gets a
    // fresh inode number, so descriptors open on the old file are not mixed up with it.
    Remove(name);
    entries_[nextIno_++] = Entry{name, std::move(file)};
}

void FuseServer::Remove(const std::string& name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.name == name) {
            entries_.erase(it);
            return;
        }
    }
}

}  // namespace kernelnodes
