#pragma once
// The property sheets: one page per property of the practice with its
// description, shares, valuation and notes, as a PDF or composed in the
// word-processor format of the settings, into the working folder.

#include "contracts/report_pratica.h"

#include <functional>

class TPratica;
class ScritturaReport;

class TStampaSchedeImmobiliForm
{
public:
    TStampaSchedeImmobiliForm(TPratica &pratica, int nFormato)
        : fPraticaForm(pratica), nFormatoStampa(nFormato)
    {
    }
    // Format 1 the PDF, any other the composition.
    void StampaSchede();
    void ComponiSchedeWP();

    TPratica &fPraticaForm;
    int nFormatoStampa;

private:
    void stampaPDF();
    // Every property through the rendering, each after the first on a new
    // page; fase is called before each.
    void schede(ScritturaReport &scrittura, const std::function<void(int nImmobili)> &fase);
    void scheda(ScritturaReport &scrittura);
    QString testoQuote();

    ImpostazioniReport fImpostazioni;
};

// nFormato 1 prints the PDF, 2 composes the document.
void EseguiStampaSchedeImmobili(TPratica &pratica, int nFormato);
