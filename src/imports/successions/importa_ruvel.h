#pragma once
// The import from the succession program: its file read into the wizard's
// datasets, the renouncing parties hidden or shown, and the parties and
// properties the user ticked appended to the practice.

#include "imports/successions/ruvel_tabelle.h"

#include <QString>

class TPratica;

class TImportaRuvel
{
public:
    QString cFileName;
    TPratica *fPraticaForm = nullptr;
    // The practice is a division project: the file's shares come along and
    // buildings get no typology.
    bool lImportaQuote = false;

    TabelleRuvel Tabelle;

    // Read cFileName into the datasets; true when a party or a property was
    // found. A file that cannot be read raises ErroreLetturaRuvel.
    bool LeggiModello4();
    bool LeggiModelloTelematico();

    // "Nascondi soggetti rinunciatari".
    void NascondiRinunciatari(bool lNascondi);
    // Swaps the shown party's side between transferors and transferees.
    void CambiaTipo();

    // "Avanti >>" on the properties page: in a division project asks whether
    // the cadastral values become estimated values, then appends every
    // ticked party shown and every ticked property to the practice.
    void ImportaDati();

private:
    // The practice's pending party edit posted, the numbering base found and
    // the datasets made afresh.
    void preparaLettura();
};

// Reads the file by its extension and, when it holds parties or properties,
// shows the wizard; else tells that it holds none, or why it cannot be read.
void EseguiImportaRuvel(TPratica &pratica, const QString &cFile);
