#include "controls/file_choice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <array>

#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/widgets/file_dialogs.h"

namespace {

// The folder each kind of file was last chosen in, for this run.
struct LastFolders {
    std::array<QString, 4> byKind;
};

QString& LastFolder(FileKind kind) {
    return ProcessState::Current().Slot<LastFolders>().byKind[static_cast<std::size_t>(kind)];
}

QString StartFolder(FileKind kind) {
    const QString& last = LastFolder(kind);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

}  // namespace

QString ChooseFile(QWidget* owner, const FileChoice& choice) {
    const QFileInfo suggested(choice.suggestedName);
    QString start = StartFolder(choice.kind);
    if (suggested.isAbsolute() && suggested.dir().exists())
        start = suggested.absoluteFilePath();
    else if (!choice.suggestedName.isEmpty())
        start = QDir(start).filePath(choice.suggestedName);
    QFileDialog dialog(owner, QString(), start, choice.filter);
    if (!choice.objectName.isEmpty())
        dialog.setObjectName(choice.objectName);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(choice.defaultSuffix);
    plat::PrepareFileDialog(dialog);
    SetDialogOpen(true);
    const QStringList files = plat::RunFileDialog(dialog);
    SetDialogOpen(false);
    if (files.isEmpty())
        return {};
    const QFileInfo chosen(files.first());
    LastFolder(choice.kind) = chosen.absolutePath();
    return chosen.absoluteFilePath();
}
