// German UI texts, row for row with the English table.
#include "core/language_rows.h"

namespace core::language_data {
namespace {

// clang-format off
constexpr std::u16string_view kRows[] = {
    u"德文",  // 0
    u"Deutsch",  // 1
    u"",  // 2
    u"Arial",  // 3
    u"Arial",  // 4
    u"Konfiguration",  // 5
    u"Beenden",  // 6
    u"Makro zuweisen",  // 7
    u"Multimedia",  // 8
    u"DPI-Umschaltung",  // 9
    u"Abfragerate",  // 10
    u"Grundbefehle",  // 11
    u"Windows",  // 12
    u"Linksklick",  // 13
    u"Rechtsklick",  // 14
    u"Mittelklick",  // 15
    u"Doppelklick",  // 16
    u"Tastaturtasten",  // 17
    u"Mausklick",  // 18
    u"Tastenkombination",  // 19
    u"Browser zurück",  // 20
    u"Browser vor",  // 21
    u"Player öffnen",  // 22
    u"Vorheriger Titel",  // 23
    u"Nächster Titel",  // 24
    u"Wiedergabe / Pause",  // 25
    u"Stopp",  // 26
    u"Stumm",  // 27
    u"Lautstärke +",  // 28
    u"Lautstärke -",  // 29
    u"DPI durchschalten",  // 30
    u"DPI höher",  // 31
    u"DPI niedriger",  // 32
    u"Abfragerate wechseln",  // 33
    u"Abfragerate +",  // 34
    u"Abfragerate -",  // 35
    u"Kopieren",  // 36
    u"Ausschneiden",  // 37
    u"Neu",  // 38
    u"Öffnen",  // 39
    u"Einfügen",  // 40
    u"Drucken",  // 41
    u"Wiederholen",  // 42
    u"Speichern",  // 43
    u"Alles auswählen",  // 44
    u"Rückgängig",  // 45
    u"Arbeitsplatz",  // 46
    u"WWW-Startseite",  // 47
    u"Fenster schließen",  // 48
    u"Suchen",  // 49
    u"Maximieren",  // 50
    u"Minimieren",  // 51
    u"Desktop anzeigen",  // 52
    u"Ausführen",  // 53
    u"Makro-Manager",  // 54
    u"Makro auswählen",  // 55
    u"FN",  // 56
    u"Rad nach links kippen",  // 57
    u"Rad nach rechts kippen",  // 58
    u"Nach oben scrollen",  // 59
    u"Nach unten scrollen",  // 60
    u"Feuertaste",  // 61
    u"Windows-Taste",  // 62
    u"Rechner",  // 63
    u"E-Mail",  // 64
    u"WWW-Favoriten",  // 65
    u"WWW-Vorwärts",  // 66
    u"WWW-Zurück",  // 67
    u"WWW-Stopp",  // 68
    u"WWW-Aktualisieren",  // 69
    u"WWW-Suche",  // 70
    u"Treiber öffnen",  // 71
    u"Profil",  // 72
    u"Profil durchschalten",  // 73
    u"Nächstes Profil",  // 74
    u"Vorheriges Profil",  // 75
    u"Programm starten",  // 76
    u"Taste aus",  // 77
    u"",  // 78
    u"Version",  // 79
    u"OK",  // 80
    u"ÜBERNEHMEN",  // 81
    u"ABBRECHEN",  // 82
    u"SPEICHERN",  // 83
    u"ZURÜCKSETZEN",  // 84
    u"Verzögerung und Rate testen",  // 85
    u"PROFIL",  // 86
    u"Leistung",  // 87
    u"Beleuchtung",  // 88
    u"Belegung",  // 89
    u"Standard",  // 90
    u"Tasteneinstellung",  // 91
    u"Makro-Manager",  // 92
    u"ABFRAGERATE",  // 93
    u"N-Key-Rollover",  // 94
    u"Verzögerung",  // 95
    u"16 Tasten",  // 96
    u"Alle Tasten",  // 97
    u"langsam",  // 98
    u"schnell",  // 99
    u"Wiederholrate",  // 100
    u"Text zuweisen",  // 101
    u"Linksklick",  // 102
    u"Rechtsklick",  // 103
    u"Mittelklick",  // 104
    u"STRG-Taste",  // 105
    u"ALT-Taste",  // 106
    u"UMSCHALT-Taste",  // 107
    u"RINGWELLEN",  // 108
    u"Grundfarbe",  // 109
    u"Lichteffekt",  // 110
    u"Helligkeit",  // 111
    u"dunkel",  // 112
    u"hell",  // 113
    u"Tempo",  // 114
    u"Vorschau",  // 115
    u"Tasteneinstellung",  // 116
    u"EIN",  // 117
    u"AUS",  // 118
    u"G-Modus-Funktion",  // 119
    u"Alt + Tab sperren",  // 120
    u"Alt + F4 sperren",  // 121
    u"Umschalt + Tab sperren",  // 122
    u"Windows-Taste, Menü sperren",  // 123
    u"Tasten tauschen (P1 ~ P4 & F1 ~ F4)",  // 124
    u"Leuchtspur",  // 125
    u"Ringwellen",  // 126
    u"Alle an",  // 127
    u"Atmen",  // 128
    u"Farbzyklus",  // 129
    u"Welle",  // 130
    u"Kreuz",  // 131
    u"Zweifarbige Beleuchtung",  // 132
    u"Anpassen",  // 133
    u"Lichtband",  // 134
    u"Radar",  // 135
    u"Warnung!",  // 136
    u"Aktuelles Profil auf Werkseinstellungen zurücksetzen",  // 137
    u"Möchten Sie das aktuelle Profil wirklich auf die Werkseinstellungen zurücksetzen?",  // 138
    u"Wir empfehlen, vor dem Zurücksetzen des Profils zu speichern!",  // 139
    u"Bitte wählen Sie vor der Aufnahme ein Makro aus!",  // 140
    u"Ausgewähltes Makro wirklich löschen?",  // 141
    u"Aufnahme davor",  // 142
    u"Aufnahme danach",  // 143
    u"Verzögerung einfügen",  // 144
    u"Mausereignis einfügen",  // 145
    u"Verzögerung ändern",  // 146
    u"Löschen",  // 147
    u"Links",  // 148
    u"Rechts",  // 149
    u"Mitte",  // 150
    u"Vorwärts",  // 151
    u"Rückwärts",  // 152
    u"Drücken",  // 153
    u"Loslassen",  // 154
    u"Klick",  // 155
    u"Neu",  // 156
    u"Löschen",  // 157
    u"Makro zuweisen",  // 158
    u"Tastenkombination",  // 159
    u"Mit Verzögerung",  // 160
    u"Ohne Verzögerung",  // 161
    u"Verzögerung",  // 162
    u"Wiederholen",  // 163
    u"Wiederholen bis Tastendruck",  // 164
    u"Wiederholen bis Loslassen",  // 165
    u"Import",  // 166
    u"Export",  // 167
    u"BEREICH",  // 168
    u"Programm eingeben oder auswählen",  // 169
    u"Bitte geben Sie den Text ein",  // 170
    u"Taste",  // 171
    u"Tempo",  // 172
    u"Anzahl",  // 173
    u"Tempo (Werte von 1 bis 255; je kleiner der Wert, desto schneller)",  // 174
    u"Anzahl (Werte von 0 bis 255; 0: bis die Taste losgelassen wird)",  // 175
    u"Tasten tauschen (WASD & Pfeiltasten)",  // 176
    u"(Einzeltaste)",  // 177
    u"Für diese Funktion muss die Software richtig eingerichtet sein!",  // 178
    u"Die Anwendung unterstützt diese Geräteversion nicht!",  // 179
    u"MAKROINHALT WIRKLICH LÖSCHEN?",  // 180
    u"KEINE",  // 181
    u"LICHT-SYNCHRONISATION",  // 182
    u"EINFÜGEN",  // 183
    u"WIEDERGABEOPTION",  // 184
    u"MAKROAUSWAHL",  // 185
    u"VERZÖGERUNG",  // 186
    u"AUFNAHMEMODUS",  // 187
    u"NR.",  // 188
    u"GERÄT",  // 189
    u"AKTION",  // 190
    u"TASTE",  // 191
    u"ALLE LÖSCHEN",  // 192
    u"BITTE EIN MAKRO AUS DER LISTE WÄHLEN",  // 193
    u"START",  // 194
    u"STOPP",  // 195
    u"PAUSE DAVOR",  // 196
    u"PAUSE DANACH",  // 197
    u"SPIELPROFILE VERWALTEN",  // 198
    u"PROFILLISTE",  // 199
    u"PROFILEINTRAG",  // 200
    u"PROFILNAME",  // 201
    u"PFAD ZUM PROGRAMM (*.EXE)",  // 202
    u"FARBSTEUERUNG",  // 203
    u"ZEIT",  // 204
    u"FREQUENZ",  // 205
    u"Sekunde",  // 206
    u"Mal",  // 207
    u"RICHTUNG",  // 208
    u"AKTUALISIEREN",  // 209
    u"Daten herunterladen",  // 210
    u"DURCHSUCHEN",  // 211
    u"PFAD (LOKAL)",  // 212
    u"SCHLIESSEN",  // 213
    u"Online nach Updates suchen",  // 214
    u"Online-Update",  // 215
    u"AKTUALISIEREN",  // 216
    u"DOWNLOAD",  // 217
    u"Gerät nicht ausschalten oder abziehen und verbunden lassen!",  // 218
    u"Die neue Anwendung ersetzt die alte und setzt die Einstellungen zurück. Fortfahren?",  // 219
    u"Fehler in der Firmware-Datei!",  // 220
    u"Firmware wirklich aktualisieren?",  // 221
    u"Gerät wird initialisiert…",  // 222
    u"Geräteinitialisierung fehlgeschlagen!",  // 223
    u"Daten werden geschrieben…",  // 224
    u"Schreiben der Daten fehlgeschlagen!",  // 225
    u"Daten werden geprüft…",  // 226
    u"Prüfung der Daten fehlgeschlagen!",  // 227
    u"Gerät wird neu gestartet…",  // 228
    u"Neustart fehlgeschlagen, bitte das Gerät von Hand neu einstecken!",  // 229
    u"Firmware-Update erfolgreich.",  // 230
    u"Internetverbindung…",  // 231
    u"Internetverbindung fehlgeschlagen!",  // 232
    u"Daten werden heruntergeladen…",  // 233
    u"Herunterladen fehlgeschlagen!",  // 234
    u"Herunterladen abgeschlossen.",  // 235
    u"Installer wird gestartet…",  // 236
    u"Installation wird gestartet.",  // 237
    u"Installation konnte nicht gestartet werden!",  // 238
    u"Tasten tauschen (P1 ~ P8 & F1 ~ F8)",  // 239
    u"MINDESTENS EINE TASTE MUSS „KLICK“ SEIN",  // 240
    u"DPI",  // 241
    u"200 ~ 5000 DPI (100 / Stufe)",  // 242
    u"Doppelklick",  // 243
    u"Zeigertempo",  // 244
    u"Mausbeschleunigung",  // 245
    u"Atmen (Farbe)",  // 246
    u"Leuchtspur (Farbe)",  // 247
    u"DPI",  // 248
    u"DPI (Atmen)",  // 249
    u"Abfragerate",  // 250
    u"Feuerwerk",  // 251
    u"6 Tasten",  // 252
    u"Versionsupdate",  // 253
    u"Seitenbeleuchtung",  // 254
    u"Rot",  // 255
    u"Orange",  // 256
    u"Gelb",  // 257
    u"Grün",  // 258
    u"Blau",  // 259
    u"Indigo",  // 260
    u"Lila",  // 261
    u"Cyan",  // 262
    u"Weiß",  // 263
    u"Gerät während des Updates nicht ausschalten oder abziehen!",  // 264
    u"Die Gerätefirmware unterstützt diese Anwendung nicht!",  // 265
    u"Umgebungslicht",  // 266
    u"Blinken",  // 267
    u"Sternenflug",  // 268
    u"Wasserwellen",  // 269
    u"Rausch",  // 270
    u"Reaktion",  // 271
    u"DPI-Atmen",  // 272
    u"DAUERLICHT",  // 273
    u"Farbwolken",  // 274
    u"Einzel-Lauflicht",  // 275
    u"Schweif",  // 276
    u"Neon",  // 277
    u"Atmen",  // 278
    u"Spektrum",  // 279
    u"Regenbogen",  // 280
    u"Pulsieren",  // 281
    u"Farbverlauf",  // 282
    u"Sternenhimmel",  // 283
    u"Fehler in der Gerätehardware, bitte wenden Sie sich an den Händler!",  // 284
    u"MODUS",  // 285
    u"Lauflicht",  // 286
    u"Lichtband",  // 287
    u"Blinken",  // 288
    u"Geräte-Tastenkombination",  // 289
    u"Überblenden",  // 290
};
// clang-format on

// Rows of the program's own texts, numbered from kProgramRowBase.
// clang-format off
constexpr std::u16string_view kProgramRows[] = {
    u"Akku schwach",  // 1000
    u"%1: Akku bei %2 %",  // 1001
    u"Profil gewechselt",  // 1002
    u"%1 für %2",  // 1003
    u"Mit dem Desktop starten",  // 1004
};
// clang-format on

}  // namespace

// Hands out the table as a view. The array and its literals have static storage, so the span and
// the texts stay valid for the whole run and nobody has to free them. A text is found by its
// position alone; the trailing numbers are just comments that the compiler does not check. A row
// added or removed in the middle therefore shifts every later text. The light effect table relies
// on these positions: "breathe" names row 128, "Atmen", and "fade" names row 290, the last one
// here, so a table shortened by one row would no longer reach it.
std::span<const std::u16string_view> GermanRows() {
    return kRows;
}

// Positions here start at 0 while the numbers in the row comments start at 1000, so the text
// marked 1003 is element 3 of the span. New texts belong at the end, in the same place in every
// language, or the numbers stop matching. The marks %1 and %2 are part of the text and must
// survive translation; in row 1001 the last percent sign stands alone after a space and is a
// literal one. The array takes its length from its rows, so a forgotten translation gives a
// shorter span and no compile error.
std::span<const std::u16string_view> GermanProgramRows() {
    return kProgramRows;
}

}  // namespace core::language_data
