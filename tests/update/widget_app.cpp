// The update tests build windows over the device rig, whose own application object is a
// core one: the widget application comes first, for every test of the program.
#include <gtest/gtest.h>

#include "tests/support/test_app.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { TestApp(); }
};

const auto* const kWidgetApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
