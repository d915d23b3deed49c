/*
 * Turns the answers and results of the tax wizard into a PDF or a spreadsheet. Both outputs go
 * through the same two lists, one of questions and one of taxes, and ask the wizard which entries
 * are visible, so they show the same items in the same order. The PDF draws its heading and tables
 * in the body callback and the page number in the footer callback; the spreadsheet fills its rows
 * from top to bottom with a running row number. Only the PDF needs the firm name, and it is not
 * produced when that can't be read.
 */
#include "calc/stampa_wizard_calcolo.h"

#include "calc/stampa_imposte_comune.h"
#include "calc/wizard_calcolo.h"

#include "base/database_error.h"
#include "common/clessidra.h"
#include "common/file_e_cartelle.h"
#include "common/formato_italiano.h"
#include "common/impostazioni_globali.h"
#include "common/intestazione_studio.h"
#include "common/messaggi.h"
#include "common/routine_stampe.h"

#include <QDir>

using namespace report;

namespace
{

// The questions in the order both printouts list them.
constexpr Domanda kDomandeStampate[] = {
    Domanda::Beni,        Domanda::Cedente,   Domanda::Ultimazione, Domanda::Regime,
    Domanda::Cessionario, Domanda::Parentela, Domanda::Agevolazioni};

// The order in which both outputs list the taxes; a tax missing here would appear in neither,
// though the total comes from the wizard and not from these rows.
constexpr RigaImposta kRighe[] = {
    RigaImposta::Donazione, RigaImposta::IVA,   RigaImposta::Registro,    RigaImposta::Ipotecaria,
    RigaImposta::Catastale, RigaImposta::Bollo, RigaImposta::Trascrizione};

constexpr int kOmbraTitoli = 5;

QString cifra(double importo)
{
    return formatFloatItalian(importo, 2, true);
}

double areaStampa(const TBaseReport &r)
{
    return r.PageWidth() - r.LeftMargin() - r.RightMargin();
}

// The thin strip that opens or closes a group of rows, without shade; the
// rows go on at nCorpo points.
void striscia(TBaseReport &r, int nLinea, double nCorpo)
{
    // The band leaves the font at 2 points, so the size must be set again before the next row.
    StampaBandaRiquadro(r, nLinea, 0, areaStampa(r));
    r.SetFontSize(nCorpo);
}

// The title box leaves the font at 10 points; nCorpo restores the size of the rows that follow.
void titolo(TBaseReport &r, const QString &testo, double nCorpo)
{
    StampaTitoloRiquadro(r, testo, 10, kOmbraTitoli, areaStampa(r));
    r.SetFontSize(nCorpo);
}

// Prints the heading as the first line of the body, so it appears once and not on every page.
void stampaCorpo(TBaseReport &r, const WizardCalcolo &w, const QString &intestazione)
{
    const double area = areaStampa(r);
    r.SetFontSize(8);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, area / 2, 1, BOXLINEBOTTOM);
    r.SetTab(NA, Justify::Right, area / 2, 1, BOXLINEBOTTOM);
    r.PrintTab(QStringLiteral("CALCOLO IMPOSTE"));
    r.PrintTab(intestazione);
    r.NewLine();
    r.NewLine();

    constexpr double kDomande = 8.5;
    titolo(r, w.Risposta(Domanda::Atto), kDomande);
    TabellaRiquadrata domande(r, {{30, Justify::Left}, {area - 30, Justify::Left}});
    for (Domanda d : kDomandeStampate) {
        // A hidden question is skipped together with the strip tied to it.
        if (!w.Visibile(d))
            continue;
        // The strips split the questions into groups: a line opens above these two, and another
        // closes the box below the last question.
        if (d == Domanda::Beni || d == Domanda::Parentela)
            striscia(r, BOXLINETOP, kDomande);
        domande.Riga({WizardCalcolo::Didascalia(d), w.Risposta(d)});
        if (d == Domanda::Agevolazioni)
            striscia(r, BOXLINEBOTTOM, kDomande);
    }
    r.NewLine();

    constexpr double kRisultati = 9;
    titolo(r, QStringLiteral("RIEPILOGO IMPOSTE"), kRisultati);
    striscia(r, BOXLINETOP, kRisultati);
    // The four widths add up to the printable width: with 180 they are 60, 5, 25 and 90. Rows pass
    // three texts at most, and the empty fourth cell carries the right border.
    TabellaRiquadrata risultati(r, {{area - 120, Justify::Left},
                                    {5, Justify::Center},
                                    {25, Justify::Right},
                                    {90, Justify::Right}});
    const QString euro = QStringLiteral("€");
    risultati.Riga({QStringLiteral("Valore imponibile:"), euro, cifra(w.Imponibile())});
    risultati.Vuota();
    for (RigaImposta riga : kRighe)
        if (w.RigaVisibile(riga))
            risultati.Riga({w.DidascaliaStampa(riga), euro, cifra(w.Importo(riga))});
    risultati.Vuota();

    // The total: its caption against the currency sign, a line above it.
    r.ClearTabs();
    // Set by hand with the widths of the table above, because each cell needs its own border and a
    // table row gives the extra lines to all of its cells. If those widths change, these must
    // follow.
    r.SetTab(r.LeftMargin(), Justify::Right, area - 120, 1, BOXLINELEFT);
    r.SetTab(NA, Justify::Center, 5, 1);
    r.SetTab(NA, Justify::Right, 25, 1, BOXLINETOP);
    r.SetTab(NA, Justify::Right, 90, 1, BOXLINERIGHT);
    r.SetBold(true);
    r.PrintTab(QStringLiteral("Totale imposte:"));
    r.PrintTab(euro);
    r.PrintTab(cifra(w.Totale()));
    // Moves through the empty last cell so that its right border is drawn.
    r.Tab();
    r.SetBold(false);
    r.NewLine();
    striscia(r, BOXLINEBOTTOM, kRisultati);
}

void stampaPiede(TBaseReport &r)
{
    const double area = areaStampa(r);
    r.SetFontSize(8);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, area / 2, 1, BOXLINETOP);
    r.SetTab(NA, Justify::Right, area / 2, 1, BOXLINETOP);
    // The line height is read with the 8 point font already set, so the row sits right on the
    // bottom margin.
    r.SetLineTop(r.PageHeight() - r.BottomMargin() - r.LineHeight());
    // The left cell has no text but is still passed through, so that the line above the footer
    // spans the whole width.
    r.Tab();
    r.PrintTab(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro);
    r.SetFontSize(9);
}

// One row of the spreadsheet: a merged cell from nColonna over nUnite more
// columns, framed thin, in Arial 8.
void cellaUnita(sheet::TSpreadSheet &s, int nRiga, int &nColonna, int nUnite, const QString &testo,
                sheet::HAlign allineamento, bool lTitolo)
{
    // Titles get a silver background and bold text, other cells a white one.
    constexpr QRgb kArgento = 0xC0C0C0, kBianco = 0xFFFFFF;
    ScriviCellaXLS(s, 0, testo, nRiga, nColonna, allineamento, 0, 8, lTitolo ? csGrassetto : 0,
                   lTitolo ? kArgento : kBianco, 0, 0, 0, 0, 0, true, nUnite, 0, 1, false, false);
    // nColonna is the caller's variable: it moves on here so that the next cell of the row can be
    // written without working out its column.
    nColonna += nUnite;
}

void rigaTitolo(sheet::TSpreadSheet &s, int nRiga, const QString &testo)
{
    int colonna = 0;
    cellaUnita(s, nRiga, colonna, 5, testo, sheet::HAlign::Center, true);
}

void rigaCoppia(sheet::TSpreadSheet &s, int nRiga, const QString &didascalia, const QString &valore,
                sheet::HAlign allineamentoValore)
{
    // The caption is 2 columns wide and the value 4, together the 6 columns of a title row.
    // Changing one width means adjusting the others.
    int colonna = 0;
    cellaUnita(s, nRiga, colonna, 1, didascalia, sheet::HAlign::Left, false);
    cellaUnita(s, nRiga, colonna, 3, valore, allineamentoValore, false);
}

} // namespace

void StampaWizardCalcoloPDF(const WizardCalcolo &wizard)
{
    Clessidra clessidra;
    // A missing result stops the printout; an empty name doesn't, and the heading is printed
    // without it.
    const std::optional<QString> letta = RagioneSocialePerStampa();
    if (!letta)
        return;
    const QString intestazione = *letta;
    TRvSystem rv;
    rv.info.title = QStringLiteral("Calcolo imposte");
    rv.info.creator = QStringLiteral("Lantica");
    rv.info.author = QStringLiteral("Morvel");
    rv.info.producer = QStringLiteral("Morvel");
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 9); };
    // The wizard and the firm name are captured by reference and must last until the report has
    // run, which happens in the last call below.
    rv.OnPrint = [&](TBaseReport &r) { stampaCorpo(r, wizard, intestazione); };
    rv.OnPrintFooter = stampaPiede;
    EseguiReportImposte(rv);
}

void EsportaCalcoloXLS(const WizardCalcolo &wizard)
{
    Clessidra clessidra;
    sheet::TSpreadSheet s;
    sheet::TSheet &foglio = s.Sheet(0);
    foglio.Caption = QStringLiteral("Calcolo imposte");
    foglio.DefaultStyle.fontName = QStringLiteral("Arial");
    foglio.DefaultStyle.fontSize = 8;

    // The row number grows only when a row is written or a blank one is left, so hidden entries
    // leave no gaps. With four visible questions the title is row 0, the questions are rows 1 to
    // 4, the summary title is row 6, the taxable amount row 7, and the taxes start at row 9.
    int riga = 0;
    rigaTitolo(s, riga++, wizard.Risposta(Domanda::Atto));
    for (Domanda d : kDomandeStampate)
        if (wizard.Visibile(d))
            rigaCoppia(s, riga++, WizardCalcolo::Didascalia(d), wizard.Risposta(d),
                       sheet::HAlign::Left);
    ++riga;
    rigaTitolo(s, riga++, QStringLiteral("RIEPILOGO IMPOSTE"));
    // Amounts are handed over as formatted text with the currency sign, not as numbers, hence the
    // explicit right alignment.
    rigaCoppia(s, riga++, QStringLiteral("Valore imponibile:"), EuroImporto(wizard.Imponibile()),
               sheet::HAlign::Right);
    ++riga;
    for (RigaImposta r : kRighe)
        if (wizard.RigaVisibile(r))
            rigaCoppia(s, riga++, wizard.DidascaliaStampa(r), EuroImporto(wizard.Importo(r)),
                       sheet::HAlign::Right);
    ++riga;
    rigaCoppia(s, riga, QStringLiteral("Totale imposte:"), EuroImporto(wizard.Totale()),
               sheet::HAlign::Right);

    // The name differs from that of the PDF, so exporting the spreadsheet doesn't replace a
    // printed report.
    const QString cFile = VerificaRegistroDocumenti(
        QDir(TempPath).filePath(QStringLiteral("CalcoloImposte")), QStringLiteral("XLSX"), true);
    ScriviEApriFoglio(s, cFile);
}
