// Any bytes as a hidraw node's sysfs text (the HID parent's uevent or USB bcdDevice): a
// parse that succeeds gives values that survive being written out in the kernel's form
// and read again.
#include <QString>
#include <cstdlib>

#include "platform/hid/hidraw_sysfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto uevent = plat::ParseHidUevent(text)) {
        const QString written = QStringLiteral("DRIVER=hid-generic\nHID_ID=%1:%2:%3\nHID_NAME=%4\n")
                                    .arg(uevent->bus, 4, 16, QLatin1Char('0'))
                                    .arg(uevent->vendorId, 8, 16, QLatin1Char('0'))
                                    .arg(uevent->productId, 8, 16, QLatin1Char('0'))
                                    .arg(uevent->name);
        const auto again = plat::ParseHidUevent(written);
        if (!again || again->bus != uevent->bus || again->vendorId != uevent->vendorId ||
            again->productId != uevent->productId || again->name != uevent->name)
            std::abort();
    }

    if (const auto bcd = plat::ParseBcdDevice(text)) {
        const auto again =
            plat::ParseBcdDevice(QStringLiteral("%1\n").arg(*bcd, 4, 16, QLatin1Char('0')));
        if (!again || *again != *bcd)
            std::abort();
    }
    return 0;
}
