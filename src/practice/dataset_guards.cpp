/*
 * Reports the start of an update to the view's hook, if set, and its end on destruction.
 */
#include "practice/dataset_guards.h"

#include "practice/pratica.h"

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
