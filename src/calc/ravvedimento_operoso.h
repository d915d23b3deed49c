#pragma once
// The late-payment correction of one document of the practice (1 purchase
// proposal, 2 preliminary contract): the days between its due date and its
// payment date, the reduced sanctions and the legal interest on its
// registration tax and on its stamp duty, each with the description the
// settlement report prints. Everything is read from and written to the
// practice's DATI fields with the document's number as suffix; the dialog
// only shows them.

#include <QString>

class TField;
class TPratica;

class TRavvedimentoOperoso
{
public:
    TRavvedimentoOperoso(TPratica &pratica, int nTipo);
    // FormDestroy.
    ~TRavvedimentoOperoso();
    TRavvedimentoOperoso(const TRavvedimentoOperoso &) = delete;
    TRavvedimentoOperoso &operator=(const TRavvedimentoOperoso &) = delete;

    TPratica &pratica;
    const int nTipo;

    // The DATI field `cRadice` + nTipo.
    TField *Campo(const QString &cRadice) const;

    // Hooks the date handler on the two dates and computes once.
    void FormShow();
    // Either date changed: the days of delay again, then the computation.
    void FieldDATAChange(TField &sender);
    // Leaves DATI in edit state with the new results; the caller or the next
    // save of the practice posts them.
    void CalcolaRavvedimento();
    // "Azzera": empties the payment date, and through the date handler the
    // days and every result.
    void cxButtonSVUOTAClick();
    // Takes the date handler off the two dates.
    void FormDestroy();

private:
    void agganciaDate(bool lAggancia);
    void calcola();
};
