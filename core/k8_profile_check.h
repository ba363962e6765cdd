#pragma once
// Whether a profile holds only values the mouse and the setting pages have. A file with
// the right size and checksum may still carry anything (made by hand, by another
// program, or at random); such a profile is not taken in, since Apply would write it to
// the mouse as it stands.
#include <optional>
#include <string>

#include "core/k8_profile.h"

namespace core {

// The first value of the profile that the mouse or the pages do not have, in words for
// the log ("DPI stage 3: index 130"); nothing for a profile that holds none.
std::optional<std::string> ImpossibleProfileValue(const ProfileImage& image);

}  // namespace core
