#pragma once
// Scoped helpers for the practice commands that run long: the datasets
// frozen (all, or all but the document text's) and the window's list and
// layout updates held, until the command leaves, also by an exception.

#include "practice/document/pratica.h"
#include "practice/window/vista_pratica.h"

class Congelamento
{
public:
    Congelamento(TPratica &pratica, bool lParziale) : fPratica(pratica), fParziale(lParziale)
    {
        fPratica.CongelaTutto(fParziale);
    }
    ~Congelamento() { fPratica.ScongelaTutto(fParziale); }
    Congelamento(const Congelamento &) = delete;
    Congelamento &operator=(const Congelamento &) = delete;

private:
    TPratica &fPratica;
    bool fParziale;
};

class AggiornamentoTrattenuto
{
public:
    explicit AggiornamentoTrattenuto(TPratica &pratica) : fVista(pratica.Vista)
    {
        if (fVista.AggiornamentoInCorso)
            fVista.AggiornamentoInCorso(true);
    }
    ~AggiornamentoTrattenuto()
    {
        if (fVista.AggiornamentoInCorso)
            fVista.AggiornamentoInCorso(false);
    }
    AggiornamentoTrattenuto(const AggiornamentoTrattenuto &) = delete;
    AggiornamentoTrattenuto &operator=(const AggiornamentoTrattenuto &) = delete;

private:
    VistaPratica &fVista;
};
