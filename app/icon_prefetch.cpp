/*
 * Reads icon files on a worker thread and builds the icons on the thread that calls Take. The
 * worker starts in the constructor, and the first Take waits for it and keeps its result. Pictures
 * are stored in the order of files_, so a file's position finds them. They stay QImage until then
 * because QPixmap belongs to the GUI thread.
 */
#include "app/icon_prefetch.h"

#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <system_error>

std::filesystem::path PluggedIconFile(const std::filesystem::path& dataDir) {
    return dataDir / "Icon.ico";
}

std::filesystem::path UnpluggedIconFile(const std::filesystem::path& dataDir) {
    return dataDir / "IconUnplug.ico";
}

std::vector<QImage> ReadIconImages(const std::filesystem::path& file) {
    std::vector<QImage> images;
    std::error_code ec;
    // A missing or empty file gives no pictures, and so a null icon.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return images;
    // An .ico holds one picture per size, each read after a jump to it.
    constexpr std::size_t kMostPictures = 64;
    QImageReader reader(QString::fromStdString(file.string()));
    while (images.size() < kMostPictures) {
        QImage image = reader.read();
        if (image.isNull())
            break;
        images.push_back(std::move(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return images;
}

QIcon IconFromImages(const std::vector<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

IconPrefetch::IconPrefetch(std::vector<std::filesystem::path> files) : files_(std::move(files)) {
    // The worker gets its own copy of the list and touches no member of the object.
    read_ = std::async(std::launch::async, [files = files_] {
        std::vector<std::vector<QImage>> all;
        for (const std::filesystem::path& file : files)
            all.push_back(ReadIconImages(file));
        return all;
    });
}

IconPrefetch::~IconPrefetch() {
    // After Take has fetched the result the future is no longer valid, and waiting on it would be
    // undefined.
    if (read_.valid())
        read_.wait();
}

QIcon IconPrefetch::Take(const std::filesystem::path& file) {
    if (!taken_ && read_.valid()) {
        taken_ = true;
        try {
            images_ = read_.get();
        } catch (...) {
            // Out of memory in the worker: each file is read again below.
        }
    }
    const auto at = std::find(files_.begin(), files_.end(), file);
    // The size test covers a failed worker: images_ is then empty and the file is read here.
    if (at == files_.end() || static_cast<std::size_t>(at - files_.begin()) >= images_.size())
        return IconFromImages(ReadIconImages(file));
    return IconFromImages(images_[static_cast<std::size_t>(at - files_.begin())]);
}
