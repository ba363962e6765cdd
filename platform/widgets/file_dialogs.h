#pragma once
// Qt's own windows in the program's language and look: the toolkit's translations for
// the chosen language, and file dialogs that are the desktop's where it has one.
#include <QString>
#include <QStringList>

class QFileDialog;
class QObject;

namespace plat {

// Loads qtbase_<code>.qm (Debian: qt6-translations-l10n) for the language code ("de",
// "fr", "zh_CN", "zh_TW"); "en" or a missing file removes the previous one. True when
// Qt's texts are now in that language. The translator is a child of owner (the main
// window; the application object when null) and ends with it.
bool LoadToolkitTranslations(const QString& code, QObject* owner = nullptr);

// The desktop's own dialog is used where the platform theme or a portal offers one (Qt
// picks it by itself); Qt's widget dialog, where it shows, gets the skins' dark palette,
// a usable size and columns wide enough for their values.
void PrepareFileDialog(QFileDialog& dialog);

// Runs a prepared dialog modally and returns the chosen files (empty when cancelled).
// Afterwards the dialog's own popups (the name completer) are closed and the window that
// was active when it opened is active again, so that it takes the next click.
QStringList RunFileDialog(QFileDialog& dialog);

}  // namespace plat
