#include <gtest/gtest.h>
#include <QCoreApplication>

#include <cstdlib>

#include "../platform_x11/xvfb_server.h"
#include "platform/system/xkb_key_names.h"

namespace plat {
namespace {

// The X server's layout (us on a fresh Xvfb; uploading another one does not take there)
// wins over the environment's.
TEST(SessionKeyNamesTest, FollowsTheXServerLayout) {
    if (!XvfbServer::Available())
        GTEST_SKIP() << "no Xvfb";
    int argc = 1;
    char arg0[] = "tests_key_names";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    XvfbServer server;
    ASSERT_TRUE(server.Start());

    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    setenv("DISPLAY", server.Display().toLocal8Bit().constData(), 1);
    setenv("XKB_DEFAULT_LAYOUT", "de", 1);
    auto names = MakeSessionKeyNames();
    unsetenv("XKB_DEFAULT_LAYOUT");
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");

    EXPECT_EQ(names->LayoutKeyName(44, false), u"Z");
    EXPECT_EQ(names->LayoutKeyName(39, false), u";");
    EXPECT_EQ(names->LayoutKeyName(0x3B, false), u"");
}

}  // namespace
}  // namespace plat
