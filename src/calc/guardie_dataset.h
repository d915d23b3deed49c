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

class AfterScrollStaccato
{
public:
    explicit AfterScrollStaccato(TDataSet &dataSet)
        : fDataSet(dataSet), fGestore(std::exchange(dataSet.AfterScroll, {}))
    {
    }
    ~AfterScrollStaccato() { riattacca(); }
    // Puts the handler back before the guard ends.
    void riattacca()
    {
        if (fGestore)
            fDataSet.AfterScroll = std::exchange(fGestore, {});
    }
    AfterScrollStaccato(const AfterScrollStaccato &) = delete;
    AfterScrollStaccato &operator=(const AfterScrollStaccato &) = delete;

private:
    TDataSet &fDataSet;
    TDataSet::DataSetEvent fGestore;
};
