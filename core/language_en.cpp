// English UI texts.
#include "core/language_rows.h"

namespace core::language_data {
namespace {

// clang-format off
constexpr std::u16string_view kRows[] = {
    u"英文",  // 0
    u"ENGLISH",  // 1
    u"",  // 2
    u"Arial",  // 3
    u"Arial",  // 4
    u"Configuration",  // 5
    u"Exit",  // 6
    u"Assign Macro",  // 7
    u"Multimedia",  // 8
    u"DPI switch",  // 9
    u"Report rate",  // 10
    u"Basic commands",  // 11
    u"Windows",  // 12
    u"Left Click",  // 13
    u"Right Click",  // 14
    u"Middle Click",  // 15
    u"Double Click",  // 16
    u"Keyboard keys",  // 17
    u"Mouse click",  // 18
    u"Combo Key",  // 19
    u"Browser backward",  // 20
    u"Browser forward",  // 21
    u"Open player",  // 22
    u"Pre Track",  // 23
    u"Next Track",  // 24
    u"Play / pause",  // 25
    u"Stop",  // 26
    u"Mute",  // 27
    u"Volume +",  // 28
    u"Volume -",  // 29
    u"DPI cycle",  // 30
    u"DPI up",  // 31
    u"DPI down",  // 32
    u"Report rate cycle",  // 33
    u"Report rate +",  // 34
    u"Report rate -",  // 35
    u"Copy",  // 36
    u"Cut",  // 37
    u"New",  // 38
    u"Open",  // 39
    u"Paste",  // 40
    u"Print",  // 41
    u"Redo",  // 42
    u"Save",  // 43
    u"Select All",  // 44
    u"Undo",  // 45
    u"My computer",  // 46
    u"www Home",  // 47
    u"Close windows",  // 48
    u"Find",  // 49
    u"Maximized",  // 50
    u"Minimized",  // 51
    u"Show Desktop",  // 52
    u"Run",  // 53
    u"Macro manager",  // 54
    u"Select a macro",  // 55
    u"FN",  // 56
    u"Tilt wheel Left click",  // 57
    u"Tilt wheel Right click",  // 58
    u"Scroll up",  // 59
    u"Scroll down",  // 60
    u"Fire button",  // 61
    u"Windows key",  // 62
    u"Calculator",  // 63
    u"E-Mail",  // 64
    u"www Favorites",  // 65
    u"www Forward",  // 66
    u"www Back",  // 67
    u"www Stop",  // 68
    u"www Refresh",  // 69
    u"www Search",  // 70
    u"Open Driver",  // 71
    u"Profile",  // 72
    u"Profile cycle",  // 73
    u"Profile up",  // 74
    u"Profile down",  // 75
    u"Launch Program",  // 76
    u"Button off",  // 77
    u"",  // 78
    u"Version",  // 79
    u"OK",  // 80
    u"APPLY",  // 81
    u"CANCEL",  // 82
    u"SAVE",  // 83
    u"RESET",  // 84
    u"Test Repeat Delay Speed",  // 85
    u"PROFILE",  // 86
    u"Performance",  // 87
    u"Backlight",  // 88
    u"Assignment",  // 89
    u"Default",  // 90
    u"Key Setting",  // 91
    u"Macro manager",  // 92
    u"POLLING RATE",  // 93
    u"N Key Rollover",  // 94
    u"Repeat Delay",  // 95
    u"16 key",  // 96
    u"Full Key",  // 97
    u"slow",  // 98
    u"fast",  // 99
    u"Repeat Speed",  // 100
    u"Assign a string",  // 101
    u"LB Click",  // 102
    u"RB Click",  // 103
    u"MB Click",  // 104
    u"CTRL key",  // 105
    u"ALT key",  // 106
    u"SHIFT key",  // 107
    u"RIPPLE",  // 108
    u"Basic Color",  // 109
    u"Backlight Effect",  // 110
    u"Brightness",  // 111
    u"dim",  // 112
    u"bright",  // 113
    u"Speed",  // 114
    u"Preview",  // 115
    u"Key Setting",  // 116
    u"ON",  // 117
    u"OFF",  // 118
    u"G Mode function",  // 119
    u"Disable Alt + Tab",  // 120
    u"Disable Alt + F4",  // 121
    u"Disable Shift + Tab",  // 122
    u"Disable Windows Key, Menu",  // 123
    u"Exchange keys(P1 ~ P4 & F1 ~ F4)",  // 124
    u"Light trails",  // 125
    u"Ripple",  // 126
    u"All light",  // 127
    u"Breathe",  // 128
    u"Colorful cycle",  // 129
    u"Wave",  // 130
    u"Cross",  // 131
    u"Two-color backlight",  // 132
    u"Customize",  // 133
    u"Streamer",  // 134
    u"Radar",  // 135
    u"Warning!",  // 136
    u"Reset current profile to factory settings",  // 137
    u"Are you sure you want to reset the current profile to the factory settings?",  // 138
    u"We recommend saving before resetting your profile!",  // 139
    u"Before you start recording, please select the macro!",  // 140
    u"Sure to delete the selected macro?",  // 141
    u"Start Record before",  // 142
    u"Start Record after",  // 143
    u"Insert Delay",  // 144
    u"Insert Mouse Event",  // 145
    u"Edit Delay",  // 146
    u"Delete",  // 147
    u"Left",  // 148
    u"Right",  // 149
    u"Middle",  // 150
    u"Forward",  // 151
    u"Backward",  // 152
    u"Down",  // 153
    u"Up",  // 154
    u"Click",  // 155
    u"New",  // 156
    u"Delete",  // 157
    u"Assign Macro",  // 158
    u"Key Combinnation",  // 159
    u"Record delay",  // 160
    u"Without delay",  // 161
    u"Delay",  // 162
    u"Repeat",  // 163
    u"Repeat until key press",  // 164
    u"Repeat until key release",  // 165
    u"Import",  // 166
    u"Export",  // 167
    u"AREA",  // 168
    u"Enter or select program",  // 169
    u"Please enter the string",  // 170
    u"Button",  // 171
    u"Speed",  // 172
    u"Frequency",  // 173
    u"Speed (values range from 1 to 255. The smaller the value, the faster)",  // 174
    u"Number (value range 0 to 255, 0: End the key is released)",  // 175
    u"Exchange keys (WASD & arrow keys)",  // 176
    u"(Single Key)",  // 177
    u"This feature requires the software to be properly set up with the correct implementation!",  // 178
    u"Application does not support this device version!",  // 179
    u"DO YOU REALLY WANT TO DELETE THE MACRO CONTENT?",  // 180
    u"NONE",  // 181
    u"LIGHTING SYNCHRONIZATION",  // 182
    u"INSERT",  // 183
    u"PLAYBACK-OPTION",  // 184
    u"MACRO SELECT",  // 185
    u"DELAY TIME",  // 186
    u"RECORD MODE",  // 187
    u"NO.",  // 188
    u"DEVICE",  // 189
    u"ACT.",  // 190
    u"KEY",  // 191
    u"DELETE ALL",  // 192
    u"PLEASE SELECT A MACRO FROM THE LISTBOX",  // 193
    u"START",  // 194
    u"STOP",  // 195
    u"INSERT DELAY BEFORE",  // 196
    u"INSERT DELAY AFTER",  // 197
    u"GAME PROFILE MANAGEMENT",  // 198
    u"PROFILE LIST",  // 199
    u"PROFILE ITEM",  // 200
    u"PROFILE NAME",  // 201
    u"PATH TO EXECUTABLE (*.EXE)",  // 202
    u"COLOR CONTROL",  // 203
    u"TIME",  // 204
    u"FREQUENCY",  // 205
    u"Second",  // 206
    u"Times",  // 207
    u"DIRECTION",  // 208
    u"UPDATE",  // 209
    u"Data download",  // 210
    u"BROWSE",  // 211
    u"PATH(LOCAL)",  // 212
    u"CLOSE",  // 213
    u"Check for online updates",  // 214
    u"Online update",  // 215
    u"UPDATE",  // 216
    u"DOWNLOAD",  // 217
    u"Do not power off and plug in the device and keep it online!",  // 218
    u"Install the new AP, the old AP will be overwritten and reply to the initial settings, whether to continue?",  // 219
    u"Firmware file error!",  // 220
    u"Are you sure to update the firmware?",  // 221
    u"Device initial…",  // 222
    u"Device initial failed!",  // 223
    u"Data written in ...",  // 224
    u"Data write failed!",  // 225
    u"Data Verification ...",  // 226
    u"Data validation failed!",  // 227
    u"Device reboot…",  // 228
    u"Device restart failed, please manually insert the device!",  // 229
    u"Firmware update is successful.",  // 230
    u"Internet connection ...",  // 231
    u"Internet connection failed!",  // 232
    u"Data download ...",  // 233
    u"Data download failed!",  // 234
    u"Data download is complete.",  // 235
    u"Start the installer…",  // 236
    u"Setup starts up.",  // 237
    u"Setup failed to start!",  // 238
    u"Exchange keys(P1 ~ P8 & F1 ~ F8)",  // 239
    u"AT LEAST ONE BUTTON MUST BE \"CLICK\"",  // 240
    u"DPI",  // 241
    u"200 ~ 5000 DPI (100 / unit)",  // 242
    u"Double click",  // 243
    u"Cursor speed",  // 244
    u"Mouse acceleration",  // 245
    u"Breathe (Color)",  // 246
    u"Light trails (Color)",  // 247
    u"DPI",  // 248
    u"DPI (Breathe)",  // 249
    u"Report rate",  // 250
    u"Fireworks",  // 251
    u"6 Key",  // 252
    u"Version update",  // 253
    u"Side lighting effect",  // 254
    u"Red",  // 255
    u"Orange",  // 256
    u"Yellow",  // 257
    u"Green",  // 258
    u"Blue",  // 259
    u"Indigo",  // 260
    u"Purple",  // 261
    u"Cyan",  // 262
    u"White",  // 263
    u"When updating, do not power off or plug in the device!",  // 264
    u"Device firmware does not support this app!",  // 265
    u"Ambilight",  // 266
    u"Flashing",  // 267
    u"Star Trek",  // 268
    u"Water ripple",  // 269
    u"Enraptured",  // 270
    u"Reaction",  // 271
    u"DPI breath",  // 272
    u"LIGHTENED",  // 273
    u"Colorful clouds",  // 274
    u"Single lamp water",  // 275
    u"Tailing",  // 276
    u"Neon",  // 277
    u"Breathe",  // 278
    u"",  // 279
    u"",  // 280
    u"",  // 281
    u"",  // 282
    u"",  // 283
    u"There are some errors in the device hardware, please contact the dealer!",  // 284
    u"MODE",  // 285
    u"Marquee",  // 286
    u"Streamer",  // 287
    u"Flashing",  // 288
    u"Device compound key",  // 289
    u"Fade IO",  // 290
};
// clang-format on

// Rows of the program's own texts, numbered from kProgramRowBase.
// clang-format off
constexpr std::u16string_view kProgramRows[] = {
    u"Battery low",  // 1000
    u"%1: battery at %2 %",  // 1001
    u"Profile switched",  // 1002
    u"%1 for %2",  // 1003
    u"Start with the desktop",  // 1004
};
// clang-format on

}  // namespace

// The rows from 279 to 283 are empty here although the German table has texts for them. They still
// have to stay, because they keep "MODE" at 285, "Marquee" at 286 and the rows after them at their
// numbers. The same wording may also appear twice, as "Macro manager" does at 54 and 92: each
// number is its own entry and can be translated differently, so equal rows must not be merged. A
// comma lost between two rows would still compile, since adjacent literals join into one text, and
// every later row would move up by one.
std::span<const std::u16string_view> EnglishRows() {
    return kRows;
}

// Kept apart from the table above so that either can grow at its end without moving the numbers of
// the other. Both arrays sit in an unnamed namespace, which is why the German file can use the
// same names kRows and kProgramRows without a clash at link time; these functions are the way to
// reach them from outside. The views carry their length, and that length leaves out the literal's
// closing zero: "Battery low" is 11 units long. Texts with %1 and %2 are patterns, so "%1 for %2"
// is not ready to show until both marks are replaced.
std::span<const std::u16string_view> EnglishProgramRows() {
    return kProgramRows;
}

}  // namespace core::language_data
