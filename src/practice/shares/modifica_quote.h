#pragma once
// The shares editor of a sale or a donation ("Modifica quote"): one row per
// transferee with its fraction and, for a property in full ownership, its
// right. The logic works without a window; TModificaQuoteForm shows it.

#include "platform/data/client_dataset.h"

#include <QString>

#include <functional>
#include <vector>

// One share line of an editor's rows as its confirmation reads it.
struct LineaQuota {
    TBookmark posizione;
    int nIDSoggetto; // the party's IDUNICO
    QString cNome;
    int nDivendo;
    int nDivore;
    QString cDiritto;
    int nPadre = 0; // the division's node of the co-owner, 0 for a flat row
};

// Where the two shares editors (this one and the division's) differ; the
// rest of their rows and of their confirmation is the same.
struct CasoModificaQuote {
    struct Campo {
        const char *nome;
        TFieldType tipo;
    };
    struct Indice {
        const char *nome, *campi;
        TIndexOptions opzioni;
    };
    // The fields the rows have besides the party, the fraction and the right.
    std::vector<Campo> campiPropri;
    // The indexes of the rows; the first is in use.
    std::vector<Indice> indici;
    // The share lines of the rows, in the order of the texts.
    std::function<std::vector<LineaQuota>(TClientDataSet &quote)> linee;
    // A line of no share is written 0/1 whatever its divisor.
    bool lNessunaQuotaSuUno;
};

// Defines and opens the editor's rows: SOGGETTO, IDUNICO, IDSOGGETTO,
// DIVORE, DIVENDO, DIRITTO and the case's own fields; the fraction refuses
// what is no fraction.
void DefinisciQuote(TClientDataSet &quote, const CasoModificaQuote &caso);

// The confirmation of a shares editor: a pending edit is posted, each line
// takes the right DirittoQuota gives it (its row too), both texts are
// written and the shares checked against the whole; a refusal is shown and
// the rows stay as corrected. The current row is kept.
bool ConfermaQuote(TClientDataSet &quote, const QString &cDiritto, const CasoModificaQuote &caso,
                   QString &cQuote, QString &cQuoteTesto);

class ModificaQuote
{
public:
    // Inputs and results of the entry routine.
    TClientDataSet *ClientDataSetSOGGETTI = nullptr;
    QString cQuote;
    QString cQuoteTesto;
    QString cDiritto;
    bool lResult = false;

    // The rows edited, in name order once loaded.
    TClientDataSet ClientDataSetQUOTE;

    // The right column is shown only for a property in full ownership.
    bool MostraDiritto() const;
    // Builds the rows from the transferees and the incoming coded text.
    // Leaves the parties ranged to the transferees.
    void FormShow();
    // Corrects the rows, writes both texts and checks that the shares make
    // the whole property; a refusal is shown and the rows stay as corrected.
    // Returns lResult.
    bool cxButtonOKClick();
};

// Shows the editor for the parties and the coded text; both texts come back
// in every case, the caller stores them only on true.
bool EseguiModificaQuote(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                         const QString &cDiritto);
