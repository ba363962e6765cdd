#pragma once
// Decoding the pictures of the pages shown first is most of what building those pages
// costs, and it needs nothing but the files. So it starts on worker threads before the
// rest of the program, and the page loader takes a picture from here when one was decoded
// for the same file and cut: the same picture, only earlier.
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "skin/bitmap_loader.h"
#include "skin/page_look.h"

// A picture as the page loader wants it: for a page's Normal picture also its pixels,
// which are what the page's work bitmap starts from.
struct PrefetchedLook {
    std::optional<PageLook> look;
    std::optional<Bitmap24> pixels;
    std::optional<DecodedBmp> mask;  // a window mask, decoded as the window shape reads it
};

class SkinPrefetch {
public:
    // Starts decoding the state pictures and window masks that these pages' INI files
    // (relative to folder) name, uncut. Bitmaps only: JPEG pictures go through Qt's plugins, which
    // want the application object, so they are left to the loader.
    SkinPrefetch(const std::filesystem::path& folder, const std::vector<std::string>& iniNames);
    ~SkinPrefetch();  // waits for the workers
    SkinPrefetch(const SkinPrefetch&) = delete;
    SkinPrefetch& operator=(const SkinPrefetch&) = delete;

    // The picture decoded for file with this cut, waiting while its decode still runs;
    // nullopt when it was not prefetched (the caller decodes it). Handed out once.
    std::optional<PrefetchedLook> Take(const std::filesystem::path& file, int maxWidth,
                                       int maxHeight);
    // The window mask decoded from file, as Take hands out a picture.
    std::optional<DecodedBmp> TakeMask(const std::filesystem::path& file);
    std::size_t JobCount() const { return jobs_.size(); }

private:
    struct Job {
        std::filesystem::path file;
        bool wantPixels = false;  // some page's Normal picture
        bool mask = false;        // a window mask: decoded as a bitmap, not as a picture
        std::promise<PrefetchedLook> promise;
        std::future<PrefetchedLook> result;
        bool taken = false;
    };
    void Work();
    std::optional<PrefetchedLook> TakeJob(const std::filesystem::path& file, bool mask);

    std::vector<Job> jobs_;  // fixed once the workers run
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

// The process's prefetch, kept in its process state; the page loader asks it.
void InstallSkinPrefetch(std::unique_ptr<SkinPrefetch> prefetch);
// Frees what nobody took, once start-up is over.
void DropSkinPrefetch();
std::optional<PrefetchedLook> TakePrefetchedLook(const std::filesystem::path& file, int maxWidth,
                                                 int maxHeight);
std::optional<DecodedBmp> TakePrefetchedMask(const std::filesystem::path& file);
