// French UI texts, row for row with the English table (this table has no row 290).
#include "core/language_rows.h"

namespace core::language_data {
namespace {

// clang-format off
constexpr std::u16string_view kRows[] = {
    u"法文",  // 0
    u"Français",  // 1
    u"",  // 2
    u"Arial",  // 3
    u"Arial",  // 4
    u"Configuration",  // 5
    u"Quitter",  // 6
    u"Affecter une macro",  // 7
    u"Multimédia",  // 8
    u"Changement de DPI",  // 9
    u"Taux d'interrogation",  // 10
    u"Commandes de base",  // 11
    u"Windows",  // 12
    u"Clic gauche",  // 13
    u"Clic droit",  // 14
    u"Clic milieu",  // 15
    u"Double-clic",  // 16
    u"Touche du clavier",  // 17
    u"Clic de souris",  // 18
    u"Combinaison clavier",  // 19
    u"Navigateur : précédent",  // 20
    u"Navigateur : suivant",  // 21
    u"Ouvrir le lecteur",  // 22
    u"Piste précédente",  // 23
    u"Piste suivante",  // 24
    u"Lecture / pause",  // 25
    u"Arrêt",  // 26
    u"Muet",  // 27
    u"Volume +",  // 28
    u"Volume -",  // 29
    u"Cycle DPI",  // 30
    u"DPI +",  // 31
    u"DPI -",  // 32
    u"Cycle d'interrogation",  // 33
    u"Taux d'interrogation +",  // 34
    u"Taux d'interrogation -",  // 35
    u"Copier",  // 36
    u"Couper",  // 37
    u"Nouveau",  // 38
    u"Ouvrir",  // 39
    u"Coller",  // 40
    u"Imprimer",  // 41
    u"Rétablir",  // 42
    u"Enregistrer",  // 43
    u"Tout sélectionner",  // 44
    u"Annuler",  // 45
    u"Poste de travail",  // 46
    u"Accueil www",  // 47
    u"Fermer la fenêtre",  // 48
    u"Rechercher",  // 49
    u"Agrandir",  // 50
    u"Réduire",  // 51
    u"Afficher le bureau",  // 52
    u"Exécuter",  // 53
    u"Gestion des macros",  // 54
    u"Choisir une macro",  // 55
    u"FN",  // 56
    u"Molette à gauche",  // 57
    u"Molette à droite",  // 58
    u"Défiler vers le haut",  // 59
    u"Défiler vers le bas",  // 60
    u"Bouton de tir",  // 61
    u"Touche Windows",  // 62
    u"Calculatrice",  // 63
    u"E-mail",  // 64
    u"Favoris www",  // 65
    u"Suivant www",  // 66
    u"Précédent www",  // 67
    u"Arrêt www",  // 68
    u"Actualiser www",  // 69
    u"Recherche www",  // 70
    u"Ouvrir le pilote",  // 71
    u"Profil",  // 72
    u"Cycle des profils",  // 73
    u"Profil suivant",  // 74
    u"Profil précédent",  // 75
    u"Lancer un programme",  // 76
    u"Bouton désactivé",  // 77
    u"",  // 78
    u"Version",  // 79
    u"OK",  // 80
    u"APPLIQUER",  // 81
    u"ANNULER",  // 82
    u"ENREGISTRER",  // 83
    u"RÉINITIALISER",  // 84
    u"Tester délai et vitesse de répétition",  // 85
    u"PROFIL",  // 86
    u"Performances",  // 87
    u"Rétroéclairage",  // 88
    u"Affectation",  // 89
    u"Par défaut",  // 90
    u"Réglage des boutons",  // 91
    u"Gestion des macros",  // 92
    u"TAUX D'INTERROGATION",  // 93
    u"N-Key Rollover",  // 94
    u"Délai de répétition",  // 95
    u"16 touches",  // 96
    u"Toutes les touches",  // 97
    u"lent",  // 98
    u"rapide",  // 99
    u"Vitesse de répétition",  // 100
    u"Affecter un texte",  // 101
    u"Clic gauche",  // 102
    u"Clic droit",  // 103
    u"Clic milieu",  // 104
    u"Touche CTRL",  // 105
    u"Touche ALT",  // 106
    u"Touche MAJ",  // 107
    u"ONDULATION",  // 108
    u"Couleur de base",  // 109
    u"Effet lumineux",  // 110
    u"Luminosité",  // 111
    u"sombre",  // 112
    u"clair",  // 113
    u"Vitesse",  // 114
    u"Aperçu",  // 115
    u"Réglage des boutons",  // 116
    u"MARCHE",  // 117
    u"ARRÊT",  // 118
    u"Fonction mode G",  // 119
    u"Désactiver Alt + Tab",  // 120
    u"Désactiver Alt + F4",  // 121
    u"Désactiver Maj + Tab",  // 122
    u"Désactiver la touche Windows et Menu",  // 123
    u"Échanger les touches (P1 ~ P4 & F1 ~ F4)",  // 124
    u"Traînées lumineuses",  // 125
    u"Ondulation",  // 126
    u"Tout allumé",  // 127
    u"Respiration",  // 128
    u"Cycle de couleurs",  // 129
    u"Vague",  // 130
    u"Croix",  // 131
    u"Rétroéclairage bicolore",  // 132
    u"Personnaliser",  // 133
    u"Flux lumineux",  // 134
    u"Radar",  // 135
    u"Attention !",  // 136
    u"Rétablir les réglages d'usine du profil actuel",  // 137
    u"Voulez-vous vraiment rétablir les réglages d'usine du profil actuel ?",  // 138
    u"Nous vous conseillons d'enregistrer avant de réinitialiser votre profil !",  // 139
    u"Veuillez choisir une macro avant de commencer l'enregistrement !",  // 140
    u"Supprimer la macro sélectionnée ?",  // 141
    u"Enregistrer avant",  // 142
    u"Enregistrer après",  // 143
    u"Insérer un délai",  // 144
    u"Insérer un événement souris",  // 145
    u"Modifier le délai",  // 146
    u"Supprimer",  // 147
    u"Gauche",  // 148
    u"Droite",  // 149
    u"Milieu",  // 150
    u"Suivant",  // 151
    u"Précédent",  // 152
    u"Appui",  // 153
    u"Relâchement",  // 154
    u"Clic",  // 155
    u"Nouveau",  // 156
    u"Supprimer",  // 157
    u"Affecter une macro",  // 158
    u"Combinaison de touches",  // 159
    u"Enregistrer les délais",  // 160
    u"Sans délai",  // 161
    u"Délai",  // 162
    u"Répéter",  // 163
    u"Répéter jusqu'à un nouvel appui",  // 164
    u"Répéter jusqu'au relâchement",  // 165
    u"Importer",  // 166
    u"Exporter",  // 167
    u"ZONE",  // 168
    u"Saisissez ou choisissez un programme",  // 169
    u"Veuillez saisir le texte",  // 170
    u"Bouton / touche",  // 171
    u"Vitesse",  // 172
    u"Nombre",  // 173
    u"Vitesse (valeurs de 1 à 255 ; plus la valeur est petite, plus c'est rapide)",  // 174
    u"Nombre (valeurs de 0 à 255 ; 0 : jusqu'au relâchement de la touche)",  // 175
    u"Échanger les touches (WASD & flèches)",  // 176
    u"(Touche unique)",  // 177
    u"Cette fonction exige que le logiciel soit correctement configuré !",  // 178
    u"L'application ne prend pas en charge cette version de l'appareil !",  // 179
    u"VOULEZ-VOUS VRAIMENT SUPPRIMER LE CONTENU DE LA MACRO ?",  // 180
    u"AUCUN",  // 181
    u"SYNCHRONISATION DE L'ÉCLAIRAGE",  // 182
    u"INSÉRER",  // 183
    u"OPTION DE LECTURE",  // 184
    u"CHOIX DE LA MACRO",  // 185
    u"DÉLAI",  // 186
    u"MODE D'ENREGISTREMENT",  // 187
    u"N°",  // 188
    u"PÉRIPH.",  // 189
    u"ACT.",  // 190
    u"TOUCHE",  // 191
    u"TOUT SUPPRIMER",  // 192
    u"VEUILLEZ CHOISIR UNE MACRO DANS LA LISTE",  // 193
    u"DÉMARRER",  // 194
    u"ARRÊTER",  // 195
    u"INSÉRER DÉLAI AVANT",  // 196
    u"INSÉRER DÉLAI APRÈS",  // 197
    u"GESTION DES PROFILS DE JEU",  // 198
    u"LISTE DES PROFILS",  // 199
    u"ÉLÉMENT DE PROFIL",  // 200
    u"NOM DU PROFIL",  // 201
    u"CHEMIN DE L'EXÉCUTABLE (*.EXE)",  // 202
    u"CONTRÔLE DES COULEURS",  // 203
    u"DURÉE",  // 204
    u"FRÉQUENCE",  // 205
    u"Seconde",  // 206
    u"Fois",  // 207
    u"DIRECTION",  // 208
    u"MISE À JOUR",  // 209
    u"Téléchargement des données",  // 210
    u"PARCOURIR",  // 211
    u"CHEMIN (LOCAL)",  // 212
    u"FERMER",  // 213
    u"Rechercher des mises à jour en ligne",  // 214
    u"Mise à jour en ligne",  // 215
    u"METTRE À JOUR",  // 216
    u"TÉLÉCHARGER",  // 217
    u"N'éteignez pas et ne débranchez pas l'appareil, gardez-le connecté !",  // 218
    u"La nouvelle application va remplacer l'ancienne et rétablir les réglages initiaux. Continuer ?",  // 219
    u"Erreur dans le fichier du firmware !",  // 220
    u"Voulez-vous vraiment mettre à jour le firmware ?",  // 221
    u"Initialisation de l'appareil…",  // 222
    u"Échec de l'initialisation de l'appareil !",  // 223
    u"Écriture des données…",  // 224
    u"Échec de l'écriture des données !",  // 225
    u"Vérification des données…",  // 226
    u"Échec de la vérification des données !",  // 227
    u"Redémarrage de l'appareil…",  // 228
    u"Échec du redémarrage, veuillez rebrancher l'appareil manuellement !",  // 229
    u"Mise à jour du firmware réussie.",  // 230
    u"Connexion à Internet…",  // 231
    u"Échec de la connexion à Internet !",  // 232
    u"Téléchargement des données…",  // 233
    u"Échec du téléchargement des données !",  // 234
    u"Téléchargement des données terminé.",  // 235
    u"Lancement du programme d'installation…",  // 236
    u"L'installation démarre.",  // 237
    u"Échec du lancement de l'installation !",  // 238
    u"Échanger les touches (P1 ~ P8 & F1 ~ F8)",  // 239
    u"AU MOINS UN BOUTON DOIT ÊTRE « CLIC »",  // 240
    u"DPI",  // 241
    u"200 ~ 5000 DPI (par pas de 100)",  // 242
    u"Double-clic",  // 243
    u"Vitesse du pointeur",  // 244
    u"Accélération de la souris",  // 245
    u"Respiration (couleur)",  // 246
    u"Traînées lumineuses (couleur)",  // 247
    u"DPI",  // 248
    u"DPI (respir.)",  // 249
    u"Taux d'interrogation",  // 250
    u"Feux d'artifice",  // 251
    u"6 touches",  // 252
    u"Mise à jour de version",  // 253
    u"Éclairage latéral",  // 254
    u"Rouge",  // 255
    u"Orange",  // 256
    u"Jaune",  // 257
    u"Vert",  // 258
    u"Bleu",  // 259
    u"Indigo",  // 260
    u"Violet",  // 261
    u"Cyan",  // 262
    u"Blanc",  // 263
    u"Pendant la mise à jour, n'éteignez pas et ne débranchez pas l'appareil !",  // 264
    u"Le firmware de l'appareil ne prend pas en charge cette application !",  // 265
    u"Lumière d'ambiance",  // 266
    u"Clignotement",  // 267
    u"Vol stellaire",  // 268
    u"Ondes sur l'eau",  // 269
    u"Extase",  // 270
    u"Réaction",  // 271
    u"Respiration DPI",  // 272
    u"ALLUMÉ",  // 273
    u"Nuages colorés",  // 274
    u"Chenillard simple",  // 275
    u"Traîne",  // 276
    u"Néon",  // 277
    u"Respiration",  // 278
    u"",  // 279
    u"",  // 280
    u"",  // 281
    u"",  // 282
    u"",  // 283
    u"Erreur matérielle de l'appareil, veuillez contacter votre revendeur !",  // 284
    u"MODE",  // 285
    u"Défilement",  // 286
    u"Flux lumineux",  // 287
    u"Clignotement",  // 288
    u"Combinaison de l'appareil",  // 289
};
// clang-format on

// Rows of the program's own texts, numbered from kProgramRowBase.
// clang-format off
constexpr std::u16string_view kProgramRows[] = {
    u"Batterie faible",  // 1000
    u"%1 : batterie à %2 %",  // 1001
    u"Profil changé",  // 1002
    u"%1 pour %2",  // 1003
    u"Démarrer avec le bureau",  // 1004
};
// clang-format on

}  // namespace

// The view has 290 entries, rows 0 to 289, and nothing pads it to the English length. RowOf in
// language_tables.cpp compares a row with the size of the table it was given, so row 290 yields
// "[290]" here while English yields "Fade IO"; there is no fall-back to the English text. The next
// text appended here becomes row 290 and so has to be the translation of that English row. Adding
// a later text first would put it under the wrong number, and the compiler would accept it.
std::span<const std::u16string_view> FrenchRows() {
    // As in the English table, the view points at static data, so callers may keep it and must not
    // free it. The array can share the name kRows with the other language because each sits in its
    // own unnamed namespace. A text does not identify its row: "Combinaison de touches" stands in
    // rows 19, 159 and 289, where English has three different texts, and "Clic gauche" covers both
    // row 13 and row 102. Code should therefore compare row numbers, not texts. The accented
    // letters are typed directly in the literals, so the file must be saved in the encoding the
    // compiler expects.
    return kRows;
}

std::span<const std::u16string_view> FrenchProgramRows() {
    return kProgramRows;
}

}  // namespace core::language_data
