#pragma once
// Routines shared by the code-drawn reports and the spreadsheet exports: a
// text fitted into a report column, the picture of an image field printed
// in a box, a page's header and footer, a report written as PDF/A-1b, and
// one formatted spreadsheet cell.

#include "platform/report/base_report.h"
#include "platform/report/report_system.h"
#include "platform/sheet/spreadsheet.h"

#include <QColor>
#include <QString>

class TField;

// Prints the text on the line at `nRiga` (baseline) between the two edges:
// alignment 1 left, 2 centred, 3 right. With lRiduci the font shrinks a
// point at a time (never below 1) until the text fits; with lTaglia a text
// too long is cut and ends in " ...". Nothing is printed when the edges
// leave no room.
void StampaTestoColonna(report::TBaseReport &report, const QString &cTesto, int nAllineamento,
                        double nSinistra, double nDestra, double nRiga, bool lRiduci, bool lTaglia);

// Prints the field's picture centred in the box (millimetres), fitted to the
// box, or within the maxima when both are above 0; nothing for an empty
// field or a picture without size.
void StampaImmagineCampo(report::TBaseReport &report, TField *field, double nSinistra, double nAlto,
                         double nLarghezza, double nAltezza, double nMaxLarghezza,
                         double nMaxAltezza);

// The header (title left, letterhead right, line below) and the footer
// (line above) of a page, two points below the body's size nCorpo: a page
// may start inside a thin band, whose size would leave no header; the body
// then continues 10 mm below the top margin at the size it had. Header and
// footer are written in nColore.
void StampaTestataPiede(report::TBaseReport &r, double nCorpo, const QString &cTitolo,
                        const QString &cIntestazione, double nLarghezzaPiedeSinistra,
                        const QString &cPiedeSinistro, const QColor &nColore = Qt::black);

// Runs the report into a PDF/A-1b file. The name's last four characters
// are its extension (".PDF"); a name without ".pdf" there gets ".pdf" in
// their place. Returns the file written.
QString EsportaReportPDF(report::TRvSystem &report, const QString &cFileName);

// Draws the report into the file and opens it. A report that cannot be
// drawn or written shows why and opens nothing.
void ScriviEApriReport(report::TRvSystem &report, const QString &cFile);

// Saves the workbook into the file and opens it. A workbook that cannot be
// written shows why and opens nothing; the result says whether it was.
bool ScriviEApriFoglio(const sheet::TSpreadSheet &libro, const QString &cFile);

// Font styles of ScriviCellaXLS, combined with |.
enum TCellaStile { csGrassetto = 1, csCorsivo = 2, csSottolineato = 4, csBarrato = 8 };

// Writes one cell of the sheet and advances nColonna by one. Borders are
// Excel's styles (0 none, 1 thin, 2 medium...); formats are the codes 100
// to 104 or a built-in format number; colours are left alone when 0 (font)
// or white (background). With lValore the text is read as a number (in
// Italian form) or, starting with "=", as a formula.
void ScriviCellaXLS(sheet::TSpreadSheet &spreadsheet, int nFoglio, const QString &cTesto, int nRiga,
                    int &nColonna, sheet::HAlign nAllineamento, QRgb nColoreFont, double nFontSize,
                    int nStile, QRgb nColoreSfondo, int nFormato, int nBordoSopra, int nBordoSotto,
                    int nBordoSinistro, int nBordoDestro, bool lUnisci, int nColonneUnite,
                    int nRigheUnite, int nBordoUnione, bool lACapo, bool lValore);
