#pragma once
// The session's keyboard layout as the key names read it without a display: the
// environment's (XKB_DEFAULT_LAYOUT). DISPLAY is put back at the end.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class SessionLayout {
public:
    explicit SessionLayout(const char* layout) {
        if (const char* d = std::getenv("DISPLAY"))
            display_ = d;
        unsetenv("DISPLAY");
        Switch(layout);
    }
    ~SessionLayout() {
        unsetenv("XKB_DEFAULT_LAYOUT");
        if (display_)
            setenv("DISPLAY", display_->c_str(), 1);
    }
    void Switch(const char* layout) { setenv("XKB_DEFAULT_LAYOUT", layout, 1); }

private:
    std::optional<std::string> display_;
};

}  // namespace testsupport
