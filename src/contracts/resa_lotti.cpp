/*
 * Draws the lot reports through one ResaLotti interface, as a PDF or as a composed document, and
 * holds the helpers that gather their data. EseguiReportLotti chooses the rendering and passes it
 * to the report's own callback, which can use StampaRamoLotto to walk a lot's branch and print its
 * properties and portions. Each rendering also contains a ScritturaReport on the same output, so
 * property paragraphs and amount rows follow one another at a single position. Amounts travel as
 * whole cents and become text only when printed.
 */
#include "contracts/resa_lotti.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/file_output.h"
#include "common/formato_italiano.h"
#include "common/penlow_routine.h"
#include "common/report_helpers.h"
#include "contracts/paragrafo_immobile.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"
#include "practice/texts/scrittura_testi.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace report;

namespace
{

const QString euro = conValuta(QString());
// The PDF's labels of total rows end in six blanks, which keep them off
// the amount column.
const QString spazioEtichetta = QStringLiteral("      ");

constexpr double kRientroLotto = 3;
constexpr int kColoreIntestazione = 12632256; // RGB 192, 192, 192
constexpr int kOmbraIntestazione = 10;
constexpr int kRigheFirma = 6;

// Each method sets the tab stops it needs before printing, since the paragraph printer and the
// other rows work on the same report. Bold is switched off again before a method returns.
class LottiPDF : public ResaLotti
{
public:
    LottiPDF(TBaseReport &r, double nUbicazione, double nCorpo)
        : fR(r), fParagrafo(r, nUbicazione, nCorpo), fCorpo(nCorpo)
    {
    }
    ScritturaReport &Paragrafo() override { return fParagrafo; }
    void NuovaPagina() override { fR.NewPage(); }
    void Intestazione(const QString &cTesto, int nRighe) override
    {
        fR.ClearTabs();
        fR.SetTab(fR.LeftMargin(), Justify::Left, AreaStampa(fR), 0, BOXLINENONE,
                  kOmbraIntestazione);
        fR.SetBold(true);
        fR.PrintTab(cTesto);
        // The first line feed only ends the heading's own line, so nRighe = 2 leaves one blank
        // line under it.
        for (int n = 0; n < nRighe; ++n)
            fR.NewLine();
        fR.SetBold(false);
        fR.ClearTabs();
    }
    void Riga(const QString &cEtichetta, const QString &cImporto, bool lRientroImmobili) override
    {
        fR.KeepTogether(2);
        // Property rows start at the indent of the property text, other rows at the lot's 3 mm.
        importi(lRientroImmobili ? fCorpo : kRientroLotto, Justify::Left, BOXLINENONE);
        fR.PrintTab(cEtichetta);
        fR.PrintTab(cImporto);
        fR.NewLine();
    }
    void EtichettaLotto(const QString &cEtichetta) override
    {
        // The two lines are the blank one printed first and the label, which therefore cannot be
        // parted by a page break.
        fR.KeepTogether(2);
        importi(kRientroLotto, Justify::Left, BOXLINENONE);
        fR.NewLine();
        fR.SetBold(true);
        fR.PrintTab(cEtichetta);
        fR.Tab();
        fR.NewLine();
        fR.SetBold(false);
    }
    // The label passed in serves the composed document; the PDF prints its own fixed text. The
    // three lines kept together are the blank one, the rule and the total.
    void TotaleLotto(qint64 nCentesimi, const QString &) override
    {
        fR.KeepTogether(3);
        fR.NewLine();
        fR.SetBold(true);
        // This row has two empty cells and exists only for the line above the amount column. The
        // stops are then set again without the line for the row with the figures.
        importi(kRientroLotto, Justify::Right, BOXLINETOP);
        fR.Tab();
        fR.Tab();
        fR.NewLine();
        importi(kRientroLotto, Justify::Right, BOXLINENONE);
        fR.PrintTab(QStringLiteral("Totale lotto") + spazioEtichetta);
        fR.PrintTab(EuroCentesimi(nCentesimi));
        fR.NewLine();
        fR.SetBold(false);
        fR.ClearTabs();
    }
    void RigaTotale(const QString &cEtichetta, const QString &cImporto, int nRighePrima,
                    bool) override
    {
        // Leading blank lines count too: with nRighePrima = 2, three lines must fit, so the total
        // moves to the next page together with its space.
        fR.KeepTogether(nRighePrima + 1);
        for (int n = 0; n < nRighePrima; ++n)
            fR.NewLine();
        fR.SetBold(true);
        importi(kRientroLotto, Justify::Right, BOXLINENONE);
        fR.PrintTab(cEtichetta + spazioEtichetta);
        fR.PrintTab(cImporto);
        fR.NewLine();
        fR.SetBold(false);
        fR.ClearTabs();
    }
    void Firma(const QString &cNome) override
    {
        // Four blank lines, the name and the caption stay on one page.
        if (fR.LinesLeft() > kRigheFirma) {
            for (int n = 0; n < 4; ++n)
                fR.NewLine();
        } else {
            // With exactly six lines left the test already fails and the signature starts a new
            // page, where a single blank line is enough.
            fR.NewPage();
            fR.NewLine();
        }
        // On a page 210 wide with margins of 10, the width is 190 / 2 - 10 = 85. The block runs
        // from 105 to 190 and ends 10 mm before the right margin.
        const double larghezza = AreaStampa(fR) / 2 - 10;
        fR.ClearTabs();
        fR.SetTab(fR.PageWidth() / 2, Justify::Center, larghezza, kMargineTab, BOXLINETOP);
        fR.PrintTab(cNome);
        fR.NewLine();
        fR.ClearTabs();
        fR.SetTab(fR.PageWidth() / 2, Justify::Center, larghezza, kMargineTab);
        fR.PrintTab(QStringLiteral("Firma per accettazione"));
        fR.NewLine();
        fR.ClearTabs();
    }

private:
    // A label from the indent and an amount column of 30 mm at the right.
    void importi(double nRientro, Justify etichetta, int lineeImporto)
    {
        // The indent is taken off the label's width, so the amount column stays in place for any
        // indent. With a printing width of 190 and an indent of 3, the label takes 157 and the
        // amount runs from 160 to 190.
        fR.ClearTabs();
        fR.SetTab(fR.LeftMargin() + nRientro, etichetta, AreaStampa(fR) - 30 - nRientro, 0);
        fR.SetTab(NA, Justify::Right, 30, kMargineTab, lineeImporto);
    }

    TBaseReport &fR;
    ScritturaPDF fParagrafo;
    double fCorpo;
};

// Amount rows are small separate tables. After each one the input position has to go to the end of
// the document and the bold has to be cleared, otherwise the next block would land at the table or
// take over its format.
class LottiComposti : public ResaLotti
{
public:
    explicit LottiComposti(ComposizioneReport &c) : fC(c), fParagrafo(c) {}
    ScritturaReport &Paragrafo() override { return fParagrafo; }
    void NuovaPagina() override { fC.SaltoPagina(); }
    void Intestazione(const QString &cTesto, int) override
    {
        richtext::WpDocument &doc = fC.Documento();
        const int t = doc.TableInsert(1, 1, fC.Posizione());
        // 10200 twips is also the full width of the amount rows and of the valuation tables, so
        // the shaded band covers them exactly.
        ImpostaColonneTabella(doc, t, 1, 10200, 0, 0);
        doc.setTableCellAttribute(t, 1, 1, richtext::WpCellBackground, kColoreIntestazione);
        ScriviCellaTabella(doc, t, 1, 1, richtext::WpLeft, 0, 0, cTesto);
        grassetto(t, 1);
        fC.Fine();
        fC.RigheVuote(1);
        testoNormale();
    }
    void Riga(const QString &cEtichetta, const QString &cImporto, bool) override
    {
        dueCelle(cEtichetta, cImporto, false, false);
    }
    void EtichettaLotto(const QString &cEtichetta) override
    {
        richtext::WpDocument &doc = fC.Documento();
        // The label is plain text, not a table, so bold is set at the caret before the insertion
        // and removed before the empty paragraphs.
        doc.setSelStart(fC.Posizione());
        doc.setFontBold(true);
        fC.Testo(cEtichetta);
        doc.setFontBold(false);
        fC.RigheVuote(2);
    }
    void TotaleLotto(qint64 nCentesimi, const QString &cEtichettaComposta) override
    {
        dueCelle(cEtichettaComposta, EuroCentesimi(nCentesimi), true, true);
    }
    void RigaTotale(const QString &cEtichetta, const QString &cImporto, int, bool lRiga) override
    {
        dueCelle(cEtichetta, cImporto, true, lRiga);
    }
    void Firma(const QString &cNome) override
    {
        richtext::WpDocument &doc = fC.Documento();
        fC.RigheVuote(4);
        const int t = doc.TableInsert(2, 2, fC.Posizione());
        // The empty first column pushes the signature to the right half. The line above the name
        // comes from the top border of its cell.
        ImpostaColonneTabella(doc, t, 1, 5100, 0, 0);
        ImpostaColonneTabella(doc, t, 2, 4000, 0, 0);
        ScriviCellaTabella(doc, t, 1, 2, richtext::WpCenter, 1, 1, cNome);
        ScriviCellaTabella(doc, t, 2, 2, richtext::WpCenter, 0, 0,
                           QStringLiteral("Firma per accettazione"));
        fC.Fine();
        fC.RigheVuote(1);
    }
    void Fase(int nUnita) override { fC.Fase(nUnita); }

private:
    // A table of a label (8500 twips) and an amount (1700), then one empty
    // paragraph; totals are bold and right-aligned, lRiga rules the amount.
    void dueCelle(const QString &cEtichetta, const QString &cImporto, bool lTotale, bool lRiga)
    {
        richtext::WpDocument &doc = fC.Documento();
        const int t = doc.TableInsert(1, 2, fC.Posizione());
        ImpostaColonneTabella(doc, t, 1, 8500, 0, 0);
        ImpostaColonneTabella(doc, t, 2, 1700, 0, 0);
        ScriviCellaTabella(doc, t, 1, 1, lTotale ? richtext::WpRight : richtext::WpLeft, 0, 0,
                           cEtichetta);
        ScriviCellaTabella(doc, t, 1, 2, richtext::WpRight, lRiga ? 1 : 0, lRiga ? 1 : 0, cImporto);
        // Bold comes after both cells are written, because grassetto selects the text they already
        // hold.
        if (lTotale) {
            grassetto(t, 1);
            grassetto(t, 2);
        }
        // Until this call the input position is still the one where the table was inserted, so the
        // empty paragraph must come after it.
        fC.Fine();
        fC.RigheVuote(1);
        testoNormale();
    }
    // What follows a table does not take the bold of its last cell.
    void testoNormale()
    {
        // The weight is reset in two places: in the format of the last paragraph, which applies
        // while that is empty, and at the input position for the text inserted next.
        QTextCursor c(fC.Documento().document());
        c.movePosition(QTextCursor::End);
        QTextCharFormat f;
        f.setFontWeight(QFont::Normal);
        c.mergeBlockCharFormat(f);
        c.mergeCharFormat(f);
        fC.Documento().setSelStart(fC.Posizione());
        fC.Documento().setFontBold(false);
    }
    void grassetto(int t, int colonna)
    {
        // Works on the first row only, which is enough for the one-row tables that use it.
        richtext::WpDocument &doc = fC.Documento();
        doc.setSelStart(doc.TableCellStart(t, 1, colonna) - 1);
        doc.setSelLength(doc.TableCellLength(t, 1, colonna));
        doc.setFontBold(true);
    }

    ComposizioneReport &fC;
    ScritturaComposta fParagrafo;
};

} // namespace

// Replaces control characters and the characters Windows forbids in file names with a hyphen, one
// for one: "Lotto 1/2: A" becomes "Lotto 1-2- A". The length does not change.
QString TestoPerNomeFile(const QString &cTesto)
{
    static const QString vietati = QStringLiteral("\\/:*?\"<>|");
    QString testo = cTesto;
    for (QChar &c : testo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || vietati.contains(c))
            c = u'-';
    return testo;
}

QString ImportoCentesimi(qint64 nCentesimi)
{
    // amountText is given ten-thousandths, hence the factor: 123456 cents go in as 12345600 and
    // stand for 1.234,56.
    return amountText(nCentesimi * 100);
}

QString EuroCentesimi(qint64 nCentesimi)
{
    return euro + ImportoCentesimi(nCentesimi);
}

std::unique_ptr<ResaLotti> ResaLottiPDF(TBaseReport &r, double nRientroUbicazione,
                                        double nRientroCorpo)
{
    return std::make_unique<LottiPDF>(r, nRientroUbicazione, nRientroCorpo);
}

std::unique_ptr<ResaLotti> ResaLottiComposta(ComposizioneReport &composizione)
{
    return std::make_unique<LottiComposti>(composizione);
}

std::vector<int> RamoLotto(TPratica &pratica, int nLotto)
{
    TClientDataSet cursore;
    DataSetAttivo(&pratica.ClientDataSetLOTTI);
    // The walk runs on a cloned cursor, so the current record of the practice's lots stays where
    // it is. EliminaRamo serves here for the list of ids it fills, and their order is the order of
    // printing.
    cursore.CloneCursor(&pratica.ClientDataSetLOTTI, true);
    QStringList lista;
    EliminaRamo(cursore, nLotto, lista);
    std::vector<int> ramo;
    for (const QString &id : lista)
        ramo.push_back(id.toInt());
    return ramo;
}

// Prints the branch of one lot in the order RamoLotto gives. suLotto is called when the lot node
// is met, so the caller can print its heading there. nValore returns the value of the last lot
// node met, or 0 if there was none.
bool StampaRamoLotto(TPratica &pratica, TabellaLotti &tabella, ResaLotti &resa, int nLotto,
                     const std::function<void(const NodoAlbero &lotto)> &suLotto, qint64 &nValore)
{
    TClientDataSet immobili;
    immobili.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
    // The index needed by FindKey is set on the clone, which leaves the order of the shared
    // dataset alone.
    immobili.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    const std::vector<int> ramo = RamoLotto(pratica, nLotto);
    nValore = 0;
    int nImmobile = 0;
    for (int id : ramo) {
        const std::optional<NodoAlbero> nodo = tabella.nodo(id);
        if (!nodo)
            continue;
        switch (nodo->TIPO) {
        case NodoLotto:
            nValore = nodo->VALORE;
            suLotto(*nodo);
            break;
        case NodoImmobile:
            // This break leaves the switch, so a property without a record is skipped along with
            // its value row. The number is raised only after the search succeeds: if the second of
            // three is missing, the others print as 1 and 2.
            if (!immobili.FindKey({nodo->IDTIPO}))
                break;
            ParagrafoImmobile(resa.Paragrafo(), immobili, ++nImmobile, QStringLiteral(") "), true);
            // A property without children gets a single row with its whole value. If it has
            // portions, their own rows carry the values and this one is left out.
            if (!tabella.haFigli(id))
                resa.Riga(QStringLiteral(" - Valore globale"), EuroCentesimi(nodo->VALORE), true);
            break;
        case NodoPorzione:
            resa.Riga(QStringLiteral(" - ") + nodo->DESCRIZIONEBASE, EuroCentesimi(nodo->VALORE),
                      true);
            break;
        default:
            break;
        }
    }
    // True when the branch holds more than one id, so a lot with nothing under it gives false.
    // Skipped ids count as well.
    return ramo.size() > 1;
}

std::optional<QString> NomeSoggetto(TPratica &pratica, int nIdSoggetto)
{
    TClientDataSet soggetti;
    DataSetAttivo(&pratica.ClientDataSetSOGGETTI);
    soggetti.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
    soggetti.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    // No record gives nullopt, which callers can tell apart from a subject whose name is empty.
    // Trimming removes the blank left over when one of the two fields is empty.
    if (!soggetti.FindKey({nIdSoggetto}))
        return std::nullopt;
    return (fieldText(soggetti, QStringLiteral("COGNOME-RAGSOC")) + u' ' +
            fieldText(soggetti, QStringLiteral("NOME")))
        .trimmed();
}

bool FirmaAccettazioneLotto(TPratica &pratica)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    // A closed or empty options table, or one without the field, counts as no signature wanted.
    if (!opzioni.Active() || opzioni.IsEmpty())
        return false;
    const TField *campo = opzioni.FindField(QStringLiteral("FIRMAACCETTAZIONELOTTO"));
    return campo && campo->AsBoolean();
}

void EseguiReportLotti(TPratica &pratica, int nFormato, const QString &cTitolo,
                       const FormatoReportLotti &formato,
                       const std::function<void(ResaLotti &resa)> &scrivi)
{
    LavoroLotti lavoro(pratica);
    Clessidra clessidra;
    const ImpostazioniReport impostazioni = CaricaImpostazioniReport();
    // Only the file name gets the cleaned title; the PDF's document information keeps the title as
    // given.
    const QString titoloFile = QStringLiteral(". ") + TestoPerNomeFile(cTitolo);
    // Format 1 is the PDF and any other value composes a document. Both paths run the same scrivi
    // callback, so the content is written once for both.
    if (nFormato == 1) {
        report::TRvSystem rv;
        rv.info = InformazioniReportPratica(cTitolo);
        // The page frame takes its size from the report's current font, so the 9 points set here
        // also decide the size of header and footer.
        rv.BeforePrint = [&impostazioni](report::TBaseReport &r) {
            r.SetFont(impostazioni.cFontName, 9);
        };
        // The handlers refer to local variables of this function, so the report has to be run
        // before the block ends.
        rv.OnNewPage = [&](report::TBaseReport &r) {
            CorniceReportPratica(r, formato.cTitoloPagina, impostazioni.cRagioneSociale);
        };
        rv.OnPrint = [&](report::TBaseReport &r) {
            const auto resa = ResaLottiPDF(r, formato.nRientroUbicazione, formato.nRientroCorpo);
            scrivi(*resa);
        };
        ScriviEApriReport(rv, NomeReportPratica(pratica, titoloFile, QStringLiteral("PDF")));
        return;
    }
    ComposizioneReport composizione(formato.cLavoro, impostazioni.cFontName);
    // resa keeps a reference to composizione and is declared after it, so it is destroyed first.
    // Salva must come before both go, while the window's document still exists.
    const auto resa = ResaLottiComposta(composizione);
    scrivi(*resa);
    composizione.Salva(pratica, titoloFile, impostazioni.cTipoWP);
}
