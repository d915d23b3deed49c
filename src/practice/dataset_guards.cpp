#include "practice/dataset_guards.h"

#include "practice/pratica.h"

#include <QCursor>
#include <QGuiApplication>

CursoreClessidra::CursoreClessidra()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreClessidra::~CursoreClessidra()
{
    QGuiApplication::restoreOverrideCursor();
}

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
