#pragma once
// The start-up benchmark's hook: with "--benchmark-start" on the command line
// the program writes one line to its standard output when its main window is
// first mapped and exposed on the screen, so that a harness can time a start
// from exec to the window, and read the idle footprint after it. Nothing
// else changes. Needs only Qt, so that the benchmark's bare window reports
// the same moment in the same way.

#include <QStringList>

class QWidget;

inline constexpr const char *kOpzioneMisuraAvvio = "--benchmark-start";

// Takes the option out of `argomenti`; true when it was there.
bool EstraiOpzioneMisuraAvvio(QStringList &argomenti);

// Writes "mostrata" and a new line to the standard output once `finestra`,
// already shown, is exposed.
void SegnalaFinestraMostrata(QWidget &finestra);
