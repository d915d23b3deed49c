#pragma once
// The shares summary: for every transferee of the practice, the properties
// of which it receives a share, with the share, the right and the share's
// value, as a landscape PDF in the temporary folder ("RIEPILOGO QUOTE.PDF").

#include "platform/data/client_dataset.h"

class TPratica;

namespace report
{
class TBaseReport;
}

class TStampaQuoteForm
{
public:
    explicit TStampaQuoteForm(TPratica &pratica) : fPraticaForm(pratica) {}

    void StampaRiepilogoQuote();
    // Fills ClientDataSetQUOTE: a row per share above 0 of every property,
    // valued by the property's typology and the kind of practice.
    void PreparaQuote();

    TPratica &fPraticaForm;
    // The shares of one property, a row per party.
    TClientDataSet ClientDataSetQUOTEIMMOBILE;
    // The report's rows by party, property and creation.
    TClientDataSet ClientDataSetQUOTE;
};

// Defines and opens both work tables.
void CreaTabelleQuote(TClientDataSet &quoteImmobile, TClientDataSet &quote);

// The shares of the current property: the lines of its coded shares text
// whose party exists (the first line of a party named twice), or 1/n of the
// property's right to each of the n transferees when the text is empty.
void CaricaQuoteImmobile(TPratica &pratica, TClientDataSet &quoteImmobile);

// The four cells of a row: shaded for odd rows (row 0 is the heading).
void ImpostaTabulazioniQuote(report::TBaseReport &r, int nRiga);

void EseguiStampaQuote(TPratica &pratica);
