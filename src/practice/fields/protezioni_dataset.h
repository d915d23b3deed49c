#pragma once
// Scoped helpers for routines that work on a dataset: its controls stay
// disabled, some of its handlers stay off, or the hourglass stays up, until
// the routine leaves, also when it leaves by an exception.

#include "platform/data/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <utility>
#include <vector>

class TPratica;

class ControlliDisabilitati
{
public:
    explicit ControlliDisabilitati(TDataSet &dataSet) : fDataSet(dataSet)
    {
        fDataSet.DisableControls();
    }
    ~ControlliDisabilitati() { fDataSet.EnableControls(); }
    ControlliDisabilitati(const ControlliDisabilitati &) = delete;
    ControlliDisabilitati &operator=(const ControlliDisabilitati &) = delete;

private:
    TDataSet &fDataSet;
};

// The window's layouts and grids hold their updates while a list changes
// row by row (VistaPratica::AggiornamentoInCorso).
class AggiornamentoSospeso
{
public:
    explicit AggiornamentoSospeso(TPratica &pratica);
    ~AggiornamentoSospeso();
    AggiornamentoSospeso(const AggiornamentoSospeso &) = delete;
    AggiornamentoSospeso &operator=(const AggiornamentoSospeso &) = delete;

private:
    std::function<void(bool)> fHook;
};

// Declared before the guards that take a list's scroll handler off: when it
// goes away the handler, back on, runs once on the row then current, so that
// the detail shown (its layout by kind of property) follows the row the
// changes left current.
class ScorrimentoFinale
{
public:
    explicit ScorrimentoFinale(TDataSet &dati) : fDati(dati) {}
    ~ScorrimentoFinale();
    ScorrimentoFinale(const ScorrimentoFinale &) = delete;
    ScorrimentoFinale &operator=(const ScorrimentoFinale &) = delete;

private:
    TDataSet &fDati;
};

// One event of a dataset is off until the routine leaves.
class EventoStaccato
{
public:
    explicit EventoStaccato(TDataSet::DataSetEvent &evento)
        : fEvento(evento), fGestore(std::exchange(evento, {}))
    {
    }
    ~EventoStaccato() { fEvento = std::move(fGestore); }
    EventoStaccato(const EventoStaccato &) = delete;
    EventoStaccato &operator=(const EventoStaccato &) = delete;

private:
    TDataSet::DataSetEvent &fEvento;
    TDataSet::DataSetEvent fGestore;
};

// Change handlers taken off their fields while values are set that must not
// trigger them; each goes back onto its field when the guard goes away.
class GestoriCampiStaccati
{
public:
    GestoriCampiStaccati() = default;
    ~GestoriCampiStaccati()
    {
        for (auto &[campo, gestore] : fStaccati)
            campo->OnChange = gestore;
    }
    GestoriCampiStaccati(const GestoriCampiStaccati &) = delete;
    GestoriCampiStaccati &operator=(const GestoriCampiStaccati &) = delete;

    // A field the open dataset does not have is passed over.
    void stacca(TDataSet &dataSet, const QString &cCampo)
    {
        TField *campo = dataSet.Active() ? dataSet.FindField(cCampo) : nullptr;
        if (!campo)
            return;
        fStaccati.emplace_back(campo, campo->OnChange);
        campo->OnChange = nullptr;
    }

private:
    std::vector<std::pair<TField *, std::function<void(TField &)>>> fStaccati;
};

// The change handlers of the named fields are off until the routine leaves;
// every field must be there.
class GestoriCampoStaccati : public GestoriCampiStaccati
{
public:
    GestoriCampoStaccati(TDataSet &dataSet, const QStringList &aCampi)
    {
        for (const QString &campo : aCampi) {
            dataSet.FieldByName(campo); // raises for a field that is not there
            stacca(dataSet, campo);
        }
    }
};
