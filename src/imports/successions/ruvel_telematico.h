#pragma once
// The "Modello Telematico" file of the succession program: a ZIP archive of
// four engine tables, SOGGETTI, IMMOBILI, NOTE and INTESTANOTE.

#include <QString>

#include <cstdint>

class TabelleRuvel;

// What the archive may unpack to, the four tables together.
inline constexpr uint64_t MassimoTabelleTelematico = uint64_t(256) << 20;
// The rows one table may hold: a succession has tens of parties and
// properties, and a damaged header may claim billions.
inline constexpr int MassimoRigheTelematico = 100000;

// Reads the four tables of the folder (each upgraded first when an older
// engine version wrote it) into the datasets, created beforehand with the
// numbering base set. A missing table or field, and a table the engine
// refuses (another engine's, damaged, an encrypted old one), end the reading
// with ErroreLetturaRuvel.
void LeggiTabelleTelematico(const QString &cCartella, TabelleRuvel &tabelle);

// Unpacks the four tables' files of the archive into a fresh working folder
// of TempPath, reads them and deletes the folder, however the reading ends.
void LeggiArchivioTelematico(const QString &cFile, TabelleRuvel &tabelle);
