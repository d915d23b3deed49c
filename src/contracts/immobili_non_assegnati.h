#pragma once
// The properties of a division project not yet assigned to any lot, each
// with its portions, as a PDF or composed, into the working folder; a
// message when every property has its lot.

#include "contracts/report_pratica.h"

#include <QString>

class TPratica;

// The text a node of the lots tree prints: a property's location and
// cadastral identification on one line, a portion's description, both
// without their value.
QString TestoNodoNonAssegnato(const QString &cDescrizione, bool lPorzione);

class TStampaImmobiliNonAssegnatiForm
{
public:
    TStampaImmobiliNonAssegnatiForm(TPratica &pratica, int nFormato)
        : fPraticaForm(pratica), nFormatoStampa(nFormato)
    {
    }
    void StampaNonAssegnati();

    TPratica &fPraticaForm;
    int nFormatoStampa;

private:
    void stampaPDF();
    void ComponiNonAssegnatiWP();

    ImpostazioniReport fImpostazioni;
};

// nFormato 1 prints the PDF, 2 composes the document.
void EseguiStampaImmobiliNonAssegnati(TPratica &pratica, int nFormato);
