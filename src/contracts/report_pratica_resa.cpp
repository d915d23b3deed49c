/*
 * Turns one sequence of report calls into either a PDF or a composed document. Both renderings
 * take their spacing from kSpazi and the text of the valuation cells from CelleValutazione, so a
 * change there reaches both. ScritturaPDF draws with tab stops on the report, while
 * ScritturaComposta inserts text and tables through ComposizioneReport, whose input position must
 * be moved past each table.
 */
#include "contracts/report_pratica_resa.h"

#include "common/formato_italiano.h"
#include "common/paragrafi_documento.h"
#include "common/penlow_routine.h"

#include <QStringList>

using namespace report;

namespace
{

// How much room each rendering leaves at each place: line feeds of the PDF,
// empty paragraphs of the composed document.
struct SpazioResa {
    Spazio spazio;
    int nPdf, nComposto;
};
// The two numbers are independent: DopoTitoloQuote gives one line feed in the PDF but two empty
// paragraphs in the document. A new Spazio value needs a row here, otherwise it leaves no room.
const SpazioResa kSpazi[] = {
    {Spazio::PrimaUbicazioneLotto, 1, 0},
    {Spazio::DopoUbicazione, 1, 1},
    {Spazio::PrimaDescrizione, 0, 1},
    {Spazio::DopoTitoloDescrizione, 0, 1},
    {Spazio::DopoDescrizione, 1, 1},
    {Spazio::PrimaDatiCatastali, 0, 1},
    {Spazio::DopoTitoloDatiCatastali, 1, 2},
    {Spazio::DopoFraseCatastale, 1, 2},
    {Spazio::DopoTitoloQuote, 1, 2},
    {Spazio::DopoQuote, 1, 2},
    {Spazio::DopoTitoloValutazione, 1, 2},
    {Spazio::DopoTabellaValutazione, 0, 1},
    {Spazio::DopoStima, 0, 2},
    {Spazio::PrimaNote, 1, 0},
    {Spazio::DopoTitoloNote, 0, 1},
    {Spazio::DopoNote, 1, 2},
};

// The member pointer selects the column: for DopoStima, nPdf gives 0 and nComposto gives 2.
int spazioDi(Spazio spazio, int SpazioResa::*resa)
{
    for (const auto &s : kSpazi)
        if (s.spazio == spazio)
            return s.*resa;
    return 0;
}

// Adds the line totals as they are given and does not recompute them from surface and unit value.
double somma(const std::vector<RigaValutazioneScheda> &righe)
{
    double totale = 0;
    for (const RigaValutazioneScheda &r : righe)
        totale += r.nValoreTotale;
    return totale;
}

const QString euro = conValuta(QString());

// Lines of the valuation and of its total that must still fit on a page.
constexpr int kRigheValutazione = 2;

} // namespace

// With surface 100, unit value 1500 and total 150000, the square-metre form gives "m² 100,00",
// then "a" with 1.500,00 and " = ", then 150.000,00. A percentage of 25 gives "25,00" plus the
// sign passed in, and "di" instead of "a".
QStringList CelleValutazione(const RigaValutazioneScheda &riga, const QString &cSegnoPercento)
{
    const QString superficie = Importo(riga.nSuperficie);
    const QString unitario = Importo(riga.nValoreMq) + QStringLiteral(" = ");
    if (riga.lMetriQuadri)
        return {riga.cDescrizione, QStringLiteral("m² ") + superficie,
                QStringLiteral("a ") + euro + unitario, euro + Importo(riga.nValoreTotale)};
    return {riga.cDescrizione, superficie + cSegnoPercento, QStringLiteral("di ") + euro + unitario,
            euro + Importo(riga.nValoreTotale)};
}

double ScritturaPDF::rientro(Rientro r) const
{
    return r == Rientro::Ubicazione ? fRientroUbicazione : fRientroCorpo;
}

void ScritturaPDF::Testo(const QString &cTesto, Rientro r)
{
    StampaParagrafo(fReport, cTesto, rientro(r));
}

void ScritturaPDF::Titolo(const QString &cTesto, Rientro r)
{
    fReport.SetUnderline(true);
    StampaParagrafo(fReport, cTesto, rientro(r));
    fReport.SetUnderline(false);
}

void ScritturaPDF::Lascia(Spazio spazio)
{
    for (int n = spazioDi(spazio, &SpazioResa::nPdf); n > 0; --n)
        fReport.NewLine();
}

void ScritturaPDF::Valutazione(const std::vector<RigaValutazioneScheda> &righe)
{
    TBaseReport &r = fReport;
    // With a body indent of 7 the columns end at the right margin: 7 + (width - 92) + 25 + 30 + 30
    // = width. The total row ends there too, 7 + (width - 37) + 30, because its label spans the
    // first three columns. Change the widths of both rows together.
    const double sinistra = r.LeftMargin() + fRientroCorpo;
    for (const RigaValutazioneScheda &riga : righe) {
        // Asking for two lines each time keeps the last valuation line on the same page as the
        // total.
        r.KeepTogether(kRigheValutazione);
        r.ClearTabs();
        r.SetTab(sinistra, Justify::Left, AreaStampa(r) - 92, 0);
        r.SetTab(NA, Justify::Right, 25, kMargineTab);
        r.SetTab(NA, Justify::Right, 30, kMargineTab);
        r.SetTab(NA, Justify::Right, 30, kMargineTab);
        for (const QString &cella : CelleValutazione(riga, QStringLiteral(" %")))
            r.PrintTab(cella);
        r.NewLine();
    }
    r.KeepTogether(kRigheValutazione);
    r.SetBold(true);
    r.ClearTabs();
    r.SetTab(sinistra, Justify::Right, AreaStampa(r) - 37, kMargineTab);
    r.SetTab(NA, Justify::Right, 30, kMargineTab, BOXLINETOP);
    r.PrintTab(QStringLiteral("Sommano"));
    r.PrintTab(euro + Importo(somma(righe)));
    r.NewLine();
    r.SetBold(false);
    r.ClearTabs();
}

void ScritturaPDF::NuovaPagina()
{
    fReport.NewPage();
}

void ScritturaComposta::Testo(const QString &cTesto, Rientro)
{
    fComposizione.Testo(cTesto);
}

void ScritturaComposta::Titolo(const QString &cTesto, Rientro)
{
    fComposizione.Titolo(cTesto);
}

void ScritturaComposta::Lascia(Spazio spazio)
{
    fComposizione.RigheVuote(spazioDi(spazio, &SpazioResa::nComposto));
}

void ScritturaComposta::Valutazione(const std::vector<RigaValutazioneScheda> &righe)
{
    richtext::WpDocument &doc = fComposizione.Documento();
    // The widths add up to 10200 twips. The total table below uses 8300 = 5000 + 1400 + 1900 for
    // its label and 1900 for the amount, so both amount columns line up.
    const int larghezze[] = {5000, 1400, 1900, 1900};
    const int righeTabella = int(righe.size());
    const int tabella = doc.TableInsert(righeTabella, 4, fComposizione.Posizione());
    for (int c = 0; c < 4; ++c)
        ImpostaColonneTabella(doc, tabella, c + 1, larghezze[c], 0, 0);
    for (int r = 0; r < righeTabella; ++r) {
        const QStringList celle = CelleValutazione(righe[size_t(r)], QStringLiteral("%"));
        // Table rows and columns count from 1, the vector and the cell list from 0.
        for (int c = 0; c < 4; ++c)
            ScriviCellaTabella(doc, tabella, r + 1, c + 1,
                               c == 0 ? richtext::WpLeft : richtext::WpRight, 0, 0, celle[c]);
    }
    // Moves past the lines' table, so that the total's table is inserted after it.
    fComposizione.Fine();

    const int totale = doc.TableInsert(1, 2, fComposizione.Posizione());
    ImpostaColonneTabella(doc, totale, 1, 8300, 0, 0);
    ImpostaColonneTabella(doc, totale, 2, 1900, 0, 0);
    ScriviCellaTabella(doc, totale, 1, 1, richtext::WpRight, 0, 0, QStringLiteral("Sommano"));
    ScriviCellaTabella(doc, totale, 1, 2, richtext::WpRight, 1, 1, euro + Importo(somma(righe)));
    for (int c = 1; c <= 2; ++c) {
        // The selection start is one less than the cell start. The cells must already hold their
        // text, because the selected length is taken from it.
        doc.setSelStart(doc.TableCellStart(totale, 1, c) - 1);
        doc.setSelLength(doc.TableCellLength(totale, 1, c));
        doc.setFontBold(true);
    }
    fComposizione.Fine();
}

void ScritturaComposta::NuovaPagina()
{
    fComposizione.SaltoPagina();
}
