#pragma once
// The official tax forms of the system folder: modello 69, F23 and F24,
// their templates and positions tables, drawn from their geometry.

#include "geometria_modulo.h"

#include <QString>

GeometriaModulo GeometriaModello69();
GeometriaModulo GeometriaModelloF23();
GeometriaModulo GeometriaModelloF24();

// Writes the folders MODELLO69, MODELLOF23 and MODELLOF24 with their
// templates and positions tables into the system folder given.
void GeneraModuliFiscali(const QString &cCartellaSistema);
