#include "calc/stampa_imposte_comune.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_e_cartelle.h"
#include "common/formato_italiano.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "common/routine_stampe.h"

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

void StampaBandaRiquadro(TBaseReport &r, int nLinea, int nShade, double nLarghezza)
{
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

void TabellaRiquadrata::Riga(const std::vector<QString> &testi, bool lGrassetto, int nLineeExtra)
{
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
    for (size_t i = 0; i < fColonne.size(); ++i)
        fReport.PrintTab(i < testi.size() ? testi[i] : QString());
    fReport.SetBold(grassetto);
    fReport.NewLine();
}

QString EuroImporto(double nImporto)
{
    return conValuta(formatFloatItalian(nImporto, 2, true));
}
