#pragma once
// The rows of the language tables: the rows that code names, and the row data of the five
// tables, one file per language (language_en.cpp, ...). The same row means the same text in
// every language; tables that pair controls with their caption rows keep the numbers.
#include <span>
#include <string_view>

namespace core {

inline constexpr int kRowNativeName = 1;  // the language's own name, in the language menu
inline constexpr int kRowPreferredFont = 3;
inline constexpr int kRowSecondFont = 4;
inline constexpr int kRowConfiguration = 5;
inline constexpr int kRowExit = 6;
inline constexpr int kRowLaunchProgram = 76;
inline constexpr int kRowButtonOff = 77;
inline constexpr int kRowOk = 80;
inline constexpr int kRowApply = 81;
inline constexpr int kRowCancel = 82;
inline constexpr int kRowSave = 83;
inline constexpr int kRowProfile = 86;  // followed by the profile's number
inline constexpr int kRowAssignment = 89;
inline constexpr int kRowDefault = 90;
inline constexpr int kRowAssignString = 101;
inline constexpr int kRowLbClick = 102;  // then RB, MB click
inline constexpr int kRowBacklightEffect = 110;
inline constexpr int kRowBrightness = 111;
inline constexpr int kRowSpeed = 114;
inline constexpr int kRowKeySetting = 116;
inline constexpr int kRowWarning = 136;
inline constexpr int kRowResetQuestion = 138;
inline constexpr int kRowResetAdvice = 139;
inline constexpr int kRowSelectMacroFirst = 140;
inline constexpr int kRowSureDeleteMacro = 141;
inline constexpr int kRowInsertMouseEvent = 145;
inline constexpr int kRowMouseLeft = 148;  // then the other four buttons of the insert menu
inline constexpr int kRowSingleKey = 177;
inline constexpr int kRowImport = 166;
inline constexpr int kRowSecondHint = 178;
inline constexpr int kRowDeleteMacroContent = 180;
inline constexpr int kRowNone = 181;
inline constexpr int kRowLightSyncTitle = 182;
inline constexpr int kRowInsertCaption = 183;
inline constexpr int kRowPlaybackCaption = 184;
inline constexpr int kRowStart = 194;
inline constexpr int kRowStop = 195;
inline constexpr int kRowColorTitle = 203;
inline constexpr int kRowUpdate = 209;
inline constexpr int kRowDownloadTitle = 210;
inline constexpr int kRowPath = 212;
inline constexpr int kRowClose = 213;
inline constexpr int kRowCheckUpdate = 214;
inline constexpr int kRowUpdateButton = 216;
inline constexpr int kRowDownload = 217;
inline constexpr int kRowFirmwareFileError = 220;
inline constexpr int kRowConfirmUpdate = 221;
inline constexpr int kRowFirmwareUpdated = 230;
inline constexpr int kRowDataValidationFailed = 227;
inline constexpr int kRowAtLeastOneClick = 240;
inline constexpr int kRowDpi = 241;  // followed by the stage's number
inline constexpr int kRowReportRate = 250;
inline constexpr int kRowVersionUpdate = 253;
inline constexpr int kRowUpdateHint = 264;
inline constexpr int kRowFirmwareUnsupported = 265;
inline constexpr int kRowDeviceComboKey = 289;

}  // namespace core

namespace core::language_data {

std::span<const std::u16string_view> EnglishRows();
std::span<const std::u16string_view> SimplifiedChineseRows();
std::span<const std::u16string_view> TraditionalChineseRows();
std::span<const std::u16string_view> FrenchRows();
std::span<const std::u16string_view> GermanRows();

// The rows from kProgramRowBase on; the Chinese tables have none and show English there.
std::span<const std::u16string_view> EnglishProgramRows();
std::span<const std::u16string_view> FrenchProgramRows();
std::span<const std::u16string_view> GermanProgramRows();

}  // namespace core::language_data
