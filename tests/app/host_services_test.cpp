/*
 * Checks the services through which the rest of the program reaches the main window, the status
 * display, the device list and the debug log. Small fakes write down the calls they get, and the
 * tests compare those records, so values and order are both checked. The fixture registers a fake
 * window before each test. Posted messages reach it only once the event loop runs, so tests that
 * expect one must pump events first.
 */
#include "host/host_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/instance_messages.h"
#include "host/process_state.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"
#include "tests/support/test_app.h"

namespace {

// Is both the window and the receiver of its posted messages, so one object shows what was called
// directly and what came through the queue.
class FakeWindow : public HostWindow, public plat::MessageReceiver {
public:
    plat::MessageReceiver* MessageTarget() override { return this; }
    QRect Bounds() const override { return QRect(1, 2, 3, 4); }
    bool IsVisible() const override { return true; }
    QString MainFontName() const override { return "Arial"; }
    int MainFontCharset() const override { return 1; }
    void BusyLockChanged(bool locked) override { lockEvents.push_back(locked); }
    void CloseSkinPopups() override { ++popupCloses; }
    plat::BalloonHint* BalloonHint() override { return nullptr; }
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        posted.push_back({message, wParam, lParam});
        return true;
    }

    std::vector<bool> lockEvents;
    int popupCloses = 0;
    struct Msg {
        uint32_t m;
        uintptr_t w;
        intptr_t l;
    };
    std::vector<Msg> posted;
};

class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        SetHostWindow(&window_);
    }
    // Built with the fixture, so it is in place before SetUp registers the window.
    ScopedProcessState state_;
    FakeWindow window_;
};

TEST_F(HostServices, BusyLockActsOnlyOnTheOutermostPair) {
    SetMainFormEnabled(false);
    SetMainFormEnabled(false);
    EXPECT_FALSE(IsMainFormEnabled());
    SetMainFormEnabled(true);
    // Two locks and one unlock have run, yet the window has heard of a single lock; the unlock
    // event comes with the second unlock.
    EXPECT_EQ(window_.lockEvents, std::vector<bool>({true}));
    // This flag already reads enabled after the first of the two unlocks, while the window is
    // still waiting for its unlock event.
    EXPECT_TRUE(IsMainFormEnabled());
    SetMainFormEnabled(true);
    EXPECT_EQ(window_.lockEvents, std::vector<bool>({true, false}));
    EXPECT_EQ(window_.popupCloses, 2);
    // An extra unlock does nothing and does not make the next lock need two unlocks.
    SetMainFormEnabled(true);
    SetMainFormEnabled(false);
    SetMainFormEnabled(true);
    EXPECT_EQ(window_.lockEvents, std::vector<bool>({true, false, true, false}));
}

TEST_F(HostServices, DialogAndSkinEventCountersNeverGoBelowZero) {
    // If this early close counted as -1, the two opens and one close below would end at 0 and the
    // dialog would seem closed.
    SetDialogOpen(false);
    EXPECT_FALSE(IsDialogOpen());
    SetDialogOpen(true);
    SetDialogOpen(true);
    SetDialogOpen(false);
    EXPECT_TRUE(IsDialogOpen());
    SetDialogOpen(false);
    EXPECT_FALSE(IsDialogOpen());

    SetSkinEventActive(false);
    SetSkinEventActive(true);
    EXPECT_TRUE(IsSkinEventActive());
    SetSkinEventActive(false);
    EXPECT_FALSE(IsSkinEventActive());

    // A flag, not a counter.
    SetPopupMenuActive(1);
    SetPopupMenuActive(1);
    SetPopupMenuActive(0);
    EXPECT_FALSE(IsPopupMenuActive());
}

// Turns each call into one line of text, such as "range Bar 0 10 2", so that a single list
// comparison covers kind, arguments and order.
class Sink : public StatusSink {
public:
    void SetCaption(TSkin* s, const QString& c, const QString& t) override {
        calls.push_back(QString("caption %1 %2 %3").arg(s != nullptr).arg(c, t));
    }
    void SetProgressRange(TSkin*, const QString& c, int a, int b, int p) override {
        calls.push_back(QString("range %1 %2 %3 %4").arg(c).arg(a).arg(b).arg(p));
    }
    void SetProgressPosition(TSkin*, const QString& c, int p) override {
        calls.push_back(QString("pos %1 %2").arg(c).arg(p));
    }
    void CompleteProgress(TSkin*, const QString& c) override { calls.push_back("done " + c); }
    QStringList calls;
};

TEST_F(HostServices, StatusGoesToTheSinkOnlyWithATarget) {
    Sink sink;
    SetStatusSink(&sink);
    // Calls made without a target are dropped, not saved up: the list checked further down starts
    // with the first call after SetStatusTarget.
    SetProgressRange(0, 10, 0);
    ShowStatusText(222);
    EXPECT_TRUE(sink.calls.isEmpty());

    auto* skin = reinterpret_cast<TSkin*>(&sink);  // never dereferenced by the services
    SetStatusTarget(skin, "Cap", "Bar");
    SetProgressRange(0, 10, 2);
    SetProgressPosition(5);
    CompleteProgress();
    EXPECT_EQ(GetStatusSkin(), skin);
    EXPECT_EQ(sink.calls, QStringList({"range Bar 0 10 2", "pos Bar 5", "done Bar"}));

    ClearStatusTarget();
    SetProgressPosition(7);
    EXPECT_EQ(sink.calls.size(), 3);
}

class Directory : public DeviceDirectory {
public:
    int Count() const override { return static_cast<int>(devices.size()); }
    TClassDevice* At(int i) const override {
        return i >= 0 && i < Count() ? devices[static_cast<size_t>(i)] : nullptr;
    }
    int CurrentIndex() const override { return current; }
    std::vector<TClassDevice*> devices;
    int current = 0;
};

TEST_F(HostServices, RegistryAccessChecksIndexes) {
    Directory dir;
    // The integers only lend distinct addresses to stand for devices; the test compares pointers
    // and needs no real device.
    int a = 0, b = 0;
    dir.devices = {reinterpret_cast<TClassDevice*>(&a), reinterpret_cast<TClassDevice*>(&b)};
    SetDeviceDirectory(&dir);
    EXPECT_EQ(GetDeviceCount(), 2);
    EXPECT_EQ(GetDevice(1), dir.devices[1]);
    EXPECT_EQ(GetDevice(2), nullptr);
    EXPECT_EQ(GetDevice(-1), nullptr);
    // The current index is checked like any other: 5 with two devices gives null.
    dir.current = 5;
    EXPECT_EQ(GetCurrentDevice(), nullptr);
    dir.current = 1;
    EXPECT_EQ(GetCurrentDevice(), dir.devices[1]);
}

TEST_F(HostServices, ButtonActionIsPostedWithTheDeviceIndex) {
    Directory dir;
    int a = 0, b = 0, stranger = 0;
    dir.devices = {reinterpret_cast<TClassDevice*>(&a), reinterpret_cast<TClassDevice*>(&b)};
    SetDeviceDirectory(&dir);
    PostButtonAction(0x85, dir.devices[1]);
    // This pointer is not in the directory, so it has no index and nothing may be posted for it.
    PostButtonAction(0x86, reinterpret_cast<TClassDevice*>(&stranger));
    EXPECT_TRUE(window_.posted.empty()) << "posted, not called";
    plat::WaitUntil([this] { return !window_.posted.empty(); }, 1000);
    // Runs the queue once more after the first message, so that a wrongly posted second one would
    // show up in the count.
    plat::ProcessMessages();
    ASSERT_EQ(window_.posted.size(), 1u);
    EXPECT_EQ(window_.posted[0].m, kMsgButtonAction);
    // The device index sits above the low byte: index 1 and action 0x85 give 0x100 + 0x85 = 0x185.
    EXPECT_EQ(window_.posted[0].w, 0x185u);
    EXPECT_EQ(window_.posted[0].l, GetApplicationHandle());
    // Rules out that the comparison above matched only because both sides were 0.
    EXPECT_NE(GetApplicationHandle(), 0);
}

class LogSink : public DebugLogSink {
public:
    void AppendLine(const QString& line, const QColor&) override { lines << line; }
    QStringList lines;
};

TEST_F(HostServices, LogLinesBeforeTheSinkExistsAreHandedToIt) {
    DebugLog("[Unit1] early");
    LogSink sink;
    SetDebugLogSink(&sink);
    DebugLog("[Unit1] 5555", Qt::blue);
    // The sink is a local object, so it is taken out before it goes out of scope.
    SetDebugLogSink(nullptr);
    // Other lines may have been waiting too, so only a minimum is required and the early line may
    // stand anywhere before the last.
    ASSERT_GE(sink.lines.size(), 2);
    EXPECT_EQ(sink.lines.last(), "[Unit1] 5555");
    EXPECT_TRUE(sink.lines.contains("[Unit1] early"));
}

TEST_F(HostServices, FoldersEndWithoutSeparator) {
    // Both folders are given with a trailing slash. It must be gone from the results and must not
    // be doubled where "skins" is appended.
    SetAppPaths("/opt/h/share/", "/home/u/.config/harrow800/config/");
    EXPECT_EQ(GetConfigPath(), "/home/u/.config/harrow800/config");
    EXPECT_EQ(GetSkinPath(), "/opt/h/share/skins");
    EXPECT_EQ(GetDataPath(), "/opt/h/share");
}

}  // namespace
