/*
 * Checks how one property is put into words and laid out. The first two tests run tables of field
 * values through the location line and the cadastral sentence and compare the whole string. The
 * third sends one property through the same paragraph routine twice, once onto a drawn PDF page
 * and once into a composed text document. The functions under test get the data set and no record
 * id, so the property to describe has to be the current record, which is why immobile() runs
 * before them.
 */
#include "contracts/paragrafo_immobile.h"

#include "report_pratica_fixture.h"

namespace
{

class ParagrafoImmobileTest : public ReportPraticaTest
{
protected:
    // A reference into the practice, not a copy, so it shows whichever record is current when it
    // is read.
    const TDataSet &immobili() { return pratica.ClientDataSetIMMOBILI; }
};

TEST_F(ParagrafoImmobileTest, LocationLine)
{
    // numero and marcatore together make the prefix: 3 with ". " gives "3. ", and 1 with ") "
    // gives "1) ". The town is recased word by word, so "SAN GIOVANNI IN PERSICETO" becomes "San
    // Giovanni In Persiceto", while the street keeps its capitals. Parts without a value take
    // their comma and label with them.
    const struct {
        int numero;
        const char *marcatore;
        Valori valori;
        const char *atteso;
    } casi[] = {
        {3,
         ". ",
         {{"CATASTO", "CF"},
          {"COMUNE", "ROMA"},
          {"PROVINCIA", "RM"},
          {"UBICAZIONE", "VIA APPIA"},
          {"NCIVICO", "12"},
          {"PIANO", "2"}},
         "3. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2"},
        // A house number without a street is not shown.
        {1,
         ". ",
         {{"CATASTO", "CF"}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"NCIVICO", "12"}},
         "1. Immobile sito in Roma (RM)"},
        {1,
         ") ",
         {{"CATASTO", "CF"},
          {"COMUNE", "SAN GIOVANNI IN PERSICETO"},
          {"PROVINCIA", "BO"},
          {"FRAZIONE", "Decima"},
          {"UBICAZIONE", "VIA ROMA"},
          {"SCALA", "B"},
          {"INTERNO", "4"}},
         "1) Immobile sito in San Giovanni In Persiceto (BO), Decima, VIA ROMA, scala B, int. 4"},
        // Land, and any cadastre other than buildings, shows no address.
        {2,
         ". ",
         {{"CATASTO", "CT"},
          {"COMUNE", "LUCCA"},
          {"PROVINCIA", "LU"},
          {"UBICAZIONE", "SEMINATIVO"},
          {"NCIVICO", "5"},
          {"PIANO", "1"},
          {"SCALA", "A"},
          {"INTERNO", "3"}},
         "2. Immobile sito in Lucca (LU)"},
        {2,
         ". ",
         {{"CATASTO", ""},
          {"COMUNE", "LUCCA"},
          {"PROVINCIA", "LU"},
          {"UBICAZIONE", "VIA NUOVA"},
          {"PIANO", "1"}},
         "2. Immobile sito in Lucca (LU)"},
    };
    for (const auto &c : casi) {
        immobile(c.valori);
        EXPECT_EQ(RigaUbicazioneImmobile(immobili(), c.numero, QString::fromLatin1(c.marcatore)),
                  QString::fromUtf8(c.atteso));
    }
}

TEST_F(ParagrafoImmobileTest, CadastralSentence)
{
    const struct {
        Valori valori;
        const char *atteso;
    } casi[] = {
        {{{"CATASTO", "CT"},
          {"FOGLIO", "5"},
          {"MAPPALE", "10"},
          {"RENDITA", 120.0},
          {"RAL", 80.0},
          {"DIVENDO", 1},
          {"DIVORE", 2},
          {"DIRITTO", "PIENA PROPRIETA'"}},
         "Catasto Terreni, foglio 5, particella 10, reddito dominicale €\u00A0120,00, reddito "
         "agrario "
         "€\u00A080,00, per una quota pari a 1/2 della piena proprietà"},
        // A building never shows an agrarian income, quality or zoning.
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"SUB", "3"},
          {"UBICAZIONE", "VIA X"},
          {"CATEGORIA", "A/2"},
          {"CLASSE", "3"},
          {"CONSISTENZA", "5 vani"},
          {"RENDITA", 500.0},
          {"RAL", 80.0},
          {"ZONATESTO", "B1"},
          {"DIVENDO", 1},
          {"DIVORE", 1},
          {"DIRITTO", "NUDA PROPRIETA'"}},
         "Catasto Fabbricati, foglio 1, particella 2, sub. 3, categoria A/2, classe 3, consistenza "
         "5 vani, rendita catastale €\u00A0500,00, per una quota pari a 1/1 della nuda proprietà"},
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"DIVENDO", 1},
          {"DIVORE", 3},
          {"DIRITTO", "USUFRUTTO"},
          {"VALORECATASTALE", 100000.0},
          {"OMIVALORE", 150000.5}},
         "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/3 dell'usufrutto, "
         "valore catastale €\u00A0100.000,00, valore normale (OMI) €\u00A0150.000,50"},
        // Zeros and negative values leave their parts out; an empty right
        // leaves " della " alone.
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"RENDITA", 0.0},
          {"VALORECATASTALE", -5.0},
          {"OMIVALORE", 0.0},
          {"DIVENDO", 1},
          {"DIVORE", 1},
          {"DIRITTO", ""}},
         "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 della "},
        {{{"CATASTO", "CT"},
          {"FOGLIO", "7"},
          {"MAPPALE", "8"},
          {"UBICAZIONE", "SEMINATIVO"},
          {"GRAFFATITESTO", "graffata alla particella 9"},
          {"ZONATESTO", "E1"},
          {"DIVENDO", 2},
          {"DIVORE", 4},
          {"DIRITTO", "PIENA PROPRIETA'"}},
         "Catasto Terreni, foglio 7, particella 8, qualità SEMINATIVO, graffata alla particella 9, "
         "per una quota pari a 2/4 della piena proprietà, classificato in Zona urbanistica E1"},
        // A share not set leaves the whole share part out, its right with it.
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"DIRITTO", "PIENA PROPRIETA'"},
          {"OMIVALORE", 1000.0}},
         "Catasto Fabbricati, foglio 1, particella 2, valore normale (OMI) €\u00A01.000,00"},
        {{{"CATASTO", "CF"},
          {"FOGLIO", "1"},
          {"MAPPALE", "2"},
          {"DIVENDO", 1},
          {"DIRITTO", "PIENA PROPRIETA'"}},
         "Catasto Fabbricati, foglio 1, particella 2"},
    };
    for (const auto &c : casi) {
        immobile(c.valori);
        // The expected texts hold euro signs, accents and no-break spaces, so they are decoded as
        // UTF-8; read as Latin-1, each of those would turn into several characters.
        EXPECT_EQ(FraseCatastaleImmobile(immobili()), QString::fromUtf8(c.atteso));
    }
}

} // namespace

#include "common/progress_bar_form.h"

#include <QTextBlock>
#include <QTextDocument>

namespace
{

// The lot reports number their properties "1) " and, in the PDF, leave a
// line before each and indent by their own measures; the composed layout is
// the sheets' own.
TEST_F(ParagrafoImmobileTest, TheLotReportsLayout)
{
    // With no street and no incomes, both sentences stay short, and the cadastral one still fits
    // on a single line of the PDF, which the list of lines below relies on.
    immobile({{"CATASTO", "CF"},
              {"COMUNE", "ROMA"},
              {"PROVINCIA", "RM"},
              {"FOGLIO", "1"},
              {"MAPPALE", "2"},
              {"DIVENDO", 1},
              {"DIVORE", 1},
              {"DIRITTO", "USUFRUTTO"},
              {"DESCRIZIONE", "Cantina."}});

    report::TBaseReport r;
    r.Start();
    r.SetFont(QStringLiteral("Arial"), 9);
    // The distance from the top of a line to the position where its text is put. It depends on the
    // font, so it is measured after SetFont() and before the paragraph moves the position.
    const double ascesa = r.YPos() - r.LineTop();
    ScritturaPDF pdf(r, 3, 7);
    ParagrafoImmobile(pdf, immobili(), 1, QStringLiteral(") "), true);
    // Keyed by its top, a line falls into reading order whatever the order of drawing. count()
    // keeps the first text met at a given height, so a line drawn in several pieces is represented
    // by that piece and its left edge.
    std::map<double, std::pair<double, QString>> righe; // top: left, text
    for (const report::DrawOp &op : r.Pages().front())
        if (op.kind == report::DrawOp::Text && !righe.count(op.rect.top()))
            righe[op.rect.top()] = {op.rect.left(), op.text};
    // An empty map has no first entry to bind to, so the test has to stop here.
    ASSERT_FALSE(righe.empty());
    const auto &[alto, prima] = *righe.begin();
    // The location line on the second line of the page.
    EXPECT_NEAR(alto, r.TopMargin() + r.LineHeight() + ascesa, 0.01);
    EXPECT_EQ(prima.second, "1) Immobile sito in Roma (RM)");
    EXPECT_NEAR(prima.first, r.LeftMargin() + 3, 0.01);
    QStringList testi;
    for (const auto &[y, riga] : righe) {
        testi << riga.second;
        if (riga.second != prima.second) {
            EXPECT_NEAR(riga.first, r.LeftMargin() + 7, 0.01) << riga.second.toStdString();
        }
    }
    EXPECT_EQ(testi, (QStringList{"1) Immobile sito in Roma (RM)", "DESCRIZIONE", "Cantina.",
                                  "DATI CATASTALI",
                                  "Catasto Fabbricati, foglio 1, particella 2, per una quota pari "
                                  "a 1/1 dell'usufrutto"}));

    ComposizioneReport composizione(QStringLiteral("Composizione dettaglio lotti"),
                                    QStringLiteral("Arial"));
    ScritturaComposta composta(composizione);
    ParagrafoImmobile(composta, immobili(), 1, QStringLiteral(") "), true);
    const QTextDocument &doc = *composizione.Documento().document();
    // Plain text gives one entry per block, so an empty string is an empty block: one follows each
    // part and two end the paragraph.
    EXPECT_EQ(doc.toPlainText().split(u'\n'),
              (QStringList{"1) Immobile sito in Roma (RM)", "", "DESCRIZIONE", "", "Cantina.", "",
                           "DATI CATASTALI", "",
                           "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 "
                           "dell'usufrutto",
                           "", ""}));
    // Block numbers count from 0 in the list above: 6 is "DATI CATASTALI", 8 the cadastral
    // sentence and 5 the empty block before the title. Block 5 has no text fragment to ask, so its
    // size is read from the block's own character format.
    const QTextBlock titolo = doc.findBlockByNumber(6);
    EXPECT_TRUE(titolo.begin().fragment().charFormat().fontUnderline());
    EXPECT_FALSE(doc.findBlockByNumber(8).begin().fragment().charFormat().fontUnderline());
    EXPECT_EQ(doc.findBlockByNumber(5).charFormat().fontPointSize(), 10);
}

} // namespace
