#pragma once
// Turns one semester's pair of quotation files (ZONE and VALORI, see
// omi_csv.h) into what the calculator reads: the semester's zone file in the
// system folder and the engine tables OMIZONE and OMIVALORI in the
// semester's folder of the common folder. Rows of a zone file already there
// are kept; the tables are written anew beside the folder and moved into
// place.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct EsitoConversioneOmi {
    QString semestre;  // "ZONE2024.02.CDS"
    int zone = 0;      // zones written into OMIZONE
    int zoneNuove = 0; // zones added to the zone file
    int valori = 0;
    int scartate = 0; // rows skipped: unknown typology, no value, a value that does not fit
    // Why each skipped row was skipped, with its line and column.
    QStringList avvisi;
    QString errore; // empty on success

    bool ok() const { return errore.isEmpty(); }
};

// `cSemestre` ("2024/2", "2024.02" or a key) wins over the title lines.
// Uses SystemPath and CommonPath.
EsitoConversioneOmi ConvertiCsvOmi(const QByteArray &zoneCsv, const QByteArray &valoriCsv,
                                   const QString &cSemestre = {});
