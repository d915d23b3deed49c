#pragma once
// The program's picture: a house on a blue tile, drawn at any size so that
// the splash, the cover of the main window and the progress window share it.

#include <QPixmap>

QPixmap LogoProgramma(int nLato);
