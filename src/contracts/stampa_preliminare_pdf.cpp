/*
 * Prints the contract to a PDF through the callbacks of a report system: one sets the font, one
 * draws each new page, one prints the body. stampaAlbero walks the document's nodes and hands
 * headings to stampaTitolo and texts to stampaRTF, which both fill a fixed grid of kRighe lines
 * per page. They share nLineaCorrente and fPaginaPiena, which avanzaRiga moves on and nuovaPagina
 * resets. The page count also decides, through latoPagina, which pair of margins applies, so a new
 * page must be opened before anything on it is placed.
 */
#include "contracts/stampa_preliminare.h"

#include "common/report_helpers.h"
#include "contracts/contratti_rtf.h"
#include "platform/report/report_system.h"
#include "platform/report/rich_memo.h"
#include "platform/richtext/rtf_reader.h"
#include "practice/document/pratica.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

using namespace foglio_bollo;

namespace
{

// 0x00BBGGRR, as the colour box stores it.
QColor coloreFincature(int nColore)
{
    // Red sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0).
    return QColor(nColore & 0xFF, (nColore >> 8) & 0xFF, (nColore >> 16) & 0xFF);
}

} // namespace

// Index into the margin arrays for the page now being printed. With FINCATUREDISPARI on, page 3
// gives 0 and page 4 gives 1; with it off the result is 0 on both.
int TStampaPreliminare::latoPagina() const
{
    return Parametro("FINCATUREDISPARI") && nTotalePaginePDF % 2 == 0 ? 1 : 0;
}

void TStampaPreliminare::stampaPDF(const QString &cFile)
{
    report::TRvSystem rv;
    rv.info.creator = QStringLiteral("Lantica");
    rv.info.title = QStringLiteral("Preliminare di compravendita");
    rv.info.author = QStringLiteral("Morvel");
    rv.info.producer = QStringLiteral("Morvel");
    rv.BeforePrint = [this](report::TBaseReport &r) { r.SetFont(FontName(), FontSize()); };
    rv.OnNewPage = [this](report::TBaseReport &r) { nuovaPagina(r); };
    rv.OnPrint = [this](report::TBaseReport &r) { stampaAlbero(r); };
    // The count and the collected text start afresh before the report runs its callbacks, so a
    // second print with the same object begins again at page 1.
    nTotalePaginePDF = 0;
    fTestoComposto.clear();
    if (lStampaPDFA) {
        fFileStampato = EsportaReportPDF(rv, cFile);
    } else {
        rv.Execute(cFile);
        fFileStampato = cFile;
    }
}

void TStampaPreliminare::nuovaPagina(report::TBaseReport &report)
{
    // Counted first, because latoPagina below reads this number to choose the side.
    ++nTotalePaginePDF;
    fPaginaPiena = false;
    nLineaCorrente = 1;
    const int lato = latoPagina();
    if (Parametro("FINCATURE")) {
        report.SetPen(
            coloreFincature(
                ClientDataSetPARAMETRI.FieldByName(QStringLiteral("FINCATURECOLORE"))->AsInteger()),
            0.2);
        for (const double x : {kMargineSinistro[lato], kMargineDestro[lato]})
            report.Line(x, 0, x, report.PageHeight());
        // Rules are counted from 0 to kRighe - 1, while the text lines in nLineaCorrente start at
        // 1.
        for (int i = 0; i < kRighe; ++i)
            report.Line(0, RigaFincatura(i), report.PageWidth(), RigaFincatura(i));
    }
    if (Parametro("STAMPANUMEROPAGINE")) {
        // The footer line above the bottom margin, in a tab as wide as the
        // page within the margins with an inner margin of 5 mm.
        report.SetFont(FontName(), FontSize() - 1);
        report.SetFontColor(Qt::black);
        report.SetLineTop(report.PageHeight() - report.BottomMargin() - report.LineHeight());
        const QString numero = QString::number(nTotalePaginePDF);
        // Side 1 has its number at the left margin. Side 0, which is also used when the pages do
        // not alternate, has it at the right.
        if (lato == 1)
            report.PrintLeft(numero, report.LeftMargin() + 5);
        else
            report.PrintRight(numero, report.PageWidth() - report.RightMargin() - 5);
        // A page can open in the middle of a text, so the body size is set again after the smaller
        // footer.
        report.SetFont(FontName(), FontSize());
    }
}

// The page is only marked as full here. The next line to be printed opens the new one, so a text
// that ends exactly on line kRighe leaves no blank page behind it.
void TStampaPreliminare::avanzaRiga()
{
    if (++nLineaCorrente > kRighe)
        fPaginaPiena = true;
}

void TStampaPreliminare::stampaRTF(report::TBaseReport &report, const QString &cRTF, bool lCentrato)
{
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    // Collected before the test for an empty document, so an empty text still adds its line break.
    // Headings printed by stampaTitolo are not collected.
    fTestoComposto += documento.toPlainText() + QLatin1Char('\n');
    if (documento.isEmpty())
        return;
    if (lCentrato) {
        QTextCursor cursore(&documento);
        cursore.select(QTextCursor::Document);
        QTextBlockFormat centrato;
        centrato.setAlignment(Qt::AlignHCenter);
        // Merging changes the alignment alone and keeps the other block properties read from the
        // RTF.
        cursore.mergeBlockFormat(centrato);
    }
    // Odd and even pages have text areas of the same width in two places.
    const std::array<report::TRichMemo, 2> memo = {
        report::TRichMemo(documento, kTestoSinistro[0], kTestoDestro[0]),
        report::TRichMemo(documento, kTestoSinistro[1], kTestoDestro[1])};
    // Both memos hold the same document wrapped to the same width, so a line number means the same
    // line in either, and the side can change halfway through a text.
    for (int riga = 0; riga < int(memo[0].Lines().size()); ++riga) {
        if (fPaginaPiena)
            report.NewPage();
        // The side is asked after NewPage, which raises the page count, and again for each line.
        const report::TRichMemo &area = memo[size_t(latoPagina())];
        const report::MemoLine &linea = area.Lines()[size_t(riga)];
        // Justified lines go out from the left edge, as the report prints
        // every line that is neither centred nor right-aligned.
        area.PrintLine(report, riga, LineaTesto(nLineaCorrente) - linea.ascent,
                       linea.justify == report::Justify::Block);
        avanzaRiga();
    }
}

void TStampaPreliminare::stampaTitolo(report::TBaseReport &report, const QString &cTitolo)
{
    // Set before the wrapping, since TextWidth has to measure the bold text that will be printed.
    report.SetBold(true);
    report.SetUnderline(true);
    const double larghezza = kTestoDestro[0] - kTestoSinistro[0];
    const auto righe = report::wrapText(cTitolo, 0, larghezza, [&report](QStringView testo) {
        return report.TextWidth(testo.toString());
    });
    for (const report::WrappedLine &riga : righe) {
        if (fPaginaPiena)
            report.NewPage();
        const int lato = latoPagina();
        report.SetYPos(LineaTitolo(nLineaCorrente));
        // Centred on the text area of this page's side, not on the sheet.
        report.PrintCenter(cTitolo.mid(riga.start, riga.length),
                           (kTestoSinistro[lato] + kTestoDestro[lato]) / 2);
        avanzaRiga();
    }
    report.SetBold(false);
    report.SetUnderline(false);
}

// Prints the rows of DataSourceDOCUMENTO in their order, moving that table's own cursor to the
// end. A row is left out, heading included, if DASTAMPARE is false or SostituisciSegnaposto
// returns false. nArticolo lives for the whole walk and is handed to each of those calls.
void TStampaPreliminare::stampaAlbero(report::TBaseReport &report)
{
    TClientDataSet &albero = *fPraticaForm->DataSourceDOCUMENTO;
    int nArticolo = 0;
    for (albero.First(); !albero.Eof(); albero.Next()) {
        if (!albero.FieldByName(QStringLiteral("DASTAMPARE"))->AsBoolean())
            continue;
        ImpostaCarattereStampa();
        QString cTesto;
        if (!SostituisciSegnaposto(albero.FieldByName(QStringLiteral("TESTO"))->AsString(),
                                   nArticolo, cTesto, true))
            continue;
        // A node of type 0 prints its DESCRIZIONE as a title, and its own text centred below.
        const bool lIntestazione = albero.FieldByName(QStringLiteral("TIPONODO"))->AsInteger() == 0;
        if (lIntestazione)
            stampaTitolo(report, albero.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString());
        stampaRTF(report, cTesto, lIntestazione);
    }
}
