#pragma once
// Scoped helpers for routines that work on a dataset: its controls stay
// disabled, or the hourglass stays up, until the routine leaves, also when
// it leaves by an exception.

#include "platform/data/dataset.h"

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

class CursoreClessidra
{
public:
    CursoreClessidra();
    ~CursoreClessidra();
    CursoreClessidra(const CursoreClessidra &) = delete;
    CursoreClessidra &operator=(const CursoreClessidra &) = delete;
};
