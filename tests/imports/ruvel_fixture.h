#pragma once
// Files of the succession program for the tests: "Modello 4" lines placed
// column by column from the layout's tables, and "Modello Telematico"
// archives zipped from tables made with this program's engine. A fixture
// that cannot be made throws.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <map>
#include <string>
#include <vector>

// One line of record type `tipo` ("04", "05", "12", "13") with the named
// columns filled (left-aligned, cut to their width) and blanks elsewhere, in
// Windows-1252.
using ValoriRiga = std::map<std::string, QString>;
QByteArray LineaModello4(const char *tipo, const ValoriRiga &valori);
void ScriviFile(const QString &cFile, const QByteArray &contenuto);

// The rows of one table of the archive, field by field.
using RigaTabella = std::map<std::string, QVariant>;
struct TabelleTelematico {
    std::vector<RigaTabella> soggetti, immobili, note, intestanote;
};

// Makes the four tables in the folder (one missing when `senza` names it).
void CreaTabelleTelematico(const QString &cCartella, const TabelleTelematico &righe,
                           const std::string &senza = {});
// Zips every file of the folder, plus `extra` entries, into cFile.
void ZippaCartella(const QString &cCartella, const QString &cFile,
                   const std::map<QString, QByteArray> &extra = {});
// A NOTE table as an older engine version wrote it, with notes 1, 2 and 3,
// encrypted when asked.
void ScriviNoteVecchiaVersione(const QString &cCartella, int nVersione, bool lCifrata = false);
