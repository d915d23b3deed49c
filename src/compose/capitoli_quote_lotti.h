#pragma once
// The two chapters of a division project that value what each co-owner
// holds and show the lots formed for them: "VALORI TOTALI DELLE QUOTE" and
// "FORMAZIONE DEI LOTTI DI DIVISIONE".

#include "compose/modello_relazione.h"

#include <QString>
#include <QtGlobal>

class TDataSet;

void CapitoliQuoteLotti(ModelloRelazione &m, ContestoRelazione &c);

// One share line of a co-owner in a property: the right's label, the
// formula and the amount, rounded once to the cent.
struct ValoreQuota {
    QString cDiritto, cFormula;
    qint64 nCentesimi = 0;
};
// The line of the current row of the shares dataset for a property of
// estimated value nValoreStimato (decimal units), the youngest usufructuary
// being nEta years old (-1: none).
ValoreQuota CalcolaValoreQuota(const TDataSet &quota, qint64 nValoreStimato, int nEta);
