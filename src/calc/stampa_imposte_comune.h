#pragma once
// What the two tax reports share: the letterhead, the output file they
// replace in the temporary folder, the run that writes and opens it, the
// title boxes and the framed rows of their tables.

#include "platform/report/report_system.h"

#include <QString>

#include <optional>

#include <vector>

class TClientDataSet;

// The report writes "CALCOLO IMPOSTE.PDF" in TempPath, replacing an earlier
// one (a numbered name only when that one cannot be deleted), then opens it.
// A report that cannot be drawn or written shows why and opens nothing.
void EseguiReportImposte(report::TRvSystem &report);

// The document information both reports set.
report::DocumentInfo InformazioniReportImposte();

// RAGIONESOCIALE of the professional's letterhead in the system folder.
QString RagioneSocialeIntestazione();
// The same for a print that needs it: a letterhead that is missing or cannot
// be read is shown with its reason, and the print does not start.
std::optional<QString> RagioneSocialePerStampa();

// A box around a centred bold text at the given size: thin bands above and
// below, all three with the shade; the font is left at 10 points.
void StampaTitoloRiquadro(report::TBaseReport &r, const QString &cTesto, double nSize, int nShade,
                          double nLarghezza = 180);

// The thin band that opens (top line) or closes (bottom line) a box.
void StampaBandaRiquadro(report::TBaseReport &r, int nLinea, int nShade = 0,
                         double nLarghezza = 180);

// The header (title left, letterhead right, line below) and the footer
// (line above) of a page, two points below the body's size nCorpo: a page
// may start inside a thin band, whose size would leave no header; the body
// then continues 10 mm below the top margin at the size it had. Header and
// footer are written in nColore.
void StampaTestataPiede(report::TBaseReport &r, double nCorpo, const QString &cTitolo,
                        const QString &cIntestazione, double nLarghezzaPiedeSinistra,
                        const QString &cPiedeSinistro, const QColor &nColore = Qt::black);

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
