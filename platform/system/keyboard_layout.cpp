#include "platform/system/keyboard_layout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "core/ini_file.h"

namespace plat {

namespace {

// The quoted strings of a GVariant text ("[('xkb', 'de'), ...]", "['a', 'b']").
QStringList QuotedStrings(const QString& text) {
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote.isNull()) {
            if (c == u'\'' || c == u'"') {
                quote = c;
                current.clear();
            }
        } else if (c == u'\\' && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == quote) {
            out.push_back(current);
            quote = QChar();
        } else {
            current += c;
        }
    }
    return out;
}

// The first xkb source of a list of (type, id) pairs.
std::optional<QString> FirstXkbSource(const QString& text) {
    const QStringList strings = QuotedStrings(text);
    for (qsizetype i = 0; i + 1 < strings.size(); i += 2)
        if (strings[i] == QLatin1String("xkb") && !strings[i + 1].isEmpty())
            return strings[i + 1];
    return std::nullopt;
}

QString First(const QString& list) {
    return list.section(u',', 0, 0).trimmed();
}

QString Gsettings(const QString& key) {
    QProcess p;
    p.start(QStringLiteral("gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.input-sources"), key});
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64 * 1024));
}

}  // namespace

std::optional<XkbLayoutNames> LayoutOfGnome(const QString& mruSources, const QString& sources,
                                            const QString& xkbOptions) {
    auto id = FirstXkbSource(mruSources);
    if (!id)
        id = FirstXkbSource(sources);
    if (!id)
        return std::nullopt;
    XkbLayoutNames names;
    // "de+nodeadkeys": layout and variant.
    names.layout = id->section(u'+', 0, 0);
    names.variant = id->section(u'+', 1);
    names.options = QuotedStrings(xkbOptions).join(u',');
    return names;
}

std::optional<XkbLayoutNames> LayoutOfKxkbrc(const QString& text) {
    const core::IniFile ini = core::IniFile::Parse(text.toStdString());
    const auto read = [&](const char* key) {
        return QString::fromStdString(ini.ReadString("Layout", key, ""));
    };
    const QString layout = First(read("LayoutList"));
    if (layout.isEmpty())
        return std::nullopt;
    XkbLayoutNames names;
    names.layout = layout;
    names.variant = First(read("VariantList"));
    if (const QString model = read("Model"); !model.isEmpty())
        names.model = model;
    names.options = read("Options");
    return names;
}

std::optional<XkbLayoutNames> LayoutOfDefaultKeyboard(const QString& text) {
    static const QRegularExpression line(
        QStringLiteral(R"re(^\s*(XKB\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|(\S*)))re"),
        QRegularExpression::MultilineOption);
    std::map<QString, QString> values;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        values[m.captured(1)] = m.captured(2) + m.captured(3) + m.captured(4);
    }
    const QString layout = First(values[QStringLiteral("XKBLAYOUT")]);
    if (layout.isEmpty())
        return std::nullopt;
    XkbLayoutNames names;
    names.layout = layout;
    names.variant = First(values[QStringLiteral("XKBVARIANT")]);
    if (const QString model = values[QStringLiteral("XKBMODEL")]; !model.isEmpty())
        names.model = model;
    names.options = values[QStringLiteral("XKBOPTIONS")];
    return names;
}

XkbLayoutNames SessionKeyboardLayout() {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)) {
        if (auto names = LayoutOfGnome(Gsettings(QStringLiteral("mru-sources")),
                                       Gsettings(QStringLiteral("sources")),
                                       Gsettings(QStringLiteral("xkb-options"))))
            return *names;
    }
    if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (auto names = LayoutOfKxkbrc(ReadText(config + QStringLiteral("/kxkbrc"))))
            return *names;
    }
    if (const QString layout = First(qEnvironmentVariable("XKB_DEFAULT_LAYOUT"));
        !layout.isEmpty()) {
        XkbLayoutNames names;
        names.layout = layout;
        names.variant = First(qEnvironmentVariable("XKB_DEFAULT_VARIANT"));
        if (const QString model = qEnvironmentVariable("XKB_DEFAULT_MODEL"); !model.isEmpty())
            names.model = model;
        names.options = qEnvironmentVariable("XKB_DEFAULT_OPTIONS");
        return names;
    }
    if (auto names = LayoutOfDefaultKeyboard(ReadText(QStringLiteral("/etc/default/keyboard"))))
        return *names;
    return {};
}

QString LayoutDisplayName(const XkbLayoutNames& names) {
    return names.variant.isEmpty() ? names.layout
                                   : QStringLiteral("%1(%2)").arg(names.layout, names.variant);
}

}  // namespace plat
