/*
 * Runs the print and export handlers of the calculator and reads the resulting PDF and XLSX files
 * back, comparing text, amounts, number formats and document properties. In each test quotazioni
 * supplies the price range first, calcola then opens the calculator and fills in the property, and
 * a handler writes into TempPath and passes the file to the opener. The recording opener tells the
 * test which file was produced, and the scripted dialogs catch the messages shown on failure.
 * Expected figures follow from a range of 1,000 to 1,400 and a surface of 1,234.5, except in the
 * quotation list, which makes its own amounts.
 */
#include "imports/omi/omi_stampe.h"

#include "../calc/intestazione_fixture.h"
#include "../calc/righe_pdf.h"
#include "../platform/sheet/xlsx_readback.h"
#include "omi_calcolo_fixture.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QStandardPaths>

#include <qpdf/QPDF.hh>

#include <gmock/gmock.h>

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace
{

// The gap of 400 between minimum and maximum makes the effect of K easy to follow: a K of 0.3 adds
// 120 to the minimum.
const std::vector<QuotazioneProva> kCiviliProva{{"01", "NORMALE", 1000, 1400}};

class OmiStampeTest : public OmiCalcoloFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it build on what it prepares.
        // TempPath is a global that the handlers write under, so it must point at an existing
        // folder before one of them runs.
        OmiCalcoloFixture::SetUp();
        TempPath = dir.filePath("temp");
        ASSERT_TRUE(QDir().mkpath(TempPath));
        scriviIntestazione("Studio Tecnico Rossi");
    }

    // The calculator on a computed property of zone B1.
    void calcola(const char *categoria, const char *tipologia, const char *piano, bool nuova)
    {
        // The calculator has to be opened before its data set is written to. The category and
        // typology select the formula: the dwellings here print a K line, the shop a plain
        // average.
        apriStandAlone(calcolo, categoria);
        TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
        scrivi(immobile, "OMISTATO", "NORMALE");
        scrivi(immobile, "OMISUPMQ", 1234.5);
        scrivi(immobile, "OMIPIANO", piano);
        scrivi(immobile, "OMITIPOLOGIA", tipologia);
        // The flag is written only when set; otherwise the field keeps the state it has after
        // opening, and the 1.3 factor is not expected in the print.
        if (nuova)
            scrivi(immobile, "OMINUOVACOSTRUZIONE", true);
    }

    // Keeps a copy of the output to look at, when the run asks for it.
    static void conserva(const QString &file)
    {
        const QByteArray cartella = qgetenv("LANTICA_SCREENSHOTS");
        // Without the variable nothing is copied. QFile::copy does not overwrite, so a file of the
        // same name already in that folder stays as it is, and the result is not checked because
        // the copy plays no part in the test.
        if (!cartella.isEmpty())
            QFile::copy(
                file, QDir(QString::fromLocal8Bit(cartella)).filePath(QFileInfo(file).fileName()));
    }

    // Pages are counted from 1. Each printed line becomes one string with its cells joined by " |
    // ", which is the form the expectations use.
    QStringList righe(const QString &file, int pagina)
    {
        pdf::PdfDocument doc(file);
        QStringList t;
        for (const RigaPdf &r : righePagina(doc, pagina))
            t << r.testo();
        return t;
    }

    TCalcoloValoreOMI calcolo;
    platform::RecordingFileOpener opener;
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi so that it is destroyed first: the guard refers to that service and
    // must not outlive it.
    platform::ScopedDialogService guardia{dialoghi};
};

TEST_F(OmiStampeTest, TheResidentialCalculationShowsEveryStep)
{
    quotazioni({{"06", "NORMALE", 1000, 1400}});
    calcola("A/4", "Abitazioni di tipo economico", "5", true);
    cxButtonSTAMPAClick(calcolo, "1° semestre 2024");
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], QDir(TempPath).filePath("CALCOLO VALORE NORMALE.PDF"));
    conserva(opener.files[0]);
    pdf::PdfDocument doc(opener.files[0]);
    EXPECT_EQ(doc.PageCount(), 1);
    const QStringList t = righe(opener.files[0], 1);
    // K = (0 + 3 x 0.8) / 4 = 0.6 for 1,234.5 m2 on the top floor.
    EXPECT_EQ(t,
              QStringList({"CALCOLO VALORE NORMALE | Studio Tecnico Rossi",
                           "Semestre OMI: | 1° semestre 2024", "Comune: | PESARO (PU)",
                           "Zona: | B1 - Centro storico",
                           "Cat. | Tipologia OMI | Stato | Valore | Valore | Sup. | Piano | Valore",
                           "conservativo | minimo | massimo",
                           "A/4 | Abitazioni di tipo economico | NORMALE | 1.000,00 | 1.400,00 | "
                           "1.234,50 | Ultimo | €\u00A01.895.251,43",
                           "K = ( 0,00 + 3 x 0,80 ) / 4 = 0,6", "CC globale = 0,952381",
                           "Valore normale unitario = 1.000,00 + ( 1.400,00 - 1.000,00 ) x 0,6 "
                           "= 1.240,00",
                           "Valore normale unitario corretto = 1.240,00 x 0,952381 = 1.180,95",
                           "Valore normale = 1.180,95 x 1.234,50 x 1,3 (nuova costruzione)",
                           "Pagina 1 di 1"}));
    // The document properties are read from the PDF trailer, since they do not appear in the page
    // text.
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Calcolo valore normale");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Lantica");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Morvel");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");
}

// A shop takes the middle of the range, (1,000 + 1,400) / 2 = 1,200, and 1,200 x 1,234.5 gives
// 1,481,400.
TEST_F(OmiStampeTest, AShopPrintsTheAverageWithoutKAndACoefficientOfOneIsLeftOut)
{
    quotazioni({{"02", "NORMALE", 1000, 1400}});
    calcola("C/1", "Negozi", "7", false);
    cxButtonSTAMPAClick(calcolo, "1° semestre 2024");
    ASSERT_EQ(opener.files.size(), 1);
    const QStringList t = righe(opener.files[0], 1);
    EXPECT_THAT(t, Contains("C/1 | Negozi | NORMALE | 1.000,00 | 1.400,00 | 1.234,50 | "
                            "€\u00A01.481.400,00"))
        << "floor 7 leaves its cell empty";
    EXPECT_THAT(t, Contains("Valore normale unitario = ( 1.000,00 + 1.400,00 ) / 2 = 1.200,00"));
    EXPECT_THAT(t, Contains("Valore normale = 1.200,00 x 1.234,50"));
    // With a coefficient of one, a corrected unit value would repeat the plain one, so the K line,
    // the coefficient line and the corrected value must all be missing.
    for (const QString &riga : t) {
        EXPECT_FALSE(riga.startsWith("K = ")) << riga.toStdString();
        EXPECT_FALSE(riga.startsWith("CC globale")) << riga.toStdString();
        EXPECT_FALSE(riga.contains("corretto")) << riga.toStdString();
    }

    // A second print replaces the first file.
    cxButtonSTAMPAClick(calcolo, "1° semestre 2024");
    // The opener is called for both prints with the same path, yet one file remains in the folder.
    // The name is fixed, so a print does not pile up files but replaces the one before.
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(opener.files[1], opener.files[0]);
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Files).size(), 1);
}

TEST_F(OmiStampeTest, ACoefficientOfZeroPrintsAsTheNoneTheCalculationMadeOfIt)
{
    quotazioni(kCiviliProva);
    calcola("A/2", "Abitazioni civili", "3", false);
    // The zero is written after calcola, so it replaces whatever coefficient the property had. If
    // it were used as a factor the total would be zero; the print must show 1,120.00 x 1,234.50
    // without a corrected value.
    scrivi(*calcolo.DataSourceIMMOBILE, "OMICOEFFCORRETTIVO", 0.0);
    cxButtonSTAMPAClick(calcolo, "1° semestre 2024");
    ASSERT_EQ(opener.files.size(), 1);
    const QStringList t = righe(opener.files[0], 1);
    // K = (0 + 3 x 0.4) / 4 = 0.3 for 1,234.5 m2 on the first floor.
    EXPECT_THAT(t, Contains("Valore normale unitario = 1.000,00 + ( 1.400,00 - 1.000,00 ) x 0,3 "
                            "= 1.120,00"));
    EXPECT_THAT(t, Contains("Valore normale = 1.120,00 x 1.234,50"));
    for (const QString &riga : t) {
        EXPECT_FALSE(riga.startsWith("CC globale")) << riga.toStdString();
        EXPECT_FALSE(riga.contains("corretto")) << riga.toStdString();
    }
}

TEST_F(OmiStampeTest, TheSpreadsheetHoldsTheSameContentByRows)
{
    quotazioni({{"06", "NORMALE", 1000, 1400}});
    calcola("A/4", "Abitazioni di tipo economico", "5", true);
    cxButtonESPORTAClick(calcolo, "1° semestre 2024");
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], QDir(TempPath).filePath("CalcoloOmi.XLSX"));
    conserva(opener.files[0]);
    // An XLSX file is a zip of XML parts. The sheet name stands in the workbook part and the texts
    // in the shared strings, so each is looked up in its own part.
    const QString workbook = xlsxPart(opener.files[0], "xl/workbook.xml");
    EXPECT_THAT(workbook.toStdString(), HasSubstr("name=\"Calcolo del valore normale\""));
    const QString strings = xlsxPart(opener.files[0], "xl/sharedStrings.xml");
    for (const char *testo :
         {"Semestre OMI:", "1° semestre 2024", "PESARO (PU)", "B1 - Centro storico",
          "Stato conservativo", "Valore stima",
          "K = ( 0,00 + 3 x 0,80 ) / 4 = 0,6", "CC globale = 0,952381",
          "Valore normale = 1.180,95 x 1.234,50 x 1,3 (nuova costruzione)"})
        EXPECT_THAT(strings.toStdString(), HasSubstr(testo));
    // The values and the surface of the property's row can be summed.
    const QString euro = QString::fromUtf8("\"€ \"#,##0.00");
    // An empty format stands for a built-in one: the surface in F5 has no format code of its own
    // and is checked by its number, 4, further down. The amounts carry a custom euro code.
    for (const auto &[cella, valore, formato] :
         {std::tuple{"D5", 1000.0, euro}, {"E5", 1400.0, euro}, {"F5", 1234.5, QString()},
          {"H5", 1895251.43, euro}}) {
        const XlsxCell c = xlsxCell(opener.files[0], 1, QLatin1String(cella));
        EXPECT_TRUE(c.found && c.number) << cella;
        // The tolerance of half a cent accepts a stored total with more decimals than are shown.
        EXPECT_NEAR(c.value.toDouble(), valore, 0.005) << cella;
        EXPECT_EQ(c.formatCode, formato) << cella;
        if (formato.isEmpty()) {
            EXPECT_EQ(c.builtinFormat, 4) << cella << " #,##0.00";
        }
    }
    const QString foglio = xlsxPart(opener.files[0], "xl/worksheets/sheet1.xml");
    EXPECT_THAT(foglio.toStdString(), HasSubstr("<col"));
    const QString stili = xlsxPart(opener.files[0], "xl/styles.xml");
    EXPECT_THAT(stili.toStdString(), HasSubstr("Arial"));
}

// LibreOffice reads the same row's values as numbers: the amounts in euro,
// the surface with thousands and two decimals.
TEST_F(OmiStampeTest, LibreOfficeReadsTheSpreadsheetsAmountsAsEuroNumbers)
{
    // The check needs an installed program, so a machine without it skips the test instead of
    // failing.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    quotazioni({{"06", "NORMALE", 1000, 1400}});
    calcola("A/4", "Abitazioni di tipo economico", "5", true);
    cxButtonESPORTAClick(calcolo, "1° semestre 2024");
    ASSERT_EQ(opener.files.size(), 1);
    QList<CalcNumber> numeri;
    QString errore;
    ASSERT_TRUE(calcNumbers(opener.files[0], 1, numeri, &errore)) << errore.toStdString();
    // LibreOffice reports the code without the quotes that the XLSX file has around the euro sign,
    // hence a different string from the previous test.
    const QString euro = QString::fromUtf8("€ #,##0.00");
    const std::tuple<const char *, const char *, QString> attesi[] = {
        {"float", "1000", euro},
        {"float", "1400", euro},
        {"float", "1234.5", "#,##0.00"},
        {"float", "1895251.43", euro}};
    // Exactly four numbers are expected, in column order. The formula lines such as the one for K
    // must therefore stay text; a number more or less would shift the comparison below.
    ASSERT_EQ(numeri.size(), std::size(attesi));
    for (size_t i = 0; i < std::size(attesi); ++i) {
        const auto &[tipo, valore, formato] = attesi[i];
        EXPECT_EQ(numeri[i].valueType, tipo) << i;
        EXPECT_EQ(numeri[i].value, valore) << i;
        EXPECT_EQ(numeri[i].format, formato) << i;
    }
}

TEST_F(OmiStampeTest, TheQuotationsRunOverPagesWithTheirFooter)
{
    std::vector<QuotazioneProva> valori;
    static const char *const kStati[] = {"NORMALE", "OTTIMO", "SCADENTE"};
    // The codes are all stored before c_str() is taken from them. Growing the vector later could
    // move the strings and leave the pointers in valori dangling.
    std::vector<std::string> codici;
    for (int t = 1; t <= 19; ++t)
        codici.push_back(QStringLiteral("%1").arg(t, 2, 10, QLatin1Char('0')).toStdString());
    // 19 typologies with 3 states make 57 rows, enough for a second page. The minimum grows by 10
    // per row, from 1,000 to 1,000 + 10 x 56 = 1,560, so an amount tells which row it came from.
    for (const std::string &c : codici)
        for (const char *s : kStati)
            valori.push_back({c.c_str(), s, 1000 + 10 * int(valori.size()), 12500});
    quotazioni(valori);
    calcola("A/2", "Abitazioni civili", "3", false);
    QuotazioniOMI1Click(calcolo);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], QDir(TempPath).filePath("QUOTAZIONI OMI.PDF"));
    conserva(opener.files[0]);
    pdf::PdfDocument doc(opener.files[0]);
    ASSERT_EQ(doc.PageCount(), 2);
    const QStringList prima = righe(opener.files[0], 1);
    // Stops the test before the fixed indexes below could run past the end of a short page.
    ASSERT_GE(prima.size(), 6);
    EXPECT_EQ(prima[0], "COMUNE DI PESARO");
    EXPECT_EQ(prima[1], "ZONA B1 - Centro storico");
    EXPECT_EQ(prima[2], "QUOTAZIONI OMI - 1° SEMESTRE 2024");
    EXPECT_EQ(prima[3], "TIPOLOGIA | STATO | MIN | MAX");
    EXPECT_EQ(prima[4], "ABITAZIONI CIVILI | NORMALE | 1.000 | 12.500");
    EXPECT_EQ(prima.last(), "«Agenzia delle Entrate - Osservatorio del Mercato Immobiliare» | "
                            "Pagina 1 di 2");
    const QStringList seconda = righe(opener.files[0], 2);
    EXPECT_EQ(seconda[0], "COMUNE DI PESARO");
    EXPECT_EQ(seconda.last(), "«Agenzia delle Entrate - Osservatorio del Mercato Immobiliare» | "
                              "Pagina 2 di 2");
    // The amount 1.560 belongs to the last of the 57 rows, so finding it here shows that the list
    // was printed to its end.
    EXPECT_THAT(seconda, Contains(QString("ABITAZIONI TIPICHE DEI LUOGHI | SCADENTE | 1.560 | "
                                          "12.500")));
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Quotazioni OMI");
}

} // namespace

namespace
{

TEST_F(OmiStampeTest, AnOutputThatCannotBeWrittenIsToldAndNothingOpens)
{
    quotazioni({{"01", "NORMALE", 1000, 1400}});
    calcola("A/2", "Abitazioni civili", "3", false);
    // The temporary folder is a file: nothing can be written under it.
    TempPath = dir.filePath("non-cartella");
    // Opening for writing creates the file, and closing it leaves an ordinary empty file where the
    // handlers expect a folder. This fails regardless of the rights of the user running the tests.
    QFile file(TempPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::function<void()> stampe[] = {
        [&] { cxButtonSTAMPAClick(calcolo, "1° semestre 2024"); },
        [&] { cxButtonESPORTAClick(calcolo, "1° semestre 2024"); },
        [&] { QuotazioniOMI1Click(calcolo); },
    };
    for (const auto &stampa : stampe) {
        // The count is taken before each handler because the messages add up in the shared
        // service. One more message per handler means that the failure is told once, neither
        // hidden nor repeated.
        const qsizetype messaggi = dialoghi.messages().size();
        stampa();
        EXPECT_TRUE(opener.files.isEmpty());
        EXPECT_EQ(dialoghi.messages().size(), messaggi + 1);
    }
}

} // namespace
