#pragma once
// The import of a due-diligence document (".QV6"): the property's general
// data, its parties and properties, and the documentation sections with
// their attached files; the four analyses (structural, safety, environment,
// maintenance) go into the practice's other documents.

#include "imports/copies/copiatore_documenti.h"

#include <QString>
#include <QStringList>

#include <array>

class TPratica;

// The sections' choices, in the dialog's order.
enum SezioneQV6 {
    QV6Sopralluoghi,
    QV6Ipocatastale,
    QV6Atti,
    QV6Urbanistica,
    QV6Vincoli,
    QV6Servitu,
    QV6Certificazioni,
    QV6Altro,
    QV6DocFoto,
    QV6NumeroSezioni
};

struct ScelteImportaQV6 {
    int nImmobili = 1;
    int nSoggetti = 1;
    int nLato = 0; // "Importa come:": the parties' TIPO is nLato + 1
    std::array<int, QV6NumeroSezioni> aSezioni = {1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// The document's general fields copied into the practice's DATI for the
// choices made; NOTEMANUTENZIONE goes into IMMOBILISTATO.
QStringList CampiDatiQV6(const ScelteImportaQV6 &scelte);

// The key of the due-diligence program, whose DataPath is where its
// documents are.
inline constexpr char ChiaveBasquen[] = "SOFTWARE/Morvel/basquen";

// Imports from the document `cFile`, into a division project when
// lDivisione. False with the Italian reason when the document cannot be
// unpacked or lacks a table or field that the chosen sections read; then
// the practice is as it was. An error while rows are written raises. The
// unpacked copy is deleted on every path.
bool ImportaDaQV6(TPratica &pratica, const QString &cFile, const ScelteImportaQV6 &scelte,
                  bool lDivisione, QString &cErrore);

// The authoring text of an analysis: "Redatto da " + redactor, " in data "
// + date after a redactor, or "Redatto in data " + date without one.
QString TestoRedazione(const QString &cRedattore, const QString &cData);
