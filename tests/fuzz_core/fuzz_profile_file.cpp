// Any bytes as a ".K8" profile file or an imported profile: a file of the right size and
// checksum is taken and written back byte for byte; anything else is not taken. A taken
// profile can be prepared for the mouse and then carries a right checksum; one whose
// values the import check accepts is still accepted once prepared.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/k8_profile.h"
#include "core/k8_profile_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using core::ProfileImage;
    // An odd first byte makes the rest a file of the right size and checksum, so that
    // inputs reach the profile decoder and not only the outer checks.
    std::vector<uint8_t> file(data, data + size);
    const bool shaped = size > 0 && (data[0] & 1) != 0;
    if (shaped) {
        file.erase(file.begin());
        file.resize(ProfileImage::kSize, 0);
        const auto body = std::span<const uint8_t>(file).first(ProfileImage::kChecksumOffset);
        core::PutU16LE(file, ProfileImage::kChecksumOffset,
                       core::Checksum16(body, ProfileImage::kChecksumStart));
    }
    auto image = ProfileImage::FromFileBytes(file);
    if ((shaped && !image) || (image && file.size() != ProfileImage::kSize))
        std::abort();
    if (!image)
        return 0;
    const auto again = image->Encode();
    if (!std::equal(again.begin(), again.end(), file.begin(), file.end()))
        std::abort();
    (void)core::TextOf(image->name);
    (void)core::TextOf(image->linkedPath);
    const bool possible = !core::ImpossibleProfileValue(*image);
    image->PrepareForDevice();
    if (!image->ChecksumOk())
        std::abort();
    if (possible && core::ImpossibleProfileValue(*image))
        std::abort();
    return 0;
}
