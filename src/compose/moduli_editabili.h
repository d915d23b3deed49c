#pragma once
// Editable forms are kept: a filled form that the user goes on to complete
// leaves TEMPPDF, which every form print empties, for the folder
// "MODULI EDITABILI" of the temporary folder.

#include <QString>

// The folder of the kept editable forms, TempPath\MODULI EDITABILI.
QString CartellaModuliEditabili();

// Moves the filled form into that folder under its own name, or the first
// free "name (n)" when the name is taken, and opens it with lApri. False
// (shown, naming the file) when it cannot be moved.
bool ConservaModuloEditabile(const QString &cFile, bool lApri);
