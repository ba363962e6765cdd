#pragma once
// The skins' colours as a widget palette, for the few windows that Qt draws itself
// (file dialogs, menus, the manual): they sit beside skinned windows and must not
// flash light.
#include <QPalette>

class QWidget;

namespace plat {

QPalette DarkSkinPalette();
// Gives the widget (and its children) the palette and the Fusion style, whose drawing
// follows the palette on every desktop.
void ApplyDarkSkinPalette(QWidget* widget);
// Makes the palette the application's, so every widget, dialog and box Qt makes (the
// file dialogs' own question boxes included) and every text selection is dark.
void UseDarkSkinPaletteEverywhere();

}  // namespace plat
