#include "lotti_pagina_fixture.h"

#include "../platform/sheet/xlsx_readback.h"

#include "common/global_settings.h"
#include "platform/system/file_opener.h"
#include "practice/lots/aspetto_lotti.h"
#include "practice/lots/esporta_lotti_excel.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{

class RiepilogoLottiTest : public LottiFixture
{
protected:
    void SetUp() override
    {
        LottiFixture::SetUp();
        ImpostaColoriAlberoLotti({QColor(0xd0, 0xe0, 0xf0), {}, {}});
        // A second property in the first lot, two in the second; a party
        // whose name reads like a formula.
        secondaCasa = nodo(2, lotto1, "LUCCA (LU)\r\nCF, fgl. 12, num. 401", 20000, 0, 13);
        nodo(2, lotto2, "LUCCA (LU)\r\nCF, fgl. 12, num. 402", 30000, 0, 14);
        nodo(2, lotto2, "LUCCA (LU)\r\nCF, fgl. 12, num. 403", 40000, 0, 15);
        TDataSet &d = pratica.ClientDataSetLOTTI;
        ASSERT_TRUE(d.Locate("IDUNICO", verdi));
        d.Edit();
        d.FieldByName("DESCRIZIONE")->SetAsString("=1+1\r\n\r\nValore: € 0,00");
        d.Post();
    }
    void TearDown() override
    {
        ImpostaColoriAlberoLotti({});
        LottiFixture::TearDown();
    }

    int secondaCasa = 0;
};

QString cellaFormula(const QString &foglio, const QString &ref)
{
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*>\\s*<f>([^<]*)</f>").arg(ref));
    const auto m = re.match(foglio);
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST(RiferimentoCella, ColumnLettersAndRowNumbers)
{
    const struct {
        int riga, colonna;
        const char *ref;
    } casi[] = {{0, 0, "A1"},   {4, 2, "C5"},    {9, 25, "Z10"},
                {0, 26, "AA1"}, {1, 701, "ZZ2"}, {2, 702, "AAA3"}};
    for (const auto &c : casi)
        EXPECT_EQ(RiferimentoCella(c.riga, c.colonna), c.ref);
}

TEST_F(RiepilogoLottiTest, TheSheetHoldsTheTreeWithItsTotalsAsFormulas)
{
    platform::RecordingFileOpener opener;
    const QString file = EseguiEsportaLottiExcel(pratica);
    EXPECT_EQ(file, QDir(TempPath).filePath("Vista riepilogativa lotti.XLSX"));
    EXPECT_EQ(opener.files, QStringList{file});
    EXPECT_TRUE(xlsxPart(file, "xl/workbook.xml").contains("name=\"Brogliaccio immobili\""));

    // Rows: 1 titles; 3 ROSSI, 5 LOTTO 1, 6 and 7 its property and portion,
    // 8 its second property; 10 the "=1+1" party, 12 LOTTO 2, 13 and 14 its
    // properties; 15 and 16 the property in no lot and its portion.
    const QString foglio = xlsxPart(file, "xl/worksheets/sheet1.xml");
    QStringList unioni;
    const QRegularExpression unione(QStringLiteral("<mergeCell ref=\"([A-Z0-9:]+)\"/>"));
    for (auto m = unione.globalMatch(foglio); m.hasNext();)
        unioni << m.next().captured(1);
    EXPECT_EQ(unioni, QStringList({"A1:B1", "A3:B3", "A5:B5", "A10:B10", "A12:B12"}));

    const struct {
        const char *cella, *formula;
    } formule[] = {
        {"C5", "SUM(C6,C8)"},    // a lot: its properties, never the portion
        {"C3", "C5"},            // a party: its only lot
        {"E3", "C3-D3"},         // the balance
        {"C12", "SUM(C13,C14)"}, // the last lot of the last party
        {"C10", "C12"},
        {"E10", "C10-D10"},
    };
    for (const auto &f : formule)
        EXPECT_EQ(cellaFormula(foglio, f.cella), f.formula) << f.cella;
    // Stored values elsewhere; the property in no lot is in no total.
    for (const char *cella : {"C6", "C7", "C8", "C15", "C16", "D3"})
        EXPECT_EQ(cellaFormula(foglio, cella), QString()) << cella;
    EXPECT_FALSE(foglio.contains("C15,") || foglio.contains("C15)"));

    const QString stringhe = xlsxPart(file, "xl/sharedStrings.xml");
    for (const char *testo :
         {"DESCRIZIONE", "VALORE", "QUOTA", "CONGUAGLIO", "ROSSI MARIO", "- LOTTO 1",
          "LUCCA (LU) - CF, fgl. 12, num. 400, sub. 3", "- Abitazione", "LOTTO 2",
          "PISA (PI) - CT, fgl. 1, num. 2", "Porzione 1", "=1+1"})
        EXPECT_TRUE(stringhe.contains(QString::fromUtf8(testo).toHtmlEscaped())) << testo;
    EXPECT_FALSE(foglio.contains("<f>1+1</f>")) << "a name is no formula";

    const QString stili = xlsxPart(file, "xl/styles.xml");
    EXPECT_TRUE(stili.contains("numFmtId=\"4\""));
    EXPECT_TRUE(stili.contains("FFD0E0F0")) << "the parties' background";
    EXPECT_TRUE(stili.contains("<i/>")) << "italic portions";
    EXPECT_TRUE(stili.contains("<b/>"));
    EXPECT_TRUE(stili.contains("<sz val=\"10\"/>"));

    // A second export replaces the first.
    EXPECT_EQ(EseguiEsportaLottiExcel(pratica), file);
    EXPECT_EQ(QDir(TempPath).entryList(QDir::Files), QStringList{"Vista riepilogativa lotti.XLSX"});
    // LOTTI's cursor stays where it was.
    EXPECT_EQ(pratica.ClientDataSetLOTTI.FieldByName("IDUNICO")->AsInteger(), verdi);
}

TEST_F(RiepilogoLottiTest, ARowOfSeveralLinesWrapsAndGrows)
{
    // A lot whose text has no empty line is written whole: two lines.
    TDataSet &d = pratica.ClientDataSetLOTTI;
    ASSERT_TRUE(d.Locate("IDUNICO", lotto2));
    d.Edit();
    d.FieldByName("DESCRIZIONE")->SetAsString("LOTTO 2\r\nAl secondo piano");
    d.Post();
    platform::RecordingFileOpener opener;
    const QString foglio = xlsxPart(EseguiEsportaLottiExcel(pratica), "xl/worksheets/sheet1.xml");
    const QRegularExpression riga(QStringLiteral("<row r=\"(\\d+)\"([^>]*)>"));
    QMap<int, QString> attributi;
    for (auto m = riga.globalMatch(foglio); m.hasNext();) {
        const auto r = m.next();
        attributi[r.captured(1).toInt()] = r.captured(2);
    }
    EXPECT_TRUE(attributi[12].contains("ht=\"25.5\"")) << attributi[12].toStdString();
    EXPECT_TRUE(attributi[12].contains("customHeight=\"1\""));
    for (int r : {3, 5, 13})
        EXPECT_FALSE(attributi[r].contains("ht=")) << r;
    EXPECT_TRUE(xlsxPart(opener.files.value(0), "xl/styles.xml").contains("wrapText=\"1\""));
}

} // namespace
