#include "practice/fields/protezioni_dataset.h"

#include "practice/document/pratica.h"

AggiornamentoSospeso::AggiornamentoSospeso(TPratica &pratica)
    : fHook(pratica.Vista.AggiornamentoInCorso)
{
    if (fHook)
        fHook(true);
}

AggiornamentoSospeso::~AggiornamentoSospeso()
{
    if (fHook)
        fHook(false);
}

ScorrimentoFinale::~ScorrimentoFinale()
{
    if (!fDati.AfterScroll || !fDati.Active())
        return;
    // Only the view is refreshed here: a failure to do so must not take the
    // place of the error that may be unwinding the import.
    try {
        fDati.AfterScroll(fDati);
    } catch (...) {
    }
}
