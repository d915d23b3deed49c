/*
 * Places texts and pictures on a report by measuring them first, writes spreadsheet cells, and
 * saves and opens the finished files. The drawing routines act on the report's current font, tabs
 * and pen, so what they leave set affects whatever is printed next. EsportaReportPDF lets errors
 * through to its caller, while the two routines that also open the file turn the expected ones
 * into a message. ScriviCellaXLS moves the caller's column on, so a row is written by calling it
 * repeatedly with the same variable.
 */
#include "common/routine_stampe.h"

#include "base/database_error.h"
#include "common/apri_file.h"
#include "common/immagini.h"
#include "common/messaggi.h"
#include "platform/data/field.h"
#include "platform/report/report_system.h"

#include <QFileInfo>

// Shrinking takes precedence: with lRiduci set the routine returns before lTaglia is looked at. A
// shrunk font size stays on the report afterwards, so a caller that wants the old size has to set
// it again.
void StampaTestoColonna(report::TBaseReport &report, const QString &cTesto, int nAllineamento,
                        double nSinistra, double nDestra, double nRiga, bool lRiduci, bool lTaglia)
{
    const double w = nDestra - nSinistra;
    if (w <= 0)
        return;
    if (lRiduci) {
        // Widths are real millimetres; the 0.8 mm keeps a shrunk text off
        // the column's edges.
        double t = report.TextWidth(cTesto) + 0.8;
        bool shrunk = false;
        // With a 20 mm column and a text 20 mm wide at 10 points, t is 20.8 and the size drops to
        // 9; if the text then measures 18, t is 18.8 and the loop ends. The lower bound of 1 stops
        // it for texts that cannot fit at any size.
        while (w < t && report.FontSize() > 1) {
            report.SetFontSize(std::max(1.0, report.FontSize() - 1));
            t = report.TextWidth(cTesto) + 0.8;
            shrunk = true;
        }
        // A text that fitted at once is placed by its true width, flush with the edge; a shrunk
        // one keeps the allowance, so right-aligned it ends 0.8 mm before nDestra.
        if (!shrunk)
            t = report.TextWidth(cTesto);
        report.SetYPos(nRiga);
        switch (nAllineamento) {
        case 2:
            report.PrintLeft(cTesto, (nSinistra + nDestra - t) / 2);
            break;
        case 3:
            report.PrintLeft(cTesto, nDestra - t);
            break;
        default:
            report.PrintLeft(cTesto, nSinistra);
            break;
        }
        return;
    }
    QString testo = cTesto;
    if (lTaglia) {
        bool cut = false;
        // The text has to leave 2 mm free, so one that fits with less room than that is cut as
        // well.
        while (!testo.isEmpty() && w < report.TextWidth(testo) + 2) {
            testo.chop(1);
            cut = true;
        }
        if (cut) {
            // Four characters make way for the four of the ending. If 15 characters of a text fit,
            // 11 of them remain plus " ...". With four or fewer left, only the ending is printed.
            testo.chop(4);
            testo += QStringLiteral(" ...");
        }
    }
    report.SetYPos(nRiga);
    switch (nAllineamento) {
    case 2:
        report.PrintCenter(testo, (nSinistra + nDestra) / 2);
        break;
    case 3:
        report.PrintRight(testo, nDestra);
        break;
    default:
        report.PrintLeft(testo, nSinistra);
        break;
    }
}

// Starts from the picture's natural size, fits it to the box when there are no maxima or when it
// exceeds one of them, then holds it within the maxima. A picture already within both maxima keeps
// its natural size and is not enlarged.
void StampaImmagineCampo(report::TBaseReport &report, TField *field, double nSinistra, double nAlto,
                         double nLarghezza, double nAltezza, double nMaxLarghezza,
                         double nMaxAltezza)
{
    // The box sizes are checked here because the fitting below divides by nAltezza.
    if (!field || field->IsNull() || field->AsBytes().isEmpty() || nLarghezza <= 0 || nAltezza <= 0)
        return;
    image::TBitmap bitmap;
    CampoInBitmap(field, bitmap);
    double w = LarghezzaBitmapMM(bitmap);
    double h = AltezzaBitmapMM(bitmap);
    if (w <= 0 || h <= 0)
        return;
    if ((nMaxLarghezza == 0 && nMaxAltezza == 0) || w > nMaxLarghezza || h > nMaxAltezza) {
        const double ratio = w / h;
        // A box wider in proportion than the picture is limited by its height, otherwise by its
        // width. A 100 by 50 picture in a 40 by 30 box has ratio 2 against 1.33, so it becomes 40
        // by 20.
        if (nLarghezza / nAltezza >= ratio) {
            h = nAltezza;
            w = nAltezza * ratio;
        } else {
            w = nLarghezza;
            h = nLarghezza / ratio;
        }
    }
    if (nMaxLarghezza > 0 && nMaxAltezza > 0) {
        // Each side is scaled before the other is overwritten, which keeps the proportions. With
        // maxima of 30 by 30, the 40 by 20 picture becomes 30 by 15.
        if (w > nMaxLarghezza) {
            h *= nMaxLarghezza / w;
            w = nMaxLarghezza;
        }
        if (h > nMaxAltezza) {
            w *= nMaxAltezza / h;
            h = nMaxAltezza;
        }
    }
    // Half of the free space goes on each side: 30 by 15 in a 40 by 30 box gives 5 and 7.5. The
    // values turn negative when the maxima allow a picture larger than the box, which then
    // overhangs equally on both sides.
    const double dx = (nLarghezza - w) / 2, dy = (nAltezza - h) / 2;
    report.PrintBitmapRect(nSinistra + dx, nAlto + dy, nSinistra + nLarghezza - dx,
                           nAlto + nAltezza - dy, bitmap.picture);
    // Lines drawn after the picture find a thin black pen; the early returns above leave the pen
    // as it was.
    report.SetPen(Qt::black, 0.1, Qt::SolidLine);
}

// Replaces the report's tabs and leaves none set, so the body has to define its own afterwards.
// Size and bold are saved on entry and put back at the end.
void StampaTestataPiede(report::TBaseReport &r, double nCorpo, const QString &cTitolo,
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
    // Two halves share the width between the margins: on a 210 mm page with margins of 10, each
    // takes 95.
    r.SetTab(r.LeftMargin(), report::Justify::Left, area / 2, 1, report::BOXLINEBOTTOM);
    r.SetTab(report::NA, report::Justify::Right, area / 2, 1, report::BOXLINEBOTTOM);
    r.SetLineTop(r.TopMargin());
    r.PrintTab(cTitolo);
    r.PrintTab(cIntestazione);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), report::Justify::Left, nLarghezzaPiedeSinistra, 1, report::BOXLINETOP);
    r.SetTab(report::NA, report::Justify::Right, area - nLarghezzaPiedeSinistra, 1,
             report::BOXLINETOP);
    // Measured while the smaller footer font is set, so that the line height is the footer's own.
    // With a page height of 297, a margin of 10 and a line of 4, the footer starts at 283 and the
    // body section ends at 282.
    const double piede = r.PageHeight() - r.BottomMargin() - r.LineHeight();
    r.SetLineTop(piede);
    r.PrintTab(cPiedeSinistro);
    r.PrintTab(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + report::TotalPagesMacro);
    r.SetSectionBottom(piede - 1);
    r.SetFontSize(size);
    r.SetBold(grassetto);
    r.ClearTabs();
    r.SetLineTop(r.TopMargin() + 10);
}

// The name is expected to carry a four-character extension: "stampa.tmp" becomes "stampa.pdf",
// while "STAMPA.PDF" keeps its capitals.
QString EsportaReportPDF(report::TRvSystem &report, const QString &cFileName)
{
    // The export engine is handed the name without its last four characters
    // and adds its own extension; where those were ".PDF" in any case the
    // name stays as given, so that the file is the one the caller named.
    const QString stem = cFileName.left(cFileName.size() - 4);
    const QString tail = cFileName.right(4);
    const QString target = stem + (tail.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0
                                       ? tail
                                       : QStringLiteral(".pdf"));
    // The report object belongs to the caller, so its own setting comes back on both the normal
    // and the failing path.
    const bool wasPdfA = report.pdfA;
    report.pdfA = true;
    try {
        report.Execute(target);
    } catch (...) {
        report.pdfA = wasPdfA;
        throw;
    }
    report.pdfA = wasPdfA;
    return target;
}

// Builds on the style the cell already has, so a colour or border that is not given leaves the
// earlier one in place. nColonna advances by one even after a merge, so the caller skips the other
// merged columns itself.
void ScriviCellaXLS(sheet::TSpreadSheet &spreadsheet, int nFoglio, const QString &cTesto, int nRiga,
                    int &nColonna, sheet::HAlign nAllineamento, QRgb nColoreFont, double nFontSize,
                    int nStile, QRgb nColoreSfondo, int nFormato, int nBordoSopra, int nBordoSotto,
                    int nBordoSinistro, int nBordoDestro, bool lUnisci, int nColonneUnite,
                    int nRigheUnite, int nBordoUnione, bool lACapo, bool lValore)
{
    sheet::TSheet &s = spreadsheet.Sheet(nFoglio);
    if (lUnisci) {
        // The two counts are cells added to the first: nColonneUnite 2 spans three columns. Cells
        // are created along the top row and left column only.
        s.AddMergedCells({nRiga, nColonna, nRiga + nRigheUnite, nColonna + nColonneUnite});
        for (int c = nColonna + 1; c <= nColonna + nColonneUnite; ++c)
            s.CreateCell(nRiga, c);
        for (int r = nRiga + 1; r <= nRiga + nRigheUnite; ++r)
            s.CreateCell(r, nColonna);
    }
    sheet::Cell &cell = s.CreateCell(nRiga, nColonna);
    sheet::CellStyle style = sheet::withFormatCode(cell.style, nFormato);
    // The flags combine by bits: nStile 5 is bold and underlined, and 0 clears all four.
    style.bold = nStile & csGrassetto;
    style.italic = nStile & csCorsivo;
    style.underline = nStile & csSottolineato;
    style.strikeOut = nStile & csBarrato;
    style.fontSize = nFontSize;
    // The test covers the whole value but only the colour bits are stored, so black with an alpha
    // part is still applied, while a plain 0 is not.
    if (nColoreFont != 0)
        style.fontColour = nColoreFont & 0xFFFFFF;
    if ((nColoreSfondo & 0xFFFFFF) != 0xFFFFFF)
        style.background = nColoreSfondo & 0xFFFFFF;
    // A merged area ignores the four single borders and takes nBordoUnione instead.
    if (!lUnisci) {
        const std::pair<int, int *> sides[] = {{nBordoSopra, &style.borderTop},
                                               {nBordoSotto, &style.borderBottom},
                                               {nBordoSinistro, &style.borderLeft},
                                               {nBordoDestro, &style.borderRight}};
        for (const auto &[value, side] : sides)
            if (value != 0)
                *side = value;
    }
    style.hAlign = nAllineamento;
    style.vAlign = sheet::VAlign::Center;
    style.wrap = lACapo;
    cell.style = style;
    if (lValore)
        s.SetValueText(nRiga, nColonna, cTesto);
    else
        s.SetText(nRiga, nColonna, cTesto);
    if (lUnisci && nBordoUnione != 0) {
        // Runs after the main cell's style is stored, since that assignment would overwrite the
        // borders set here.
        const auto frame = [&](int r, int c) {
            sheet::CellStyle &st = s.CreateCell(r, c).style;
            st.borderTop = st.borderBottom = st.borderLeft = st.borderRight = nBordoUnione;
        };
        for (int c = nColonna; c <= nColonna + nColonneUnite; ++c)
            frame(nRiga, c);
        for (int r = nRiga; r <= nRiga + nRigheUnite; ++r)
            frame(r, nColonna);
    }
    ++nColonna;
}

// Only PDF and database errors become a message; other exceptions reach the caller.
void ScriviEApriReport(report::TRvSystem &report, const QString &cFile)
{
    try {
        report.Execute(cFile);
    } catch (const report::EPdfError &e) {
        MessaggioErrore(e.message());
        return;
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return;
    }
    ApriFile(cFile);
}

// True means the file was saved; it says nothing about whether it could be opened.
bool ScriviEApriFoglio(const sheet::TSpreadSheet &libro, const QString &cFile)
{
    try {
        libro.SaveToFile(cFile);
    } catch (const sheet::ESheetError &e) {
        MessaggioErrore(e.message());
        return false;
    }
    ApriFile(cFile);
    return true;
}
