// The values of modello 69's sheets, built from the practice before any
// PDF is drawn: sheets and their numbers, headers, parties, the
// transactions table and the properties.

#include "modello69_fixture.h"

#include "contracts/modello69.h"

namespace
{

// Where the values stand in a sheet's sequence.
constexpr int kPrimoSoggetto = 42, kSoggetto = 37;
// Page 2 opens with 28 header values, then come six transaction rows of 14, one total and the
// properties. That puts the total at 28 + 84 = 112 and the first property at 113. The 85 positions
// that the tests compare as one block are the six rows and the total.
constexpr int kQuadroC = 28, kRigaC = 14, kTotaleC = kQuadroC + 6 * kRigaC;
constexpr int kPrimoImmobile = kTotaleC + 1, kImmobile = 29;

// Pads with empty strings up to n, because a sheet's values stop after its last party or property
// and mid() alone could come back short.
QStringList parte(const QStringList &valori, int da, int n)
{
    QStringList out = valori.mid(da, n);
    while (out.size() < n)
        out << QString();
    return out;
}

// One value per character, as the form gives each character of a code or date its own box:
// "01011980" becomes eight values. An empty text gives an empty list, which parte() can widen to
// blank boxes.
QStringList lettere(const QString &testo)
{
    QStringList out;
    for (QChar c : testo)
        out << QString(c);
    return out;
}

// Null strings, which Qt compares equal to empty ones, so they match a position whether it was
// left unset or filled with "".
QStringList vuoti(int n)
{
    return QStringList(n, QString());
}

} // namespace

// A page-1 sheet takes six parties, a page-2 sheet twelve properties, and one page 3 closes the
// set. Six parties and twelve properties still fit on one sheet each; 4 + 3 parties and 13
// properties need two of each, hence 1, 1, 2, 2, 3.
TEST_F(Modello69Test, SheetsFollowTheNumbersOfPartiesAndProperties)
{
    const struct {
        int danti, aventi, immobili;
        std::vector<int> pagine;
    } casi[] = {
        {0, 0, 0, {1, 2, 3}},
        {4, 2, 12, {1, 2, 3}},
        {4, 3, 13, {1, 1, 2, 2, 3}},
        {7, 6, 25, {1, 1, 1, 2, 2, 2, 3}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.danti << "+" << c.aventi << " / " << c.immobili);
        p.ClientDataSetSOGGETTI.EmptyDataSet();
        p.ClientDataSetIMMOBILI.EmptyDataSet();
        // Reset together with the emptied tables, so that each case builds its parties from the
        // same starting count.
        nSoggetti = 0;
        soggetti(1, c.danti);
        soggetti(2, c.aventi);
        for (int i = 0; i < c.immobili; ++i)
            immobile();
        // The arguments after the practice are the document (1 the proposal, 2 the preliminary
        // contract), whether the cadastral data are written, whether the transactions table is
        // filled, and the code for its deposit and payment rows.
        const FogliModello69 f = CompilaFogliModello69(p, 2, true, false, "5106");
        ASSERT_TRUE(f.cErrore.isEmpty());
        std::vector<int> pagine;
        for (const FoglioModello69 &foglio : f.fogli)
            pagine.push_back(foglio.nPagina);
        EXPECT_EQ(pagine, c.pagine);
        // The total counts the sheets of all three kinds together and the numbering runs through
        // them: in the case of 13 properties the first page-2 sheet is number 3 of 5.
        const QString T = QString::number(c.pagine.size());
        for (size_t s = 0; s < f.fogli.size(); ++s) {
            const QStringList &v = f.fogli[s].valori;
            const QString numero = QString::number(s + 1);
            // Every sheet is headed, also one without parties or properties.
            if (f.fogli[s].nPagina == 1) {
                EXPECT_EQ(parte(v, 0, 2), (QStringList{numero, T}));
                EXPECT_EQ(v.value(36), QStringLiteral("PRELIMINARE DI COMPRAVENDITA"));
            } else {
                EXPECT_EQ(parte(v, 25, 3),
                          (QStringList{numero, T, QStringLiteral("PRELIMINARE DI COMPRAVENDITA")}));
            }
        }
    }
}

// Eight parties and thirteen properties overflow both kinds of sheet, so the five sheets are 1, 1,
// 2, 2, 3. Index 1 is then the second page 1 and index 3 the second page 2.
TEST_F(Modello69Test, TheSeventhPartyHeadsTheSecondSheet)
{
    soggetti(1, 4);
    soggetti(2, 3);
    soggetto(2, {{"RICHIEDENTE", true}, {"CODFIS", QStringLiteral("RSSMRA80A01F205X")}});
    for (int i = 0; i < 13; ++i)
        immobile();
    const FogliModello69 f = CompilaFogliModello69(p, 2, true, false, "5106");
    ASSERT_EQ(f.fogli.size(), 5u);
    const QStringList &secondo = f.fogli[1].valori;
    // The header's 42 values in order: sheet number, total, office and office code (4), the
    // requesting party's code (16), 16 blanks, title and mark (2), 4 blanks. A value added or
    // dropped here shifts all the parties after it.
    const QStringList testata = QStringList{"2", "5", "Milano 1", ""} +
                                lettere("RSSMRA80A01F205X") + vuoti(16) +
                                QStringList{"PRELIMINARE DI COMPRAVENDITA", "X"} + vuoti(4);
    EXPECT_EQ(parte(secondo, 0, kPrimoSoggetto), testata);
    EXPECT_EQ(secondo.value(kPrimoSoggetto), "7");
    EXPECT_EQ(secondo.size(), kPrimoSoggetto + 2 * kSoggetto) << "parties 7 and 8 only";
    // The second page-2 sheet holds property 13 and no transactions.
    const QStringList &quarto = f.fogli[3].valori;
    EXPECT_EQ(parte(quarto, 0, 16), lettere("RSSMRA80A01F205X"));
    EXPECT_EQ(parte(quarto, kQuadroC, 85), vuoti(85));
    // The blank table above still occupies its 85 positions; without them the property would slide
    // from 113 into the table's boxes. The property's number is its second value, the first being
    // the mark for a missing cadastre.
    EXPECT_EQ(quarto.value(kPrimoImmobile + 1), "13");
    EXPECT_EQ(quarto.size(), kPrimoImmobile + kImmobile);
}

// One person and two companies share the same 37 positions. The boxes a company has no use for
// must stay in the list as blanks, or its address would land in the birth boxes.
TEST_F(Modello69Test, PartiesFillTheirThirtySevenPositionsByNature)
{
    soggetto(1, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")},
                 {"NOME", QStringLiteral("MARIO")},
                 {"LDINAS", QStringLiteral("MILANO")},
                 {"PDINAS", QStringLiteral("MI")},
                 {"DDINAS", QDate(1980, 1, 1)},
                 {"SESSO", QStringLiteral("MASCHIO")},
                 {"CAPDIRES", QStringLiteral("20100")},
                 {"LDIRES", QStringLiteral("MILANO")},
                 {"PDIRES", QStringLiteral("MI")},
                 {"IDIRES", QStringLiteral("VIA ROMA")},
                 {"NCIVICODIRES", QStringLiteral("1")}});
    // NOME is set on purpose: for a company it must not reach the form, so the expected values
    // have a blank there.
    soggetto(2, {{"NATURA", QStringLiteral("PERSONA GIURIDICA")},
                 {"CODFIS", QStringLiteral("01234567890")},
                 {"NOME", QStringLiteral("IGNORATO")},
                 {"CAPSEDELEG", QStringLiteral("00100")},
                 {"LSEDELEG", QStringLiteral("ROMA")},
                 {"PSEDELEG", QStringLiteral("RM")},
                 {"ISEDELEG", QStringLiteral("VIA PO")},
                 {"NCIVICOSEDELEG", QStringLiteral("2")}});
    soggetto(2, {{"NATURA", QStringLiteral("PERSONA GIURIDICA")},
                 {"CODFIS", QStringLiteral("99999999999")},
                 {"PIVA", QStringLiteral("11111111111")}});
    const QStringList v = CompilaFogliModello69(p, 2, true, false, "5106").fogli[0].valori;
    // 1 number, 16 letters of the code, 5 values for names and birthplace with the province split
    // in two, 8 digits of the date, 7 for sex and residence: 37 in all.
    const QStringList persona = QStringList{"1"} + lettere("RSSMRA80A01F205X") +
                                QStringList{"ROSSI 01", "MARIO", "MILANO", "M", "I"} +
                                lettere("01011980") +
                                QStringList{"M", "20100", "MILANO", "M", "I", "VIA ROMA", "1"};
    EXPECT_EQ(parte(v, kPrimoSoggetto, kSoggetto), persona);
    // An eleven-digit code leaves five of the sixteen boxes blank. The 13 blanks after the
    // company's name cover first name, birthplace, two province letters, eight date digits and
    // sex, so that the registered office falls where a person's residence does.
    const QStringList societa = QStringList{"2"} + lettere("01234567890") + vuoti(5) +
                                QStringList{"ROSSI 02"} + vuoti(13) +
                                QStringList{"00100", "ROMA", "R", "M", "VIA PO", "2"};
    EXPECT_EQ(parte(v, kPrimoSoggetto + kSoggetto, kSoggetto), societa)
        << "a company without PIVA shows its fiscal code";
    // The extra 1 skips the party's number, so the comparison starts at the first box of its code.
    EXPECT_EQ(parte(v, kPrimoSoggetto + 2 * kSoggetto + 1, 11), lettere("11111111111"))
        << "a company's PIVA before its fiscal code";
}

// The requesting party is sought on the side the practice window shows,
// then on the other side.
TEST_F(Modello69Test, TheRequestingPartyIsFoundOnEitherSide)
{
    const struct {
        int lato;               // the side the window shows
        bool danteRichiedente;  // the second transferor requests
        bool aventeRichiedente; // the transferee requests
        const char *codice;
    } casi[] = {
        {1, false, true, "BBBBBB80A01F205B"},
        {2, true, false, "AAAAAA80A01F205A"},
        {1, true, true, "AAAAAA80A01F205A"},
        {2, true, true, "BBBBBB80A01F205B"},
        {1, false, false, ""},
    };
    // With a requesting party on both sides the shown side wins: side 1 gives the A code and side
    // 2 the B code. The plain first transferor is there so that taking the first party instead of
    // the requesting one would fail.
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << "shown side " << c.lato << ", codice " << c.codice);
        p.ClientDataSetSOGGETTI.EmptyDataSet();
        nSoggetti = 0;
        soggetto(1);
        soggetto(1, {{"RICHIEDENTE", c.danteRichiedente},
                     {"CODFIS", QStringLiteral("AAAAAA80A01F205A")}});
        soggetto(2, {{"RICHIEDENTE", c.aventeRichiedente},
                     {"CODFIS", QStringLiteral("BBBBBB80A01F205B")}});
        // The window's tag counts the sides from 0, while TIPO and the cases count them from 1.
        p.TagSOGGETTI = c.lato - 1;
        const FogliModello69 f = CompilaFogliModello69(p, 2, true, false, "5106");
        // For the case without a requesting party this becomes sixteen blanks, so the boxes are
        // checked to be empty rather than skipped.
        const QStringList atteso = parte(lettere(QLatin1String(c.codice)), 0, 16);
        for (const FoglioModello69 &foglio : f.fogli) {
            // The code starts at position 4 on page 1, after numbers and office, and at position 0
            // on the other pages. A sheet without values has nothing to compare.
            if (foglio.nPagina == 1) {
                EXPECT_EQ(parte(foglio.valori, 4, 16), atteso);
            } else if (!foglio.valori.isEmpty()) {
                EXPECT_EQ(parte(foglio.valori, 0, 16), atteso);
            }
        }
    }
}

// Rows of kind 1 carry the price and rows of kind 2 the deposit plus payments, here 20,000 + 5,000
// = 25,000. The 7,777 belongs to document 1 and the declared value of 150,000 is no part of the
// price; neither may show up in the amounts.
TEST_F(Modello69Test, TheTransactionsTableHasRowsOfEachKind)
{
    dati({{"PREZZO2", 200000}, {"CAPARRAIMPORTO2", 20000}, {"TIPOCONTRATTO", 2}});
    acconto(2, 5000);
    acconto(1, 7777);
    immobile({{"VALOREDICHIARATO", 150000}});
    // Six leading values and eight party numbers make the 14 of a row. The first four numbers are
    // the side that gives and the last four the side that receives, so the money rows have the two
    // sides swapped against the price rows.
    const auto riga = [](const char *tipo, const char *codice, const char *valore,
                         QStringList numeri) {
        return QStringList{tipo, codice, "X", "", "", valore} + numeri;
    };
    const struct {
        int danti, aventi;
        QStringList righe;
    } casi[] = {
        {4, 1,
         riga("1", "6102", "200.000,00", {"1", "2", "3", "4", "5", "", "", ""}) +
             riga("2", "5106", "25.000,00", {"5", "", "", "", "1", "2", "3", "4"}) +
             vuoti(4 * kRigaC)},
        {5, 1,
         riga("1", "6102", "200.000,00", {"1", "2", "3", "4", "6", "", "", ""}) +
             riga("1", "6102", "200.000,00", {"5", "", "", "", "", "", "", ""}) +
             riga("2", "5106", "25.000,00", {"6", "", "", "", "1", "2", "3", "4"}) +
             riga("2", "5106", "25.000,00", {"", "", "", "", "5", "", "", ""}) + vuoti(2 * kRigaC)},
    };
    // Each row has room for four parties a side, so the fifth transferor opens a second row of
    // each kind. The price rows come first, without a gap before the money rows, and unused rows
    // stay blank at the end.
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.danti << " transferors");
        p.ClientDataSetSOGGETTI.EmptyDataSet();
        soggetti(1, c.danti);
        soggetti(2, c.aventi);
        const QStringList v = CompilaFogliModello69(p, 2, true, true, "5106").fogli[1].valori;
        EXPECT_EQ(parte(v, kQuadroC, 6 * kRigaC), c.righe);
        // With five transferors the price and the deposit are each printed on two rows, but the
        // total counts them once: 200,000 + 25,000.
        EXPECT_EQ(v.value(kTotaleC), "225.000,00") << "price, deposit and this document's payments";
    }
    EXPECT_DOUBLE_EQ(TotaleCaparraAcconti(p, 2), 25000);
    const QStringList senza = CompilaFogliModello69(p, 2, true, false, "5106").fogli[1].valori;
    EXPECT_EQ(parte(senza, kQuadroC, 85), vuoti(85));

    // A ticked table is printed also when the practice has no property yet.
    p.ClientDataSetIMMOBILI.EmptyDataSet();
    // The five transferors and the transferee, number 6, are left from the last case. Skipping two
    // rows of 14 and six leading values reaches the party numbers of the first money row.
    const QStringList v = CompilaFogliModello69(p, 2, true, true, "5106").fogli[1].valori;
    EXPECT_EQ(parte(v, kQuadroC, 6 * kRigaC).mid(2 * kRigaC + 6, 8),
              (QStringList{"6", "", "", "", "1", "2", "3", "4"}));
    EXPECT_EQ(v.value(kTotaleC), "225.000,00");
}

// Three rows of four parties for each kind of transaction fill the six rows, hence twelve a side.
// A thirteenth makes the whole result an error with no sheets, not a table cut short.
TEST_F(Modello69Test, MoreThanTwelvePartiesOnASideLeaveNoRoomInTheTransactionsTable)
{
    soggetti(1, 13);
    soggetti(2, 1);
    const FogliModello69 f = CompilaFogliModello69(p, 2, true, true, "5106");
    EXPECT_TRUE(f.fogli.empty());
    EXPECT_EQ(f.cErrore,
              "Il quadro C contiene al massimo dodici danti causa e dodici aventi causa: stampare "
              "il modello senza il quadro C e completarlo a mano");
    // The limit belongs to the table alone: without it the 14 parties take three page-1 sheets,
    // plus one page 2 and one page 3.
    EXPECT_EQ(CompilaFogliModello69(p, 2, true, false, "5106").fogli.size(), 5u);
    p.ClientDataSetSOGGETTI.EmptyDataSet();
    // Twelve on both sides are accepted, so the limit is on each side and not on the sum.
    soggetti(1, 12);
    soggetti(2, 12);
    EXPECT_TRUE(CompilaFogliModello69(p, 2, true, true, "5106").cErrore.isEmpty());
}

TEST_F(Modello69Test, PropertiesFillTwentyNinePositions)
{
    immobile({{"SEZIONE", QStringLiteral("A")},
              {"FOGLIO", QStringLiteral("12")},
              {"MAPPALE", QStringLiteral("123/45")},
              {"SUB", QStringLiteral("3")}});
    immobile({{"CATASTO", QStringLiteral("CT")},
              {"FOGLIO", QStringLiteral("7")},
              {"MAPPALE", QStringLiteral("7")},
              {"DIVENDO", 1},
              {"DIVORE", 2}});
    immobile({{"CATASTO", QString()}, {"MAPPALE", QString()}, {"FOGLIO", QString()}});
    const QStringList v = CompilaFogliModello69(p, 2, true, false, "5106").fogli[1].valori;
    // Sheet, parcel and subunit are set to the right with blanks in front. The parcel "123/45" is
    // split at the slash, and the part after it starts from the left of its own four boxes.
    EXPECT_EQ(
        parte(v, kPrimoImmobile, kImmobile),
        (QStringList{"",  "1", "F", "2", "0", "5", "",  "U", "I", "A", "",  "",  " ", " ", "1",
                     "2", " ", " ", "1", "2", "3", "4", "5", "",  "",  " ", " ", " ", "3"}));
    EXPECT_EQ(parte(v, kPrimoImmobile + kImmobile, kImmobile),
              (QStringList{"",  "2", "F", "2", "0", "5", "", "T", "P", "", "",  "",  " ", " ", " ",
                           "7", " ", " ", " ", " ", "7", "", "",  "",  "", " ", " ", " ", " "}));
    EXPECT_EQ(parte(v, kPrimoImmobile + 2 * kImmobile, 9),
              (QStringList{"X", "3", "F", "2", "0", "5", "", "", "I"}))
        << "a property without cadastre is marked and has no cadastre letter";

    // Without the cadastral data the rows stay empty; the sheets still
    // follow the properties.
    for (int i = 0; i < 10; ++i)
        immobile();
    // Thirteen properties and no party: one page 1, two page 2, one page 3. With the cadastral
    // data off, both page-2 lists end at 113, just after the transactions total.
    const FogliModello69 senza = CompilaFogliModello69(p, 2, false, false, "5106");
    ASSERT_EQ(senza.fogli.size(), 4u);
    EXPECT_EQ(senza.fogli[1].valori.size(), kPrimoImmobile);
    EXPECT_EQ(senza.fogli[2].valori.size(), kPrimoImmobile);

    // A municipality the table does not know leaves its code empty.
    dati({{"COMUNE", QStringLiteral("Atlantide")}});
    const QStringList ignoto = CompilaFogliModello69(p, 2, true, false, "5106").fogli[1].valori;
    EXPECT_EQ(parte(ignoto, kPrimoImmobile + 2, 5), vuoti(5));
}

// Buildings are looked at before land: in the first case the land at 9,000 loses to the building
// at 5,000. If the buildings have no value the code stays empty, even with valued land beside
// them. In the codes expected here the second digit follows the right held: 1 full, 2 bare
// ownership, 3 usufruct.
TEST_F(Modello69Test, TheNegotiationCodeComesFromThePropertyOfLargestValue)
{
    const struct {
        const char *nome;
        int tipoContratto;
        // Cadastre, type of property, right and cadastral value, in the order in which the loop
        // unpacks them.
        std::vector<std::tuple<const char *, const char *, const char *, double>> immobili;
        const char *codice;
    } casi[] = {
        {"building in bare ownership",
         1,
         {{"CF", "ABITAZIONE", "PIENA PROPRIETA'", 1000},
          {"CF", "ABITAZIONE", "NUDA PROPRIETA'", 5000},
          {"CT", "TERRENO AGRICOLO", "USUFRUTTO", 9000}},
         "6202"},
        {"building in usufruct", 1, {{"CF", "ABITAZIONE", "USUFRUTTO", 10}}, "6302"},
        {"the first of equal values",
         1,
         {{"CF", "ABITAZIONE", "PIENA PROPRIETA'", 10}, {"CF", "ABITAZIONE", "USUFRUTTO", 10}},
         "6102"},
        {"building land only", 1, {{"CT", "TERRENO EDIFICABILE", "PIENA PROPRIETA'", 10}}, "6119"},
        {"building land in usufruct", 1, {{"CT", "TERRENO EDIFICABILE", "USUFRUTTO", 10}}, "6319"},
        {"farm land in bare ownership",
         1,
         {{"CT", "TERRENO AGRICOLO", "NUDA PROPRIETA'", 10}},
         "6201"},
        {"no value", 1, {{"CF", "ABITAZIONE", "PIENA PROPRIETA'", 0}}, ""},
        {"buildings without value, land with",
         1,
         {{"CF", "ABITAZIONE", "PIENA PROPRIETA'", 0},
          {"CT", "TERRENO AGRICOLO", "PIENA PROPRIETA'", 10}},
         ""},
        {"no property", 1, {}, ""},
        {"sale subject to VAT: declared values",
         2,
         {{"CF", "ABITAZIONE", "PIENA PROPRIETA'", 10}, {"CF", "ABITAZIONE", "USUFRUTTO", 5}},
         "6302"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        p.ClientDataSetIMMOBILI.EmptyDataSet();
        dati({{"TIPOCONTRATTO", c.tipoContratto}});
        for (const auto &[catasto, tipologia, diritto, valore] : c.immobili)
            immobile({{"CATASTO", QLatin1String(catasto)},
                      {"TIPOLOGIA", QLatin1String(tipologia)},
                      {"DIRITTO", QLatin1String(diritto)},
                      {"VALORECATASTALE", valore},
                      // The declared value orders the other way round.
                      {"VALOREDICHIARATO", 100 - valore}});
        EXPECT_EQ(CodiceNegozio69(p), QLatin1String(c.codice));
    }
    // One property declares its value whatever the kind of contract.
    p.ClientDataSetIMMOBILI.EmptyDataSet();
    dati({{"TIPOCONTRATTO", 1}});
    // The flag on this property alone brings declared values into play under contract kind 1: its
    // 50,000 beats the other's cadastral 1,000, so the usufruct code wins.
    immobile({{"DIRITTO", QStringLiteral("USUFRUTTO")},
              {"USAVALOREDICHIARATO", true},
              {"VALOREDICHIARATO", 50000}});
    immobile({{"VALORECATASTALE", 1000}});
    EXPECT_EQ(CodiceNegozio69(p), "6302");
}

// The practice's fields end in the document's number. Both prices are set, so reading the
// contract's PREZZO2 for the proposal would print 2.000,00 and fail.
TEST_F(Modello69Test, TheProposalReadsItsOwnDocument)
{
    dati({{"UFFICIO1", QStringLiteral("Roma 2")}, {"PREZZO1", 1000}, {"PREZZO2", 2000}});
    soggetto(1);
    immobile();
    const FogliModello69 f = CompilaFogliModello69(p, 1, true, true, "5106");
    ASSERT_EQ(f.fogli.size(), 3u);
    EXPECT_EQ(f.fogli[0].valori.value(2), "Roma 2");
    EXPECT_EQ(f.fogli[0].valori.value(36), "PROPOSTA DI ACQUISTO");
    EXPECT_EQ(f.fogli[1].valori.value(27), "PROPOSTA DI ACQUISTO");
    EXPECT_EQ(f.fogli[1].valori.value(kQuadroC + 5), "1.000,00");
    EXPECT_EQ(f.fogli[2].valori.value(27), "PROPOSTA DI ACQUISTO");
}

TEST_F(Modello69Test, TheOfficeCodeGoesInItsBoxOnEverySheet)
{
    soggetto(1, {{"RICHIEDENTE", true}, {"CODFIS", QStringLiteral("RSSMRA80A01F205X")}});
    immobile();
    const struct {
        int documento;
        const char *ufficio, *codice;
    } casi[] = {{2, "Milano 1", "TFT"}, {1, "Roma 2", "TJN"}, {2, "Milano 1", ""}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.documento);
        // The other document's code is cleared, so a code taken from the wrong field shows up as a
        // blank. In the third case both are blank, and the box must stay empty although the office
        // is known.
        dati({{"UFFICIO1", QStringLiteral("Roma 2")},
              {"CODICEUFFICIO1", c.documento == 1 ? QString::fromLatin1(c.codice) : QString()},
              {"CODICEUFFICIO2", c.documento == 2 ? QString::fromLatin1(c.codice) : QString()}});
        const FogliModello69 f = CompilaFogliModello69(p, c.documento, true, true, "5106");
        ASSERT_EQ(f.fogli.size(), 3u);
        // Page 1: the office, then its code; pages 2 and 3: the requesting
        // party's code, the deed's date left blank, then the office code.
        EXPECT_EQ(parte(f.fogli[0].valori, 2, 2), (QStringList{c.ufficio, c.codice}));
        for (int s = 1; s <= 2; ++s)
            EXPECT_EQ(parte(f.fogli[s].valori, 16, 9), vuoti(8) + QStringList{c.codice})
                << "sheet " << s + 1;
    }
}
