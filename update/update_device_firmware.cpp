/*
 * Carries out one firmware update for one device, from getting the file to running the loader. The
 * path comes from the stored image or from the replaceable chooser, and the loaded bytes stay in
 * one FirmwareFile that is checked, announced by its version and then handed to the loader.
 * Stopping early gives -1 or 1 and skips the loader. The global state (updating device, loader
 * mode, status target) is set on the way and undone before returning.
 */
#include "update/update_device_firmware.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>

#include "controls/file_choice.h"
#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "device/firmware_loader.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/ui/event_pump.h"

namespace {

using core::kRowConfirmUpdate;
using core::kRowFirmwareFileError;

QString ChooseWithDialog(const QString& filter) {
    QString file = ChooseFile(nullptr, {FileKind::Firmware, false, filter, QString(), QString(),
                                        QStringLiteral("TntOpenDialogUpdateFw")});
    // The click that closed the dialog must not reach the skin below it.
    plat::WaitUntil(
        [] { return plat::IsTerminating() || !(QGuiApplication::mouseButtons() & Qt::LeftButton); },
        2000);
    return file;
}

// What picks the firmware file in this run: the file dialog unless a test set another.
struct FirmwareChooserSlot {
    FirmwareFileChooser chooser = ChooseWithDialog;
};

FirmwareFileChooser& Chooser() {
    return ProcessState::Current().Slot<FirmwareChooserSlot>().chooser;
}

QString DisplayName(TClassDevice& d) {
    QString name;
    d.GetDisplayName(name);
    return name;
}

}  // namespace

// An empty function puts the file dialog back, so the slot never holds a chooser that cannot be
// called.
void SetFirmwareFileChooser(FirmwareFileChooser chooser) {
    Chooser() = chooser ? std::move(chooser) : FirmwareFileChooser(ChooseWithDialog);
}

QString FirmwareFileFilter(TClassDevice& device) {
    const QString pattern = device.FirmwareFilePattern();
    const int dot = pattern.lastIndexOf(QLatin1Char('.'));
    QString patterns = pattern;
    // Only the part from the last dot changes case: "fw_*.Bin" gives "fw_*.bin fw_*.BIN". A
    // pattern without a dot is used as it stands.
    if (dot >= 0) {
        const QString stem = pattern.left(dot);
        const QString ext = pattern.mid(dot);
        patterns = QStringList{stem + ext.toLower(), stem + ext.toUpper()}.join(QLatin1Char(' '));
    }
    return QStringLiteral("%1 (%2)").arg(device.FirmwareFileDescription(), patterns);
}

int UpdateDeviceFirmware(TClassDevice* device, QLineEdit* fileEdit, TSkin* skin, bool askFirst,
                         bool useStoredImage, QString progressName, QString captionName) {
    if (device == nullptr)
        return -1;
    SetUpdatingDevice(device);
    if (skin == nullptr) {
        progressName.clear();
        captionName.clear();
    }
    // Dialogs let events run, and a QPointer turns null if the edit is destroyed meanwhile, so it
    // is tested again before each later block that uses it.
    QPointer<QLineEdit> edit(fileEdit);
    if (edit)
        edit->setEnabled(false);

    const QString path =
        useStoredImage ? StoredFirmwareFile(*device) : Chooser()(FirmwareFileFilter(*device));

    int result = -1;
    FirmwareFile file;
    if (!path.isEmpty()) {
        // From here the file counts as rejected until both the load and the check below have
        // passed.
        result = 1;
        DebugLog(QStringLiteral("[Unit1] GetFwFileInfo %1").arg(path));
        QString problem;
        if (LoadFirmwareFile(*device, path, file, &problem)) {
            DebugLog(QStringLiteral("[Unit1] Loader"));
            // For kind 5 the check must return the number of bytes loaded: 4096 for a 4096-byte
            // file, which the log shows as 0 because it prints only the low byte. Other kinds rely
            // on LoadFirmwareFile and get a constant 1.
            const int status = device->LoaderKind() == 5 ? CheckNordicFile(path) : 1;
            DebugLog(QStringLiteral("[Unit1] sts %1").arg(status & 0xFF));
            // The image checked is the one held in memory; a file changed since then
            // must not be written half old, half new.
            if (status != 0 && (device->LoaderKind() != 5 ||
                                static_cast<std::size_t>(status) == file.bytes.size())) {
                result = 0;
            }
        } else {
            DebugLog(QStringLiteral("[Unit1] firmware file rejected: %1").arg(problem));
        }
    }

    if (edit) {
        if (useStoredImage && askFirst) {
            edit->setText(
                DisplayName(*device) +
                QStringLiteral("(V: %1)").arg(QString::fromStdU16String(
                    core::FormatVersion(static_cast<uint16_t>(device->firmwareFileVersion)))));
        } else {
            edit->setText(path);
        }
        if (!path.isEmpty())
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }

    if (result == 0) {
        // The question is skipped only for a stored image with askFirst off; a file the user chose
        // is confirmed whatever askFirst says.
        bool go = useStoredImage && !askFirst;
        if (!go) {
            const QString text = GetLanguageText(kRowConfirmUpdate) +
                                 QStringLiteral("\n\n(FW: %1)")
                                     .arg(QString::fromStdU16String(
                                         core::FormatVersion(static_cast<uint16_t>(file.version))));
            go = ShowMessageBox(QStringLiteral("skin_message.ini"), text, DisplayName(*device),
                                QString()) == 1;
        }
        if (go) {
            QWidget* mainWindow = dynamic_cast<QWidget*>(GetHostWindow());
            // Remembers whether this call locks the window, so one that was already disabled, or
            // left alone because a dialog is open, is not enabled afterwards.
            const bool disabled = !IsDialogOpen() && mainWindow && mainWindow->isEnabled();
            if (disabled)
                mainWindow->setEnabled(false);
            SetFirmwareUpdating(true);
            SetLoaderMode(true);
            SetStatusTarget(skin, captionName, progressName);
            RunFirmwareLoader(file);
            ClearStatusTarget();
            SetLoaderMode(false);
            SetFirmwareUpdating(false);
            if (disabled && mainWindow)
                mainWindow->setEnabled(true);
        } else {
            // Declining returns 1 like a bad file, but without the error box, which belongs to the
            // other branch.
            result = 1;
        }
    } else if (result == 1) {
        ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                       GetLanguageText(kRowFirmwareFileError), DisplayName(*device), QString());
    }
    if (edit) {
        edit->setEnabled(true);
        edit->setFocus();
    }
    SetUpdatingDevice(nullptr);
    return result;
}
