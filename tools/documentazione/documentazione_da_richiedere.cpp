// Writes the checklists of the papers that a seller and a promissory buyer
// gather for a property sale, as the PDF files of the system folder.

#include "elenchi.h"

#include "platform/report/report_system.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace
{

const QString kFont = QStringLiteral("Arial");

void intestazione(report::TBaseReport &r, const ElencoDocumenti &elenco)
{
    // Edges come from the report's margins and not from fixed numbers, so the header follows a
    // change made in scrivi.
    const double left = r.LeftMargin();
    const double right = r.PageWidth() - r.RightMargin();
    r.SetFont(kFont, 16);
    r.SetBold(true);
    r.SetFontColor(QColor(0x1f, 0x3a, 0x5f));
    r.SetLineTop(r.TopMargin());
    r.PrintLeft(QString::fromUtf8(elenco.cTitolo), left);
    r.NewLine();
    r.SetFont(kFont, 9.5);
    r.SetBold(false);
    r.SetItalic(true);
    r.SetFontColor(Qt::black);
    r.PrintLeft(QString::fromUtf8(elenco.cSottotitolo), left);
    // Italic is switched off again here, because the later drawing functions set bold but never
    // italic.
    r.SetItalic(false);
    r.NewLine();
    r.SetPen(QColor(0x1f, 0x3a, 0x5f), 0.5);
    r.Line(left, r.LineTop() + 1, right, r.LineTop() + 1);
    // The rule was drawn 1 below the old line top, so this leaves 4 between it and what follows.
    r.SetLineTop(r.LineTop() + 5);
}

void piede(report::TBaseReport &r)
{
    // The footer lies inside the bottom margin: with a margin of 20 the text sits 14 from the
    // page's lower edge and the rule 4 above it.
    const double y = r.PageHeight() - r.BottomMargin() + 6;
    r.SetFont(kFont, 8);
    r.SetPen(Qt::gray, 0.2);
    r.Line(r.LeftMargin(), y - 4, r.PageWidth() - r.RightMargin(), y - 4);
    r.SetYPos(y);
    r.PrintLeft(QStringLiteral("Contrassegnare i documenti consegnati; quelli che non riguardano "
                               "l'immobile possono essere ignorati."),
                r.LeftMargin());
    // The total is not known while a page is being drawn, so a macro stands in the text for it.
    r.PrintRight(QStringLiteral("Pagina ") + QString::number(r.CurrentPage()) +
                     QStringLiteral(" di ") + report::TotalPagesMacro,
                 r.PageWidth() - r.RightMargin());
}

void gruppo(report::TBaseReport &r, const GruppoDocumenti &g)
{
    const double left = r.LeftMargin();
    const double right = r.PageWidth() - r.RightMargin();
    r.SetFont(kFont, 11.5);
    r.SetBold(true);
    // A heading never stays alone at the foot of a page.
    r.KeepTogether(4);
    r.SetLineTop(r.LineTop() + 2);
    // The band is filled before the title is printed, otherwise it would cover the letters. It
    // reaches 0.5 above and below the line.
    r.FillRect(QRectF(left, r.LineTop() - 0.5, right - left, r.LineHeight() + 1),
               QColor(0xe4, 0xea, 0xf2));
    r.PrintLeft(QString::fromUtf8(g.cTitolo), left + 2);
    r.NewLine();
    r.SetLineTop(r.LineTop() + 1.5);
    r.SetFont(kFont, 10);
    r.SetBold(false);
    for (const char *cVoce : g.aVoci) {
        report::TMemoBuf memo;
        memo.PrintStart = left + 8;
        memo.PrintEnd = right;
        memo.justify = report::Justify::Block;
        memo.SetText(QString::fromUtf8(cVoce));
        // Asks for room for the whole item, so that it is not split between pages. This comes
        // before top is read, since a page change would move the line.
        r.KeepTogether(r.MemoLinesLeft(memo));
        const double top = r.LineTop();
        r.SetPen(Qt::black, 0.3);
        r.SetBrush(std::nullopt);
        // A square of 3.4 by 3.4 beside the first line of the item. With a left margin of 20 it
        // spans 22 to 25.4 and the text starts at 28.
        r.Rectangle(left + 2, top + 0.6, left + 5.4, top + 4.0);
        r.PrintMemo(memo);
        r.SetLineTop(r.LineTop() + 1.2);
    }
}

void note(report::TBaseReport &r)
{
    const double left = r.LeftMargin();
    const double right = r.PageWidth() - r.RightMargin();
    r.SetFont(kFont, 10);
    r.KeepTogether(7);
    r.SetLineTop(r.LineTop() + 3);
    r.SetBold(true);
    r.PrintLeft(QStringLiteral("Note"), left);
    r.SetBold(false);
    r.NewLine();
    r.SetPen(Qt::gray, 0.2);
    for (int i = 0; i < 4; ++i) {
        // The extra 3 above each of the four rules leaves room for handwriting.
        r.SetLineTop(r.LineTop() + 3);
        r.Line(left, r.LineBottom(), right, r.LineBottom());
        r.NewLine();
    }
}

void scrivi(const ElencoDocumenti &elenco, const QString &cCartella)
{
    report::TRvSystem system;
    // Margins, callbacks and document details all have to be in place before Execute, which does
    // the printing.
    system.setup.marginLeft = system.setup.marginRight = 20;
    system.setup.marginTop = 18;
    system.setup.marginBottom = 20;
    system.info.title = QString::fromUtf8(elenco.cTitolo);
    system.info.author = QStringLiteral("Lantica");
    system.info.creator = QStringLiteral("Lantica");
    system.info.subject = QString::fromUtf8(elenco.cSottotitolo);
    system.pdfA = true;
    system.OnPrintHeader = [&elenco](report::TBaseReport &r) { intestazione(r, elenco); };
    system.OnPrintFooter = piede;
    // Capturing elenco by reference is enough, as Execute runs before scrivi returns. The notes
    // come once, after the last group.
    system.OnPrint = [&elenco](report::TBaseReport &r) {
        for (const GruppoDocumenti &g : elenco.aGruppi)
            gruppo(r, g);
        note(r);
    };
    system.Execute(QDir(cCartella).filePath(QString::fromUtf8(elenco.cFile)));
}

} // namespace

int main(int argc, char **argv)
{
    // Created before the argument count is tested, because Qt removes its own options from argc
    // and argv. Text drawing with Qt fonts needs this object too.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: documentazione_da_richiedere <cartella>\n");
        return 2;
    }
    const QString cCartella = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(cCartella);
    try {
        // An exception here skips the second list as well and ends with code 1; wrong usage ends
        // with 2.
        scrivi(ElencoVenditore(), cCartella);
        scrivi(ElencoAcquirente(), cCartella);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
