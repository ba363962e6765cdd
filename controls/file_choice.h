#pragma once
// Choosing a file for the program: one dialog for every kind of file, in the skins' look,
// starting in the folder last used for that kind of file (else the user's home), with the
// dialog bracket of the host services around it and its owner active again afterwards.
#include <QString>

class QWidget;

enum class FileKind { Profile, Macro, Program, Firmware };

struct FileChoice {
    FileKind kind = FileKind::Profile;
    bool save = false;
    QString filter;         // "K8 Profile (*.K8)"; several separated by ";;"
    QString suggestedName;  // a file name in the start folder, or a whole path to start at
    QString defaultSuffix;  // without the dot
    QString objectName;     // the dialog's, for tests and the debug log
};

// The chosen file as an absolute path, or "" when the dialog was cancelled.
QString ChooseFile(QWidget* owner, const FileChoice& choice);
