// The test program doubles as the X client the typing test types into.
#include <gtest/gtest.h>

#include <cstring>

int RunLineEditClient(int argc, char** argv);
int RunCaptureClient(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--line-edit-client") == 0)
        return RunLineEditClient(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--capture-client") == 0)
        return RunCaptureClient(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
