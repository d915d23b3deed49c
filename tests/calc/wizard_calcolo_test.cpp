/*
 * Checks the wizard that works out the taxes on a sale or donation, from the questions it offers
 * to the amounts, captions and help texts it shows. Most tests build a list of answers with
 * vendita or donazione, feed it through rispondi, then evaluate with ImpostaAliquote or Avanti and
 * compare the public fields and visible rows. Answers must go in question order, since each one
 * can refill, show or hide the questions after it. Expected rates sit in one table keyed by a
 * letter, so that many answer combinations can share a set. Messages raised by Avanti are read
 * back from the fixture's scripted dialog service.
 */
#include "calc/wizard_calcolo.h"

#include "common/messaggi.h"
#include "platform/ui/scripted_dialog_service.h"

#include "righe_pdf.h"

#include <gmock/gmock.h>

#include <map>
#include <vector>

using testing::ElementsAre;

namespace
{

// The answers as the lists offer them.
const QString ABIT = QStringLiteral("IMMOBILI A DESTINAZIONE ABITATIVA E PERTINENZE");
const QString LUSSO = QStringLiteral("IMMOBILI A DESTINAZIONE ABITATIVA DI LUSSO E PERTINENZE");
const QString STRUM = QStringLiteral("IMMOBILI STRUMENTALI");
const QString TAGR = QStringLiteral("TERRENI AGRICOLI");
const QString TEDI = QStringLiteral("TERRENI EDIFICABILI");
const QString TALT = QStringLiteral("ALTRI TERRENI");
const QString PRIV = QStringLiteral("PRIVATO");
const QString IMPCOS =
    QStringLiteral("IMPRESA COSTRUTTRICE O REALIZZATRICE DEI LAVORI DI RECUPERO/RISTRUTTURAZIONE");
const QString ALTIMP = QStringLiteral("ALTRE IMPRESE");
// Sellers of land are offered this plain company answer, while sellers of buildings choose between
// IMPCOS and ALTIMP. Buyers of anything but agricultural land get it too, so the same text can
// answer two questions.
const QString IMP = QStringLiteral("IMPRESA");
const QString CD = QStringLiteral("COLTIVATORE DIRETTO");
const QString IAP = QStringLiteral("IMPRENDITORE AGRICOLO PROFESSIONALE");
// The last entry of GRADI has the same text, so an answer means something only together with its
// Domanda.
const QString ASOG = QStringLiteral("ALTRO SOGGETTO");
const QString ENTRO =
    QStringLiteral("VENDITA EFFETTUATA ENTRO 5 ANNI DALLA DATA DI ULTIMAZIONE DEI LAVORI");
const QString DOPO =
    QStringLiteral("VENDITA EFFETTUATA DOPO 5 ANNI DALLA DATA DI ULTIMAZIONE DEI LAVORI");
const QString OPZ = QStringLiteral("PRESENZA OPZIONE PER REGIME I.V.A.");
const QString NOOPZ = QStringLiteral("ASSENZA OPZIONE PER REGIME I.V.A.");
const QString NESSUNA = QStringLiteral("NESSUNA AGEVOLAZIONE");
const QString PC = QStringLiteral("PRIMA CASA");
const QString PPC = QStringLiteral("PICCOLA PROPRIETÀ CONTADINA");
const QString TUP = QStringLiteral("FABBRICATI AVENTI REQUISITI \"TUPINI\" O RISTRUTTURATI");
const QString DONAZIONE = QStringLiteral("DONAZIONE");
// The order is part of the test: donazione picks an entry by index, and the list offered for
// Parentela is compared with this one element by element.
const QStringList GRADI = {
    QStringLiteral("CONIUGE O PARENTE IN LINEA RETTA"), QStringLiteral("FRATELLO O SORELLA"),
    QStringLiteral("ALTRO PARENTE FINO AL 4° GRADO, AFFINE IN LINEA RETTA O COLLATERALE FINO AL "
                   "3° GRADO"),
    QStringLiteral("ALTRO SOGGETTO")};

using Risposte = std::vector<std::pair<Domanda, QString>>;

// Answers in the order given, each one picked from the list its question
// offers at that moment.
void rispondi(WizardCalcolo &w, const Risposte &risposte)
{
    // A failed ASSERT leaves only this function, not the test that called it, so the caller goes
    // on with a half-answered wizard and may report further failures. The first one reported is
    // the one to look at. The visibility check comes first because a hidden question would
    // otherwise show up merely as a text missing from an empty list.
    for (const auto &[d, testo] : risposte) {
        ASSERT_TRUE(w.Visibile(d)) << testo.toStdString();
        ASSERT_TRUE(w.Rispondi(d, testo))
            << testo.toStdString() << " not among " << w.Voci(d).join(", ").toStdString();
    }
}

// Builds the answers for a sale. The deed itself is left out because a new wizard already stands
// at COMPRAVENDITA, so a wizard switched to a donation must be switched back before these answers
// fit.
Risposte vendita(const QString &beni, const QString &cedente, const QString &cessionario,
                 const QString &agevolazioni, const QString &ultimazione = {},
                 const QString &regime = {})
{
    // Goods come before the seller because choosing goods refills the seller list and clears its
    // answer. The seller in turn decides whether the completion and regime questions are visible
    // at all.
    Risposte r{{Domanda::Beni, beni}, {Domanda::Cedente, cedente}};
    // An empty argument means the question is not put, which is needed for sellers who are not
    // asked it: rispondi would fail on the hidden question.
    if (!ultimazione.isEmpty())
        r.push_back({Domanda::Ultimazione, ultimazione});
    // The regime follows the completion because a builder is asked for it only after answering
    // DOPO.
    if (!regime.isEmpty())
        r.push_back({Domanda::Regime, regime});
    r.push_back({Domanda::Cessionario, cessionario});
    // Leaving the relief out lets a test read the list on offer, or evaluate with that question
    // unanswered.
    if (!agevolazioni.isEmpty())
        r.push_back({Domanda::Agevolazioni, agevolazioni});
    return r;
}

// Builds the answers for a donation; grado indexes GRADI unchecked and must be 0 to 3. Unlike
// vendita, it passes on an empty relief as an answer instead of dropping it.
Risposte donazione(int grado, const QString &agevolazioni)
{
    // The deed goes first, since the kinship question is visible only for a donation.
    return {{Domanda::Atto, DONAZIONE},
            {Domanda::Parentela, GRADI[grado]},
            {Domanda::Agevolazioni, agevolazioni}};
}

// What a rate set gives the second page: rates and minimums, stamp and
// transcription, and the rows shown, each letter a row (Donation, Vat,
// Registration, Ipotecaria, Catastale, Bollo, Trascrizione) and a "%"
// after a row that shows its rate.
struct Atteso {
    // The sets are filled by position, so the order of these fields must match the rows of
    // kAttesi. Rates are percentages: a registro of 9 on a value of 200,000 gives 18,000. The
    // donation rate and tax-free amount are missing here because they depend on the kinship and
    // not on the set; each test case carries them.
    double registro, ipotecaria, catastale, iva;
    double minRegistro, minIpotecaria, minCatastale, bollo, trascrizione;
    const char *righe;
};
// Where a rate is 0 but the row is shown, the minimum is the amount due: set C shows R without "%"
// and charges 200. Sets F and H differ only in the VAT rate and its row, which is why a sale
// meeting the rules of both ends up as F.
const std::map<char, Atteso> kAttesi = {
    {'A', {2, 0, 0, 0, 1000, 50, 50, 0, 0, "R%IC"}},
    {'B', {9, 0, 0, 0, 1000, 50, 50, 0, 0, "R%IC"}},
    {'C', {0, 0, 0, 4, 200, 200, 200, 230, 90, "V%RICBT"}},
    {'D', {0, 0, 0, 10, 200, 200, 200, 230, 90, "V%RICBT"}},
    {'E', {0, 0, 0, 22, 200, 200, 200, 230, 90, "V%RICBT"}},
    {'F', {0, 3, 1, 22, 200, 200, 200, 230, 90, "V%RI%C%BT"}},
    {'G', {0, 3, 1, 10, 200, 200, 200, 230, 90, "V%RI%C%BT"}},
    {'H', {0, 3, 1, 0, 200, 200, 200, 230, 90, "RI%C%BT"}},
    {'J', {15, 0, 0, 0, 1000, 50, 50, 0, 0, "R%IC"}},
    {'K', {0, 0, 1, 0, 200, 200, 200, 0, 90, "RIC%T"}},
    {'L', {0, 0, 0, 0, 0, 200, 200, 230, 90, "D%ICBT"}},
    {'M', {0, 2, 1, 0, 0, 200, 200, 230, 90, "D%I%C%BT"}},
};

// Turns the visible rows into the notation of Atteso::righe, so that one string comparison catches
// a missing row, an extra row and a wrongly shown or hidden rate.
std::string righeMostrate(const WizardCalcolo &w)
{
    // The letters stand in the order of the RigaImposta values, as i indexes both. A row added or
    // moved in the enum needs the same change here; the order is pinned by
    // CaptionsOfTheQuestionsAndRows.
    const char lettere[] = "DVRICBT";
    std::string righe;
    for (int i = 0; i < kNumeroRighe; ++i) {
        const auto r = RigaImposta(i);
        if (!w.RigaVisibile(r))
            continue;
        // The rate is asked about only for a visible row, so a "%" always follows its own letter.
        righe += lettere[i];
        if (w.AliquotaVisibile(r))
            righe += '%';
    }
    return righe;
}

// Gives each test a dialog service of its own, so messages from one test cannot be read by
// another.
class WizardTest : public ::testing::Test
{
protected:
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi because it is built from it: members are constructed in order and
    // destroyed in reverse, so the service outlives its guard.
    platform::ScopedDialogService guardia{dialoghi};
};

// Goes through the sale rules by number and the donation sets by letter, checking rates, minimums,
// fixed amounts and visible rows before any taxable value comes in.
TEST_F(WizardTest, EveryRuleAndDonationSetGivesItsRatesAndRows)
{
    // The two donation figures default to 0, so each sale case also checks that no donation rate
    // or tax-free amount is set.
    struct Caso {
        const char *nome;
        Risposte risposte;
        char insieme;
        double aliquotaDonazione = 0, franchigia = 0;
    };
    const Caso casi[] = {
        {"1", vendita(ABIT, PRIV, PRIV, PC), 'A'},
        {"2", vendita(ABIT, PRIV, PRIV, NESSUNA), 'B'},
        {"2 without relief", vendita(ABIT, PRIV, IMP, {}), 'B'},
        {"3", vendita(LUSSO, PRIV, PRIV, NESSUNA), 'B'},
        {"4", vendita(ABIT, IMPCOS, PRIV, PC, DOPO, NOOPZ), 'A'},
        {"5", vendita(ABIT, IMPCOS, IMP, NESSUNA, DOPO, NOOPZ), 'B'},
        {"6", vendita(LUSSO, IMPCOS, PRIV, NESSUNA, DOPO, NOOPZ), 'B'},
        {"7", vendita(ABIT, IMPCOS, PRIV, PC, ENTRO), 'C'},
        {"8", vendita(ABIT, IMPCOS, PRIV, PC, DOPO, OPZ), 'C'},
        {"9", vendita(ABIT, IMPCOS, IMP, NESSUNA, ENTRO), 'D'},
        {"10", vendita(ABIT, IMPCOS, PRIV, NESSUNA, DOPO, OPZ), 'D'},
        {"11", vendita(ABIT, ALTIMP, PRIV, NESSUNA), 'B'},
        {"12", vendita(LUSSO, ALTIMP, PRIV, NESSUNA), 'B'},
        {"13", vendita(ABIT, ALTIMP, PRIV, PC), 'A'},
        {"14", vendita(ABIT, ALTIMP, IMP, NESSUNA), 'B'},
        {"15", vendita(LUSSO, ALTIMP, IMP, NESSUNA), 'B'},
        {"16", vendita(LUSSO, IMPCOS, PRIV, NESSUNA, ENTRO), 'E'},
        {"17", vendita(LUSSO, IMPCOS, IMP, NESSUNA, DOPO, OPZ), 'E'},
        {"18", vendita(STRUM, PRIV, IMP, NESSUNA), 'B'},
        {"19", vendita(STRUM, IMPCOS, IMP, NESSUNA, ENTRO), 'F'},
        {"20", vendita(STRUM, IMPCOS, IMP, TUP, ENTRO), 'G'},
        {"21", vendita(STRUM, IMPCOS, PRIV, NESSUNA, DOPO, OPZ), 'F'},
        {"22", vendita(STRUM, IMPCOS, IMP, TUP, DOPO, OPZ), 'G'},
        // The regime left unanswered: rule 23 alone.
        {"23", vendita(STRUM, ALTIMP, IMP, NESSUNA), 'H'},
        // Rule 23 holds too; the later set adds its fields.
        {"24", vendita(STRUM, ALTIMP, IMP, NESSUNA, {}, OPZ), 'F'},
        {"25", vendita(STRUM, ALTIMP, IMP, TUP, {}, OPZ), 'G'},
        {"26", vendita(STRUM, IMPCOS, IMP, NESSUNA, DOPO, NOOPZ), 'H'},
        {"27", vendita(STRUM, ALTIMP, PRIV, NESSUNA, {}, NOOPZ), 'H'},
        {"28", vendita(TEDI, PRIV, PRIV, NESSUNA), 'B'},
        {"29 private", vendita(TALT, PRIV, PRIV, NESSUNA), 'B'},
        {"29 company", vendita(TALT, IMP, IMP, NESSUNA), 'B'},
        {"30", vendita(TEDI, IMP, IMP, NESSUNA), 'E'},
        {"31", vendita(TAGR, PRIV, ASOG, NESSUNA), 'J'},
        {"32", vendita(TAGR, IMP, CD, NESSUNA), 'B'},
        {"33", vendita(TAGR, PRIV, IAP, PPC), 'K'},
        {"L spouse", donazione(0, PC), 'L', 4, 1000000},
        {"M spouse", donazione(0, NESSUNA), 'M', 4, 1000000},
        {"M brother", donazione(1, NESSUNA), 'M', 6, 100000},
        {"M relative", donazione(2, NESSUNA), 'M', 6, 0},
        {"L other", donazione(3, PC), 'L', 8, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new wizard for each case keeps answers from carrying over, while the tracing line
        // above names the case in any failure.
        WizardCalcolo w;
        rispondi(w, c.risposte);
        // Rates left over from an earlier evaluation are reset first.
        w.nAliquotaIVA = 99;
        // Preset to a value that no case expects, so the checks below fail if the evaluation
        // leaves the field alone.
        w.nImportoRegistro = 99;
        // Called directly and not through Avanti, which refuses to go on while an answer is
        // missing. Case 23 leaves the regime open, and Avanti would stop there with a message.
        w.ImpostaAliquote();
        // A letter missing from the table throws here instead of comparing against an empty set.
        const Atteso &a = kAttesi.at(c.insieme);
        EXPECT_EQ(w.nAliquotaRegistro, a.registro);
        EXPECT_EQ(w.nAliquotaIpotecaria, a.ipotecaria);
        EXPECT_EQ(w.nAliquotaCatastale, a.catastale);
        EXPECT_EQ(w.nAliquotaIVA, a.iva);
        EXPECT_EQ(w.nMinimoRegistro, a.minRegistro);
        EXPECT_EQ(w.nMinimoIpotecaria, a.minIpotecaria);
        EXPECT_EQ(w.nMinimoCatastale, a.minCatastale);
        EXPECT_EQ(w.nImportoBollo, a.bollo);
        EXPECT_EQ(w.nImportoTrascrizione, a.trascrizione);
        EXPECT_EQ(w.nAliquotaDonazione, c.aliquotaDonazione);
        EXPECT_EQ(w.nImportoFranchigia, c.franchigia);
        // The evaluation clears the amount even where the set has a minimum of 1,000; minimums
        // come in when the amounts are worked out.
        EXPECT_EQ(w.nImportoRegistro, 0);
        EXPECT_EQ(righeMostrate(w), a.righe);
    }
}

// Follows whole cases from the answers to the total. For the first home, 2% of 40,000 is 800,
// which the minimum raises to 1,000; with 50 and 50 the total is 1,100. For a donation to a child,
// 4% applies to the 200,000 above the tax-free 1,000,000, giving 8,000, while the 2% and 1% of the
// other two taxes apply to the whole 1,200,000.
TEST_F(WizardTest, TheAmountsOfTheWorkedCases)
{
    struct Caso {
        const char *nome;
        Risposte risposte;
        double imponibile;
        // Listed in the order of RigaImposta, because the rows are collected in that order and
        // compared as sequences.
        std::vector<std::pair<RigaImposta, double>> importi; // the rows shown
        double totale;
    };
    using R = RigaImposta;
    const Caso casi[] = {
        {"first home from a private seller",
         vendita(ABIT, PRIV, PRIV, PC),
         40000,
         {{R::Registro, 1000}, {R::Ipotecaria, 50}, {R::Catastale, 50}},
         1100},
        {"from the builder within five years",
         vendita(ABIT, IMPCOS, PRIV, PC, ENTRO),
         100000,
         {{R::IVA, 4000},
          {R::Registro, 200},
          {R::Ipotecaria, 200},
          {R::Catastale, 200},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         4920},
        {"instrumental from another company with the option",
         vendita(STRUM, ALTIMP, IMP, NESSUNA, {}, OPZ),
         100000,
         {{R::IVA, 22000},
          {R::Registro, 200},
          {R::Ipotecaria, 3000},
          {R::Catastale, 1000},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         26520},
        {"agricultural land to another party",
         vendita(TAGR, PRIV, ASOG, NESSUNA),
         5000,
         {{R::Registro, 1000}, {R::Ipotecaria, 50}, {R::Catastale, 50}},
         1100},
        {"donation to a child, first home",
         donazione(0, PC),
         1200000,
         {{R::Donazione, 8000},
          {R::Ipotecaria, 200},
          {R::Catastale, 200},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         8720},
        {"donation to a child",
         donazione(0, NESSUNA),
         1200000,
         {{R::Donazione, 8000},
          {R::Ipotecaria, 24000},
          {R::Catastale, 12000},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         44320},
        {"donation to a brother within the tax-free amount",
         donazione(1, NESSUNA),
         100000,
         {{R::Donazione, 0},
          {R::Ipotecaria, 2000},
          {R::Catastale, 1000},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         3320},
        // Unrounded, the rows would add up to 3,220.005 and show 3,220.01.
        {"each row to the cent before the total",
         vendita(STRUM, ALTIMP, IMP, NESSUNA, {}, OPZ),
         10000.02,
         {{R::IVA, 2200},
          {R::Registro, 200},
          {R::Ipotecaria, 300},
          {R::Catastale, 200},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         3220},
        {"VAT to the cent",
         vendita(ABIT, IMPCOS, IMP, NESSUNA, ENTRO),
         1234.55,
         {{R::IVA, 123.46},
          {R::Registro, 200},
          {R::Ipotecaria, 200},
          {R::Catastale, 200},
          {R::Bollo, 230},
          {R::Trascrizione, 90}},
         1043.46},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        WizardCalcolo w;
        rispondi(w, c.risposte);
        // Avanti evaluates the rates and fixes the visible rows; the value set next is then worked
        // out against them. Being in the test body, this ASSERT ends the whole test, later cases
        // included.
        ASSERT_TRUE(w.Avanti());
        w.SetImponibile(c.imponibile);
        std::vector<std::pair<RigaImposta, double>> mostrati;
        for (int i = 0; i < kNumeroRighe; ++i)
            if (w.RigaVisibile(RigaImposta(i)))
                mostrati.push_back({RigaImposta(i), w.Importo(RigaImposta(i))});
        // The comparison of doubles has no tolerance, so each row must already be rounded: 22% of
        // 10,000.02 is 2,200.0044 and has to come back as 2,200. A visible row missing from the
        // list fails as well.
        EXPECT_EQ(mostrati, c.importi);
        // The total adds the rounded rows. In the last case 10% of 1,234.55 is 123.455, shown as
        // 123.46, and with 600 of fixed taxes, 230 and 90 it makes 1,043.46.
        EXPECT_EQ(w.Totale(), c.totale);
    }
}

// Uses one wizard and changes only the taxable value, without another Avanti, to show that amounts
// and total follow each call of SetImponibile.
TEST_F(WizardTest, ANewTaxableValueRecomputesAtOnceAndTheMinimumHolds)
{
    WizardCalcolo w;
    rispondi(w, vendita(ABIT, PRIV, PRIV, NESSUNA));
    ASSERT_TRUE(w.Avanti());
    EXPECT_EQ(w.Importo(RigaImposta::Registro), 1000) << "the minimum before any value";
    // The 1,000 minimum plus the two fixed amounts of 50.
    EXPECT_EQ(w.Totale(), 1100);
    w.SetImponibile(200000);
    EXPECT_EQ(w.Importo(RigaImposta::Registro), 18000);
    EXPECT_EQ(w.Totale(), 18100);
    // 9% of 10,000 is 900, under the minimum. Going down from 200,000 also shows that the earlier
    // 18,000 is not kept.
    w.SetImponibile(10000);
    EXPECT_EQ(w.Importo(RigaImposta::Registro), 1000);
}

TEST(ImpostaDonazione, WholeEurosHalvesToEvenNothingBelowOne)
{
    const struct {
        double imponibile, franchigia, aliquota;
        std::int64_t imposta;
    } casi[] = {
        {1200000, 1000000, 4, 8000},
        {100000, 100000, 6, 0},
        {50000, 100000, 6, 0}, // below the tax-free amount
        {62.5, 0, 4, 2},       // 2.5
        {37.5, 0, 4, 2},       // 1.5
        {87.5, 0, 4, 4},       // 3.5
        {20, 0, 4, 0},         // 0.8
        {25, 0, 4, 1},
        {100025, 100000, 6, 2}, // 1.5 above the tax-free amount
        // Beyond a 32-bit whole number.
        {999999999999.99, 0, 8, 80000000000},
    };
    for (const auto &c : casi)
        EXPECT_EQ(ImpostaDonazione(c.imponibile, c.franchigia, c.aliquota), c.imposta)
            << c.imponibile << " " << c.aliquota;
}

// One wizard runs through the whole test, so each block starts from the answers left by the one
// before and the order of the blocks matters.
TEST_F(WizardTest, TheListsFollowTheAnswers)
{
    WizardCalcolo w;
    EXPECT_EQ(w.Risposta(Domanda::Atto), "COMPRAVENDITA");
    EXPECT_EQ(w.Voci(Domanda::Atto), QStringList({"COMPRAVENDITA", "DONAZIONE"}));
    EXPECT_EQ(w.Voci(Domanda::Beni), QStringList({ABIT, LUSSO, STRUM, TAGR, TEDI, TALT}));
    EXPECT_EQ(w.Voci(Domanda::Parentela), GRADI);
    // Captures the wizard by reference and asks it anew at each call, so the same lambda serves
    // before and after the deed changes. The result is in the order of Domanda.
    const auto visibili = [&w] {
        std::vector<Domanda> v;
        for (int i = 0; i < kNumeroDomande; ++i)
            if (w.Visibile(Domanda(i)))
                v.push_back(Domanda(i));
        return v;
    };
    // The completion and regime questions stay hidden until a seller is chosen who needs them.
    EXPECT_THAT(visibili(), ElementsAre(Domanda::Atto, Domanda::Beni, Domanda::Cedente,
                                        Domanda::Cessionario, Domanda::Agevolazioni));

    const struct {
        QString beni;
        QStringList cedenti, cessionari;
    } beni[] = {{ABIT, {PRIV, IMPCOS, ALTIMP}, {PRIV, IMP}},
                {LUSSO, {PRIV, IMPCOS, ALTIMP}, {PRIV, IMP}},
                {STRUM, {PRIV, IMPCOS, ALTIMP}, {PRIV, IMP}},
                {TAGR, {PRIV, IMP}, {CD, IAP, ASOG}},
                {TEDI, {PRIV, IMP}, {PRIV, IMP}},
                {TALT, {PRIV, IMP}, {PRIV, IMP}}};
    for (const auto &b : beni) {
        // The new goods must refill both lists on the same wizard, so entries left from the
        // previous goods would show up here.
        ASSERT_TRUE(w.Rispondi(Domanda::Beni, b.beni));
        EXPECT_EQ(w.Voci(Domanda::Cedente), b.cedenti) << b.beni.toStdString();
        EXPECT_EQ(w.Voci(Domanda::Cessionario), b.cessionari) << b.beni.toStdString();
    }

    // A builder is asked when the works were completed, and after five
    // years whether it opts for VAT.
    rispondi(w, {{Domanda::Beni, ABIT}, {Domanda::Cedente, IMPCOS}});
    EXPECT_TRUE(w.Visibile(Domanda::Ultimazione));
    EXPECT_EQ(w.Voci(Domanda::Ultimazione), QStringList({ENTRO, DOPO}));
    EXPECT_FALSE(w.Visibile(Domanda::Regime));
    rispondi(w, {{Domanda::Ultimazione, DOPO}});
    EXPECT_TRUE(w.Visibile(Domanda::Regime));
    EXPECT_EQ(w.Voci(Domanda::Regime), QStringList({OPZ, NOOPZ}));
    rispondi(w, {{Domanda::Ultimazione, ENTRO}});
    EXPECT_FALSE(w.Visibile(Domanda::Regime));
    // Hiding a question also empties its list, so Rispondi has nothing to match an old choice
    // against.
    EXPECT_TRUE(w.Voci(Domanda::Regime).isEmpty());

    // Another company selling an instrumental property is asked too.
    rispondi(w, {{Domanda::Beni, STRUM}, {Domanda::Cedente, ALTIMP}});
    // Only the builder is asked about completion; for ALTIMP the regime question depends on the
    // goods being STRUM.
    EXPECT_FALSE(w.Visibile(Domanda::Ultimazione));
    EXPECT_TRUE(w.Voci(Domanda::Ultimazione).isEmpty());
    EXPECT_TRUE(w.Visibile(Domanda::Regime));
    EXPECT_EQ(w.Voci(Domanda::Regime), QStringList({OPZ, NOOPZ}));
    rispondi(w, {{Domanda::Cedente, PRIV}});
    EXPECT_FALSE(w.Visibile(Domanda::Regime));

    // A donation asks only the kinship and the reliefs.
    ASSERT_TRUE(w.Rispondi(Domanda::Atto, DONAZIONE));
    EXPECT_THAT(visibili(), ElementsAre(Domanda::Atto, Domanda::Parentela, Domanda::Agevolazioni));
    EXPECT_EQ(w.Voci(Domanda::Agevolazioni), QStringList({NESSUNA, PC}));
    ASSERT_TRUE(w.Rispondi(Domanda::Atto, QStringLiteral("COMPRAVENDITA")));
    EXPECT_THAT(visibili(), ElementsAre(Domanda::Atto, Domanda::Beni, Domanda::Cedente,
                                        Domanda::Cessionario, Domanda::Agevolazioni));
}

// Reads the relief list without answering it. PC needs a dwelling and a private buyer, and PPC
// needs agricultural land and a farmer. TUP needs an instrumental property whose sale falls under
// VAT, either within five years of completion or by the option. NESSUNA is offered in each case,
// alone when no condition holds.
TEST_F(WizardTest, TheReliefsFollowGoodsBuyerRegimeAndCompletion)
{
    const struct {
        const char *nome;
        Risposte risposte;
        QStringList agevolazioni;
    } casi[] = {
        {"dwelling to a private buyer", vendita(ABIT, PRIV, PRIV, {}), {NESSUNA, PC}},
        {"dwelling to a company", vendita(ABIT, PRIV, IMP, {}), {NESSUNA}},
        {"luxury dwelling", vendita(LUSSO, PRIV, PRIV, {}), {NESSUNA}},
        {"land to a farmer", vendita(TAGR, PRIV, CD, {}), {NESSUNA, PPC}},
        {"land to a professional farmer", vendita(TAGR, IMP, IAP, {}), {NESSUNA, PPC}},
        {"land to another party", vendita(TAGR, IMP, ASOG, {}), {NESSUNA}},
        {"instrumental within five years", vendita(STRUM, IMPCOS, IMP, {}, ENTRO), {NESSUNA, TUP}},
        {"instrumental with the option", vendita(STRUM, ALTIMP, IMP, {}, {}, OPZ), {NESSUNA, TUP}},
        {"instrumental without the option",
         vendita(STRUM, IMPCOS, IMP, {}, DOPO, NOOPZ),
         {NESSUNA}},
        {"instrumental from a private seller", vendita(STRUM, PRIV, IMP, {}), {NESSUNA}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        WizardCalcolo w;
        rispondi(w, c.risposte);
        EXPECT_EQ(w.Voci(Domanda::Agevolazioni), c.agevolazioni);
    }
}

// Separates two effects of a new answer: lists that are refilled lose their answers, and lists
// that are left alone keep them.
TEST_F(WizardTest, AnEmptiedListClearsItsAnswerAndWhatDependsOnIt)
{
    WizardCalcolo w;
    rispondi(w, vendita(ABIT, IMPCOS, PRIV, PC, DOPO, OPZ));
    // Another kind of goods refills the sellers and buyers: their answers
    // go, and with the seller the completion and the regime.
    ASSERT_TRUE(w.Rispondi(Domanda::Beni, LUSSO));
    // ABIT and LUSSO offer the same sellers and buyers, so the old answers would still be found in
    // the new lists. They go because the lists were refilled, not because the texts no longer fit.
    for (Domanda d : {Domanda::Cedente, Domanda::Ultimazione, Domanda::Regime, Domanda::Cessionario,
                      Domanda::Agevolazioni})
        EXPECT_TRUE(w.Risposta(d).isEmpty()) << int(d);
    EXPECT_FALSE(w.Visibile(Domanda::Ultimazione));
    EXPECT_FALSE(w.Visibile(Domanda::Regime));

    // An answer outside the list changes nothing.
    rispondi(w, {{Domanda::Cedente, PRIV}});
    // CD is an answer for buyers of agricultural land and is not among the sellers. The refusal
    // must leave PRIV in place rather than clear it.
    EXPECT_FALSE(w.Rispondi(Domanda::Cedente, CD));
    EXPECT_EQ(w.Risposta(Domanda::Cedente), PRIV);

    // A change that leaves a list alone keeps its answer.
    rispondi(w, {{Domanda::Cessionario, IMP}, {Domanda::Agevolazioni, NESSUNA}});
    ASSERT_TRUE(w.Rispondi(Domanda::Atto, DONAZIONE));
    rispondi(w, {{Domanda::Parentela, GRADI[1]}});
    ASSERT_TRUE(w.Rispondi(Domanda::Atto, QStringLiteral("COMPRAVENDITA")));
    ASSERT_TRUE(w.Rispondi(Domanda::Atto, DONAZIONE));
    // The kinship list does not depend on the deed, so its answer survives the switch to a sale
    // and back.
    EXPECT_EQ(w.Risposta(Domanda::Parentela), GRADI[1]);
}

// The steps build up on one wizard: each adds one answer, and Avanti must then name the next one
// missing. The last step turns the same half-answered sale into a donation, where the missing
// buyer no longer counts and the kinship is asked for instead.
TEST_F(WizardTest, AvantiAsksForTheMissingAnswersInOrder)
{
    WizardCalcolo w;
    const struct {
        Risposte risposte;
        const char *messaggio;
    } passi[] = {
        {{}, "Indicare la tipologia del bene oggetto del trasferimento."},
        {{{Domanda::Beni, ABIT}}, "Indicare la parte venditrice."},
        {{{Domanda::Cedente, IMPCOS}},
         "Indicare se la data del trasferimento è compresa entro 5 anni dalla data di "
         "ultimazione dei lavori."},
        {{{Domanda::Ultimazione, DOPO}},
         "Indicare se l'impresa venditrice esercita l'opzione I.V.A."},
        {{{Domanda::Regime, OPZ}}, "Indicare la parte acquirente."},
        {{{Domanda::Atto, DONAZIONE}}, "Indicare il grado di parentela."},
    };
    for (const auto &p : passi) {
        rispondi(w, p.risposte);
        // The reply is scripted before the call, since Avanti shows its message and needs the
        // button press while it runs.
        dialoghi.press(platform::Button::OK);
        EXPECT_FALSE(w.Avanti());
        // Guards the two lines below, as last() on an empty list is invalid.
        ASSERT_FALSE(dialoghi.messages().isEmpty());
        // The expected texts are plain char literals with accented letters, hence the explicit
        // conversion from UTF-8.
        EXPECT_EQ(dialoghi.messages().last().message.text, QString::fromUtf8(p.messaggio));
        EXPECT_EQ(dialoghi.messages().last().message.kind, platform::MessageKind::Information);
    }
    EXPECT_EQ(w.nAliquotaDonazione, 0) << "no evaluation while answers are missing";

    // Another company selling an instrumental property is asked its regime.
    WizardCalcolo strumentale;
    // The buyer is already answered here, so the regime is the one gap left; the completion is not
    // asked of this seller and must not be reported as missing.
    rispondi(strumentale,
             {{Domanda::Beni, STRUM}, {Domanda::Cedente, ALTIMP}, {Domanda::Cessionario, IMP}});
    dialoghi.press(platform::Button::OK);
    EXPECT_FALSE(strumentale.Avanti());
    EXPECT_EQ(dialoghi.messages().last().message.text,
              "Indicare se l'impresa venditrice esercita l'opzione I.V.A.");
    EXPECT_TRUE(dialoghi.allAnswered());
}

// An unanswered relief is not treated as a gap: Avanti fills in NESSUNA itself and shows no
// dialog.
TEST_F(WizardTest, AvantiTakesNoReliefWhenNoneWasChosen)
{
    WizardCalcolo w;
    rispondi(w, donazione(0, {}));
    ASSERT_TRUE(w.Avanti());
    EXPECT_EQ(w.Risposta(Domanda::Agevolazioni), NESSUNA);
    // The mortgage rate tells the two donation sets apart, being 2 in M and 0 in L.
    EXPECT_EQ(w.nAliquotaIpotecaria, 2) << "set M, not the first-home set";
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

// A printed caption includes the rate only where the row shows one. With set F the registration
// tax is a fixed 200, so its caption stays plain while VAT and the other two proportional taxes
// carry 22%, 3% and 1%.
TEST_F(WizardTest, ThePrintedCaptionsCarryTheRatesShown)
{
    WizardCalcolo w;
    rispondi(w, vendita(STRUM, ALTIMP, IMP, NESSUNA, {}, OPZ));
    ASSERT_TRUE(w.Avanti());
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::IVA), "I.V.A., 22%:");
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Registro), "Imposta di registro:");
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Ipotecaria), "Imposta ipotecaria, 3%:");
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Catastale), "Imposta catastale, 1%:");
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Bollo), "Imposta di bollo:");
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Trascrizione), "Tributi per trascrizione:");

    // Reuses the wizard after a sale, so the caption must follow the new evaluation; a brother is
    // taxed at 6%.
    rispondi(w, donazione(1, NESSUNA));
    ASSERT_TRUE(w.Avanti());
    EXPECT_EQ(w.DidascaliaStampa(RigaImposta::Donazione), "Imposta di donazione, 6%:");
}

// The sale and the donation run on the same wizard, so the second half also shows that the texts
// and the market value field are replaced when the deed changes.
TEST_F(WizardTest, TheHelpTextsAndTheMarketValueFollowTheDeed)
{
    WizardCalcolo w;
    rispondi(w, vendita(ABIT, PRIV, PRIV, PC));
    ASSERT_TRUE(w.Avanti());
    EXPECT_THAT(
        w.TestiAiuto(),
        ElementsAre("Se oggetto dell'atto sono immobili ad uso abitativo e loro pertinenze, "
                    "l'acquirente è un privato e l'atto non rientra nel regime I.V.A. è possibile "
                    "chiedere l'applicazione del c.d. \"prezzo-valore\" (art. 1, comma 497, della "
                    "Legge 23 dicembre 2005, n. 266) ed in questo caso il valore imponibile sarà "
                    "costituito dal valore catastale.",
                    "In tutti gli altri casi il valore imponibile sarà costituito dal valore "
                    "dichiarato."));
    EXPECT_TRUE(w.ValoreNormaleVisibile());

    rispondi(w, donazione(0, PC));
    ASSERT_TRUE(w.Avanti());
    EXPECT_THAT(w.TestiAiuto(),
                ElementsAre("Il valore imponibile è costituito dal valore catastale (tranne per i "
                            "terreni edificabili per i quali andrà indicato il valore venale).",
                            "Sulla base del grado di parentela specificato verrà applicata dal "
                            "software la c.d. \"franchigia\" (pari a € 1.000.000 per il coniuge e "
                            "gli eredi in linea retta ed a € 100.000 per i fratelli e le "
                            "sorelle)."));
    EXPECT_FALSE(w.ValoreNormaleVisibile());
}

// These captions are static and carry no rate, unlike those of DidascaliaStampa. Comparing them as
// whole lists also pins the order of both enums, on which the loops casting an index to Domanda or
// RigaImposta rely.
TEST_F(WizardTest, CaptionsOfTheQuestionsAndRows)
{
    QStringList domande, righe;
    for (int i = 0; i < kNumeroDomande; ++i)
        domande << WizardCalcolo::Didascalia(Domanda(i));
    for (int i = 0; i < kNumeroRighe; ++i)
        righe << WizardCalcolo::Didascalia(RigaImposta(i));
    EXPECT_EQ(domande, QStringList({"Tipologia dell'atto:", "Tipologia dei beni:",
                                    "Parte venditrice:", "Ultimazione lavori:", "Regime:",
                                    "Parte acquirente:", "Grado di parentela:", "Agevolazioni:"}));
    EXPECT_EQ(righe, QStringList({"Imposta di donazione:", "I.V.A.:", "Imposta di registro:",
                                  "Imposta ipotecaria:", "Imposta catastale:", "Imposta di bollo:",
                                  "Tributi per trascrizione:"}));
}

} // namespace
