#pragma once
// The floor-plan delegation form: one A4 page drawn on the report layer,
// and the positions of its boxes in the order the composition fills them.

#include "platform/report/base_report.h"

#include <QString>

#include <vector>

class TClientDataSet;

// One position of the form: RIGA the box's vertical centre, COLONNA its left
// edge, DIM its width (millimetres); the label the user reads beside it.
struct CasellaDelega {
    QString etichetta;
    double riga = 0, colonna = 0, dim = 0;
    bool singola = false; // one character of a boxed code
};

inline const QString kNomeModuloDelega =
    QStringLiteral("Delega per l'accesso alle planimetrie.pdf");
inline const QString kNomePosizioniDelega =
    QStringLiteral("DELEGA PER L'ACCESSO ALLE PLANIMETRIE.CDS");

// Draws the page on the report and returns its positions in filling order.
std::vector<CasellaDelega> DisegnaDelega(report::TBaseReport &report);

// The positions table of the form, empty STRINGA in every record.
void ScriviPosizioniDelega(const std::vector<CasellaDelega> &caselle, TClientDataSet &tabella);

// Writes the form and its positions table into the folder.
void GeneraDelega(const QString &cCartella);
