// The language menu, the language's font and the step that pushes every text into the
// windows after a change.
#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QMenu>
#include <array>

#include "app/main_window.h"
#include "controls/button_config_menu.h"
#include "controls/host_controls.h"
#include "core/ini_file.h"
#include "core/language_rows.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "harrow_version.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/file_dialogs.h"
#include "skin/language_notice.h"
#include "skin/skin.h"

namespace {

using core::kRowNativeName;
using core::kRowPreferredFont;
using core::kRowSecondFont;
constexpr int kMenuFontSize = 11;
constexpr const char* kUnicodeFont = "Arial Unicode MS";

// Caches the font lookup per language, with all three arrays indexed by language number. A
// fontSource of -1 means that neither of the language's font rows is installed. The lists hold
// five values; with a larger kLanguageCount the further slots would start at 0 instead of -1 and
// 1.
struct LanguageFontState {
    std::array<bool, core::kLanguageCount> resolved{};
    std::array<int, core::kLanguageCount> fontSource{-1, -1, -1, -1, -1};
    std::array<int, core::kLanguageCount> charset{1, 1, 1, 1, 1};
};
LanguageFontState& Fonts() {
    return ProcessState::Current().Slot<LanguageFontState>();
}

QString Row(int language, int row) {
    return QString::fromStdU16String(core::LanguageRow(language, row));
}

// The family name must match exactly, including case. An empty table row counts as not installed.
bool FontInstalled(const QString& family) {
    return !family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseSensitive);
}

// Stands in for "Arial Unicode MS" where it is not installed: a face that fontconfig
// offers for the language (Chinese tables need one that has their glyphs), else the
// face it matches for Arial, else the desktop's font.
QString UnicodeFallbackFamily(int language) {
    if (FontInstalled(QLatin1String(kUnicodeFont)))
        return QLatin1String(kUnicodeFont);
    QFontDatabase::WritingSystem system = QFontDatabase::Latin;
    if (language == core::kLanguageSimplifiedChinese)
        system = QFontDatabase::SimplifiedChinese;
    else if (language == core::kLanguageTraditionalChinese)
        system = QFontDatabase::TraditionalChinese;
    // Latin doubles as the mark for "no special script", so only the two Chinese tables take the
    // first family listed for their writing system; the others go straight to Arial.
    if (system != QFontDatabase::Latin) {
        const QStringList families = QFontDatabase::families(system);
        if (!families.isEmpty())
            return families.first();
    }
    // QFontInfo reports the family really matched, which may differ from the Arial asked for.
    QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    if (!arial.isEmpty())
        return arial;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Which of the language's font rows is installed. Found when the language is first
// needed, not at start: asking fontconfig for every family takes milliseconds, and only
// the current language's font is needed before the language menu opens.
void ResolveLanguageFont(int language) {
    if (language < 0 || language >= core::kLanguageCount)
        return;
    const auto j = static_cast<std::size_t>(language);
    LanguageFontState& fonts = Fonts();
    if (fonts.resolved[j])
        return;
    // Set before the lookup and never cleared here, so each language is resolved once; a font
    // installed later is not noticed through this cache.
    fonts.resolved[j] = true;
    if (FontInstalled(Row(language, kRowPreferredFont))) {
        fonts.fontSource[j] = kRowPreferredFont;
    } else if (FontInstalled(Row(language, kRowSecondFont))) {
        fonts.fontSource[j] = kRowSecondFont;
    } else {
        fonts.fontSource[j] = -1;
        // The charset leaves its default of 1 only when neither row's font nor "Arial Unicode MS"
        // is installed.
        if (!FontInstalled(QLatin1String(kUnicodeFont)))
            fonts.charset[j] = core::LanguageTableCharset(language);
    }
}

int LanguageCharset(int language) {
    if (language < 0 || language >= core::kLanguageCount)
        return 1;
    ResolveLanguageFont(language);
    return Fonts().charset[static_cast<std::size_t>(language)];
}

QString LanguageFontFamily(int language) {
    ResolveLanguageFont(language);
    // ResolveLanguageFont ignores an index out of range, so the range is checked again before the
    // array is read. Such an index ends up with the fallback family.
    const int source = language >= 0 && language < core::kLanguageCount
                           ? Fonts().fontSource[static_cast<std::size_t>(language)]
                           : -1;
    if (source == kRowPreferredFont || source == kRowSecondFont)
        return Row(language, source);
    return UnicodeFallbackFamily(language);
}

// The existing file is parsed first so that writing the language keeps its other settings. If it
// cannot be read, the new file holds just this one key.
bool SaveLanguageSetting(const std::filesystem::path& configDir, int setting) {
    const auto path = configDir / "config_main.ini";
    core::IniFile ini;
    if (const auto text = plat::ReadTextFile(path))
        ini = core::IniFile::Parse(*text);
    ini.WriteInteger("Setting", "Language", setting);
    return plat::WriteFileAtomic(path, ini.Serialize());
}

}  // namespace

// Can be called again: the menu object is kept and only its items are rebuilt. Each item's data
// holds its language number, which the font callback and MarkCurrentLanguage read back.
void TForm1::BuildLanguageMenu() {
    if (TntPopupMenuLanguage == nullptr)
        TntPopupMenuLanguage = new QMenu(this);
    TntPopupMenuLanguage->clear();
    for (int language : core::MenuLanguages()) {
        QAction* item = TntPopupMenuLanguage->addAction(Row(language, kRowNativeName));
        item->setData(language);
        CurrentLanguage().SetOffered(language, true);
    }
    // Shown at the "Language" button, each language is offered in its own script's font,
    // looked up when the menu first draws it.
    SetLanguageMenu(TntPopupMenuLanguage, [](QAction* item, QFont& f) {
        f = QFont(LanguageFontFamily(item->data().toInt()));
        // Converts points to pixels at 96 dpi in whole numbers: 11 * 96 / 72 is 1056 / 72, which
        // gives 14. Multiplying first keeps the precision.
        f.setPixelSize(kMenuFontSize * 96 / 72);
    });
}

void TForm1::MarkCurrentLanguage() {
    if (TntPopupMenuLanguage == nullptr)
        return;
    for (QAction* item : TntPopupMenuLanguage->actions()) {
        item->setCheckable(true);
        // Compares with the language in effect, not with LanguageSetting, which is only one of the
        // two inputs to that choice.
        item->setChecked(item->data().toInt() == CurrentLanguage().Current());
    }
}

void TForm1::ChooseLanguageTable() {
    const int system = core::SystemLanguageFromLocale(QLocale::system().name().toStdString());
    CurrentLanguage().Choose(LanguageSetting, system);
}

// The order matters: ChooseLanguageTable reads LanguageSetting, and the windows answering the
// notice read the language it has chosen. Saving comes last, and a failure is only logged, so the
// new language stays in effect for this run.
void TForm1::SelectLanguage(int index) {
    if (index == LanguageSetting)
        return;
    LanguageSetting = index;
    ChooseLanguageTable();
    // Every window answers the one notice: this one first (fonts), then its pages.
    AnnounceLanguageChange(this);
    ShowPage(-1);
    if (!SaveLanguageSetting(paths_.configDir, LanguageSetting))
        DebugLog(QStringLiteral("[Unit1] cannot write config_main.ini"));
}

bool TForm1::event(QEvent* event) {
    if (event->type() != LanguageChangeNotice())
        return QWidget::event(event);
    // Fonts go first, so the new texts are set with the new language's font already in place.
    // Events other than the notice take QWidget's normal path.
    ApplyLanguageFonts();
    ApplyLanguageTexts();
    return true;
}

// Sets the window's font and remembers its charset, which ApplyLanguageFonts then hands to the
// skin and the device pages. Returns false, leaving both unchanged, if no family name is found.
bool TForm1::UseLanguageWindowFont() {
    const int language = CurrentLanguage().Current();
    const QString name = LanguageFontFamily(language);
    if (name.isEmpty())
        return false;
    // Starts from the present font, so size and weight survive the change of family.
    QFont f = font();
    f.setFamily(name);
    f.setStyleStrategy(QFont::PreferAntialias);
    setFont(f);
    mainFontCharset_ = LanguageCharset(language);
    return true;
}

void TForm1::ApplyLanguageFonts() {
    if (plat::IsTerminating() || !UseLanguageWindowFont())
        return;
    const QString name = font().family();
    const int charset = mainFontCharset_;
    if (MainSkin != nullptr) {
        SetPageFont(MainSkin, name, charset, true);
        Flush(MainSkin, false);
    }
    // Goes through every device, not just the current one, so pages shown after a later device
    // change already have the font.
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (TClassDevice* d = GetDevice(i))
            d->SetPagesFont(name, charset);
    }
}

void TForm1::ApplyLanguageTexts() {
    // Qt's own dialogs and menus speak the same language ("ZH-CN" -> "zh_CN").
    QString code = QString::fromStdString(core::LanguageCodeOf(CurrentLanguage().Current()));
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    // Only the part before the dash is lowered, and the rest keeps its case; a code without a
    // dash, such as "EN", becomes "en".
    code = dash < 0 ? code.toLower()
                    : code.left(dash).toLower() + QLatin1Char('_') + code.mid(dash + 1);
    // Missing Qt translations are only logged; the program's own texts below are still set.
    if (!plat::LoadToolkitTranslations(code, this))
        DebugLog(QStringLiteral("[Unit1] no Qt translations for %1").arg(code));
    // Each of these items may be null, so every one is checked on its own.
    if (Config != nullptr)
        Config->setText(GetLanguageText(core::kRowConfiguration));
    if (CheckUpdate != nullptr)
        CheckUpdate->setText(GetLanguageText(core::kRowCheckUpdate));
    if (Exit != nullptr)
        Exit->setText(GetLanguageText(core::kRowExit));
    if (StartWithDesktop != nullptr)
        StartWithDesktop->setText(GetLanguageText(core::kRowStartWithDesktop));
    ApplyButtonMenuCaptions(TntPopupMenuButtonConfig);
    RefreshProfileSelect();
}

void TForm1::WriteMainTexts() {
    if (MainSkin == nullptr)
        return;
    // The name is the key by which SetCaption finds the skin's caption and must stay untranslated;
    // row selects the text shown there.
    static constexpr struct {
        const char* name;
        int row;
    } kCaptionRows[] = {
        {"Language", 1},     {"Profile Management", 198},
        {"Ok", 80},          {"Apply", 83},
        {"Cancel", 82},      {"Reset", 84},
        {"Import", 166},     {"Export", 167},
        {"Light Sync", 182}, {"RESET DEFAULT", 90},
    };
    for (const auto& c : kCaptionRows)
        SetCaption(MainSkin, QLatin1String(c.name), GetLanguageText(c.row));
    if (TClassDevice* d = GetCurrentDevice()) {
        // Tabs are numbered from 1 in the skin, so page 0 fills "Page1"; pages beyond the fourth
        // get no caption here.
        for (int i = 0; i < d->GetPageTable(nullptr) && i < 4; ++i)
            SetCaption(MainSkin, QStringLiteral("Page%1").arg(i + 1),
                       GetLanguageText(d->GetPageTabRow(i)));
    }
    // The line break is written in both modes, so the version stays on the second line: "DEMO"
    // stands above it in demo mode, otherwise an empty line.
    SetCaption(MainSkin, QStringLiteral("SW Version"),
               (DemoMode ? QStringLiteral("DEMO") : QString()) + QLatin1Char('\n') +
                   QStringLiteral(HARROW_VERSION));
    RefreshMainCaptions();
    RefreshUpdateControls();
}
