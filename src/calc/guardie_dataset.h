#pragma once
// What the engine changes on a dataset while it walks it, put back however
// the walk ends: the data-aware controls, disabled so that no view follows
// the engine's own moves, and the after-scroll handler, detached so that
// those moves start no computation.

#include "platform/data/dataset.h"

#include <utility>

class ControlliDisattivati
{
public:
    explicit ControlliDisattivati(TDataSet &dataSet) : fDataSet(dataSet)
    {
        fDataSet.DisableControls();
    }
    ~ControlliDisattivati() { fDataSet.EnableControls(); }
    ControlliDisattivati(const ControlliDisattivati &) = delete;
    ControlliDisattivati &operator=(const ControlliDisattivati &) = delete;

private:
    TDataSet &fDataSet;
};

// One of the dataset's handlers, detached for the guard's life.
class GestoreStaccato
{
public:
    GestoreStaccato(TDataSet &dataSet, TDataSet::DataSetEvent TDataSet::*evento)
        : fDataSet(dataSet), fEvento(evento), fGestore(std::exchange(dataSet.*evento, {}))
    {
    }
    ~GestoreStaccato() { riattacca(); }
    // Puts the handler back before the guard ends.
    void riattacca()
    {
        if (fGestore)
            fDataSet.*fEvento = std::exchange(fGestore, {});
    }
    GestoreStaccato(const GestoreStaccato &) = delete;
    GestoreStaccato &operator=(const GestoreStaccato &) = delete;

private:
    TDataSet &fDataSet;
    TDataSet::DataSetEvent TDataSet::*fEvento;
    TDataSet::DataSetEvent fGestore;
};

class AfterScrollStaccato : public GestoreStaccato
{
public:
    explicit AfterScrollStaccato(TDataSet &dataSet)
        : GestoreStaccato(dataSet, &TDataSet::AfterScroll)
    {
    }
};

// Both handlers of a move, the one that leaves a row and the one that
// arrives on the next, for a walk that writes through the dataset's own
// fields and so cannot use a cursor of its own.
class ScorrimentoStaccato
{
public:
    explicit ScorrimentoStaccato(TDataSet &dataSet)
        : fPrima(dataSet, &TDataSet::BeforeScroll), fDopo(dataSet, &TDataSet::AfterScroll)
    {
    }

private:
    GestoreStaccato fPrima, fDopo;
};
