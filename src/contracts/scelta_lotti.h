#pragma once
// The small dialog of the lot reports: "Lotto:" with the work list's items,
// the print (or compose) button and "Annulla". Tests replace the dialog.

#include <QString>
#include <QStringList>

#include <functional>

struct SceltaLotti {
    QString cCaption; // "Stampa dettaglio lotti", ...
    QString cBottone; // "Stampa" or "Componi"
    QStringList voci; // " TUTTI" first
};

// The item chosen (0 for " TUTTI"), or -1 when the dialog is cancelled.
using DialogoSceltaLotti = std::function<int(const SceltaLotti &scelta)>;

// Installs the dialog; an empty one brings back the program's own.
void RegistraDialogoSceltaLotti(const DialogoSceltaLotti &dialogo);
int MostraSceltaLotti(const SceltaLotti &scelta);
