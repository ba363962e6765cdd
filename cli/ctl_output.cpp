/*
 * Turns the JSON answers of list and show into text, either indented JSON or plain lines, and
 * returns it for the caller to print. The plain lines take their captions from the current
 * language by row number, so the language has to be chosen before they are built. Both plain forms
 * describe a mouse with the same device line; show adds the list of profiles and then the settings
 * of one. The objects are read as const, so a missing key gives an empty string, 0 or false
 * instead of an error.
 */
#include "cli/ctl_output.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/language_rows.h"
#include "core/language_tables.h"
#include "host/host_services.h"

namespace {

// Rows of the window's captions.
using core::kRowAssignment;
using core::kRowBacklightEffect;
using core::kRowBrightness;
using core::kRowDeviceComboKey;
using core::kRowDpi;
using core::kRowProfile;
using core::kRowReportRate;
using core::kRowSpeed;

QString Row(int row) {
    return QString::fromStdU16String(CurrentLanguage().Text(row));
}

QString DeviceLine(const QJsonObject& d) {
    QStringList parts{QStringLiteral("%1 (%2)").arg(d[QStringLiteral("name")].toString(),
                                                    d[QStringLiteral("model")].toString()),
                      d[QStringLiteral("connection")].toString()};
    // Only a JSON null leaves the part out. A missing key reads as undefined, for which isNull()
    // is false, so the sender has to include the key with null when there is no value.
    if (!d[QStringLiteral("firmware")].isNull())
        parts << QStringLiteral("firmware %1").arg(d[QStringLiteral("firmware")].toString());
    if (!d[QStringLiteral("battery")].isNull())
        parts << QStringLiteral("battery %1 %").arg(d[QStringLiteral("battery")].toInt());
    if (d[QStringLiteral("update_waiting")].toBool())
        parts << QStringLiteral("update waiting");
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString JsonText(const QJsonObject& object) {
    // Indented output already ends with a newline, so the caller adds none.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString PlainList(const QJsonObject& list) {
    QString out;
    for (const auto& value : list[QStringLiteral("devices")].toArray()) {
        const QJsonObject d = value.toObject();
        out += QStringLiteral("%1  %2 %3\n")
                   .arg(DeviceLine(d), Row(kRowProfile))
                   .arg(d[QStringLiteral("active_profile")].toInt());
    }
    return out;
}

QString PlainShow(const QJsonObject& show) {
    QString out = DeviceLine(show[QStringLiteral("device")].toObject()) + QLatin1Char('\n');
    for (const auto& value : show[QStringLiteral("profiles")].toArray()) {
        const QJsonObject p = value.toObject();
        // A profile can carry both marks, which gives " * <".
        QString marks;
        if (p[QStringLiteral("active")].toBool())
            marks += QStringLiteral(" *");
        if (p[QStringLiteral("shown")].toBool())
            marks += QStringLiteral(" <");
        QString program = p[QStringLiteral("program")].toString();
        // The name, program and marks go in with one arg() call, which fills its places in a
        // single pass. A profile name that contains "%1" is therefore printed as it stands and is
        // not filled by a later value.
        out +=
            QStringLiteral("  %1 %2: %3%4%5\n")
                .arg(Row(kRowProfile))
                .arg(p[QStringLiteral("number")].toInt())
                .arg(p[QStringLiteral("name")].toString(),
                     program.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(program), marks);
    }
    const QJsonObject p = show[QStringLiteral("profile")].toObject();
    out += QStringLiteral("\n%1 %2: %3\n")
               .arg(Row(kRowProfile))
               .arg(p[QStringLiteral("number")].toInt())
               .arg(p[QStringLiteral("name")].toString());
    out += QStringLiteral("%1: %2 Hz\n")
               .arg(Row(kRowReportRate))
               .arg(p[QStringLiteral("report_rate")].toInt());
    const int current = p[QStringLiteral("dpi_stage")].toInt();
    for (const auto& value : p[QStringLiteral("dpi_stages")].toArray()) {
        const QJsonObject s = value.toObject();
        const int stage = s[QStringLiteral("stage")].toInt();
        // Stage 2 at 1600 with color ff0000, disabled and current, gives the caption followed by
        // "2: 1600  #ff0000  -  *".
        out += QStringLiteral("%1%2: %3  #%4%5%6\n")
                   .arg(Row(kRowDpi))
                   .arg(stage)
                   .arg(s[QStringLiteral("dpi")].toInt())
                   .arg(s[QStringLiteral("color")].toString(),
                        s[QStringLiteral("enabled")].toBool() ? QString() : QStringLiteral("  -"),
                        stage == current ? QStringLiteral("  *") : QString());
    }
    const QJsonObject light = p[QStringLiteral("light")].toObject();
    if (light[QStringLiteral("on")].toBool()) {
        // Each arg() call fills the lowest numbered places still open: the first takes %1 to %5,
        // the next three %6, %7 and %8. The calls have to keep this order or the values change
        // places.
        out +=
            QStringLiteral("%1: %2 (#%3%4), %5 %6, %7 %8\n")
                .arg(Row(kRowBacklightEffect), light[QStringLiteral("effect_caption")].toString(),
                     light[QStringLiteral("color")].toString(),
                     light[QStringLiteral("multicolor")].toBool() ? QStringLiteral(", multi")
                                                                  : QString(),
                     Row(kRowSpeed))
                .arg(light[QStringLiteral("speed")].toInt())
                .arg(Row(kRowBrightness))
                .arg(light[QStringLiteral("brightness")].toInt());
    } else {
        out += QStringLiteral("%1: off\n").arg(Row(kRowBacklightEffect));
    }
    out += Row(kRowAssignment) + QStringLiteral(":\n");
    for (const auto& value : p[QStringLiteral("buttons")].toArray()) {
        const QJsonObject b = value.toObject();
        out += QStringLiteral("  %1  %2\n")
                   .arg(b[QStringLiteral("button")].toInt())
                   .arg(b[QStringLiteral("caption")].toString());
    }
    out += QStringLiteral("%1: %2\n")
               .arg(Row(kRowDeviceComboKey), p[QStringLiteral("compound_key")].toBool()
                                                 ? QStringLiteral("on")
                                                 : QStringLiteral("off"));
    return out;
}
