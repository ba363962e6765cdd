// The settings by name that the command line and the bus read.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include "core/action_catalogue.h"
#include "core/language_tables.h"
#include "core/setup_modes.h"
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
    *record = core::MacroRecord{};
    record->assignment = core::ActionEntry(core::kActionHotKey);
    core::ShortcutPage shortcut;
    shortcut.none = true;
    shortcut.key.word = 0x1D;  // the key right of the left Shift: Z on us, Y on de
    ASSERT_TRUE(core::ApplyShortcutPage(shortcut, *record));
    testsupport::SessionLayout layout("us");
    EXPECT_TRUE(Captions(k8names::DescribeProfile(dev, dev.shownProfile)).contains("Z"));
    layout.Switch("de");
    const QStringList after = Captions(k8names::DescribeProfile(dev, dev.shownProfile));
    EXPECT_TRUE(after.contains("Y")) << after.join(", ").toStdString();
    EXPECT_FALSE(after.contains("Z"));
}

}  // namespace
