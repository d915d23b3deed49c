#pragma once
// The lot details of a division project: for one chosen lot or for every
// lot, its heading, its properties and portions with their values, its
// total and the acceptance signature, as a PDF or composed, into the
// working folder.

#include "contracts/report_pratica.h"
#include "contracts/scelta_lotti.h"

#include <QString>

#include <vector>

class TPratica;

// One item of the chooser: " TUTTI" (no lot), or a lot and its party.
struct RigaDettaglioLotti {
    QString DESCRIZIONE;
    int IDLOTTO = 0;
    int IDSOGGETTO = 0;
};

class TStampaDettagliLottiForm
    : public TStampaLottiElenco<RigaDettaglioLotti, &RigaDettaglioLotti::DESCRIZIONE,
                                &RigaDettaglioLotti::IDLOTTO>
{
public:
    TStampaDettagliLottiForm(TPratica &pratica, int nFormato)
        : TStampaLottiElenco(pratica, nFormato, ReportLotti::Dettagli)
    {
    }
    // Builds the work list: " TUTTI", then the lots of every party worth
    // more than 0, by label.
    void FormShow() override;

private:
    void StampaRiga(ResaLotti &resa, int nRiga, bool lTutti) override;
};

// nFormato 1 prints the PDF, 2 composes the document.
void EseguiStampaDettagliLotti(TPratica &pratica, int nFormato);
