/*
 * Draws the pieces the tax reports are built from: title boxes, thin bands, framed table rows and
 * a page heading with its footer, and runs the finished report into its PDF. The drawing functions
 * all work on the one report passed in and share its font, tabs and line position, so each sets up
 * its own tabs before printing and some leave a changed font behind. Two readers supply the firm
 * name for the heading, and they differ in how they report failure.
 */
#include "calc/stampa_imposte_comune.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/intestazione_studio.h"
#include "common/messaggi.h"
#include "common/report_helpers.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"
#include "practice/document/ricostruisci_tabella.h"

#include <QDir>

using namespace report;

void EseguiReportImposte(TRvSystem &report)
{
    const QString cFile = VerificaRegistroDocumenti(
        QDir(TempPath).filePath(QStringLiteral("CALCOLO IMPOSTE")), QStringLiteral("PDF"), true);
    const Clessidra clessidra;
    ScriviEApriReport(report, cFile);
}

DocumentInfo InformazioniReportImposte()
{
    DocumentInfo info;
    info.title = QStringLiteral("Calcolo delle imposte");
    info.author = QStringLiteral("Morvel");
    info.creator = QStringLiteral("Lantica");
    info.producer = QStringLiteral("Morvel");
    return info;
}

QString RagioneSocialeIntestazione()
{
    // A table without records gives an empty name, so this function can't tell the caller that
    // there was nothing to read.
    TClientDataSet intestazione;
    CaricaTabella(intestazione, platform::resolveCaseInsensitive(
                                    SystemPath, QStringLiteral("INTESTAZIONE.CDS")));
    intestazione.First();
    return intestazione.Eof()
               ? QString()
               : intestazione.FieldByName(QStringLiteral("RAGIONESOCIALE"))->AsString();
}

// Two empty outcomes are kept apart: nullopt means the heading could not be loaded and the caller
// must not print, while an empty string means it was loaded without a record and the report goes
// on without a name.
std::optional<QString> RagioneSocialePerStampa()
{
    TClientDataSet intestazione;
    if (!CaricaIntestazionePerStampa(intestazione, {QStringLiteral("RAGIONESOCIALE")}))
        return std::nullopt;
    return intestazione.Eof()
               ? QString()
               : intestazione.FieldByName(QStringLiteral("RAGIONESOCIALE"))->AsString();
}

void StampaBandaRiquadro(TBaseReport &r, int nLinea, int nShade, double nLarghezza)
{
    // The row is as high as its font, so 2 points make the band thin. The size is not put back:
    // whoever prints text next must set its own.
    r.SetFontSize(2);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, nLarghezza, 1, BOXLINELEFT | BOXLINERIGHT | nLinea,
             nShade);
    r.Tab();
    r.NewLine();
}

void StampaTitoloRiquadro(TBaseReport &r, const QString &cTesto, double nSize, int nShade,
                          double nLarghezza)
{
    StampaBandaRiquadro(r, BOXLINETOP, nShade, nLarghezza);
    r.SetFontSize(nSize);
    r.SetBold(true);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Center, nLarghezza, 1, BOXLINELEFT | BOXLINERIGHT, nShade);
    r.PrintTab(cTesto);
    r.NewLine();
    r.SetBold(false);
    StampaBandaRiquadro(r, BOXLINEBOTTOM, nShade, nLarghezza);
    r.SetFontSize(10);
}

void StampaTestataPiede(TBaseReport &r, double nCorpo, const QString &cTitolo,
                        const QString &cIntestazione, double nLarghezzaPiedeSinistra,
                        const QString &cPiedeSinistro, const QColor &nColore)
{
    const double area = r.PageWidth() - r.LeftMargin() - r.RightMargin();
    const bool grassetto = r.Bold();
    const double size = r.FontSize();
    r.SetBold(false);
    r.SetFontSize(nCorpo - 2);
    r.SetFontColor(nColore);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, area / 2, 1, BOXLINEBOTTOM);
    r.SetTab(NA, Justify::Right, area / 2, 1, BOXLINEBOTTOM);
    r.SetLineTop(r.TopMargin());
    r.PrintTab(cTitolo);
    r.PrintTab(cIntestazione);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, nLarghezzaPiedeSinistra, 1, BOXLINETOP);
    r.SetTab(NA, Justify::Right, area - nLarghezzaPiedeSinistra, 1, BOXLINETOP);
    // Taken after the small font is set, because the line height depends on it; the footer row
    // then ends at the bottom margin.
    const double piede = r.PageHeight() - r.BottomMargin() - r.LineHeight();
    r.SetLineTop(piede);
    r.PrintTab(cPiedeSinistro);
    r.PrintTab(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro);
    // Body rows must stop just above the footer, which is already drawn when the body starts.
    r.SetSectionBottom(piede - 1);
    r.SetFontSize(size);
    r.SetBold(grassetto);
    r.ClearTabs();
    r.SetLineTop(r.TopMargin() + 10);
}

void TabellaRiquadrata::Riga(const std::vector<QString> &testi, bool lGrassetto, int nLineeExtra)
{
    // The tabs are rebuilt for each row, since bands and titles printed in between clear them. Of
    // three columns the first gets the left line and the last the right one; a single column gets
    // both.
    fReport.ClearTabs();
    for (size_t i = 0; i < fColonne.size(); ++i) {
        int linee = nLineeExtra;
        if (i == 0)
            linee |= BOXLINELEFT;
        if (i + 1 == fColonne.size())
            linee |= BOXLINERIGHT;
        fReport.SetTab(i == 0 ? fReport.LeftMargin() : NA, fColonne[i].allineamento,
                       fColonne[i].larghezza, 1, linee);
    }
    const bool grassetto = fReport.Bold();
    fReport.SetBold(lGrassetto);
    // The columns decide how many cells are printed: texts beyond them are ignored.
    for (size_t i = 0; i < fColonne.size(); ++i)
        fReport.PrintTab(i < testi.size() ? testi[i] : QString());
    fReport.SetBold(grassetto);
    fReport.NewLine();
}

QString EuroImporto(double nImporto)
{
    return conValuta(formatFloatItalian(nImporto, 2, true));
}
