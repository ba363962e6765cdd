// The memory interface, the initial read and writing the shown profile to the mouse.
#include <algorithm>
#include <cerrno>

#include "core/button_menu.h"
#include "core/byte_order.h"
#include "core/k8_ids.h"
#include "core/macro_store.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/ui/event_pump.h"

namespace {
// These count polls, not time: a poll answered with "not ready" is repeated without a wait.
constexpr int kReadPolls = 500;
constexpr int kWritePolls = 5000;
}  // namespace

// Sends one report, then polls the ready report until it is non-zero. False can therefore also
// mean that the report went out but readiness was never seen, as when polls is below 1.
bool TClassDeviceK8::FeatureRequest(uint8_t reportId, const uint8_t* data, uint16_t length,
                                    int polls) {
    if (!SetFeatureReport(reportId, data, length))
        return false;
    if (polls < 1)
        return false;
    while (true) {
        uint8_t ready = 0;
        if (!GetFeatureReport(core::K8ReadyReportId, &ready, 1)) {
            if (plat::IsTerminating())
                return false;
            // A node that answers "no such device" is gone, even before its removal
            // event arrives, and one that timed out will not answer the next poll
            // either: polling on would only spin out the count, a second per poll.
            if (!IsConnected() || (hidDevice && (hidDevice->LastError() == -ENODEV ||
                                                 hidDevice->LastError() == -ETIMEDOUT)))
                return false;
            // The wait ends early if the mouse goes away, and the next failed poll then leaves the
            // loop through the check above.
            plat::WaitUntil([this] { return !IsConnected(); }, 1);
        } else if (ready != 0) {
            return true;
        }
        if (--polls <= 0)
            return false;
    }
}

// Reads in pieces of at most K8MemoryTransferMax bytes; one byte more than that takes a second
// request with n = 1. After a failure the first part of out may already be filled, so callers must
// not use it. A length of 0 succeeds without any transfer.
bool TClassDeviceK8::ReadMemory(uint16_t address, uint8_t* out, uint16_t length) {
    if (!firmwareAccepted)
        return false;
    uint32_t at = address;
    while (length > 0) {
        const uint16_t n = std::min<uint16_t>(length, core::K8MemoryTransferMax);
        uint8_t request[4];
        core::PutU16LE(request, static_cast<uint16_t>(at));
        core::PutU16LE(request + 2, n);
        uint8_t buffer[core::K8MemoryDataLength] = {};
        if (!FeatureRequest(core::K8ReadRequestReportId, request, sizeof request, kReadPolls) ||
            !GetFeatureReport(core::K8MemoryDataReportId, buffer, sizeof buffer)) {
            return false;
        }
        // The data begins after four leading bytes, the same room that WriteMemory fills with
        // address and length.
        std::copy_n(buffer + 4, n, out);
        at += n;
        out += n;
        length = static_cast<uint16_t>(length - n);
    }
    return true;
}

bool TClassDeviceK8::WriteMemory(uint16_t address, uint16_t length, const uint8_t* data) {
    if (!firmwareAccepted)
        return false;
    uint32_t at = address;
    while (length > 0) {
        const uint16_t n = std::min<uint16_t>(length, core::K8MemoryTransferMax);
        // The whole buffer is sent even for a short last piece, so it is cleared each round and
        // the unused tail goes out as zeros. When a later piece fails, the earlier ones have
        // already been sent.
        uint8_t buffer[core::K8MemoryDataLength] = {};
        core::PutU16LE(buffer, static_cast<uint16_t>(at));
        core::PutU16LE(buffer + 2, n);
        std::copy_n(data, n, buffer + 4);
        if (!FeatureRequest(core::K8MemoryDataReportId, buffer, sizeof buffer, kWritePolls)) {
            return false;
        }
        at += n;
        data += n;
        length = static_cast<uint16_t>(length - n);
    }
    return true;
}

bool TClassDeviceK8::ReadDeviceSettings() {
    // The file comes first because the mouse supplies only settings and key assignments; the name,
    // linked program and launch paths have to come from the profile.
    LoadProfiles(activeProfile);
    if (IsVirtual() && hidDevice == nullptr) {
        // Demo without a mouse: the profiles on disk are the whole state; they can be
        // edited and Apply saves them, and nothing is sent anywhere.
        settingsLoaded = 1;
        return true;
    }
    // Read into fresh buffers: a read that fails halfway leaves the mirror as it was.
    K8DeviceMirror read;
    if (!SendCommand(core::K8CommandStatus, 0, nullptr, 0) ||
        !ReadMemory(core::K8SettingsAddress, read.settings.data(), read.settings.size()) ||
        !ReadMemory(core::K8KeyAreaAddress, read.keyArea.data(), read.keyArea.size())) {
        settingsLoaded = 0;
        return false;
    }
    DeviceMirror() = read;
    // False means a bad checksum or an assignment that had to be changed. The mirror holds what
    // was just read, so the unforced write sends only blocks that differ from it. The result of
    // that write does not change the return value.
    if (!AdoptDeviceData())
        WriteDevice(false, false);
    ApplyPointerSettings(activeProfile);
    settingsLoaded = 1;
    return true;
}

// On a bad checksum in any block nothing is taken from the mouse, and the profile keeps its own
// settings. It is saved in either case.
bool TClassDeviceK8::AdoptDeviceData() {
    K8DeviceMirror& mirror = DeviceMirror();
    bool valid = core::SettingsBlock::ChecksumOk(mirror.settings);
    for (int k = 0; k < core::kK8ButtonCount && valid; ++k) {
        valid = core::KeyBlock::ChecksumOk(std::span<const uint8_t>(mirror.keyArea)
                                               .subspan(core::KeyBlock::kSize * k)
                                               .first<core::KeyBlock::kSize>());
    }
    core::ProfileImage& profile = Profile(activeProfile);
    if (valid) {
        profile.settings = core::SettingsBlock::Decode(mirror.settings);
        profile.keyArea = core::DecodeKeyArea(mirror.keyArea);
        for (int k = 0; k < core::kK8ButtonCount; ++k) {
            for (int l = 0; l < core::kK8LayerCount; ++l) {
                core::ButtonAssignment q = profile.keyArea[k].layers[l];
                const bool changed = core::MatchAssignmentMenuItem(q);
                // Records lie layer by layer: button 2 of layer 1 is at 2 + kK8ButtonCount.
                core::MacroRecord& record = profile.records[k + core::kK8ButtonCount * l];
                if (record.assignment != q)
                    record.assignment = q;
                // The top bit is masked off before the type is compared, so 0x85 and 0x05 count as
                // the same type.
                const uint8_t type = record.assignment.type & 0x7F;
                if (type == core::kAssignMacro) {
                    if (macroStore_)
                        macroStore_->AdoptDeviceMacro(record);
                } else if (type == core::kAssignShortcut) {
                    core::DeriveShortcutModifiers(record);
                }
                // The loop goes on after a change, so the remaining buttons are still adopted.
                if (changed)
                    valid = false;
            }
        }
    }
    profile.UpdateChecksum();
    SaveProfiles(activeProfile);
    return valid;
}

// Saves all profiles before contacting the mouse, so edits are kept on disk even when the transfer
// fails. The result speaks only of the mouse, not of the files.
bool TClassDeviceK8::WriteDevice(bool makeActive, bool force) {
    SetMainFormEnabled(false);
    if (makeActive)
        SetActiveProfile(shownProfile);
    for (int n = 0; n < core::kK8ProfileCount; ++n)
        Profile(n).PrepareForDevice();
    ApplyPointerSettings(shownProfile);
    SaveProfiles(-1);

    const core::ProfileImage& shown = Profile(shownProfile);
    const auto settings = shown.settings.Encode();
    const auto keyArea = core::EncodeKeyArea(shown.keyArea);
    K8DeviceMirror& mirror = DeviceMirror();
    bool written = false;
    // If this command fails, the mirror stays as it was and the next unforced write still sees the
    // same differences.
    if (SendCommand(core::K8CommandWriteBegin, 0, nullptr, 0)) {
        // A settings block equal to the mirror counts as written, so a call with nothing to send
        // still succeeds. Key blocks are tried only once this step has passed.
        if ((!force && settings == mirror.settings) ||
            WriteMemory(core::K8SettingsAddress, settings.size(), settings.data())) {
            written = true;
            for (int k = 0; k < core::kK8ButtonCount; ++k) {
                const auto offset = core::KeyBlock::kSize * static_cast<std::size_t>(k);
                const bool differs = !std::equal(keyArea.begin() + offset,
                                                 keyArea.begin() + offset + core::KeyBlock::kSize,
                                                 mirror.keyArea.begin() + offset);
                // Each button has its own block, so changing one button sends one block.
                if (!force && !differs)
                    continue;
                if (!WriteMemory(static_cast<uint16_t>(core::K8KeyAreaAddress + offset),
                                 core::KeyBlock::kSize, keyArea.data() + offset)) {
                    written = false;
                    break;
                }
            }
        }
        // The end command is sent after a failed block too, closing what the begin command opened.
        SendCommand(core::K8CommandWriteEnd, 0, nullptr, 0);
        RefreshLedPreview();
        // Also after a failed write: the next write without force does not repeat it.
        mirror.settings = settings;
        mirror.keyArea = keyArea;
    }
    SetMainFormEnabled(true);
    // Demo without a mouse sends nothing and has nothing to refuse.
    lastWriteOk_ = written || (IsVirtual() && hidDevice == nullptr);
    return lastWriteOk_;
}

void TClassDeviceK8::ApplySettings(bool adoptShown) {
    if (adoptShown)
        appliedProfile = shownProfile;
    RefreshDpiPage();
    WriteDevice(true, false);
}

// Reloading all profiles drops unsaved edits before the active one is shown. Without a mouse,
// outside the demo, nothing is loaded and the preview timer stays stopped.
void TClassDeviceK8::WindowShown() {
    if (!IsVirtual() && !IsConnected()) {
        ledTimer_.stop();
        return;
    }
    LoadProfiles(-1);
    SendCommand(core::K8CommandStatus, 0, nullptr, 0);
    ShowProfile(activeProfile);
    ledTimer_.start();
}

void TClassDeviceK8::DiscardChanges(bool closing) {
    ledTimer_.stop();
    // When closing, the files are not read again, so the profiles in memory keep their edits.
    if (!closing) {
        LoadProfiles(-1);
        SendCommand(core::K8CommandStatus, 0, nullptr, 0);
        ShowProfile(activeProfile);
    }
    SendPreview(true, closing, true);
}
