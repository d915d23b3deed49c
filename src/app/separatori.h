#pragma once
// The check of the system's number separators at start-up. The program
// formats its own numbers the Italian way regardless; the warning is for the
// other programs the user exchanges figures with.

#include <QString>

// Shows the warning when the decimal separator equals the thousands one;
// start-up goes on either way.
void ControllaSeparatori(const QString &cDecimale, const QString &cMigliaia);
