/*
 * Stores callbacks in a report system and returns it unprinted, so a test can still change
 * settings before calling Execute. The page callback draws header and footer and leaves the
 * position and section bottom that the body relies on. The callbacks capture nothing and work on
 * the report they are given, so returning the object leaves no dangling references.
 */
#include "sample_report.h"

using namespace report;

const QString kMemo = QStringLiteral(
    "Il presente documento riepiloga le imposte dovute per il trasferimento degli immobili "
    "descritti, calcolate secondo le aliquote vigenti alla data prevista per l'atto. ");

report::TRvSystem sampleReport()
{
    TRvSystem rv;
    rv.info = {QStringLiteral("Calcolo delle imposte"), QStringLiteral("Morvel"),
               QStringLiteral("Lantica"), QStringLiteral("Morvel"), QString()};
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 9); };
    rv.OnNewPage = [](TBaseReport &r) {
        const double area = r.PageWidth() - r.LeftMargin() - r.RightMargin();
        // Must be balanced by the + 2 below, or the text would shrink with each page.
        r.SetFontSize(r.FontSize() - 2);
        r.ClearTabs();
        r.SetTab(r.LeftMargin(), Justify::Left, area / 2, 1, BOXLINEBOTTOM);
        // NA starts a cell where the previous one ended: 15 + 90 = 105.
        r.SetTab(NA, Justify::Right, area / 2, 1, BOXLINEBOTTOM);
        r.SetLineTop(r.TopMargin());
        r.PrintTab(QStringLiteral("CALCOLO IMPOSTE TRASFERIMENTO"));
        r.PrintTab(QStringLiteral("Studio Tecnico Rossi"));
        r.ClearTabs();
        r.SetTab(r.LeftMargin(), Justify::Left, area * 2 / 3, 1, BOXLINETOP);
        r.SetTab(NA, Justify::Right, area / 3, 1, BOXLINETOP);
        r.SetLineTop(r.PageHeight() - r.BottomMargin() - r.LineHeight());
        r.PrintTab(QStringLiteral("COMPRAVENDITA"));
        r.PrintTab(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro);
        // The body ends at 297 - 15 - 6 = 276, clear of the footer.
        r.SetSectionBottom(r.PageHeight() - r.BottomMargin() - 6);
        r.SetFontSize(r.FontSize() + 2);
        r.ClearTabs();
        r.SetLineTop(r.TopMargin() + 10);
    };
    rv.OnPrint = [](TBaseReport &r) {
        r.PrintXY(30, 50, QStringLiteral("Posizione"));
        r.SetLineTop(60);
        r.ClearTabs();
        // The last argument shades this column by ten per cent.
        r.SetTab(15, Justify::Left, 60, 1, BOXLINEALL, 10);
        r.SetTab(NA, Justify::Center, 60, 1, BOXLINEALL);
        r.SetTab(NA, Justify::Right, 60, 1, BOXLINEALL);
        for (int i = 1; i <= 20; ++i) {
            r.PrintTab(QStringLiteral("Riga%1").arg(i));
            r.PrintTab(QStringLiteral("Centro%1").arg(i));
            r.PrintTab(QStringLiteral("Destra%1").arg(i));
            r.NewLine();
        }
        r.NewLine();
        TMemoBuf memo;
        // The repetitions carry the memo onto page three, which the tests expect.
        memo.SetText(kMemo.repeated(90));
        memo.PrintStart = 15;
        memo.PrintEnd = 195;
        memo.justify = Justify::Block;
        r.PrintMemo(memo);
    };
    return rv;
}
