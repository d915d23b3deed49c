/*
 * Checks the list of a practice's properties in both its forms, a PDF and a workbook. A test adds
 * properties with fabbricato, then either fills a sheet in memory with CompilaBrogliaccioXLS or
 * calls EseguiStampaBrogliaccioImmobili, where 1 gives the PDF and 2 the saved workbook. Exported
 * files are found through the paths recorded by opener and read back as text, word boxes or
 * pixels. SetUp prepares a contract of type 1 in LUCCA; the division test changes the type before
 * adding its properties, as the type decides the municipality and the second value shown.
 */
#include "contracts/brogliaccio_immobili.h"

#include "../calc/intestazione_fixture.h"
#include "../platform/report/pdf_readback.h"
#include "platform/sheet/spreadsheet.h"
#include "report_pratica_fixture.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;

namespace
{

class BrogliaccioTest : public ReportPraticaTest
{
protected:
    void SetUp() override
    {
        ReportPraticaTest::SetUp();
        // The studio's name is expected beside the title at the top of every PDF page.
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        dati({{"TIPOCONTRATTO", 1}, {"COMUNE", "LUCCA"}});
    }
    // Adds a property with a full set of values, then edits the same record with altri, so a test
    // states only what differs. The edit counts on the new record still being the current one.
    void fabbricato(const char *comune, const char *mappale, Valori altri = {})
    {
        immobile({{"COMUNE", comune},
                  {"SEZIONE", "A"},
                  {"FOGLIO", "12"},
                  {"MAPPALE", mappale},
                  {"SUB", "3"},
                  {"UBICAZIONE", "VIA ROMA 1"},
                  {"ZONA", "1"},
                  {"CATEGORIA", "A/2"},
                  {"CLASSE", "2"},
                  {"CONSISTENZA", "5 vani"},
                  {"RENDITA", 1234.5},
                  {"DIVENDO", 1},
                  {"DIVORE", 2},
                  {"VALORECATASTALE", 155547.0},
                  {"VALORESTIMATO", 200000.0},
                  {"VALOREDICHIARATO", 180000.0}});
        TDataSet &i = pratica.ClientDataSetIMMOBILI;
        i.Edit();
        scrivi(i, altri);
        i.Post();
    }
    QString stampa()
    {
        // Remembers how many files were opened before, so the path returned is that of this print
        // even if the test has printed already. When nothing was opened, value() gives an empty
        // string instead of reading past the end.
        const qsizetype aperti = opener.files.size();
        EseguiStampaBrogliaccioImmobili(pratica, 1);
        EXPECT_EQ(opener.files.size(), aperti + 1);
        return opener.files.value(aperti);
    }
    static QString testo(const sheet::TSheet &s, int r, int c)
    {
        const sheet::Cell *cella = s.FindCell(r, c);
        if (!cella)
            return QStringLiteral("<none>");
        return cella->kind == sheet::Cell::Number ? QString::number(cella->number, 'f', 2)
                                                  : cella->text;
    }
    // Reads the 14 columns of the sheet. The PDF has 15, because there the municipality is a
    // column and not a group title.
    static QStringList riga(const sheet::TSheet &s, int r)
    {
        QStringList testi;
        for (int c = 0; c < 14; ++c)
            testi << testo(s, r, c);
        return testi;
    }
};

TEST_F(BrogliaccioTest, ADivisionInTwoMunicipalities)
{
    dati({{"TIPOCONTRATTO", 4}});
    fabbricato("LUCCA", "100");
    // The dividend 3 over a divisor of 0, and an income of 0, are the two edge values checked on
    // sheet row 5.
    fabbricato("LUCCA", "101", {{"DIVORE", 0}, {"DIVENDO", 3}, {"RENDITA", 0.0}});
    fabbricato("CAPANNORI", "7");

    sheet::TSpreadSheet foglio;
    CompilaBrogliaccioXLS(pratica, foglio);
    const sheet::TSheet &s = foglio.Sheet(0);
    EXPECT_EQ(s.Caption, "Brogliaccio immobili");
    const QStringList intestazioni{
        "#",   "Sez", "FGL",         "Num.",    "Sub",   "Ubicazione",       "ZC",
        "CAT", "CL",  "Consistenza", "Rendita", "Quota", "Valore catastale", "Valore stimato"};
    // Rows and columns count from 0. A group has its title in row 1, headings in row 3 and
    // properties from row 4; the second group repeats this from row 7.
    EXPECT_EQ(testo(s, 1, 0), "COMUNE DI LUCCA");
    EXPECT_EQ(riga(s, 3), intestazioni);
    EXPECT_EQ(riga(s, 4), (QStringList{"1", "A", "12", "100", "3", "VIA ROMA 1", "1", "A/2", "2",
                                       "5 vani", "1234.50", "1/2", "155547.00", "200000.00"}));
    // A divisor of 0 reads as 1; no income leaves the cell empty.
    EXPECT_EQ(testo(s, 5, 11), "3/1");
    EXPECT_EQ(testo(s, 5, 10), "");
    EXPECT_NE(s.FindCell(5, 10)->kind, sheet::Cell::Number);
    // The second group after an empty row.
    EXPECT_EQ(testo(s, 7, 0), "COMUNE DI CAPANNORI");
    EXPECT_EQ(riga(s, 9), intestazioni);
    // Numbering runs on across the groups: the first property of the second municipality is the
    // third overall.
    EXPECT_EQ(testo(s, 10, 0), "3");
    // The row between the groups has no cell at all, not merely an empty one.
    EXPECT_EQ(s.FindCell(6, 0), nullptr);

    // One merged range per group title, spanning the whole width of the table.
    ASSERT_EQ(s.MergedCells().size(), 2u);
    EXPECT_EQ(s.MergedCells()[0].firstColumn, 0);
    EXPECT_EQ(s.MergedCells()[0].lastColumn, 13);
    // Cell 13 is hidden under the merged title but still needs its own style, as it carries the
    // right edge of the frame.
    EXPECT_EQ(s.FindCell(1, 13)->style.borderRight, 1);
    const sheet::CellStyle &titolo = s.FindCell(1, 0)->style;
    EXPECT_TRUE(titolo.bold && titolo.wrap);
    EXPECT_EQ(titolo.hAlign, sheet::HAlign::Left);
    const sheet::CellStyle &intestazione = s.FindCell(3, 5)->style;
    // qRgb sets the alpha byte to FF while the style holds only the colour, so the mask reduces
    // FFD9E1F2 to D9E1F2.
    EXPECT_EQ(intestazione.background, qRgb(217, 225, 242) & 0xFFFFFF);
    EXPECT_EQ(intestazione.hAlign, sheet::HAlign::Center);
    const sheet::CellStyle &importo = s.FindCell(4, 12)->style;
    // Built-in format 4 shows thousands separators and two decimals.
    EXPECT_EQ(importo.builtinFormat, 4);
    EXPECT_EQ(importo.hAlign, sheet::HAlign::Right);
    EXPECT_EQ(importo.fontSize, 10);
    EXPECT_EQ(importo.borderLeft, 1);
    EXPECT_EQ(s.FindCell(4, 5)->style.hAlign, sheet::HAlign::Left);
    EXPECT_EQ(s.FindCell(4, 5)->style.vAlign, sheet::VAlign::Center);
    EXPECT_EQ(s.ColumnWidths().size(), 14u);

    // The PDF names each property's municipality and the estimated value.
    pdf::PdfDocument doc(stampa());
    const QStringList testi = testiPagina(doc, 1);
    EXPECT_EQ(testi.value(0), "BROGLIACCIO IMMOBILI | Studio Tecnico Bianchi");
    EXPECT_EQ(opener.files.value(0), QDir(TempPath).filePath("BROGLIACCIO IMMOBILI.PDF"));
    EXPECT_THAT(testi, Contains("Valore | Valore"));
    EXPECT_THAT(testi, Contains("# | Comune | Sez | FGL | Num | Sub | Ubicazione | ZC | CAT | CL | "
                                "Consistenza | Rendita | Quota"));
    EXPECT_THAT(testi, Contains("Catastale | Stimato"));
    EXPECT_THAT(testi,
                Contains("1 | LUCCA | A | 12 | 100 | 3 | VIA ROMA 1 | 1 | A/2 | 2 | 5 vani | "
                         "1.234,50 | 1/2 | 155.547,00 | 200.000,00"));
    // Unlike the workbook, which leaves the cell empty, the PDF prints an income of zero as 0,00.
    EXPECT_THAT(testi,
                Contains("2 | LUCCA | A | 12 | 101 | 3 | VIA ROMA 1 | 1 | A/2 | 2 | 5 vani | "
                         "0,00 | 3/1 | 155.547,00 | 200.000,00"));
    EXPECT_THAT(testi, Contains(IniziaCon("3 | CAPANNORI | ")));
}

TEST_F(BrogliaccioTest, ASaleShowsThePracticeMunicipalityAndTheDeclaredValue)
{
    // The property lies elsewhere on purpose: with contract type 1 both outputs must show LUCCA,
    // taken from the practice.
    fabbricato("ALTROVE", "100");
    pdf::PdfDocument doc(stampa());
    const QStringList testi = testiPagina(doc, 1);
    EXPECT_THAT(testi, Contains("Catastale | Dichiarato"));
    EXPECT_THAT(testi, Contains(FinisceCon("1/2 | 155.547,00 | 180.000,00")));
    EXPECT_THAT(testi, Contains(IniziaCon("1 | LUCCA | A")));

    sheet::TSpreadSheet foglio;
    CompilaBrogliaccioXLS(pratica, foglio);
    EXPECT_EQ(testo(foglio.Sheet(0), 1, 0), "COMUNE DI LUCCA");
    EXPECT_EQ(testo(foglio.Sheet(0), 3, 13), "Valore dichiarato");
    EXPECT_EQ(testo(foglio.Sheet(0), 4, 13), "180000.00");
}

TEST_F(BrogliaccioTest, ManyPropertiesOverSeveralFramedPages)
{
    for (int i = 0; i < 100; ++i)
        fabbricato("LUCCA", QByteArray::number(100 + i).constData());
    const QString file = stampa();
    pdf::PdfDocument doc(file);
    // With a single page the checks on repeated headings and continued numbering would prove
    // little.
    ASSERT_GE(doc.PageCount(), 2);
    int numero = 0;
    for (int p = 1; p <= doc.PageCount(); ++p) {
        const auto righe = righePagina(doc, p);
        const QStringList testi = testiPagina(doc, p);
        EXPECT_EQ(testi.value(0), "BROGLIACCIO IMMOBILI | Studio Tecnico Bianchi") << p;
        EXPECT_EQ(testi.last(), QStringLiteral("Pagina %1 di %2").arg(p).arg(doc.PageCount()));
        EXPECT_THAT(testi, Contains(IniziaCon("# | Comune"))) << p;
        // Only property rows contain the municipality between separators, so titles, headings and
        // the page number are passed over.
        for (const RigaPdf &r : righe) {
            if (!r.testo().contains(QStringLiteral(" | LUCCA | ")))
                continue;
            // numero goes up once per property row and is not reset between pages, so a missing,
            // repeated or misplaced row shows up here. The limit below is 190 mm, the grid's
            // bottom line.
            EXPECT_EQ(r.testo().section(QStringLiteral(" | "), 0, 0).toInt(), ++numero)
                << r.testo().toStdString();
            // Three lines of 8 points fit below every row but the page's
            // last ones, and no row crosses the grid's bottom.
            EXPECT_LT(r.y, 210 - 15 - 5) << p;
        }
    }
    EXPECT_EQ(numero, 100);
}

TEST_F(BrogliaccioTest, TheGridLinesAtTheirPlaces)
{
    fabbricato("LUCCA", "100");
    const QImage pagina = renderPage(stampa(), 1, 200);
    ASSERT_FALSE(pagina.isNull());
    // Pixels per millimetre at the 200 dpi of the rendering, about 7.87.
    const double pxMm = 200 / 25.4;
    // Looks at three neighbouring pixels, since rounding can shift a thin line by one: 15 mm falls
    // on pixel 118, so 117 to 119 are tried. The tolerance is horizontal only.
    auto scuro = [&](double x, double y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(pagina.pixel(int(x * pxMm) + dx, int(y * pxMm))) < 160)
                return true;
        return false;
    };
    // The sixteen edges of the fifteen columns. At 120 mm the single property is far above, so
    // anything dark there is a line of the grid and not text.
    for (double x : {15.0, 23.0, 55.0, 65.0, 75.0, 85.0, 95.0, 157.0, 167.0, 177.0, 187.0, 207.0,
                     227.0, 242.0, 262.0, 282.0})
        EXPECT_TRUE(scuro(x, 120)) << x;
    // A point inside the municipality column, between 23 and 55 mm, must be blank; otherwise a
    // dark page would pass the checks above.
    EXPECT_FALSE(scuro(30, 120));
    // The rectangle's top and bottom and the line under the headings.
    for (double y : {20.0, 30.0, 190.0})
        EXPECT_TRUE(scuro(120, y)) << y;
}

TEST_F(BrogliaccioTest, AValueWiderThanItsColumnIsShortened)
{
    fabbricato("LUCCA", "100",
               {{"UBICAZIONE", "VIA DEI MILLE NOMI LUNGHISSIMI CHE NON STANNO NELLA COLONNA 12"}});
    const QString file = stampa();
    const QVector<BboxWord> parole = bboxWords(file, 1);
    bool accorciato = false;
    // The words from 30 to 40 mm down belong to the first property, just under the headings. The
    // limit of 157.1 leaves a tenth of a millimetre for rounding.
    for (const BboxWord &p : parole) {
        if (p.text == QStringLiteral("..."))
            accorciato = true;
        // The location column runs from 95 to 157 mm.
        if (p.yMin > 30 && p.yMin < 40 && p.xMin > 95 && p.xMin < 157) {
            EXPECT_LT(p.xMax, 157.1) << p.text.toStdString();
        }
    }
    // Without this the test would also pass if the text were cut off with no sign of it.
    EXPECT_TRUE(accorciato);
}

TEST_F(BrogliaccioTest, TheWorkbookIsSavedInTheTemporaryFolderAndOpened)
{
    fabbricato("LUCCA", "100");
    EseguiStampaBrogliaccioImmobili(pratica, 2);
    const QString file = QDir(TempPath).filePath("Brogliaccio Immobili.XLSX");
    // Comparing the whole list also proves that a single file was opened.
    EXPECT_EQ(opener.files, QStringList{file});
    EXPECT_GT(QFileInfo(file).size(), 0);
    // A second export replaces the first.
    EseguiStampaBrogliaccioImmobili(pratica, 2);
    // The second export opens the same path again, so no numbered copy is made.
    EXPECT_EQ(opener.files.value(1), file);
}

} // namespace
