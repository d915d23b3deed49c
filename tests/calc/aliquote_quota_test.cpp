/*
 * Feeds hand-built shares to ValutaQuota and compares the taxable amount, the rates and the deal's
 * flags with tables of expected results. Each test fills a QuotaDaValutare, passes it with a
 * FlagNegozio that the call both reads and updates, and checks the returned ValutazioneQuota. The
 * first three tests hold the declared value at 100000, so that the rates, the refusals and the
 * split between kinds of transferor stand out. The last varies the value itself, and so needs the
 * age bands written by its fixture and a global rounding setting.
 */
#include "calc/aliquote_quota.h"

#include "common/global_settings.h"
#include "practice/texts/testi_fiscali.h"
#include "tabelle_sandbox.h"

namespace
{

// Flags, as letters: f fixed-50, a farmer, s no requirements (the row loses
// its relief); l is an input, a luxury dwelling seen before the row.
struct Caso {
    // Kind of contract: 1 is a sale, 2 a sale subject to VAT, 3 a donation.
    int tipo;
    QDate data;
    // The typology and the reliefs are held by reference, so the strings a row names must outlive
    // the table.
    const QString &tipologia;
    const QString &immobile, &soggetto; // reliefs
    // Transferors who are natural persons, then the others. In an instrumental sale of 2015 the
    // former give 9 % registration with fixed 50s, the latter a fixed 200 with 3 % and 1 %.
    int nat, altri;
    // In the order VAT, registration, mortgage, cadastral. Values below 1 are rates and 50, 168
    // and 200 are fixed amounts: {0, 200, 0.03, 0.01} is no VAT, 200 of registration, then 3 % and
    // 1 %.
    Aliquote atteso;
    // A missing f, a or s is checked too: the matching flag must stay false.
    const char *flag;
};

// The dates fall under different rules: agricultural land sold without relief pays 15 % on k2013
// and 12 % on k2015, and the fixed amount of 168 on k2013 is 200 or 50 on k2015.
const QDate k2013{2013, 5, 5}, k2015{2015, 3, 10}, k2016{2016, 2, 1};

TEST(ValutaQuota, EveryRowOfTheTables)
{
    // One object for every row without a relief in a column. It is declared before the table
    // because the rows keep references to it.
    const QString no;
    const QString &ABI = TipologiaAbitativo, &PER = TipologiaPertinenza, &LUS = TipologiaLusso;
    const QString &STR = TipologiaStrumentale, &TUP = TipologiaStrumentaleTupini;
    const QString &AGR = TipologiaTerrenoAgricolo, &EDI = TipologiaTerrenoEdificabile,
                  &ALT = TipologiaAltriTerreni;
    const QString &PC = AgevolazionePrimaCasa, &CUL = AgevolazioneCulturaleVincolato,
                  &ERP = AgevolazioneEdiliziaResidenziale, &PDR = AgevolazionePianiRecupero,
                  &VIN = AgevolazioneVincoloPaesaggistico;
    const QString &REQ = RequisitiPrimaCasa, &CD = ImprenditoreAgricoloColtivatore,
                  &CDA = ColtivatoreConAgevolazioni, &NCD = ImprenditoreAgricoloNonColtivatore,
                  &CDS = ColtivatoreSenzaAgevolazioni, &GIO = GiovaneImprenditoreAgricolo;
    // Neighbouring dates pin the days on which the rules change: ordinary VAT is 21 % on 30
    // September 2013 and 22 % on 1 October, and a dwelling lacking the requirements pays 7 % on 31
    // December 2013 and 9 % the day after. Lacking them raises s in sales without VAT and in
    // donations, but not in the VAT sale, which just moves from 4 % to 10 %.
    const Caso casi[] = {
        // Sales subject to VAT.
        {2, k2015, ABI, PC, REQ, 1, 0, {0.04, 200, 200, 200}, ""},
        {2, {2013, 9, 30}, ABI, PC, REQ, 1, 0, {0.21, 168, 168, 168}, "l"},
        {2, k2015, PER, no, no, 1, 0, {0.10, 200, 200, 200}, ""},
        {2, k2015, ABI, PC, no, 1, 0, {0.10, 200, 200, 200}, ""},
        {2, {2011, 9, 16}, LUS, no, no, 1, 0, {0.20, 168, 168, 168}, ""},
        {2, {2013, 10, 1}, STR, no, no, 0, 1, {0.22, 168, 0.03, 0.01}, ""},
        {2, {2014, 1, 1}, TUP, no, no, 0, 1, {0.10, 200, 0.03, 0.01}, ""},
        {2, k2016, AGR, no, no, 1, 0, {0.22, 200, 200, 200}, ""},
        // Residential, sales and donations.
        {3, k2015, ABI, PC, REQ, 1, 0, {0, 0.02, 200, 200}, ""},
        {1, k2015, ABI, PC, REQ, 1, 0, {0, 0.02, 50, 50}, "f"},
        {1, k2013, PER, PC, REQ, 1, 0, {0, 0.03, 168, 168}, ""},
        {1, {2014, 1, 1}, ABI, PC, no, 1, 0, {0, 0.09, 50, 50}, "fs"},
        {3, k2015, ABI, PC, no, 1, 0, {0, 0.09, 0.02, 0.01}, "s"},
        {1, {2013, 12, 31}, ABI, PC, no, 1, 0, {0, 0.07, 0.02, 0.01}, "s"},
        {1, k2015, PER, no, REQ, 1, 0, {0, 0.09, 50, 50}, "f"},
        {1, k2013, ABI, CUL, no, 1, 0, {0, 0.03, 0.02, 0.01}, ""},
        {3, k2013, ABI, no, no, 1, 0, {0, 0.07, 0.02, 0.01}, ""},
        {1, k2015, LUS, PC, REQ, 1, 0, {0, 0.09, 50, 50}, "f"},
        {3, k2013, LUS, no, no, 1, 0, {0, 0.07, 0.02, 0.01}, ""},
        // Instrumental, sales and donations; no transferor at all is rated
        // as natural persons only.
        {1, k2015, STR, no, no, 2, 0, {0, 0.09, 50, 50}, "f"},
        {1, k2013, STR, no, no, 1, 0, {0, 0.07, 0.02, 0.01}, ""},
        {1, k2015, TUP, no, no, 0, 2, {0, 200, 0.03, 0.01}, ""},
        {1, k2013, STR, no, no, 0, 1, {0, 168, 0.03, 0.01}, ""},
        {3, k2015, STR, no, no, 0, 3, {0, 0.09, 0.02, 0.01}, ""},
        {1, k2015, STR, no, no, 0, 0, {0, 0.09, 50, 50}, "f"},
        // Building land.
        {1, k2015, EDI, ERP, no, 1, 0, {0, 0.09, 50, 50}, "f"},
        {3, k2015, EDI, ERP, no, 1, 0, {0, 0.01, 0.02, 0.01}, ""},
        {1, k2013, EDI, ERP, no, 1, 0, {0, 0.01, 0.03, 0.01}, ""},
        {1, k2013, EDI, PDR, no, 1, 0, {0, 168, 168, 168}, ""},
        {1, k2013, EDI, no, no, 1, 0, {0, 0.08, 0.02, 0.01}, ""},
        {1, k2013, EDI, VIN, no, 1, 0, {0, 0.03, 0.02, 0.01}, ""},
        // Agricultural land.
        {1, k2015, AGR, no, NCD, 1, 0, {0, 0.09, 50, 50}, "f"},
        {3, k2015, AGR, no, CDS, 1, 0, {0, 0.08, 0.02, 0.01}, ""},
        {3, {2020, 5, 5}, AGR, no, CDA, 1, 0, {0, 200, 0.02, 0.01}, "a"},
        {1, k2015, AGR, no, CD, 1, 0, {0, 200, 200, 0.01}, "a"},
        {1, k2013, AGR, no, CD, 1, 0, {0, 168, 168, 0.01}, ""},
        {1, k2015, AGR, no, no, 1, 0, {0, 0.12, 50, 50}, "f"},
        {1, k2016, AGR, no, GIO, 1, 0, {0, 0.15, 50, 50}, "f"},
        {1, k2013, AGR, no, no, 1, 0, {0, 0.15, 0.02, 0.01}, ""},
        {3, k2016, AGR, no, GIO, 1, 0, {0, 0.06, 0.02, 0.01}, ""},
        {1, k2015, AGR, VIN, CD, 1, 0, {0, 0.09, 50, 50}, "fa"},
        // Other land.
        {1, k2016, ALT, no, no, 1, 0, {0, 0.15, 50, 50}, "f"},
        {1, k2013, ALT, no, no, 1, 0, {0, 0.08, 0.02, 0.01}, ""},
        {3, k2016, ALT, no, no, 1, 0, {0, 0.08, 0.02, 0.01}, ""},
    };
    for (const Caso &c : casi) {
        // The checks below don't stop at a failure, so the trace has to tell which row each
        // message belongs to.
        SCOPED_TRACE(testing::Message()
                     << c.tipo << ' ' << c.data.toString(Qt::ISODate).toStdString() << ' '
                     << c.tipologia.toStdString() << " / " << c.immobile.toStdString() << " / "
                     << c.soggetto.toStdString() << ' ' << c.nat << '+' << c.altri);
        QuotaDaValutare q;
        q.nTipoContratto = c.tipo;
        q.dAtto = c.data;
        q.cTipologia = c.tipologia;
        q.cAgevolazioneImmobile = c.immobile;
        q.cAgevolazioneSoggetto = c.soggetto;
        // With the declared value in use no cadastral computation enters, so one taxable amount
        // holds for all the rows.
        q.nValoreDichiarato = 100000;
        q.lUsaValoreDichiarato = true;
        q.nNat = c.nat;
        q.nAltri = c.altri;
        // New for each row: the call writes to it, and a flag left by one row would reach the
        // next.
        FlagNegozio flag;
        const std::string_view lettere(c.flag);
        const auto ha = [&](char f) { return lettere.find(f) != std::string_view::npos; };
        // The one flag that is an input, so it must be set before the call. It turns the
        // first-home VAT of 4 % into 21 % in the row marked l.
        flag.lLussoVisto = ha('l');
        const ValutazioneQuota v = ValutaQuota(q, flag);
        EXPECT_TRUE(v.lValutata);
        EXPECT_DOUBLE_EQ(double(v.nImponibile), 100000);
        EXPECT_DOUBLE_EQ(v.aliquote.nIva, c.atteso.nIva);
        EXPECT_DOUBLE_EQ(v.aliquote.nRegistro, c.atteso.nRegistro);
        EXPECT_DOUBLE_EQ(v.aliquote.nIpotecaria, c.atteso.nIpotecaria);
        EXPECT_DOUBLE_EQ(v.aliquote.nCatastale, c.atteso.nCatastale);
        EXPECT_EQ(flag.lFisso50, ha('f'));
        EXPECT_EQ(flag.lAgricoltore, ha('a'));
        EXPECT_EQ(flag.lSenzaRequisiti, ha('s'));
        // The same letter covers the deal's flag and the share's own result, which can be compared
        // directly because each deal here has a single share.
        EXPECT_EQ(v.lSenzaAgevolazione, ha('s'));
        // No row has both kinds of transferor, so nothing may be split off for the natural
        // persons.
        EXPECT_EQ(v.nParteFisiche, 0);
    }
}

TEST(ValutaQuota, OtherTypologiesAndKindsRateNothing)
{
    // Shared by all the calls on purpose: the check after the loop proves that none of them raised
    // the fixed-50 flag.
    FlagNegozio flag;
    // Two unknown typologies with a valid kind, one of them in lower case, then two known
    // typologies with kinds outside 1 to 3: either fault alone is enough to leave the share
    // unrated.
    for (const auto &[tipo, tipologia] : {std::pair{1, QStringLiteral("CAPANNONE")},
                                          {2, QStringLiteral("immobile abitativo")},
                                          {4, TipologiaAbitativo},
                                          {0, TipologiaTerrenoAgricolo}}) {
        QuotaDaValutare q;
        q.nTipoContratto = tipo;
        q.dAtto = k2015;
        q.cTipologia = tipologia;
        q.nValoreDichiarato = 100000;
        const ValutazioneQuota v = ValutaQuota(q, flag);
        EXPECT_FALSE(v.lValutata) << tipo << ' ' << tipologia.toStdString();
        // The declared 100000 must not leak into the result of a share that was not rated.
        EXPECT_EQ(v.nImponibile, 0);
    }
    EXPECT_FALSE(flag.lFisso50);
}

TEST(ValutaQuota, MixedTransferorsSplitAnInstrumentalProperty)
{
    struct Mista {
        QDate data;
        int nat, altri;
        // The main result carries the part of the other transferors and parte that of the natural
        // persons, by head count: with 2 + 1 the first gets 100000 x 1/3 and the second 100000 x
        // 2/3.
        double imponibile, parte;
        Aliquote prima, seconda;
        // Comes from the natural persons' part, the one with the 50s, even though the main rates
        // hold a fixed 200.
        bool fisso50;
    };
    const Mista casi[] = {
        {k2015, 1, 1, 50000, 50000, {0, 200, 0.03, 0.01}, {0, 0.09, 50, 50}, true},
        {k2013, 1, 1, 50000, 50000, {0, 168, 0.03, 0.01}, {0, 0.07, 0.02, 0.01}, false},
        {k2015, 2, 1, 100000.0 / 3, 200000.0 / 3, {0, 200, 0.03, 0.01}, {0, 0.09, 50, 50}, true},
    };
    for (const Mista &c : casi) {
        SCOPED_TRACE(testing::Message() << c.nat << '+' << c.altri);
        QuotaDaValutare q;
        q.nTipoContratto = 1;
        q.dAtto = c.data;
        q.cTipologia = TipologiaStrumentale;
        q.nValoreDichiarato = 100000;
        q.nNat = c.nat;
        q.nAltri = c.altri;
        FlagNegozio flag;
        const ValutazioneQuota v = ValutaQuota(q, flag);
        // Thirds have no exact binary value, hence a tolerance. It is still far below a cent, so a
        // part rounded to 33333.33 would fail.
        EXPECT_NEAR(double(v.nImponibile), c.imponibile, 1e-9);
        EXPECT_NEAR(double(v.nParteFisiche), c.parte, 1e-9);
        EXPECT_DOUBLE_EQ(v.aliquote.nRegistro, c.prima.nRegistro);
        EXPECT_DOUBLE_EQ(v.aliquote.nIpotecaria, c.prima.nIpotecaria);
        EXPECT_DOUBLE_EQ(v.aliquote.nCatastale, c.prima.nCatastale);
        EXPECT_DOUBLE_EQ(v.aliquoteParteFisiche.nRegistro, c.seconda.nRegistro);
        EXPECT_DOUBLE_EQ(v.aliquoteParteFisiche.nIpotecaria, c.seconda.nIpotecaria);
        EXPECT_DOUBLE_EQ(v.aliquoteParteFisiche.nCatastale, c.seconda.nCatastale);
        EXPECT_EQ(flag.lFisso50, c.fisso50);
    }
}

// A suite of its own, since GoogleTest doesn't allow TEST and TEST_F under one suite name.
class ValoreQuotaTest : public TabelleSandbox
{
};

// The taxable amount: declared values aware of the share's right, and
// cadastral values of residential rows computed from the income when the
// property is recorded in full ownership.
TEST_F(ValoreQuotaTest, DeclaredAndCadastralValues)
{
    // Age from, age to, and the usufruct's percentage; bare ownership gets the rest. At 65 both
    // are worth 50 %, while age 0 falls in the first band, 95 % against 5 %.
    scriviFasce({{0, 20, 95}, {61, 70, 50}});
    struct Caso {
        int tipo;
        bool dichiarato;
        const char *catasto, *categoria;
        double rendita;
        // The share as a fraction, applied to the value computed from the income: 1000 with 1/2
        // gives 63000, or 57750 for a first home. The stored cadastral value is expected whole,
        // 777.77 even with 1/2.
        int divendo, divore;
        // The share's right reduces the value only if the property is not itself recorded in bare
        // ownership. An empty property right counts as full for a declared value, but leaves a
        // cadastral one at the stored amount.
        const char *dirittoImmobile, *dirittoQuota;
        int eta;
        bool primaCasa, euro;
        // Fractions of a cent go up: 5 % of 100000.01 is 5000.0005, expected as 5000.01.
        double atteso;
        // Expected only where a dwelling's cadastral value depends on an unknown age; the amount
        // is still computed with the band of age 0, 57750 x 95 % = 54862.50.
        bool etaMancante;
    };
    const Caso casi[] = {
        // Declared values (sale subject to VAT).
        {2, true, "CF", "A/2", 0, 1, 1, "PIENA PROPRIETA'", "USUFRUTTO", 0, false, false, 95000.01,
         false},
        {2, true, "CF", "A/2", 0, 1, 1, "", "NUDA PROPRIETA'", 0, false, false, 5000.01, false},
        {2, true, "CF", "A/2", 0, 1, 1, "NUDA PROPRIETA'", "NUDA PROPRIETA'", 0, false, false,
         100000.01, false},
        {2, true, "CF", "A/2", 0, 1, 1, "PIENA PROPRIETA'", "", 0, false, false, 100000.01, false},
        // Cadastral values (sale not subject to VAT).
        {1, false, "CF", "A/2", 1000, 1, 2, "NUDA PROPRIETA'", "", 0, false, false, 777.77, false},
        {1, false, "CF", "A/2", 1000, 1, 2, "", "", 0, false, false, 777.77, false},
        {1, false, "CF", "A/2", 1000, 1, 2, "PIENA PROPRIETA'", "PIENA PROPRIETA'", 0, true, false,
         57750.00, false},
        {1, false, "CF", "A/2", 1000, 1, 2, "PIENA PROPRIETA'", "", 0, false, false, 63000.00,
         false},
        {1, false, "CF", "A/2", 1000, 1, 2, "PIENA PROPRIETA'", "NUDA PROPRIETA'", 65, true, false,
         28875.00, false},
        {1, false, "CF", "A/2", 1000, 1, 2, "PIENA PROPRIETA'", "USUFRUTTO", 0, true, false,
         54862.50, true},
        {1, false, "CF", "X/1", 333.33, 1, 3, "PIENA PROPRIETA'", "", 0, false, false, 14699.86,
         false},
        {1, false, "CF", "X/1", 333.33, 1, 3, "PIENA PROPRIETA'", "", 0, false, true, 14700.00,
         false},
        {1, false, "CT", "A/2", 500, 1, 1, "PIENA PROPRIETA'", "USUFRUTTO", 0, false, false,
         53437.50, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.categoria << ' ' << c.dirittoImmobile << " / "
                                        << c.dirittoQuota << ' ' << c.eta);
        // A global, so it is set for every row, false included; otherwise the row rounded to
        // 14700.00 would affect those after it.
        ArrotondaImmobiliEuro = c.euro;
        QuotaDaValutare q;
        q.nTipoContratto = c.tipo;
        q.dAtto = k2015;
        q.cTipologia =
            c.catasto == std::string_view("CT") ? TipologiaPertinenza : TipologiaAbitativo;
        // The reduced first-home value needs the relief on the property and the requirements on
        // the party, so both are set together.
        q.cAgevolazioneImmobile = c.primaCasa ? AgevolazionePrimaCasa : QString();
        q.cAgevolazioneSoggetto = c.primaCasa ? RequisitiPrimaCasa : QString();
        // Two unrelated amounts, so that the result shows which source was used; the odd cent
        // brings out the rounding.
        q.nValoreDichiarato = 100000.01;
        q.nValoreCatastale = 777.77;
        q.lUsaValoreDichiarato = c.dichiarato;
        q.cCatasto = c.catasto;
        q.cCategoria = c.categoria;
        q.nRendita = c.rendita;
        q.nDivendo = c.divendo;
        q.nDivore = c.divore;
        q.cDirittoImmobile = c.dirittoImmobile;
        q.cDirittoQuota = c.dirittoQuota;
        q.nEta = c.eta;
        q.nNat = 1;
        FlagNegozio flag;
        const ValutazioneQuota v = ValutaQuota(q, flag);
        EXPECT_DOUBLE_EQ(double(v.nImponibile), c.atteso);
        EXPECT_EQ(v.lEtaMancante, c.etaMancante);
    }
}

} // namespace
