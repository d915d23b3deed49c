#pragma once
// The shares of a property of a division project: a tree with one node per
// co-owner and under it the co-owner's share lines, each a fraction with a
// right. The editor ("Modifica quote") works on it without a window;
// TestoQuote and CaricaQuote load it for the prints.

#include "platform/data/client_dataset.h"

#include <QString>

// Defines and opens the tree's dataset: PADRE, SOGGETTO, IDUNICO,
// IDSOGGETTO, DIVORE, DIVENDO, DIRITTO, ETA, with "PrimaryIndex"
// (PADRE;SOGGETTO;IDUNICO) in use and "DirittoIndex" (DIRITTO;ETA;IDUNICO).
void DefinisciQuoteDivisione(TClientDataSet &quote);

class ModificaQuoteDivisione
{
public:
    // Inputs and results of the entry routine; nIDSoggetto is 0 for the
    // editor and the readable text, a party for CaricaQuote.
    TClientDataSet *ClientDataSetSOGGETTI = nullptr;
    int nIDSoggetto = 0;
    QString cQuote;
    QString cQuoteTesto;
    QString cDiritto;
    bool lResult = false;
    QString cResult;

    // The tree, or the caller's dataset for CaricaQuote.
    TClientDataSet ClientDataSetQUOTE;

    // Loads the tree from the co-owners and the coded text into `quote`:
    // with nIDSoggetto 0 a node per co-owner with its lines, otherwise
    // every line of the text as a top-level row without name. Leaves the
    // parties ranged to the co-owners.
    void Carica(TClientDataSet &quote);
    void FormShow() { Carica(ClientDataSetQUOTE); }

    // The current row is a share line (the detail editors are enabled).
    bool LineaSelezionata();
    // A line 0/1 in full ownership under the current co-owner.
    void Appendi();
    // Deletes the current share line after asking; nodes are kept.
    void Elimina();
    // Writes both texts and checks the whole; a refusal is shown.
    bool cxButtonOKClick();
    // The readable text of the prints, from the loaded tree.
    QString TestoStampa();
};

bool EseguiModificaQuoteDivisione(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                                  const QString &cDiritto);

// The shares of the co-owners as the prints write them: "- NAME: 1/2 piena
// proprietà, 1/4 usufrutto;" per co-owner with a share, joined by CR LF.
void TestoQuote(TClientDataSet &soggetti, const QString &cQuote, QString &cTesto);

// Fills `quote` with the lines of the coded text, usufruct lines with the
// age of their party; true when it has rows.
bool CaricaQuote(TClientDataSet &quote, TClientDataSet &soggetti, int nIDSoggetto,
                 const QString &cQuote);
