#pragma once
// The program's icons are .ico files, read through an image plugin. Finding that plugin
// among all of them and decoding take a few milliseconds, so a worker reads the files
// while the main thread goes on with the start.
#include <QIcon>
#include <QImage>
#include <filesystem>
#include <future>
#include <vector>

// The plugged and unplugged icons of the data folder.
std::filesystem::path PluggedIconFile(const std::filesystem::path& dataDir);
std::filesystem::path UnpluggedIconFile(const std::filesystem::path& dataDir);

// Every picture of an icon file, as QIcon would read it from that file.
std::vector<QImage> ReadIconImages(const std::filesystem::path& file);
QIcon IconFromImages(const std::vector<QImage>& images);

class IconPrefetch {
public:
    explicit IconPrefetch(std::vector<std::filesystem::path> files);
    ~IconPrefetch();  // waits for the worker
    IconPrefetch(const IconPrefetch&) = delete;
    IconPrefetch& operator=(const IconPrefetch&) = delete;

    // The icon of file, waiting for the worker; a file it was not given is read now.
    QIcon Take(const std::filesystem::path& file);

private:
    std::vector<std::filesystem::path> files_;
    std::future<std::vector<std::vector<QImage>>> read_;
    std::vector<std::vector<QImage>> images_;
    bool taken_ = false;
};
