// A division project's share values (rights valued through the usufruct
// table, amounts rounded once, totals of the printed amounts) and its lots
// with their balancing payments.

#include "compose/capitoli_quote_lotti.h"
#include "compose/lotti_stampa.h"

#include "capitoli_fixture.h"

#include "common/tabelle_valori.h"
#include "practice/shares/quote.h"

namespace
{

// Fixture for a division project: it provides the usufruct table, co-owners and properties with
// their shares. CapitoliQuoteLotti writes two chapters in one call, the share values and then the
// lots, so the tests cut out the part they compare.
class CapitoliQuoteTest : public CapitoliTest
{
protected:
    void SetUp() override
    {
        CapitoliTest::SetUp();
        divisione();
        // The share values become chapter 5 and the lots chapter 6. The properties count as
        // printed in chapter 2, which is why the first one is cited as "punto 2.1".
        c->nCapitolo = 5;
        c->nCapitoloImmobili = 2;
        // The print options start switched off, so a test turns on just those whose effect it
        // checks.
        for (const char *cOpzione :
             {"SALTOPAGINAQUOTE", "SALTOPAGINALOTTO", "LOTTODETTAGLIATO", "FIRMAACCETTAZIONELOTTO"})
            opzioneStampa(cOpzione, false);
        // The usufruct table: 51 to 60 years old, half of the full value.
        TClientDataSet usu;
        // A row gives an age band, both ends included, and the usufruct's percentage of the full
        // value. Bare ownership is worth the rest: at 60% for the usufruct it gets 40%.
        usu.FieldDefs.Add("DAETA", ftInteger);
        usu.FieldDefs.Add("AETA", ftInteger);
        usu.FieldDefs.Add("COEFF", ftBCD, 2);
        usu.CreateDataSet();
        append(usu, {{"DAETA", 41}, {"AETA", 50}, {"COEFF", 60.0}});
        append(usu, {{"DAETA", 51}, {"AETA", 60}, {"COEFF", 50.0}});
        // The table is handed over as a file in SystemPath, so a test can replace it by saving
        // another one under the same name before composing.
        usu.SaveToFile(QDir(SystemPath).filePath("USU.CDS"), dfXMLUTF8);
    }
    // Adds a co-owner and returns the id that shares and lot nodes refer to. Without a birth date
    // the field stays empty, which is a case of its own for the usufruct.
    int comproprietario(const char *cCognome, const char *cNome, const QDate &dNascita = {})
    {
        const int nId = soggetto(1, cCognome, cNome);
        // This edits the current row, so it has to come right after soggetto, which leaves the new
        // party current.
        if (dNascita.isValid())
            edit(p.ClientDataSetSOGGETTI, {{"DDINAS", dNascita}});
        return nId;
    }
    // One party's share in a property: the right held and the fraction nDivendo/nDivore, so {id,
    // 1, 2, right} is one half.
    struct Quota {
        int nId, nDivendo, nDivore;
        QString cDiritto;
    };
    int immobile(double nValore, const std::vector<Quota> &quote)
    {
        // The shares are stored as text inside the property's own row, one line for each, parted
        // by CR LF. An empty list gives an empty QUOTE: a property with a value but nobody
        // entitled to it.
        QStringList righe;
        for (const Quota &q : quote)
            righe << RigaQuotaInTesto(q.nId, q.nDivendo, q.nDivore, q.cDiritto);
        return riga(p.ClientDataSetIMMOBILI, {{"CATASTO", "CF"},
                                              {"COMUNE", "LUCCA"},
                                              {"PROVINCIA", "LU"},
                                              {"FOGLIO", "1"},
                                              {"MAPPALE", "2"},
                                              {"DIVENDO", 1},
                                              {"DIVORE", 1},
                                              {"DIRITTO", "PIENA PROPRIETA'"},
                                              {"VALORESTIMATO", nValore},
                                              {"QUOTE", righe.join("\r\n")}});
    }
    // The share-values chapter alone: the text before the lots' heading.
    QString valori(Resa resa) const
    {
        const QString cTesto = m.Testo(resa);
        // Searches back from the lots' heading to the newline before it and keeps that newline.
        // The heading's number is cut off with it, and so is a page break, since "\f" stands on
        // the heading's own line.
        return cTesto.left(cTesto.lastIndexOf(u'\n', cTesto.indexOf("FORMAZIONE DEI LOTTI")) + 1);
    }
};

TEST_F(CapitoliQuoteTest, UsufructAndBareOwnershipValuedByTheYoungestUsufructuary)
{
    // At 60 the usufructuary falls in the 51 to 60 band at 50%, so the usufruct is worth 50.000,00
    // of the 100.000,00. The bare owner has no birth date and needs none: that share takes the
    // remaining 50%, by the usufructuary's age.
    const int nRossi = comproprietario("ROSSI", "MARIO", QDate(1965, 6, 1)); // 60
    const int nVerdi = comproprietario("VERDI", "LUCA");
    comproprietario("ZANI", "ANNA");
    immobile(100000, {{nRossi, 1, 1, DirittoUsufrutto}, {nVerdi, 1, 1, DirittoNudaProprieta}});
    CapitoliQuoteLotti(m, *c);
    EXPECT_EQ(valori(Resa::PDF), "5. VALORI TOTALI DELLE QUOTE\n"
                                 "5.1. ROSSI MARIO\n\n"
                                 "Immobile di cui al punto 2.1\n\n"
                                 "- Usufrutto\t€\u00A0100.000,00 x 50% x 1/1 = \t€\u00A050.000,00\n\n"
                                 "Sommano\t€\u00A050.000,00\n\n"
                                 "5.2. VERDI LUCA\n\n"
                                 "Immobile di cui al punto 2.1\n\n"
                                 "- Nuda proprietà\t€\u00A0100.000,00 x 50% x 1/1 = \t€\u00A050.000,00\n\n"
                                 "Sommano\t€\u00A050.000,00\n\n"
                                 // A party without shares: its line and no sum.
                                 "5.3. ZANI ANNA\n\n"
                                 "Totale\t€\u00A0100.000,00\n\n\n");
    EXPECT_EQ(valori(Resa::Documento),
              "5. VALORI TOTALI DELLE QUOTE\n"
              "5.1. ROSSI MARIO\n\n\n"
              "Immobile di cui al punto 2.1\n\n\n"
              "- Usufrutto\t€\u00A0100.000,00 x 50% x 1/1 = \t€\u00A050.000,00\n\n"
              "Sommano\t€\u00A050.000,00\n\n"
              "5.2. VERDI LUCA\n\n\n"
              "Immobile di cui al punto 2.1\n\n\n"
              "- Nuda proprietà\t€\u00A0100.000,00 x 50% x 1/1 = \t€\u00A050.000,00\n\n"
              "Sommano\t€\u00A050.000,00\n\n"
              "5.3. ZANI ANNA\n\n\n"
              "Totale\t€\u00A0100.000,00\n\n");
    // The two chapters, share values and lots, have used the numbers 5 and 6.
    EXPECT_EQ(c->nCapitolo, 7);
}

TEST_F(CapitoliQuoteTest, AnUsufructuaryWithoutBirthDateGivesNoAge)
{
    // Without the date the age would read 0, which the table may cover.
    TClientDataSet usu;
    // This table replaces the one from SetUp and covers age 0 at 95%. Were a missing date taken as
    // age 0, the bare ownership would come out at 5%, that is 50,00.
    usu.FieldDefs.Add("DAETA", ftInteger);
    usu.FieldDefs.Add("AETA", ftInteger);
    usu.FieldDefs.Add("COEFF", ftBCD, 2);
    usu.CreateDataSet();
    append(usu, {{"DAETA", 0}, {"AETA", 20}, {"COEFF", 95.0}});
    usu.SaveToFile(QDir(SystemPath).filePath("USU.CDS"), dfXMLUTF8);
    const int nRossi = comproprietario("ROSSI", "MARIO");
    const int nVerdi = comproprietario("VERDI", "LUCA");
    immobile(1000, {{nRossi, 1, 1, DirittoUsufrutto}, {nVerdi, 1, 1, DirittoNudaProprieta}});
    CapitoliQuoteLotti(m, *c);
    // With no age there is no percentage in the formula, and the bare ownership counts at the full
    // 1.000,00.
    EXPECT_TRUE(pdf().contains("- Nuda proprietà\t€\u00A01.000,00 x 1/1 = \t€\u00A01.000,00\n"));
}

TEST_F(CapitoliQuoteTest, CoefficientOnlyWhenTheTableCoversTheAge)
{
    // An age of -1 means none is known, and 70 lies outside both bands: neither gives a
    // coefficient. At 45 the band is 60%, so half of 1.000,00 gives 300,00 for the usufruct and
    // 200,00 for the bare ownership. Full ownership ignores the age, an empty right counts as full
    // ownership, and a right without a text of its own is still valued, with an empty label.
    struct Caso {
        QString cDiritto;
        int nEta;
        const char *cDirittoTesto, *cFormula;
        qint64 nCentesimi;
    } casi[] = {
        {DirittoNudaProprieta, -1, "- Nuda proprietà", "€\u00A01.000,00 x 1/2 = ", 50000},
        {DirittoNudaProprieta, 70, "- Nuda proprietà", "€\u00A01.000,00 x 1/2 = ", 50000},
        {DirittoNudaProprieta, 45, "- Nuda proprietà", "€\u00A01.000,00 x 40% x 1/2 = ", 20000},
        {DirittoUsufrutto, 45, "- Usufrutto", "€\u00A01.000,00 x 60% x 1/2 = ", 30000},
        {DirittoPienaProprieta, 45, "- Piena proprietà", "€\u00A01.000,00 x 1/2 = ", 50000},
        {QString(), 45, "- Piena proprietà", "€\u00A01.000,00 x 1/2 = ", 50000},
        {"SUPERFICIE", 45, "", "€\u00A01.000,00 x 1/2 = ", 50000},
    };
    // CalcolaValoreQuota reads the share from the current row of a dataset, and these three fields
    // are enough for it.
    TClientDataSet quota;
    quota.FieldDefs.Add("DIRITTO", ftWideString, 20);
    quota.FieldDefs.Add("DIVENDO", ftInteger);
    quota.FieldDefs.Add("DIVORE", ftInteger);
    quota.CreateDataSet();
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.cFormula);
        append(quota, {{"DIRITTO", caso.cDiritto}, {"DIVENDO", 1}, {"DIVORE", 2}});
        // The value goes in as ten-thousandths and comes back in cents: 1000 * 10000 is 1.000,00,
        // and half of it returns as 50000.
        const ValoreQuota v = CalcolaValoreQuota(quota, 1000 * 10000LL, caso.nEta);
        EXPECT_EQ(v.cDiritto, QString::fromUtf8(caso.cDirittoTesto));
        EXPECT_EQ(v.cFormula, QString::fromUtf8(caso.cFormula));
        EXPECT_EQ(v.nCentesimi, caso.nCentesimi);
    }
}

TEST_F(CapitoliQuoteTest, AmountsRoundedOnceAndTotalsAddThePrintedAmounts)
{
    // In cents, 10001 / 2 is 5000,5 and rounds to 5001 for each party. The total adds the rounded
    // amounts, 5001 + 5001 = 10002, so it prints 100,02 against a property value of 100,01 and
    // agrees with the lines above it.
    const int nRossi = comproprietario("ROSSI", "MARIO");
    const int nVerdi = comproprietario("VERDI", "LUCA");
    // 100,01 / 2 = 50,005: half a cent up, for each of the two.
    immobile(100.01,
             {{nRossi, 1, 2, DirittoPienaProprieta}, {nVerdi, 1, 2, DirittoPienaProprieta}});
    CapitoliQuoteLotti(m, *c);
    const QString cTesto = valori(Resa::PDF);
    EXPECT_EQ(cTesto.count("= \t€\u00A050,01\n"), 2);
    EXPECT_EQ(cTesto.count("Sommano\t€\u00A050,01\n"), 2);
    EXPECT_TRUE(cTesto.endsWith("Totale\t€\u00A0100,02\n\n\n"));
}

TEST_F(CapitoliQuoteTest, PageBreaksGiveEachPartyAHeadingAndASummary)
{
    opzioneStampa("SALTOPAGINAQUOTE", true);
    // The lower-case first names tell the two spellings apart: headings put the whole name in
    // capitals, the summary keeps it as entered. The party without a first name must leave no
    // trailing space in either.
    const int nRossi = comproprietario("BIANCHI", "mario");
    const int nVerdi = comproprietario("NERI", "luca");
    const int nNeri = comproprietario("VERDI", "");
    immobile(90000, {{nRossi, 1, 3, DirittoPienaProprieta},
                     {nVerdi, 1, 3, DirittoPienaProprieta},
                     {nNeri, 1, 3, DirittoPienaProprieta}});
    CapitoliQuoteLotti(m, *c);
    // The parties and the summary are numbered inside chapter 5, as 5.1 to 5.4, so the lots still
    // follow as chapter 6.
    EXPECT_EQ(titoli(), (QStringList{"5.1. VALORI TOTALI DELLE QUOTE - BIANCHI MARIO",
                                     "5.2. VALORI TOTALI DELLE QUOTE - NERI LUCA",
                                     "5.3. VALORI TOTALI DELLE QUOTE - VERDI",
                                     "5.4. VALORI TOTALI DELLE QUOTE - RIEPILOGO",
                                     "6. FORMAZIONE DEI LOTTI DI DIVISIONE"}));
    const QString cTesto = valori(Resa::Documento);
    EXPECT_TRUE(cTesto.startsWith("\f5.1. VALORI TOTALI DELLE QUOTE - BIANCHI MARIO\n"));
    EXPECT_TRUE(cTesto.endsWith("\f5.4. VALORI TOTALI DELLE QUOTE - RIEPILOGO\n"
                                "BIANCHI mario\t€\u00A030.000,00\n"
                                "NERI luca\t€\u00A030.000,00\n"
                                "VERDI\t€\u00A030.000,00\n"
                                "Totale\t€\u00A090.000,00\n\n"));
    // The lots' heading opens a page here although SALTOPAGINALOTTO is off. valori() cuts that
    // page break away, so the whole document is searched for it.
    EXPECT_TRUE(documento().contains("Totale\t€\u00A090.000,00\n\n\f6. FORMAZIONE"));
}

// Adds the lots to the fixture. They form a tree in LOTTI, where PADRE holds the id of the row
// above and 0 marks the top: TIPO 0 is a party, 1 a lot, 2 a property and 3 a portion of a
// property. IDTIPO points to the party or property meant and is 0 for lots and portions.
class CapitoliLottiTest : public CapitoliQuoteTest
{
protected:
    int nodo(int nPadre, int nTipo, int nIdTipo, const QString &cDescrizione, double nQuota,
             double nValore)
    {
        // Returns the new row's id, which the children pass as nPadre, so a tree has to be built
        // from the top down.
        return riga(p.ClientDataSetLOTTI, {{"PADRE", nPadre},
                                           {"TIPO", nTipo},
                                           {"IDTIPO", nIdTipo},
                                           {"DESCRIZIONEBASE", cDescrizione},
                                           {"QUOTA", nQuota},
                                           {"VALORE", nValore}});
    }
    // The lots chapter alone.
    QString lotti(Resa resa)
    {
        // The lots are prepared from the practice's current rows before the chapters are composed,
        // so a change made to the practice between two calls is taken up by the second.
        CreaLottiStampa(p, lottiStampa);
        // This appends to m and advances the chapter counter. A test that calls lotti() twice has
        // to empty m and set the counter back to 5 in between.
        CapitoliQuoteLotti(m, *c);
        const QString cTesto = m.Testo(resa);
        const qsizetype n = cTesto.indexOf("FORMAZIONE DEI LOTTI");
        // The heading's line starts after the nearest newline or page break before it, whichever
        // is later. With page breaks on, "\f" stands right before the number and must not stay in
        // the result.
        return cTesto.mid(cTesto.lastIndexOf(u'\f', n) > cTesto.lastIndexOf(u'\n', n)
                              ? cTesto.lastIndexOf(u'\f', n) + 1
                              : cTesto.lastIndexOf(u'\n', n) + 1);
    }
};

TEST_F(CapitoliLottiTest, BalancingPaymentByLotValueAndEntitlement)
{
    const int nRossi = comproprietario("ROSSI", "MARIO");
    const int nVerdi = comproprietario("VERDI", "LUCA");
    const int nCasa = immobile(
        120000, {{nRossi, 1, 2, DirittoPienaProprieta}, {nVerdi, 1, 2, DirittoPienaProprieta}});
    const int nTerreno = immobile(80000, {});
    // The entitlement printed is the node's QUOTA, not the share values: the two halves of the
    // house are worth 60.000,00 each, yet the lots print 100.000,00 and 80.000,00. The payment is
    // the value received less the entitlement, 120.000 - 100.000 = 20.000 to pay, and 80.000 -
    // 80.000 leaves none.
    const int nPartito = nodo(0, 0, nRossi, "ROSSI MARIO", 100000, 120000);
    const int nLotto = nodo(nPartito, 1, 0, "LOTTO 1", 0, 120000);
    nodo(nLotto, 2, nCasa, "Casa", 0, 120000);
    const int nPartitoVerdi = nodo(0, 0, nVerdi, "VERDI LUCA", 80000, 80000);
    const int nLottoVerdi = nodo(nPartitoVerdi, 1, 0, "LOTTO 2", 0, 80000);
    const int nImmobile = nodo(nLottoVerdi, 2, nTerreno, "Terreno", 0, 80000);
    // A property with portions lists them by name, here 50.000 + 30.000 for its 80.000; one
    // without portions prints a single "Valore globale" line, as the house does.
    nodo(nImmobile, 3, 0, "Porzione nord", 0, 50000);
    nodo(nImmobile, 3, 0, "Porzione sud", 0, 30000);
    EXPECT_EQ(lotti(Resa::PDF),
              "6. FORMAZIONE DEI LOTTI DI DIVISIONE\n"
              "LOTTO 1\n"
              "Da assegnare a ROSSI MARIO avente diritto ad un valore stimato in\t€\u00A0100.000,00\n"
              "\nImmobile di cui al punto 2.1\n\n"
              " - Valore globale\t€\u00A0120.000,00\n"
              "Totale lotto      \t€\u00A0120.000,00\n"
              "Conguaglio da versare      \t€\u00A020.000,00\n"
              "LOTTO 2\n"
              "Da assegnare a VERDI LUCA avente diritto ad un valore stimato in\t€\u00A080.000,00\n"
              "\nImmobile di cui al punto 2.2\n\n"
              " - Porzione nord\t€\u00A050.000,00\n"
              " - Porzione sud\t€\u00A030.000,00\n"
              "Totale lotto      \t€\u00A080.000,00\n"
              "Nessun conguaglio      \t----------------\n");
    // The first call has filled m and moved the counter to 7; without these two resets the second
    // text would follow the first and carry other numbers.
    m = {};
    c->nCapitolo = 5;
    EXPECT_EQ(lotti(Resa::Documento),
              "6. FORMAZIONE DEI LOTTI DI DIVISIONE\n"
              "LOTTO 1\n\n\n"
              "Da assegnare a ROSSI MARIO avente diritto ad un valore stimato in\t€\u00A0100.000,00\n\n"
              "\nImmobile di cui al punto 2.1\n\n"
              " - Valore globale\t€\u00A0120.000,00\n\n"
              "Totale\t€\u00A0120.000,00\n\n"
              "Conguaglio da versare\t€\u00A020.000,00\n\n"
              "LOTTO 2\n\n\n"
              "Da assegnare a VERDI LUCA avente diritto ad un valore stimato in\t€\u00A080.000,00\n\n"
              "\nImmobile di cui al punto 2.2\n\n"
              " - Porzione nord\t€\u00A050.000,00\n\n"
              " - Porzione sud\t€\u00A030.000,00\n\n"
              "Totale\t€\u00A080.000,00\n\n"
              "Nessun conguaglio\t----------------\n\n");
}

TEST_F(CapitoliLottiTest, SeveralLotsAGrandTotalAndTheSignature)
{
    opzioneStampa("FIRMAACCETTAZIONELOTTO", true);
    const int nRossi = comproprietario("ROSSI", "MARIO");
    const int nCasa = immobile(60000, {{nRossi, 1, 1, DirittoPienaProprieta}});
    // The party gets 90.000 against an entitlement of 100.000, so the difference of 10.000 is to
    // be received.
    const int nPartito = nodo(0, 0, nRossi, "ROSSI MARIO", 100000, 90000);
    // The inner call adds the lot and its id becomes the parent of the property. With two lots the
    // heading joins their names and each then has a part of its own; LOTTO B holds no property and
    // prints no total, but its 30.000 counts in the grand total of 90.000.
    nodo(nodo(nPartito, 1, 0, "LOTTO A", 0, 60000), 2, nCasa, "Casa", 0, 60000);
    nodo(nPartito, 1, 0, "LOTTO B", 0, 30000);
    const QString cTesto = lotti(Resa::PDF);
    EXPECT_EQ(cTesto,
              "6. FORMAZIONE DEI LOTTI DI DIVISIONE\n"
              "LOTTO A E LOTTO B\n"
              "Da assegnare a ROSSI MARIO avente diritto ad un valore stimato in\t€\u00A0100.000,00\n"
              "LOTTO A\n\n"
              "\nImmobile di cui al punto 2.1\n\n"
              " - Valore globale\t€\u00A060.000,00\n"
              "Totale lotto      \t€\u00A060.000,00\n"
              "\nLOTTO B\n\n"
              "Totale generale      \t€\u00A090.000,00\n"
              "Conguaglio da ricevere      \t€\u00A010.000,00\n"
              "\tROSSI MARIO\n"
              "\tFirma per accettazione\n");
    // A party gone from the practice is left out.
    m = {};
    c->nCapitolo = 5;
    // Lifting the range lets First() reach the first row of the whole table. Only the party's own
    // row is deleted: its nodes stay in LOTTI and must be passed over, leaving the chapter's
    // heading alone.
    p.ClientDataSetSOGGETTI.CancelRange();
    p.ClientDataSetSOGGETTI.First();
    p.ClientDataSetSOGGETTI.Delete();
    EXPECT_EQ(lotti(Resa::PDF), "6. FORMAZIONE DEI LOTTI DI DIVISIONE\n");
}

TEST_F(CapitoliLottiTest, DetailedPropertiesAndAHeadingPerPartyOnItsOwnPage)
{
    opzioneStampa("LOTTODETTAGLIATO", true);
    opzioneStampa("SALTOPAGINALOTTO", true);
    const int nRossi = comproprietario("ROSSI", "MARIO");
    const int nVerdi = comproprietario("VERDI", "LUCA");
    const int nCasa = immobile(50000, {{nRossi, 1, 1, DirittoPienaProprieta}});
    // Completes the property just added, which is still the current row; the detailed form prints
    // these fields where the short form gives just the reference to the point.
    edit(p.ClientDataSetIMMOBILI, {{"DESCRIZIONE", "Villetta"},
                                   {"UBICAZIONE", "Via Roma"},
                                   {"NCIVICO", "3"},
                                   {"RENDITA", 500.0}});
    // Party, lot and property in one nested call, the innermost one adding the party. The
    // entitlement is 0 for both parties, so the sentence "Da assegnare" is left out.
    nodo(nodo(nodo(0, 0, nRossi, "ROSSI MARIO", 0, 50000), 1, 0, "LOTTO 1", 0, 50000), 2, nCasa,
         "Casa", 0, 50000);
    nodo(nodo(0, 0, nVerdi, "VERDI LUCA", 0, 0), 1, 0, "LOTTO 2", 0, 0);
    const QString cTesto = lotti(Resa::PDF);
    // The headings of the share values come first in the list, so the last two are taken.
    EXPECT_EQ(titoli().mid(titoli().size() - 2),
              (QStringList{"6.1. FORMAZIONE DEI LOTTI DI DIVISIONE - LOTTO 1",
                           "6.2. FORMAZIONE DEI LOTTI DI DIVISIONE - LOTTO 2"}));
    EXPECT_EQ(cTesto.left(cTesto.indexOf(" - Valore globale")),
              "6.1. FORMAZIONE DEI LOTTI DI DIVISIONE - LOTTO 1\n"
              "\n1) Immobile di cui al punto 2.1 sito in Lucca (LU), Via Roma n. 3\n\n"
              "DESCRIZIONE\n\r\nVilletta\n\n"
              "DATI CATASTALI\n\n"
              "Catasto Fabbricati, foglio 1, particella 2, rendita catastale €\u00A0500,00, per una "
              "quota pari a 1/1 della piena proprietà\n\n");
    // A later party's lot starts on a new page; without share no "Da assegnare".
    EXPECT_TRUE(cTesto.contains("\f6.2. FORMAZIONE DEI LOTTI DI DIVISIONE - LOTTO 2\n"
                                "Nessun conguaglio      \t----------------\n"));
}

TEST_F(CapitoliLottiTest, NoChaptersOutsideADivisionProject)
{
    // Replaces the division set up in SetUp with another kind of contract; neither chapter may
    // then write anything, not even a heading.
    dati({{"TIPOCONTRATTO", 1}});
    CapitoliQuoteLotti(m, *c);
    EXPECT_TRUE(m.Vuoto());
}

} // namespace
