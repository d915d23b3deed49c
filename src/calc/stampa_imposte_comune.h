#pragma once
// What the two tax reports share: the output file they replace in the
// temporary folder, the run that writes and opens it, the title boxes and
// the framed rows of their tables.

#include "platform/report/report_system.h"

#include <QString>

#include <vector>

// The report writes "CALCOLO IMPOSTE.PDF" in TempPath, replacing an earlier
// one (a numbered name only when that one cannot be deleted), then opens it.
// A report that cannot be drawn or written shows why and opens nothing.
void EseguiReportImposte(report::TRvSystem &report);

// The document information both reports set.
report::DocumentInfo InformazioniReportImposte();

// A box around a centred bold text at the given size: thin bands above and
// below, all three with the shade; the font is left at 10 points.
void StampaTitoloRiquadro(report::TBaseReport &r, const QString &cTesto, double nSize, int nShade,
                          double nLarghezza = 180);

// The thin band that opens (top line) or closes (bottom line) a box.
void StampaBandaRiquadro(report::TBaseReport &r, int nLinea, int nShade = 0,
                         double nLarghezza = 180);

// A table whose rows are framed left and right: each cell its width and
// justification.
struct ColonnaImposte {
    double larghezza;
    report::Justify allineamento;
};

class TabellaRiquadrata
{
public:
    TabellaRiquadrata(report::TBaseReport &r, std::vector<ColonnaImposte> colonne)
        : fReport(r), fColonne(std::move(colonne))
    {
    }
    // One row; missing texts are empty cells. nLineeExtra adds border lines
    // to every cell (BOXLINEBOTTOM for the row that closes the table).
    void Riga(const std::vector<QString> &testi, bool lGrassetto = false, int nLineeExtra = 0);
    void Vuota() { Riga({}); }
    void Chiudi() { Riga({}, false, report::BOXLINEBOTTOM); }

private:
    report::TBaseReport &fReport;
    std::vector<ColonnaImposte> fColonne;
};

// "€ " followed by the amount with grouped thousands and two decimals.
QString EuroImporto(double nImporto);
