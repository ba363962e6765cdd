#include "platform/system/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"
#include "tests/support/short_temp_dir.h"
#include "tests/support/test_app.h"

namespace fs = std::filesystem;

namespace {

TEST(InstanceFrame, IsFourLittleEndianWords) {
    // Each word goes out lowest byte first: 1135 is 0x046F, so the frame starts 6F 04 00 00.
    plat::InstanceFrame f{1135, 0x5AD3, 0x4B38D1E5, 0x01020304};
    const auto b = f.Encode();
    const std::array<uint8_t, 16> want{0x6F, 0x04, 0,    0,    0xD3, 0x5A, 0, 0,
                                       0xE5, 0xD1, 0x38, 0x4B, 4,    3,    2, 1};
    EXPECT_EQ(b, want);
    const auto back = plat::InstanceFrame::Decode(b);
    EXPECT_EQ(back.message, 1135u);
    EXPECT_EQ(back.lParam, 0x4B38D1E5u);
    EXPECT_EQ(back.senderPid, 0x01020304u);
}

TEST(InstanceFileName, IsLowercaseWithDashes) {
    EXPECT_EQ(plat::InstanceFileName("QMX 800 Gaming Software Semaphore"),
              "qmx-800-gaming-software-semaphore");
    // A run of other characters becomes one dash and dashes at the ends are dropped. "../" leaves
    // nothing, so a fixed name stands in and the result cannot point out of the folder.
    EXPECT_EQ(plat::InstanceFileName(" a//b.."), "a-b");
    EXPECT_EQ(plat::InstanceFileName("../"), "instance");
}

// Gives each test its own runtime and state folders and restores the environment afterwards. The
// variables are process-wide, so a value left behind would change later tests.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old)
            saved_ = old;
        if (const char* state = std::getenv("XDG_STATE_HOME"))
            savedState_ = state;
        if (const char* home = std::getenv("HOME"))
            savedHome_ = home;
        // The pid keeps test processes that run at the same time apart; a leftover from an earlier
        // process with the same pid is removed first.
        dir_ = fs::temp_directory_path() / ("harrow-si-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::chmod(dir_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        state_ = ShortTempDir();
        ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        if (savedState_)
            ::setenv("XDG_STATE_HOME", savedState_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        // No unset branch as for the others: the tests here only ever remove HOME, so if it was
        // not set before, it is not set now.
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        fs::remove_all(dir_);
        fs::remove_all(state_);
    }
    fs::path dir_, state_;
    std::optional<std::string> saved_, savedState_, savedHome_;
};

TEST_F(RuntimeDir, UsesAPrivateRuntimeDirAndRefusesAnOpenOne) {
    // The "?" stands for no folder, so an empty result fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(plat::InstanceDir().value_or("?"), dir_);
    ::chmod(dir_.c_str(), 0777);
    const auto fallback = plat::InstanceDir();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(*fallback, state_ / "harrow800" / "run");
    // The parent counts as well: whoever may write there could swap the "run" folder for another.
    // lstat looks at the entry itself, not at what a link leads to.
    for (const fs::path& d : {*fallback, fallback->parent_path()}) {
        struct stat st {};
        ASSERT_EQ(::lstat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
        EXPECT_EQ(st.st_uid, ::geteuid()) << d;
    }
}

// The fallback is a real private folder of ours. What holds its name otherwise (a link,
// a file, another user's folder) is left alone and the next name is taken; every start
// takes the same one.
TEST_F(RuntimeDir, TheFallbackIsARealPrivateFolderOfOursAndNothingElse) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path app = state_ / "harrow800";
    const fs::path elsewhere = state_ / "elsewhere";
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* name;
        std::function<void()> plant;
        fs::path expected;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link to a private folder",
         [&] {
             fs::create_directories(app);
             fs::create_directories(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             fs::create_symlink(elsewhere, app / "run");
         },
         app / "run.1", false},
        {"a file",
         [&] {
             fs::create_directories(app);
             std::ofstream(app / "run") << "x";
         },
         app / "run.1", false},
        {"an older folder of ours that others could look into",
         [&] {
             fs::create_directories(app / "run");
             ::chmod((app / "run").c_str(), 0755);
         },
         app / "run", false},
        {"an older folder of ours that others could write into",
         [&] {
             fs::create_directories(app / "run");
             ::chmod((app / "run").c_str(), 0777);
         },
         app / "run.1", false},
        {"the program's folder open to all",
         [&] {
             fs::create_directories(app);
             ::chmod(app.c_str(), 0777);
         },
         state_ / "harrow800.1" / "run", false},
        {"another user's folder, open to all",
         [&] {
             fs::create_directories(app / "run");
             ::chmod((app / "run").c_str(), 0777);
             ::chown((app / "run").c_str(), kOther, kOther);
         },
         app / "run.1", true},
        {"another user's folder for the program",
         [&] {
             fs::create_directories(app);
             ::chmod(app.c_str(), 0777);
             ::chown(app.c_str(), kOther, kOther);
         },
         state_ / "harrow800.1" / "run", true},
        {"the first two names taken",
         [&] {
             fs::create_directories(app);
             std::ofstream(app / "run") << "x";
             fs::create_directories(app / "run.1");
             ::chown((app / "run.1").c_str(), kOther, kOther);
         },
         app / "run.2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        fs::remove_all(state_);
        fs::create_directories(state_);
        c.plant();
        std::string why;
        EXPECT_EQ(plat::InstanceDir(&why).value_or("?"), c.expected) << why;
        EXPECT_EQ(plat::InstanceDir().value_or("?"), c.expected) << "the same for every start";
        for (const fs::path& d : {c.expected, c.expected.parent_path()}) {
            struct stat st {};
            ASSERT_EQ(::lstat(d.c_str(), &st), 0) << d;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << d;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
            EXPECT_EQ(st.st_uid, ::geteuid()) << d;
        }
    }
    ::unsetenv("HOME");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_FALSE(plat::InstanceDir().has_value()) << "no home, no guard";
}

// Another local user made the name a /tmp fallback would use, open to all: with no
// runtime folder the instances still find each other, in our own state folder.
TEST_F(RuntimeDir, AFolderTakenFirstInTmpDoesNotMatter) {
    const fs::path taken = fs::path("/tmp") / ("harrow800-" + std::to_string(::geteuid()));
    // False also when the name exists already; then its rights and owner are left alone and it is
    // not removed at the end.
    const bool made = ::mkdir(taken.c_str(), 0777) == 0;
    if (made) {
        ::chmod(taken.c_str(), 0777);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
        }
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    {
        plat::SingleInstance first("Taken Tmp");
        ASSERT_EQ(first.Acquire(), plat::SingleInstance::Role::First);
        EXPECT_EQ(first.SocketPath().parent_path(), state_ / "harrow800" / "run");
        plat::SingleInstance second("Taken Tmp");
        EXPECT_EQ(second.Acquire(), plat::SingleInstance::Role::Second);
        EXPECT_EQ(second.FirstPid(), ::getpid());
    }
    if (made)
        ::rmdir(taken.c_str());
}

TEST_F(RuntimeDir, ALongStateFolderGetsAShortSocketName) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // Makes the plain socket path too long: 56 characters for this folder with its slash, 15 for
    // "/harrow800/run/", 36 for the name and 7 for ".socket" are 114, before the state folder
    // itself is counted. On Linux sun_path holds 108 bytes.
    const fs::path deep = state_ / std::string(55, 's');
    ::setenv("XDG_STATE_HOME", deep.c_str(), 1);
    plat::SingleInstance first("A Name Of Some Length For The Socket");
    ASSERT_EQ(first.Acquire(), plat::SingleInstance::Role::First);
    EXPECT_EQ(first.SocketPath().parent_path(), deep / "harrow800" / "run");
    // Strictly less, which leaves room for the terminating null.
    EXPECT_LT(first.SocketPath().string().size(), sizeof(sockaddr_un::sun_path));
    plat::SingleInstance second("A Name Of Some Length For The Socket");
    EXPECT_EQ(second.Acquire(), plat::SingleInstance::Role::Second);
    // A shortened name must still depend on the instance's name, or this one would meet the first
    // one's socket and become Second.
    plat::SingleInstance other("Another Name Of Some Length For A Socket");
    EXPECT_EQ(other.Acquire(), plat::SingleInstance::Role::First) << "names stay apart";
}

TEST_F(RuntimeDir, ARuntimeDirTooLongForASocketPathIsPassedOver) {
    const fs::path deep = dir_ / std::string(60, 'd');
    fs::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // The same folder is taken with 10 as second argument and passed over with 40. Below /tmp with
    // a five-digit pid it is 81 characters long, so 10 more fit into 108 bytes and 40 more do not.
    EXPECT_EQ(plat::InstanceDir(nullptr, 10).value_or("?"), deep);
    const auto standIn = plat::InstanceDir(nullptr, 40).value_or("?").string();
    const std::string prefix = (state_ / "harrow800" / "run-").string();
    EXPECT_EQ(standIn.substr(0, prefix.size()), prefix);
    // Two starts work the folder out independently and must arrive at the same one to meet.
    EXPECT_EQ(plat::InstanceDir(nullptr, 40).value_or("?"), standIn) << "stable for one folder";
    const fs::path deeper = dir_ / std::string(61, 'd');
    fs::create_directories(deeper);
    ::chmod(deeper.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", deeper.c_str(), 1);
    EXPECT_NE(plat::InstanceDir(nullptr, 40).value_or("?"), standIn)
        << "another runtime folder has a stand-in of its own";
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    plat::SingleInstance first("A Name Of Some Length For The Socket");
    EXPECT_EQ(first.Acquire(), plat::SingleInstance::Role::First);
    plat::SingleInstance second("A Name Of Some Length For The Socket");
    EXPECT_EQ(second.Acquire(), plat::SingleInstance::Role::Second);
}

// Counts what is handed on and keeps the latest message, so that a dropped or refused one shows as
// an unchanged count.
class Inbox : public plat::MessageReceiver {
public:
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        ++count;
        lastMessage = message;
        lastW = wParam;
        lastL = lParam;
        return true;
    }
    int count = 0;
    uint32_t lastMessage = 0;
    uintptr_t lastW = 0;
    intptr_t lastL = 0;
};

TEST_F(RuntimeDir, SecondInstanceReachesTheFirst) {
    Inbox inbox;
    plat::SingleInstance first("Test Instance");
    ASSERT_EQ(first.Acquire(), plat::SingleInstance::Role::First);
    // The list names the messages that may be handed on; 1138, sent further down, is not among
    // them.
    first.SetReceiver(&inbox, {1137});
    struct stat st {};
    ASSERT_EQ(::stat(first.SocketPath().c_str(), &st), 0);
    // 077 covers the rights of group and others, which must all be clear.
    EXPECT_EQ(st.st_mode & 077, 0u) << "socket must be owner-only";

    plat::SingleInstance second("Test Instance");
    ASSERT_EQ(second.Acquire(), plat::SingleInstance::Role::Second);
    EXPECT_EQ(second.FirstPid(), ::getpid());
    EXPECT_TRUE(second.Send(1137, 7, 0x80000001u, 2000));
    ASSERT_TRUE(plat::WaitUntil([&] { return inbox.count == 1; }, 2000));
    EXPECT_EQ(inbox.lastW, 7u);
    // The 32-bit value is widened without its sign: on a 64-bit system 0x80000001 arrives as
    // 2147483649, not as a negative number.
    EXPECT_EQ(inbox.lastL, static_cast<intptr_t>(0x80000001u));

    // Messages the first instance does not accept are not handed on.
    plat::SingleInstance third("Test Instance");
    ASSERT_EQ(third.Acquire(), plat::SingleInstance::Role::Second);
    EXPECT_FALSE(third.Send(1138, 1, 2, 500));  // answered: the first has decided
    // Runs the loop once, so that a message handed on by mistake would be counted before the
    // check.
    plat::ProcessMessages();
    EXPECT_EQ(inbox.count, 1);
}

TEST_F(RuntimeDir, ARefusedCloseIsNotHandedOnAndTheSenderHearsIt) {
    Inbox inbox;
    bool busy = true;
    plat::SingleInstance first("Test Instance");
    ASSERT_EQ(first.Acquire(), plat::SingleInstance::Role::First);
    first.SetReceiver(&inbox, {1135});
    // Captures busy by reference, so clearing it below changes the answer without a new callback.
    first.SetRefusal([&](uint32_t message) { return busy && message == 1135; });

    plat::SingleInstance second("Test Instance");
    ASSERT_EQ(second.Acquire(), plat::SingleInstance::Role::Second);
    EXPECT_FALSE(second.Send(1135, 1, 2, 2000));
    // Send is false for a message that is not accepted, too; this tells that the first instance
    // refused.
    EXPECT_TRUE(second.LastSendRefused());
    // Nothing is awaited here; the 50 ms give a wrongly forwarded message time to show up.
    plat::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(inbox.count, 0);

    busy = false;
    plat::SingleInstance third("Test Instance");
    ASSERT_EQ(third.Acquire(), plat::SingleInstance::Role::Second);
    EXPECT_TRUE(third.Send(1135, 1, 2, 2000));
    EXPECT_FALSE(third.LastSendRefused());
    EXPECT_TRUE(plat::WaitUntil([&] { return inbox.count == 1; }, 2000));
}

TEST_F(RuntimeDir, AStaleSocketIsTakenOver) {
    // What a killed instance leaves: a socket file that nobody serves.
    const fs::path path = dir_ / "stale.socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // bind creates the file, and closing the descriptor does not delete it. Without a listen call,
    // nobody ever answers there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));

    // "Stale" becomes "stale" plus ".socket", the path bound above.
    plat::SingleInstance next("Stale");
    EXPECT_EQ(next.Acquire(), plat::SingleInstance::Role::First);
    // Shows that the takeover left a socket that is really served, not just a replaced file.
    plat::SingleInstance other("Stale");
    EXPECT_EQ(other.Acquire(), plat::SingleInstance::Role::Second);
}

}  // namespace
