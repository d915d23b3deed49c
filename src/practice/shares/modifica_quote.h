#pragma once
// The shares editor of a sale or a donation ("Modifica quote"): one row per
// transferee with its fraction and, for a property in full ownership, its
// right. The logic works without a window; TModificaQuoteForm shows it.

#include "platform/data/client_dataset.h"

#include <QString>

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
