// The test program doubles as the tray program the desktop-tray test looks at.
#include <gtest/gtest.h>

#include <cstring>

int RunTrayClient(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--tray-client") == 0)
        return RunTrayClient(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
