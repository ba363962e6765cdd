/*
 * Walks a tooltip's D-Bus structure in wire order and keeps just the two strings.
 */
#include "tests/support/status_notifier/status_notifier_watcher.h"

namespace testsupport {

QStringList ToolTipTexts(const QDBusArgument& arg) {
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    // Pixmaps are read and dropped, since the title can only be reached by extracting what
    // precedes it.
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray data;
        arg.beginStructure();
        arg >> w >> h >> data;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return {title, text};
}

}  // namespace testsupport
