// The settings by name that the command line and the bus read.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include "core/language_tables.h"
#include "device/k8_named_settings.h"
#include "host/host_services.h"
#include "k8_fixture.h"
#include "tests/support/session_layout.h"

namespace {

QStringList Captions(const QJsonObject& profile) {
    QStringList out;
    for (const auto& b : profile[QStringLiteral("buttons")].toArray())
        out << b.toObject()[QStringLiteral("caption")].toString();
    return out;
}

// The running program answers the bus for as long as it runs: a layout switch in between
// shows in the next description of a shortcut's key.
TEST(NamedSettings, ButtonCaptionsFollowALayoutSwitch) {
    k8test::Rig rig;
    CurrentLanguage().Choose(core::kLanguageEnglish, core::kLanguageEnglish);
    TClassDeviceK8& dev = rig.Device();
    core::MacroRecord* record = dev.GetButtonRecord(0, dev.shownProfile);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(testsupport::AssignSingleKeyShortcut(*record, testsupport::kKeyZOrY));
    testsupport::SessionLayout layout("us");
    EXPECT_TRUE(Captions(k8names::DescribeProfile(dev, dev.shownProfile)).contains("Z"));
    layout.Switch("de");
    const QStringList after = Captions(k8names::DescribeProfile(dev, dev.shownProfile));
    EXPECT_TRUE(after.contains("Y")) << after.join(", ").toStdString();
    EXPECT_FALSE(after.contains("Z"));
}

}  // namespace
