/*
 * Turns device availability and raw receiver reports into plain answers for the main window to
 * carry out, keeping no state between calls. Two small rules settle the tray's look. For reports,
 * a block is checked against the receiver's identity, then each item is matched to the devices by
 * its two ids and becomes a button action, a battery level or a change of hint. Button action
 * messages are unpacked by a separate decoder, which also refuses those not to be acted on.
 */
#include "app/tray_state.h"

#include <algorithm>

#include "core/k8_ids.h"

TrayState UpdateTrayState(int state, bool anyDeviceAvailableReady) {
    const bool available = state < 0 ? anyDeviceAvailableReady : state > 0;
    TrayState out;
    if (available) {
        out.makeTrayVisible = true;
        out.pluggedIcon = true;
        out.configEnabled = true;
    } else {
        out.hideMainWindow = true;
    }
    return out;
}

TrayIconChoice ChooseTrayIcon(bool plugged, bool haveNormalIcon, bool haveUnpluggedIcon) {
    if (!haveNormalIcon)
        return TrayIconChoice::Keep;
    if (!plugged && haveUnpluggedIcon)
        return TrayIconChoice::Unplugged;
    return TrayIconChoice::Normal;
}

ReceiverIdentity K8ReceiverIdentity() {
    return ReceiverIdentity{core::MouseVendorId, core::K8ReceiverProductId,
                            core::K8ReceiverReportId,
                            static_cast<uint8_t>(core::K8ReceiverReportLength)};
}

ReceiverReportOutcome WmInputHidDataIn(uint16_t vendorId, uint16_t productId, uint32_t itemSize,
                                       uint32_t itemCount, std::span<const uint8_t> items,
                                       const ReceiverIdentity& identity,
                                       const std::vector<RawInputDeviceAnswers>& devices,
                                       const QString& currentHint) {
    ReceiverReportOutcome out;
    // Items are read up to item[6], so at least 7 bytes are needed; this test also keeps the
    // division below from dividing by zero.
    if (itemCount == 0 || itemSize < 7 || itemSize >= 64)
        return out;
    if (itemSize != identity.reportSize || vendorId != identity.vendorId ||
        productId != identity.productId)
        return out;
    // A block shorter than it claims is read only as far as it goes.
    const std::size_t count = std::min<std::size_t>(itemCount, items.size() / itemSize);

    QString hint = currentHint;
    for (std::size_t n = 0; n < count; ++n) {
        const uint8_t* item = items.data() + n * itemSize;
        // The ids are sent low byte first: 0x34, 0x12 gives 0x1234.
        const uint16_t firstId = static_cast<uint16_t>(item[1] | (item[2] << 8));
        const uint16_t secondId = static_cast<uint16_t>(item[3] | (item[4] << 8));
        if (item[0] != identity.reportId || firstId == 0 || secondId == 0)
            continue;
        const uint8_t code = item[5];
        const uint8_t value = item[6];

        QString itemHint = QString::fromLatin1(kApplicationTitle);
        // When an item matches no device, keep stays false and the hint falls back to the plain
        // title. Over several items the last change of hint wins, while actions and levels add up.
        bool keep = false;
        for (const auto& d : devices) {
            if (!d.wantsRawInput || !d.matchesRawInputDevice ||
                !d.matchesRawInputDevice(firstId, secondId))
                continue;
            keep = true;
            if (code == 0xFF) {
                keep = false;
            } else if (d.isConnected) {
                keep = false;
            } else if (code == d.buttonEventCode) {
                if (value & 0x80)
                    out.actions.push_back(ButtonActionPost{value, d.deviceIndex});
            } else if (code == d.batteryEventCode && value != 0) {
                itemHint += QStringLiteral("\nBAT: %1%").arg(value & 0x7F);
                out.batteryLevels.push_back(BatteryLevelReport{d.deviceIndex, value & 0x7F});
                keep = false;
            }
        }
        if (!keep && hint != itemHint)
            hint = itemHint;
    }
    if (hint != currentHint)
        out.newHint = hint;
    return out;
}

std::optional<ButtonActionRequest> DecodeButtonActionMessage(uintptr_t wParam, intptr_t lParam,
                                                             intptr_t applicationHandle,
                                                             int deviceCount) {
    // For wParam 0x01C5 the device is 1 and the low byte 0xC5: bit 7 is set, bit 6 asks for a
    // string, and the button is 0xC5 & 0x3F = 5.
    const int low = static_cast<int>(wParam & 0xFF);
    const int device = static_cast<int>((wParam >> 8) & 0xFF);
    if (lParam != applicationHandle || device >= deviceCount || (low & 0x80) == 0)
        return std::nullopt;
    // These four values have bit 7 set too and would otherwise pass as buttons 0x30 to 0x33.
    if (low >= 0xF0 && low <= 0xF3)
        return std::nullopt;
    return ButtonActionRequest{device, low & 0x3F, (low & 0x40) != 0};
}
