#pragma once
// Scoped helpers for routines that work on a dataset: its controls stay
// disabled, some of its handlers stay off, or the hourglass stays up, until
// the routine leaves, also when it leaves by an exception.

#include "platform/data/dataset.h"

#include <QStringList>

#include <utility>
#include <vector>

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

// The change handlers of the named fields are off until the routine leaves.
class GestoriCampoStaccati
{
public:
    GestoriCampoStaccati(TDataSet &dataSet, const QStringList &aCampi)
    {
        for (const QString &campo : aCampi) {
            TField *field = dataSet.FieldByName(campo);
            fGestori.emplace_back(field, std::exchange(field->OnChange, {}));
        }
    }
    ~GestoriCampoStaccati()
    {
        for (auto &[field, gestore] : fGestori)
            field->OnChange = std::move(gestore);
    }
    GestoriCampoStaccati(const GestoriCampoStaccati &) = delete;
    GestoriCampoStaccati &operator=(const GestoriCampoStaccati &) = delete;

private:
    std::vector<std::pair<TField *, std::function<void(TField &)>>> fGestori;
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

class CursoreClessidra
{
public:
    CursoreClessidra();
    ~CursoreClessidra();
    CursoreClessidra(const CursoreClessidra &) = delete;
    CursoreClessidra &operator=(const CursoreClessidra &) = delete;
};
