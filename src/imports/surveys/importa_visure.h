#pragma once
// The import of a cadastral survey: the survey's rows read into a work table
// of the in-memory database, ticked by the user in "Importa dati da visura
// (formato PDF)" and transferred into the practice's properties. Without a
// practice the survey is only read (for its spreadsheet).

#include "platform/data/client_dataset.h"
#include "tables/components/arca_table.h"

#include <QString>

class TPratica;

class TImportaVisure
{
public:
    TImportaVisure();
    // The work table goes with the import.
    ~TImportaVisure();
    TImportaVisure(const TImportaVisure &) = delete;
    TImportaVisure &operator=(const TImportaVisure &) = delete;

    QString cFileName;
    TPratica *fPraticaForm = nullptr;
    bool lSilent = false; // no closing message
    bool lXLS = false;    // the rows also go into a spreadsheet
    // "Dividi particelle in porzioni", checked when the import starts.
    bool lDividiPorzioni = true;
    QString cCaption = QStringLiteral("Importa dati da visura (formato PDF)");

    TArcaTable ArcaTableIMMOBILIVISURA;
    TClientDataSet ClientDataSetSEZCT; // land-register sections, read when needed

    // Makes the work table IMMOBILIVISURA afresh in "MEMORY" and opens it.
    void CreaTabellaImmobiliVisura();
    // Reads the survey cFileName into the work table; true when it found a
    // row. Without a practice it tells how many properties it found unless
    // lSilent; that it found none, in any case.
    bool LeggiVisuraPDF();
    // Reads the XML survey cFileName into the work table; true when it
    // found a row. No spreadsheet, whatever lXLS says; a file that cannot
    // be read is told why.
    bool LeggiVisuraXML();
    // "Seleziona tutti" (true) and "Deseleziona tutti" (false).
    void SelezionaTuttiClick(bool lSeleziona);
    // "OK": the ticked rows into the practice, then how many properties
    // they made unless lSilent.
    void ButtonINSERISCIClick();

private:
    QString siglaSezione(const QString &cNome);
};

// The survey cFile read by its kind and, with a practice, offered in the
// dialog; the reader's result. Without a practice no dialog is shown.
bool EseguiImportaVisure(const QString &cFile, TPratica *pratica, bool lSilent, bool lXLS);
