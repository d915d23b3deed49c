#pragma once
// The typology an importer gives a building from its cadastral category.

#include <QString>

// "IMMOBILE ABITATIVO DI LUSSO" for "A/1", "A/8" and "A/9"; "IMMOBILE
// ABITATIVO" for any other category holding "A/" but "A/10"; "PERTINENZA DI
// IMMOBILE ABITATIVO" for "C/2", "C/6" and "C/7"; "IMMOBILE STRUMENTALE"
// for everything else. The category is compared as stored: case and blanks
// count. Importers apply it only to buildings outside division projects.
QString TipologiaDaCategoria(const QString &cCategoria);
