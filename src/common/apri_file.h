#pragma once
// Opening a produced document, a manual or an address with the program the
// desktop associates with it.

#include <QString>

// Opens the file (or an http, https, ftp or mailto address) with its
// program; when that fails, shows "Impossibile avviare il file" and the
// reason as an error message. Callers go on as if the file had been shown.
void ApriFile(const QString &cFile);

// The reason given when no program is associated with the extension (given
// with its point).
QString VerificaProgrammaAssociato(const QString &cEstensione);
