#pragma once
// Other programs running beside this one.

#include <QString>

// True when a running process has that executable name (case ignored).
bool ProcessoAttivo(const QString &cEseguibile);

// Ends every process whose executable name or full path is the given one
// (case ignored); the outcome of the last attempt, false when none matched.
bool TerminaProcesso(const QString &cEseguibile);

// Before the exchange with the technical-office program: offers to end the
// mouse utility that disturbs it. True when the work may go on.
bool VerificaSetPoint();
