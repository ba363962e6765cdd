/*
 * Decodes the bitmaps of chosen pages on worker threads and hands each result out once. The
 * constructor reads the INI files on the calling thread, completes the job list and only then
 * starts the workers, which claim jobs through an atomic counter and answer through each job's
 * promise. TakeJob finds the job by path and waits on its future. The free functions reach the
 * instance held in the process state and return nullopt when there is none.
 */
#include "skin/skin_prefetch.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

#include "core/ini_file.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "skin/bitmap_loader.h"

namespace {

// The pictures the page loader decodes through LoadSkinLook.
constexpr const char* kLookKeys[] = {"Normal", "Over", "Down", "Disable", "Hide", "ColorMask"};
constexpr unsigned kMaxWorkers = 4;

bool IsJpeg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg";
}

struct PrefetchSlot {
    std::unique_ptr<SkinPrefetch> prefetch;
};

}  // namespace

SkinPrefetch::SkinPrefetch(const std::filesystem::path& folder,
                           const std::vector<std::string>& iniNames) {
    for (const std::string& iniName : iniNames) {
        const std::filesystem::path ini = plat::JoinRelative(folder, iniName);
        const auto text = plat::ReadTextFile(ini);
        // A page whose INI file cannot be read adds no jobs; the other pages still do.
        if (!text)
            continue;
        const core::IniFile parsed = core::IniFile::Parse(*text);
        for (const char* key : kLookKeys) {
            const std::string name = parsed.ReadString("SCREEN", key);
            if (name.empty())
                continue;
            // Picture names are relative to the INI file's own folder, which may lie below the
            // folder passed in.
            std::filesystem::path file = plat::JoinRelative(ini.parent_path(), name);
            if (IsJpeg(file))
                continue;
            const bool normal = std::string_view(key) == "Normal";
            const auto known = std::find_if(jobs_.begin(), jobs_.end(),
                                            [&](const Job& j) { return j.file == file; });
            if (known != jobs_.end()) {
                // A picture named twice is decoded once. If either use is a Normal picture the
                // pixels are made too, whichever came first.
                known->wantPixels = known->wantPixels || normal;
                continue;
            }
            Job& job = jobs_.emplace_back();
            job.file = std::move(file);
            job.wantPixels = normal;
            job.result = job.promise.get_future();
        }
        const std::string mask = parsed.ReadString("SCREEN", "Mask");
        if (!mask.empty()) {
            // Masks are not merged: two pages naming the same mask get a job each, and TakeMask
            // can then serve both.
            Job& job = jobs_.emplace_back();
            job.file = plat::JoinRelative(ini.parent_path(), mask);
            job.mask = true;
            job.result = job.promise.get_future();
        }
    }
    // hardware_concurrency may return 0, so at least two cores are assumed and one is left for the
    // calling thread. With 8 cores and 6 jobs, min(6, 7, 4) starts 4 workers; with no jobs none
    // start.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>({jobs_.size(), cores - 1, kMaxWorkers});
    // This must stay last: adding a job could move the others while a worker holds a reference to
    // one.
    for (std::size_t i = 0; i < count; ++i)
        workers_.emplace_back([this] { Work(); });
}

SkinPrefetch::~SkinPrefetch() {
    // A start that ends early (a second instance hands over and exits) does not wait
    // for pictures nobody will draw.
    stop_ = true;
    // A decode already running is finished first. The jobs must outlive the workers, so the join
    // comes before the members are destroyed.
    for (std::thread& t : workers_)
        t.join();
}

void SkinPrefetch::Work() {
    // Each increment yields a different index, so no two workers share a job and the jobs need no
    // lock.
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
        Job& job = jobs_[i];
        if (stop_) {
            // The promise is still answered, with an empty result, so that nobody waiting on the
            // future hangs.
            job.promise.set_value({});
            continue;
        }
        try {
            PrefetchedLook out;
            if (job.mask) {
                if (const auto bytes = plat::ReadWholeFile(job.file))
                    out.mask = DecodeBmp(*bytes);
            } else {
                out.look = LoadSkinLook(job.file);
                if (out.look && job.wantPixels)
                    out.pixels = out.look->ToBitmap();
            }
            job.promise.set_value(std::move(out));
        } catch (...) {
            // Out of memory in a worker: the loader decodes this one itself.
            job.promise.set_exception(std::current_exception());
        }
    }
}

std::optional<PrefetchedLook> SkinPrefetch::Take(const std::filesystem::path& file, int maxWidth,
                                                 int maxHeight) {
    // Jobs are decoded uncut, so a request with a size limit cannot be served from them.
    if (maxWidth != 0 || maxHeight != 0)
        return std::nullopt;
    return TakeJob(file, false);
}

std::optional<DecodedBmp> SkinPrefetch::TakeMask(const std::filesystem::path& file) {
    std::optional<PrefetchedLook> job = TakeJob(file, true);
    if (!job)
        return std::nullopt;
    return std::move(job->mask);
}

std::optional<PrefetchedLook> SkinPrefetch::TakeJob(const std::filesystem::path& file, bool mask) {
    for (Job& job : jobs_) {
        // Paths are compared as written, without resolving them, so the caller must build the path
        // the same way the constructor did.
        if (job.taken || job.mask != mask || job.file != file)
            continue;
        // A future gives its value only once, so the job is marked before get(), even if that
        // throws. The flag is a plain bool, so takers must not run at the same time.
        job.taken = true;
        try {
            return job.result.get();
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void InstallSkinPrefetch(std::unique_ptr<SkinPrefetch> prefetch) {
    // Replacing an earlier prefetch destroys it, which waits for its workers.
    ProcessState::Current().Slot<PrefetchSlot>().prefetch = std::move(prefetch);
}

void DropSkinPrefetch() {
    if (PrefetchSlot* slot = ProcessState::Current().Peek<PrefetchSlot>())
        slot->prefetch.reset();
}

std::optional<PrefetchedLook> TakePrefetchedLook(const std::filesystem::path& file, int maxWidth,
                                                 int maxHeight) {
    PrefetchSlot* slot = ProcessState::Current().Peek<PrefetchSlot>();
    if (slot == nullptr || !slot->prefetch)
        return std::nullopt;
    return slot->prefetch->Take(file, maxWidth, maxHeight);
}

// A mask that could not be decoded and one that was never prefetched both come back as nullopt.
std::optional<DecodedBmp> TakePrefetchedMask(const std::filesystem::path& file) {
    PrefetchSlot* slot = ProcessState::Current().Peek<PrefetchSlot>();
    if (slot == nullptr || !slot->prefetch)
        return std::nullopt;
    return slot->prefetch->TakeMask(file);
}
