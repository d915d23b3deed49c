#pragma once
// Modello 69, the form that goes to the tax office with the preliminary
// contract: the values of each of its sheets, built from the practice, and
// the PDF made of them.

#include "contracts/moduli_fiscali_uscita.h"

#include <QString>
#include <QStringList>

#include <vector>

class TPratica;

// One sheet: the template page it is drawn on (1 requesting party and
// parties, 2 transactions and properties, 3 the last page) and its values
// in the order of that page's positions; positions past the list stay blank.
struct FoglioModello69 {
    int nPagina = 1;
    QStringList valori;
};

// The sheets in their order, numbered from 1. Empty, with the reason in
// cErrore, when the practice does not fit on the form.
struct FogliModello69 {
    std::vector<FoglioModello69> fogli;
    QString cErrore;
};

FogliModello69 CompilaFogliModello69(TPratica &Pratica, int nDocumento, bool lDatiCatastali,
                                     bool lQuadroC, const QString &cCodiceCaparra);

// The negotiation code of the sale, from the property of the largest value
// (buildings first); empty when no property has a value.
QString CodiceNegozio69(TPratica &Pratica);

// The deposit of document nDocumento plus its payments.
double TotaleCaparraAcconti(TPratica &Pratica, int nDocumento);

// Fills every sheet on the form's templates, merges them in order and opens
// the result: the printable form in the practice's working folder, the
// editable one in the temporary folder's "MODULI EDITABILI".
void StampaModello69(TPratica &Pratica, int nDocumento, bool lEditabile, bool lDatiCatastali,
                     bool lQuadroC, const QString &cCodiceCaparra);
