#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <set>
#include <string>

#include "core/command_options.h"
#include "tests/support/test_app.h"

namespace {

TEST(CommandLine, WordsAreWholeAndCaseSensitive) {
    struct Case {
        QStringList args;
        bool destroy, destroyDelete, hide, demo, beta;
    };
    // Each row gives the arguments and then the expected flags in the order of the struct. Near
    // misses such as "Beta " with a trailing space must not count, and unknown options must
    // neither set a flag nor cause an error.
    const Case cases[] = {
        {{}, false, false, false, false, false},
        {{"Destroy"}, true, false, false, false, false},
        {{"Destroy", "DestroyDelete"}, true, true, false, false, false},
        {{"DestroyDelete"}, false, true, false, false, false},
        {{"Hide", "Demo", "Beta"}, false, false, true, true, true},
        {{"destroy", "HIDE", "Demo2", "xDemo", "Beta "}, false, false, false, false, false},
        {{"--whatever", "Demo", "-x"}, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        const QString args = c.args.join(' ');
        EXPECT_EQ(r.destroy, c.destroy) << args.toStdString();
        EXPECT_EQ(r.destroyDelete, c.destroyDelete) << args.toStdString();
        EXPECT_EQ(r.hide, c.hide) << args.toStdString();
        EXPECT_EQ(r.demo, c.demo) << args.toStdString();
        EXPECT_EQ(r.beta, c.beta) << args.toStdString();
        EXPECT_TRUE(r.error.isEmpty()) << args.toStdString();
    }
}

TEST(CommandLine, OptionsTakeSeparateOrJoinedValues) {
    const auto r = ParseCommandLine(
        {"--simulate", "--config-dir", "/c", "--data-dir=/d", "--hid-socket", "/s.sock", "Hide"});
    EXPECT_TRUE(r.simulate);
    // value_or turns a missing value into "?", so the check fails with a readable mismatch instead
    // of reading an empty optional.
    EXPECT_EQ(r.configDir.value_or("?"), "/c");
    EXPECT_EQ(r.dataDir.value_or("?"), "/d");
    EXPECT_EQ(r.hidSocket.value_or("?"), "/s.sock");
    EXPECT_TRUE(r.hide);

    // A value that looks like a word is still the value.
    const auto v = ParseCommandLine({"--config-dir", "Destroy"});
    EXPECT_FALSE(v.destroy);
    EXPECT_EQ(v.configDir.value_or("?"), "Destroy");
}

// Every option that takes a value takes a file or folder name: an empty one would put the
// settings into the current folder or name an abstract socket. Missing and empty values
// are refused alike, for every option of the table --help is written from.
TEST(CommandLine, AMissingOrEmptyValueIsAnErrorForEveryOption) {
    std::set<std::string> checked;
    for (const core::OptionRow& row : core::HarrowOptions().options) {
        if (row.value[0] == '\0')
            continue;
        const QString name = QString::fromLatin1(row.name);
        const QStringList cases[] = {{"Demo", name}, {name, ""}, {name + "="}, {name, "", "Hide"}};
        for (const auto& args : cases) {
            const auto r = ParseCommandLine(args);
            const std::string shown = args.join(' ').toStdString();
            EXPECT_EQ(r.error, name + " needs a value") << shown;
            EXPECT_FALSE(r.configDir || r.dataDir || r.simMemory || r.hidSocket) << shown;
        }
        checked.insert(row.name);
    }
    EXPECT_EQ(checked, (std::set<std::string>{"--hid-socket", "--sim-memory", "--config-dir",
                                              "--data-dir"}));
}

TEST(CommandLine, HelpNamesEveryWordAndOption) {
    const QString help = CommandLineHelp();
    for (const char* w : {"Destroy", "DestroyDelete", "Hide", "Demo", "Beta", "--simulate",
                          "--hid-socket", "--config-dir", "--data-dir", "--help", "--version"})
        EXPECT_TRUE(help.contains(QLatin1String(w))) << w;
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).version);
}

}  // namespace

// "--hid-socket k8.sock" from the folder that holds the socket reaches it: the name is a
// file of the current folder, not a server name.
TEST(CommandLine, ARelativeHidSocketIsAFileOfTheCurrentFolder) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QLocalServer server;
    ASSERT_TRUE(server.listen(dir.filePath(QStringLiteral("k8.sock"))));
    // The current folder belongs to the whole process, so it is put back straight after parsing.
    // The client therefore connects from the old folder, which works only if the parser has
    // already tied the name to the folder it ran in.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto r = ParseCommandLine({"--hid-socket", "k8.sock"});
    QDir::setCurrent(before);
    ASSERT_TRUE(r.hidSocket.has_value());
    QLocalSocket client;
    client.connectToServer(*r.hidSocket);
    EXPECT_TRUE(client.waitForConnected(2000)) << client.errorString().toStdString();
}
