#pragma once
// The lot details of a division project: for one chosen lot or for every
// lot, its heading, its properties and portions with their values, its
// total and the acceptance signature, as a PDF or composed, into the
// working folder.

#include "contracts/report_pratica.h"

#include <QString>

#include <vector>

class TPratica;
class ResaLotti;

// One item of the chooser: " TUTTI" (no lot), or a lot and its party.
struct RigaDettaglioLotti {
    QString DESCRIZIONE;
    int IDLOTTO = 0;
    int IDSOGGETTO = 0;
};

class TStampaDettagliLottiForm
{
public:
    TStampaDettagliLottiForm(TPratica &pratica, int nFormato)
        : fPraticaForm(pratica), nFormatoStampa(nFormato)
    {
    }
    // Builds the work list: " TUTTI", then the lots of every party worth
    // more than 0, by label.
    void FormShow();
    // Runs the report on the chosen item of the work list.
    void cxButtonSTAMPAClick(int nScelta);

    QString Caption() const;
    QString CaptionBottone() const;

    TPratica &fPraticaForm;
    int nFormatoStampa;
    std::vector<RigaDettaglioLotti> ClientDataSetLOTTISTAMPA;

private:
    // The chosen lot, or every lot; each after the first on a new page.
    void lotti(ResaLotti &resa, int nScelta);
    void StampaLotto(ResaLotti &resa, int nRiga, bool lTutti);
    // A lot was printed: the next one of all begins a page.
    bool fStampato = false;
};

// nFormato 1 prints the PDF, 2 composes the document.
void EseguiStampaDettagliLotti(TPratica &pratica, int nFormato);
