// The survey's workbook when the survey holds only land, and when the
// workbook of the last time cannot be replaced.

#include "imports/surveys/esporta_visure_xls.h"
#include "imports/surveys/importa_visure.h"

#include "../platform/sheet/xlsx_readback.h"
#include "../practice/practice_fixture.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace
{

class EsportaVisureXLSTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        importa.CreaTabellaImmobiliVisura();
        TArcaTable &t = importa.ArcaTableIMMOBILIVISURA;
        for (const char *mappale : {"12 (AB)", "13"}) {
            t.Append();
            t.FieldByName("CATASTO")->SetAsString("CT");
            t.FieldByName("COMUNE")->SetAsString("Maser");
            t.FieldByName("FOGLIO")->SetAsString("7");
            t.FieldByName("MAPPALE")->SetAsString(mappale);
            t.FieldByName("RAL")->SetAsFloat(1234.5);
            t.FieldByName("GRAFFATO")->SetAsInteger(0);
            t.Post();
        }
    }
    TImportaVisure importa;
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    platform::RecordingFileOpener opener;
};

TEST_F(EsportaVisureXLSTest, LandAloneStillHasTheBuildingsSheetFirstAndEmpty)
{
    const QString file = EsportaVisureXLS(importa.ArcaTableIMMOBILIVISURA);
    ASSERT_EQ(file, QDir(TempPath).filePath("Visure.XLSX"));
    const QString libro = xlsxPart(file, "xl/workbook.xml");
    ASSERT_TRUE(libro.contains("Catasto Fabbricati"));
    EXPECT_LT(libro.indexOf("Catasto Fabbricati"), libro.indexOf("Catasto Terreni"));
    EXPECT_FALSE(xlsxPart(file, "xl/worksheets/sheet1.xml").contains("<c "));
    const QString testi = xlsxPart(file, "xl/sharedStrings.xml");
    for (const char *t : {"Comune di MASER", "12 (AB)", "Ral"})
        EXPECT_TRUE(testi.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(opener.files, QStringList{file});
}

// Rendita and Ral are numbers the professional can sum, not texts, shown in
// euro. Rows 1-3 hold the municipality and the header; columns H and I the
// rendita and the ral.
TEST_F(EsportaVisureXLSTest, AmountsAreNumbersWithACurrencyFormat)
{
    const QString file = EsportaVisureXLS(importa.ArcaTableIMMOBILIVISURA);
    for (const auto &[cella, valore] :
         {std::pair{"H4", "0"}, {"H5", "0"}, {"I4", "1234.5"}, {"I5", "1234.5"}}) {
        const XlsxCell c = xlsxCell(file, 2, QLatin1String(cella));
        ASSERT_TRUE(c.found) << cella;
        EXPECT_TRUE(c.number) << cella;
        EXPECT_EQ(c.value, QLatin1String(valore)) << cella;
        EXPECT_EQ(c.formatCode, QString::fromUtf8("\"€ \"#,##0.00")) << cella;
    }
}

// A building's column carries its consistenza under that name; a parcel's
// carries its area under "Superficie". Row 3 is the header, row 4 the unit.
TEST_F(EsportaVisureXLSTest, EachSheetNamesTheMeasureItsColumnHolds)
{
    TArcaTable &t = importa.ArcaTableIMMOBILIVISURA;
    t.First();
    t.Edit();
    t.FieldByName("CONSISTENZA")->SetAsString("000.12.34");
    t.Post();
    t.Append();
    t.FieldByName("CATASTO")->SetAsString("CF");
    t.FieldByName("COMUNE")->SetAsString("Maser");
    t.FieldByName("CONSISTENZA")->SetAsString("vani 5,5");
    t.FieldByName("GRAFFATO")->SetAsInteger(0);
    t.Post();
    const QString file = EsportaVisureXLS(t);
    for (const auto &[foglio, cella, testo] :
         {std::tuple{1, "I3", "Consistenza"}, {1, "I4", "vani 5,5"}, {2, "G3", "Superficie"},
          {2, "G4", "000.12.34"}}) {
        const XlsxCell c = xlsxCell(file, foglio, QLatin1String(cella));
        ASSERT_TRUE(c.found) << cella;
        EXPECT_EQ(c.value, QLatin1String(testo)) << foglio << cella;
    }
}

// LibreOffice, the program the workbook opens in, reads the rendita and the
// ral as numbers shown in euro, not as texts.
TEST_F(EsportaVisureXLSTest, LibreOfficeReadsTheAmountsAsEuroNumbers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString file = EsportaVisureXLS(importa.ArcaTableIMMOBILIVISURA);
    QList<CalcNumber> numeri;
    QString errore;
    ASSERT_TRUE(calcNumbers(file, 2, numeri, &errore)) << errore.toStdString();
    ASSERT_EQ(numeri.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(numeri[i].valueType, "float") << i;
        EXPECT_EQ(numeri[i].value, i % 2 ? "1234.5" : "0") << i;
        EXPECT_EQ(numeri[i].format, QString::fromUtf8("€ #,##0.00")) << i;
    }
}

TEST_F(EsportaVisureXLSTest, AWorkbookThatCannotBeReplacedLeavesTheNextFreeName)
{
    for (const char *nome : {"Visure.XLSX", "Visure (1).XLSX"}) {
        QFile vecchio(QDir(TempPath).filePath(QLatin1String(nome)));
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("aperto altrove");
    }
    // The first is held open by another program; the second can go.
    QStringList tentati;
    const auto rimuovi = [&](const QString &cFile) {
        tentati << QFileInfo(cFile).fileName();
        return cFile.endsWith(QLatin1String("Visure.XLSX")) ? false : QFile::remove(cFile);
    };
    const QString file = EsportaVisureXLS(importa.ArcaTableIMMOBILIVISURA, rimuovi);
    EXPECT_EQ(file, QDir(TempPath).filePath("Visure (1).XLSX"));
    EXPECT_EQ(tentati.first(), "Visure.XLSX");
    EXPECT_TRUE(xlsxPart(file, "xl/sharedStrings.xml").contains("Comune di MASER"));
    QFile vecchio(QDir(TempPath).filePath("Visure.XLSX"));
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), "aperto altrove");
    EXPECT_EQ(opener.files, QStringList{file});
}

} // namespace
