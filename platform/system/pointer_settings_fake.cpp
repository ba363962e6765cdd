/*
 * Every getter and setter passes through Check() first, which ends the process unless the test has
 * called Allow(). After that, getters return the public fields as they stand and setters overwrite
 * them, so a test can seed and inspect values directly.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/system/pointer_settings.h"

namespace plat {

void FakePointerSettings::Check(const char* what) const {
    if (allowed_)
        return;
    std::fprintf(stderr, "FakePointerSettings::%s used by a test that did not allow it\n", what);
    std::abort();
}

std::optional<int> FakePointerSettings::Speed() {
    Check("Speed");
    return speed;
}
bool FakePointerSettings::SetSpeed(int value) {
    Check("SetSpeed");
    ++setCalls;
    // Stored without a range check, so the test sees exactly what the caller passed.
    speed = value;
    return true;
}
std::optional<bool> FakePointerSettings::Acceleration() {
    Check("Acceleration");
    return acceleration;
}
bool FakePointerSettings::SetAcceleration(bool on) {
    Check("SetAcceleration");
    ++setCalls;
    acceleration = on;
    return true;
}
std::optional<int> FakePointerSettings::DoubleClickTime() {
    Check("DoubleClickTime");
    return doubleClickTime;
}
bool FakePointerSettings::SetDoubleClickTime(int ms) {
    Check("SetDoubleClickTime");
    ++setCalls;
    doubleClickTime = ms;
    return true;
}

}  // namespace plat
