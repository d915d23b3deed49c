/*
 * Checks how TStampaPreliminare replaces the $NAME$ placeholders of a contract, in plain text and
 * in RTF. SegnapostoTest fills a practice with known dates, amounts and parties; a test changes
 * what it needs and resolves a text through risolvi or paragrafiArticolo, which build a new print
 * object at each call and so see the latest data. RTF results usually pass through the RTF reader
 * before the comparison, so what counts is the text a user would read and not its codes. Further
 * tests cover clauses and articles dropped for want of data, the users' own variables and, apart
 * from the practice, the cleaning done by PulisciCodiciRTF.
 */
#include "contracts/stampa_preliminare.h"

#include "contracts/contratti_rtf.h"
#include "platform/richtext/rtf_reader.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/texts/testi_atti.h"

#include "../calc/intestazione_fixture.h"
#include "../support/testo_grezzo.h"
#include "contratti_fixture.h"

#include <QTextDocument>

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace
{

// The date is the DATASCADENZALOCAZIONE set in SetUp, so the two must change together.
const QString kLocato = QStringLiteral(
    "L'immobile è oggetto di un contratto di locazione con scadenza il giorno 31 gennaio 2027.");
// The wording used while IMMOBILELOCATO has not been set, as in a new practice.
const QString kLibero =
    QStringLiteral("L'immobile dovrà essere altresì libero da persone anche interposte.");
const QString kDepositoSi = QStringLiteral(
    "volersi avvalere della relativa disciplina. In tal caso, resta inteso che la consegna "
    "dell'immobile, anche in deroga alle eventuali previsioni contrastanti previste dalla "
    "presente scrittura, avverrà solo nel momento in cui la parte venditrice avrà "
    "effettivamente a riceversi il saldo che le è dovuto e che resteranno ad esclusivo carico "
    "della parte promissaria acquirente tutti gli oneri discendenti dall'esercizio di tale "
    "opzione, ivi compreso gli ulteriori compensi notarili.");
// The wording used while DEPOSITOPREZZO has not been set; the one above needs the flag.
const QString kDepositoNo = QStringLiteral(
    "non volersi avvalere della relativa disciplina e dichiara di rinunciare, come in effetti "
    "rinuncia all'esercizio della suddetta opzione nell'ambito del presente preliminare di "
    "compravendita anche con riferimento alle fasi successive, ivi compresa la stipula "
    "dell'atto definitivo.");

// The text of an RTF string as the reader shows it. A brace or backslash that was not escaped
// would be taken as a code here and go missing from the result.
QString testoRTF(const QString &cRTF)
{
    QTextDocument documento;
    richtext::readRtf(&documento, BytesRTF(cRTF));
    return testoGrezzo(documento);
}

// Fixture with one set of data for both contracts: fields ending in 1 and records of TIPO 1 feed
// the proposal, those with 2 the preliminary contract. In SOGGETTI, TIPO tells the two sides of
// the sale apart instead.
class SegnapostoTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        ContrattiSandbox::SetUp();
        // Braces and a backslash are codes in RTF, so this name comes out whole only if it is
        // escaped on the way in.
        scriviIntestazione(QStringLiteral("Studio {Rossi} \\ Bianchi"));
        // The values exercise the formatting: the first of the month is written 1°, places get a
        // capital whether stored as LUCCA or viareggio, and C:\tabelle begins like the \tab code.
        // The fields of the preliminary contract's means of payment are left unset, so that
        // placeholder gives an empty text.
        dati({{"DATASTIPULA1", QDate(2026, 3, 1)},
              {"DATASTIPULA2", QDate(2026, 4, 15)},
              {"LUOGOSTIPULA1", "LUCCA"},
              {"LUOGOSTIPULA2", "viareggio"},
              {"PREZZO1", 1234.5},
              {"PREZZO2", 1000000.0},
              {"CAPARRAIMPORTO1", 0.0},
              {"CAPARRAIMPORTO2", 20000.0},
              {"CAPARRAMEZZO1", "Assegno Circolare"},
              {"CAPARRANUMERO1", "123"},
              {"CAPARRADATA1", QDate(2026, 3, 1)},
              {"CAPARRABANCA1", "Banca Alfa"},
              {"DATASCADENZAPROPOSTA", QDate(2026, 3, 20)},
              {"DATAPREVISTAATTO1", QDate(2026, 9, 30)},
              {"DATAPREVISTAATTO2", QDate(2026, 10, 1)},
              {"DATAPREVISTAPRELIMINARE", QDate(2026, 4, 2)},
              {"DATASCADENZALOCAZIONE", QDate(2027, 1, 31)},
              {"IMMOBILIDESCRIZIONECONFINI", "Confina con {strada} e C:\\tabelle"},
              {"IMMOBILISTATO", "Buono"},
              {"IMMOBILIIMPIANTI", "A norma"},
              {"IMMOBILIPARTICOMUNI", "Scale"}});
        // One advance for the proposal and two for the preliminary contract, so that the second
        // total has to be a sum: 5000 + 2500.25 = 7500.25.
        aggiungi(pratica.ClientDataSetACCONTI,
                 {{"TIPO", 1}, {"DATA", QDate(2026, 3, 1)}, {"IMPORTO", 1000.0}});
        aggiungi(pratica.ClientDataSetACCONTI,
                 {{"TIPO", 2}, {"DATA", QDate(2026, 4, 15)}, {"IMPORTO", 5000.0}});
        aggiungi(pratica.ClientDataSetACCONTI,
                 {{"TIPO", 2}, {"DATA", QDate(2026, 5, 15)}, {"IMPORTO", 2500.25}});
        // One side is a woman and the other a man, so a word agreeing with the wrong side shows up
        // at once.
        soggetto(1, "Verdi", "Anna", "FEMMINILE");
        soggetto(2, "Neri", "Luca", "MASCHILE");
    }

    void soggetto(int nTipo, const char *cognome, const char *nome, const char *sesso)
    {
        aggiungi(pratica.ClientDataSetSOGGETTI, {{"TIPO", nTipo},
                                                 {"NATURA", "PERSONA FISICA"},
                                                 {"COGNOME-RAGSOC", cognome},
                                                 {"NOME", nome},
                                                 {"SESSO", sesso}});
    }
    // Adds a user's variable for one kind of contract; the name is given without its dollar signs.
    void variabile(int nTipo, const char *nome, const char *testo)
    {
        aggiungi(pratica.ClientDataSetVARIABILI,
                 {{"TIPO", nTipo}, {"ORDINE", 10}, {"NOME", nome}, {"TESTO", testo}});
    }

    // The text resolved in plain mode, and in RTF mode as the RTF reader
    // shows it.
    QString risolvi(const QString &cTesto, bool lRTF, int nTipo = 2)
    {
        // A new object for each call, shown before use, so that data changed between two calls is
        // taken into account.
        TStampaPreliminare stampa(pratica, 1, nTipo);
        stampa.FormShow();
        int nArticolo = 0;
        QString cResult;
        if (!lRTF) {
            stampa.SostituisciSegnaposto(cTesto, nArticolo, cResult, false);
            return cResult;
        }
        // The text becomes a complete RTF document, which the reader needs. A text passed in this
        // mode is therefore read as RTF source, codes included.
        stampa.SostituisciSegnaposto(QStringLiteral("{\\rtf1\\ansi ") + cTesto + QLatin1Char('}'),
                                     nArticolo, cResult, true);
        return testoRTF(cResult);
    }
    // The paragraphs of an article of the preliminary contract, resolved
    // as the print resolves it.
    QStringList paragrafiArticolo(const QString &cArticolo)
    {
        // Unlike risolvi it adds no heading, since the article brings its own. Paragraphs come
        // back as list items, so one dropped or left empty changes the size of the list.
        TStampaPreliminare stampa(pratica, 1, 2);
        stampa.FormShow();
        int nArticolo = 0;
        QString cResult;
        stampa.SostituisciSegnaposto(cArticolo, nArticolo, cResult, true);
        return testoRTF(cResult).split(QLatin1Char('\n'));
    }
    // The same expected text must come out of both modes; on failure the message gives the source
    // text and the mode.
    void inEntrambiIModi(const QString &cTesto, const QString &cAtteso, int nTipo = 2)
    {
        for (const bool lRTF : {false, true})
            EXPECT_EQ(risolvi(cTesto, lRTF, nTipo), cAtteso)
                << cTesto.toStdString() << " RTF " << lRTF;
    }
};

TEST_F(SegnapostoTest, FixedPlaceholdersGiveTheirValuesInBothModes)
{
    struct Caso {
        const char *cSegnaposto;
        QString cValore;
    };
    // The derived values follow from SetUp. The proposal's balance is 1234.50 - 0 - 1000 = 234.50,
    // the preliminary contract's is 1,000,000 - 20,000 - 7500.25 = 972,499.75, and from 1 to 20
    // March there are 19 days. Words give the whole part and then the cents in figures, as in
    // "zero/00".
    const Caso casi[] = {
        {"$DATA-PROPOSTA$", "1° marzo 2026"},
        {"$DATA-PRELIMINARE$", "15 aprile 2026"},
        {"$LUOGO-PROPOSTA$", "Lucca"},
        {"$LUOGO-PRELIMINARE$", "Viareggio"},
        {"$PREZZO-PROPOSTO$", "€\u00A01.234,50"},
        {"$PREZZO-PROPOSTO-IN-LETTERE$", "Euro milleduecentotrentaquattro/50"},
        {"$PREZZO-PATTUITO$", "€\u00A01.000.000,00"},
        {"$PREZZO-PATTUITO-IN-LETTERE$", "Euro unmilione/00"},
        {"$SOMMA-A-GARANZIA$", "€\u00A00,00"},
        {"$SOMMA-A-GARANZIA-IN-LETTERE$", "Euro zero/00"},
        {"$CAPARRA$", "€\u00A020.000,00"},
        {"$CAPARRA-IN-LETTERE$", "Euro ventimila/00"},
        {"$MEZZO-PAGAMENTO-GARANZIA$", "assegno circolare numero 123 del 01/03/2026  (Banca Alfa)"},
        {"$MEZZO-PAGAMENTO-CAPARRA$", ""},
        {"$ACCONTI-PROPOSTA$", "€\u00A01.000,00"},
        {"$ACCONTI-PROPOSTA-IN-LETTERE$", "Euro mille/00"},
        {"$ACCONTI-PRELIMINARE$", "€\u00A07.500,25"},
        {"$ACCONTI-PRELIMINARE-IN-LETTERE$", "Euro settemilacinquecento/25"},
        {"$SALDO-PROPOSTA$", "€\u00A0234,50"},
        {"$SALDO-PROPOSTA-IN-LETTERE$", "Euro duecentotrentaquattro/50"},
        {"$SALDO-PRELIMINARE$", "€\u00A0972.499,75"},
        {"$SALDO-PRELIMINARE-IN-LETTERE$",
         "Euro novecentosettantaduemilaquattrocentonovantanove/75"},
        {"$DURATA-GG-PROPOSTA$", "19"},
        {"$DATA-FINE-PROPOSTA$", "20 marzo 2026"},
        {"$RAGIONE-SOCIALE$", "Studio {Rossi} \\ Bianchi"},
        {"$DATA-PREVISTA-ATTO-PROPOSTA$", "30 settembre 2026"},
        {"$DATA-PREVISTA-ATTO-PRELIMINARE$", "1° ottobre 2026"},
        {"$DATA-PREVISTA-PRELIMINARE$", "2 aprile 2026"},
        {"$IMMOBILE-LOCATO$", kLibero},
        {"$IMMOBILE-DESCRIZIONE_E_CONFINI$", "Confina con {strada} e C:\\tabelle"},
        {"$IMMOBILE-STATODICONSERVAZIONE$", "Buono"},
        {"$IMMOBILE-IMPIANTITECNOLOGICI$", "A norma"},
        {"$IMMOBILE-PARTICOMUNI$", "Scale"},
        {"$DEPOSITO-PREZZO$", kDepositoNo},
        {"$DANTICAUSA-DENOMINATO$", "denominata"},
        {"$AVENTICAUSA-DENOMINATO$", "denominato"},
    };
    for (const Caso &caso : casi)
        inEntrambiIModi(QString::fromUtf8(caso.cSegnaposto), caso.cValore);

    // The two clauses with a yes and a no wording are tried again with their flags set.
    dati({{"IMMOBILELOCATO", true}, {"DEPOSITOPREZZO", true}});
    inEntrambiIModi("$IMMOBILE-LOCATO$", kLocato);
    inEntrambiIModi("$DEPOSITO-PREZZO$", kDepositoSi);
}

TEST_F(SegnapostoTest, TheDurationStaysUnlessTheExpiryIsLater)
{
    // With the proposal dated 1 March these are an expiry on the same day, one before it and no
    // date at all. None gives a positive duration, so the placeholder stays in the text as
    // written.
    for (const QDate &scadenza : {QDate(2026, 3, 1), QDate(2026, 2, 27), QDate()}) {
        dati({{"DATASCADENZAPROPOSTA", scadenza}});
        inEntrambiIModi("$DURATA-GG-PROPOSTA$ giorni", "$DURATA-GG-PROPOSTA$ giorni");
    }
    // One day after the proposal is the shortest duration that gets printed.
    dati({{"DATASCADENZAPROPOSTA", QDate(2026, 3, 2)}});
    inEntrambiIModi("$DURATA-GG-PROPOSTA$", "1");
}

TEST_F(SegnapostoTest, MeansOfPaymentWithEachPartMissing)
{
    struct Caso {
        const char *cMezzo, *cNumero;
        QDate dData;
        const char *cBanca, *cAtteso;
    };
    // Each part brings its own words, so a missing one leaves neither "numero" nor "del" behind.
    // The spacing is part of the result: with a date the bank follows two spaces, without one a
    // single space.
    const Caso casi[] = {
        {"Bonifico", "", {}, "", "bonifico"},
        {"Bonifico", "77", {}, "", "bonifico numero 77"},
        {"Bonifico", "", QDate(2026, 4, 15), "", "bonifico del 15/04/2026"},
        {"Bonifico", "", {}, "Banca Beta", "bonifico (Banca Beta)"},
        {"", "77", QDate(2026, 4, 15), "Banca Beta", "numero 77 del 15/04/2026  (Banca Beta)"},
        {"", "", {}, "", ""},
    };
    for (const Caso &caso : casi) {
        // All four fields are written at each turn, blanks included, so nothing of the previous
        // case remains.
        dati({{"CAPARRAMEZZO2", caso.cMezzo},
              {"CAPARRANUMERO2", caso.cNumero},
              {"CAPARRADATA2", caso.dData},
              {"CAPARRABANCA2", caso.cBanca}});
        inEntrambiIModi("$MEZZO-PAGAMENTO-CAPARRA$", caso.cAtteso);
    }
}

TEST_F(SegnapostoTest, WordsAgreeWithTheGenderAndNumberOfEachSide)
{
    struct Caso {
        std::vector<const char *> sessi;
        const char *cAtteso;
    };
    // Number comes from how many parties there are, gender from all of them together: one man and
    // one woman take the masculine plural, two women the feminine one.
    const Caso casi[] = {
        {{"MASCHILE"}, "denominato|Il sottoscritto|PROPONE"},
        {{"MASCHILE", "FEMMINILE"}, "denominati|I sottoscritti|PROPONGONO"},
        {{"FEMMINILE"}, "denominata|La sottoscritta|PROPONE"},
        {{"FEMMINILE", "FEMMINILE"}, "denominate|Le sottoscritte|PROPONGONO"},
    };
    for (const Caso &caso : casi) {
        TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
        // An active range would hide records from the loop below and leave old parties in the
        // count.
        soggetti.CancelRange();
        // The loop header has no step because Delete already brings the next record under the
        // cursor; moving on after it as well would skip one.
        for (soggetti.First(); !soggetti.Eof();)
            if (soggetti.FieldByName("TIPO")->AsInteger() == 2)
                soggetti.Delete();
            else
                soggetti.Next();
        for (const char *sesso : caso.sessi)
            soggetto(2, "Neri", "Luca", sesso);
        // The bars keep the three words apart, so a single text checks them all.
        inEntrambiIModi("$AVENTICAUSA-DENOMINATO$|$AVENTICAUSA-SOTTOSCRITTO$|$AVENTICAUSA-PROPONE$",
                        caso.cAtteso);
    }
}

// The expected values come from the list routines themselves: the test checks what is put into the
// contract, not how the lists are worded.
TEST_F(SegnapostoTest, ListsGoInTheModesFormAndPlainTextsAreEscapedForRtf)
{
    TStampaPreliminare stampa(pratica, 1, 2);
    stampa.FormShow();
    // Taken from the print object's own options, so the direct calls below use the same setting as
    // the print.
    const bool lEE = stampa.ClientDataSetOPZIONI.FieldByName("INDICAEE")->AsBoolean();
    // The routines' RTF variants are ready RTF: they go in as they are.
    const auto inRTF = [&stampa](const QString &cSegnaposto) {
        // The angle brackets mark where the value begins and ends, so anything added around it or
        // escaped inside it makes the comparison fail.
        int nArticolo = 0;
        QString cResult;
        stampa.SostituisciSegnaposto("<" + cSegnaposto + ">", nArticolo, cResult, true);
        return cResult;
    };
    const auto inTesto = [&stampa](const QString &cSegnaposto) {
        int nArticolo = 0;
        QString cResult;
        stampa.SostituisciSegnaposto(cSegnaposto, nArticolo, cResult, false);
        return cResult;
    };
    EXPECT_EQ(inRTF("$AVENTICAUSA$"), "<" + ElencoSoggetti(pratica, true, true, lEE, true) + ">");
    EXPECT_EQ(inTesto("$DANTICAUSA$"), ElencoSoggetti(pratica, false, false, lEE, true));
    EXPECT_EQ(inRTF("$ATTI-PROVENIENZA$"), "<" + DescrizioneProvenienza(pratica, true) + ">");
    EXPECT_EQ(inTesto("$ATTI-PROVENIENZA$"), DescrizioneProvenienza(pratica, false));
    EXPECT_EQ(inRTF("$ELENCO-IPOTECHE$"), "<" + DescrizioneFormalita(pratica, true) + ">");
    QString acconti;
    DescrizioneAcconti(pratica, 2, true, acconti);
    EXPECT_EQ(inRTF("$TABELLA-ACCONTI-PRELIMINARE$"), "<" + acconti + ">");
    // Emptied before its second use, so that the RTF table cannot end up in the plain one.
    acconti.clear();
    DescrizioneAcconti(pratica, 1, false, acconti);
    EXPECT_EQ(inTesto("$TABELLA-ACCONTI-PROPOSTA$"), acconti);
    EXPECT_EQ(inTesto("$DANTICAUSA-NOMINATIVI$"), NomiSoggetti(pratica, false, true));

    // A party's name with braces and a backslash reads back as typed.
    soggetto(2, "Neri {Srl} \\ C.", "", "MASCHILE");
    EXPECT_THAT(risolvi("$AVENTICAUSA-NOMINATIVI$", true).toStdString(),
                HasSubstr("Neri {Srl} \\ C."));
}

TEST_F(SegnapostoTest, ThePropertyOpensByKindAndItsCompositionIsTheUsersOrItsOwn)
{
    // A unit with cadastral data but no DESCRIZIONE, the case in which the example text could slip
    // into the contract.
    aggiungi(pratica.ClientDataSetIMMOBILI,
             {{"CATASTO", "CF"}, {"FOGLIO", "12"}, {"MAPPALE", "400"}, {"SUB", "3"}});
    // A new practice's variable holds only the example: it is never
    // printed, and the unit without a description of its own has none.
    for (const int nTipo : {1, 2}) {
        for (const bool lRTF : {false, true}) {
            const QString cTesto = risolvi("$DATI-IMMOBILE$", lRTF, nTipo);
            // The proposal opens the description with a capital, the preliminary contract with a
            // small letter.
            EXPECT_THAT(cTesto.toStdString(), StartsWith(nTipo == 1 ? "Unità" : "unità"));
            // The empty composition still leaves its commas, which is why two of them stand before
            // "censita".
            EXPECT_THAT(cTesto.toStdString(), testing::EndsWith(", , censita al foglio 12, "
                                                                "particella 400, sub. 3"));
            EXPECT_THAT(cTesto.toStdString(), testing::Not(HasSubstr("es. composta")));
            // No dollar sign may be left: the composition is a placeholder nested in this one, and
            // it has to be resolved even when it comes to nothing.
            EXPECT_THAT(cTesto.toStdString(), testing::Not(HasSubstr("$")));
        }
    }
    // The line break becomes a single space and the closing full stop goes, since the sentence
    // continues with a comma.
    modifica(pratica.ClientDataSetIMMOBILI,
             {{"DESCRIZIONE", "appartamento composto da\r\ningresso e tre vani."}});
    inEntrambiIModi("$DATI-IMMOBILE$",
                    "unità immobiliare sita nel Comune di  (), , appartamento composto da "
                    "ingresso e tre vani, censita al foglio 12, particella 400, sub. 3");
    // The user's own words in the kind's variable take the description's place.
    TClientDataSet &variabili = pratica.ClientDataSetVARIABILI;
    // Only the variables of TIPO 2 are rewritten, so the proposal, checked last, goes on using the
    // unit's own description.
    for (variabili.First(); !variabili.Eof(); variabili.Next())
        if (variabili.FieldByName("TIPO")->AsInteger() == 2)
            modifica(variabili, {{"TESTO", "composta da due vani"}});
    inEntrambiIModi("$DATI-IMMOBILE$",
                    "unità immobiliare sita nel Comune di  (), , composta da due vani, censita "
                    "al foglio 12, particella 400, sub. 3");
    EXPECT_THAT(risolvi("$DATI-IMMOBILE$", false, 1).toStdString(),
                HasSubstr("appartamento composto da ingresso e tre vani, censita"));
}

TEST_F(SegnapostoTest, APaymentClauseWithoutItsAmountIsLeftOutAndTheOthersLetteredAgain)
{
    // Every clause is a paragraph with its letter typed in, so dropping one means rewriting the
    // letters of those after it. The advances are in bold to check that codes around a placeholder
    // do not hide it.
    const QString cArticolo = QStringLiteral(
        "{\\rtf1\\ansi\\pard Art. 1 - PREZZO. Il prezzo \\'e8 $PREZZO-PATTUITO$:\\par"
        "\\pard a) quanto a $CAPARRA$ ($CAPARRA-IN-LETTERE$), a titolo di caparra;\\par"
        "\\pard b) quanto a \\b $ACCONTI-PRELIMINARE$\\b0 , a titolo di acconto;\\par"
        "\\pard c) quanto al saldo di $SALDO-PRELIMINARE$.\\par"
        "\\pard Ogni pagamento sar\\'e0 tracciabile.}");
    const auto composto = [&] { return paragrafiArticolo(cArticolo); };
    // Removes the advances of the preliminary contract and leaves the proposal's alone.
    const auto nessunAcconto = [&] {
        TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
        for (acconti.First(); !acconti.Eof();)
            if (acconti.FieldByName("TIPO")->AsInteger() == 2)
                acconti.Delete();
            else
                acconti.Next();
    };
    const QString kApertura = QStringLiteral("Art. 1 - PREZZO. Il prezzo è €\u00A01.000.000,00:");
    const QString kFine = QStringLiteral("Ogni pagamento sarà tracciabile.");
    // Deposit and advances: every clause as written.
    EXPECT_EQ(composto(),
              QStringList({kApertura,
                           "a) quanto a €\u00A020.000,00 (Euro ventimila/00), a titolo di caparra;",
                           "b) quanto a €\u00A07.500,25, a titolo di acconto;",
                           "c) quanto al saldo di €\u00A0972.499,75.", kFine}));
    // Clause b goes, c takes its letter, and the balance rises to 1,000,000 - 20,000 = 980,000.
    nessunAcconto();
    EXPECT_EQ(composto(),
              QStringList({kApertura,
                           "a) quanto a €\u00A020.000,00 (Euro ventimila/00), a titolo di caparra;",
                           "b) quanto al saldo di €\u00A0980.000,00.", kFine}));
    // With no deposit either, the balance is the whole price and its clause becomes a. The opening
    // and the closing paragraph, which have no letter, stay.
    dati({{"CAPARRAIMPORTO2", 0.0}});
    EXPECT_EQ(composto(), QStringList({kApertura, "a) quanto al saldo di €\u00A01.000.000,00.",
                                       kFine}));
    // The article's opening stays whatever it holds.
    dati({{"CAPARRAIMPORTO2", 0.004}});
    EXPECT_EQ(risolvi("La caparra di $CAPARRA$.", true), "La caparra di €\u00A00,00.");
}

// An article that opens with the deposit is about the deposit alone: without
// one it is left out whole, and the next article takes its number.
TEST_F(SegnapostoTest, AnArticleAboutAMissingDepositIsLeftOutWhole)
{
    // Here the deposit stands in the opening itself, and the second paragraph, which has no
    // placeholder, must go along with it.
    const QString cArticolo = QStringLiteral(
        "{\\rtf1\\ansi\\pard Art. $ARTICOLO$ - CAPARRA. La somma di $CAPARRA$ "
        "($CAPARRA-IN-LETTERE$) \\'e8 versata a titolo di caparra.\\par"
        "\\pard Se inadempiente sar\\'e0 la parte acquirente...}");
    // Gives back both the answer of SostituisciSegnaposto, whether there is anything to print, and
    // the text. The result starts with other words in it, to show that an article left out empties
    // it and does not merely leave it untouched.
    const auto composto = [&](int &nArticolo) {
        TStampaPreliminare stampa(pratica, 1, 2);
        stampa.FormShow();
        QString cResult = QStringLiteral("precedente");
        const bool lStampato = stampa.SostituisciSegnaposto(cArticolo, nArticolo, cResult, true);
        return std::pair{lStampato, testoRTF(cResult)};
    };
    // The counter holds the last number used, so 4 makes this article number 5.
    int nArticolo = 4;
    const auto [lConCaparra, cConCaparra] = composto(nArticolo);
    EXPECT_TRUE(lConCaparra);
    EXPECT_TRUE(cConCaparra.startsWith("Art. 5 - CAPARRA. La somma di €\u00A020.000,00 (Euro "
                                       "ventimila/00)"))
        << cConCaparra.toStdString();

    // An exact zero and an amount that rounds to 0,00 both count as no deposit.
    for (const double nCaparra : {0.0, 0.004}) {
        SCOPED_TRACE(nCaparra);
        dati({{"CAPARRAIMPORTO2", nCaparra}});
        nArticolo = 4;
        const auto [lStampato, cTesto] = composto(nArticolo);
        EXPECT_FALSE(lStampato);
        EXPECT_TRUE(cTesto.isEmpty()) << cTesto.toStdString();
        // The number was not used up, so the next article printed will still be 5.
        EXPECT_EQ(nArticolo, 4);
    }
}

// Without deeds the provenance list goes, and the lead-in that announced it
// with it: the sentence is closed before the clause, or left out when it is
// the lead-in alone; with deeds the article is as written.
TEST_F(SegnapostoTest, WithoutDeedsTheProvenanceListAndItsLeadInAreLeftOut)
{
    // The list has a paragraph to itself between the opening and the closing one, so the result
    // shows whether that paragraph goes too.
    const auto articolo = [](const char *cApertura) {
        return QStringLiteral("{\\rtf1\\ansi\\pard Art. 1 - PROVENIENZA. ") +
               QString::fromUtf8(cApertura) +
               QStringLiteral("\\par\\pard $ATTI-PROVENIENZA$\\par"
                              "\\pard L'immobile sar\\'e0 libero.}");
    };
    const auto composto = [&](const QString &cArticolo) { return paragrafiArticolo(cArticolo); };
    // The lead-in is only the tail of this sentence, from the comma on; the guarantee before it
    // has to survive.
    const char *kClausola = "La parte venditrice garantisce la propriet\\'e0 dell'immobile, "
                            "pervenutole in forza dei seguenti titoli:";
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    // A single deed is enough for the list to be printed and the lead-in kept.
    atti.Append();
    atti.FieldByName("TIPOLOGIA")->SetAsString(QStringLiteral("Compravendita"));
    atti.FieldByName("NOTAIONOME")->SetAsString(QStringLiteral("Neri"));
    atti.Post();
    const QStringList conAtti = composto(articolo(kClausola));
    // Stops the test here if paragraphs are missing, since the lines below read the first, the
    // second and the last.
    ASSERT_GE(conAtti.size(), 3) << conAtti.join('|').toStdString();
    EXPECT_TRUE(conAtti.front().endsWith("dei seguenti titoli:"));
    EXPECT_TRUE(conAtti[1].contains("a rogito Notaio")) << conAtti[1].toStdString();
    EXPECT_EQ(conAtti.back(), "L'immobile sarà libero.");

    // Needs no Next: each deletion brings up the following record until none is left.
    for (atti.First(); !atti.Eof();)
        atti.Delete();
    // In turn: a lead-in after a comma, cut there and closed with a full stop; a lead-in that is a
    // sentence by itself, removed whole; and an opening without any, left as it is.
    const struct {
        const char *apertura;
        const char *atteso;
    } casi[] = {
        {kClausola, "Art. 1 - PROVENIENZA. La parte venditrice garantisce la proprietà dell'immobile."},
        {"La parte venditrice garantisce la propriet\\'e0. Titoli di provenienza: ",
         "Art. 1 - PROVENIENZA. La parte venditrice garantisce la proprietà."},
        {"La parte venditrice garantisce la propriet\\'e0.",
         "Art. 1 - PROVENIENZA. La parte venditrice garantisce la proprietà."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.apertura);
        // Exactly two paragraphs: the list must not leave an empty one in its place.
        EXPECT_EQ(composto(articolo(c.apertura)),
                  QStringList({QString::fromUtf8(c.atteso), "L'immobile sarà libero."}));
    }
}

TEST_F(SegnapostoTest, FreeVariablesAreTheContractsOwnAndNeverLoop)
{
    // One variable for each case: a value that holds a fixed placeholder, one that is its own
    // name, one that grows around its own name, an empty one, one of the other contract, and one
    // with characters that are codes in RTF.
    variabile(2, "RIMANDO", "vale $PREZZO-PATTUITO$");
    variabile(2, "SE-STESSA", "$SE-STESSA$");
    variabile(2, "CRESCE", "a$CRESCE$");
    variabile(2, "VUOTA", "");
    variabile(1, "DELLA-PROPOSTA", "solo proposta");
    variabile(2, "GRAFFE", "{x} \\y");
    // The general-data page shows the proposal's variables.
    pratica.ClientDataSetVARIABILI.SetRange({1}, {1});

    // Takes two passes: the first puts in the variable's text, the second the price inside it.
    inEntrambiIModi("$RIMANDO$", "vale €\u00A01.000.000,00");
    inEntrambiIModi("$SE-STESSA$", "$SE-STESSA$");
    // An empty variable counts as not filled in, so its name stays visible in the contract.
    inEntrambiIModi("$VUOTA$", "$VUOTA$");
    // A variable of the proposal is unknown to the preliminary contract and stays as written; the
    // next line resolves it in its own kind.
    inEntrambiIModi("$DELLA-PROPOSTA$", "$DELLA-PROPOSTA$");
    inEntrambiIModi("$DELLA-PROPOSTA$", "solo proposta", 1);
    inEntrambiIModi("$GRAFFE$", "{x} \\y");
    // A text that grows at every pass stops after the last one.
    inEntrambiIModi("$CRESCE$", QString(64, QLatin1Char('a')) + "$CRESCE$");
    EXPECT_TRUE(pratica.ClientDataSetVARIABILI.Ranged());
    // The two records are the proposal's variable that a new practice already has and the one
    // added above.
    EXPECT_EQ(pratica.ClientDataSetVARIABILI.RecordCount(), 2);

    TStampaPreliminare stampa(pratica, 1, 2);
    stampa.FormShow();
    const QStringList elenco = stampa.ElencoSegnaposto();
    // The 49 fixed names come first, then the 6 variables of this kind: the five added above and
    // $IMMOBILE-COMPOSIZIONE$, which comes with a new practice. A new fixed placeholder changes
    // both the 49 and the index 48 below.
    ASSERT_EQ(elenco.size(), 49 + 6);
    EXPECT_EQ(elenco.first(), "$ARTICOLO$");
    EXPECT_EQ(elenco[48], "$DEPOSITO-PREZZO$");
    EXPECT_FALSE(elenco.contains("$DELLA-PROPOSTA$"));
    EXPECT_TRUE(elenco.contains("$IMMOBILE-COMPOSIZIONE$"));
}

TEST_F(SegnapostoTest, ArticlesCountTheFirstOccurrenceOfEachPass)
{
    TStampaPreliminare stampa(pratica, 1, 2);
    stampa.FormShow();
    // Four articles already numbered: the two occurrences become 5 and 6, and the counter keeps 6
    // for the article after this one.
    int nArticolo = 4;
    QString cResult;
    stampa.SostituisciSegnaposto("Art. $ARTICOLO$ e $ARTICOLO$ - $TITOLO$", nArticolo, cResult,
                                 false);
    EXPECT_EQ(cResult, "Art. 5 e 6 - CONTRATTO PRELIMINARE DI COMPRAVENDITA IMMOBILIARE");
    EXPECT_EQ(nArticolo, 6);
}

TEST_F(SegnapostoTest, TheLetterheadIsReadAtEachUse)
{
    inEntrambiIModi("$RAGIONE-SOCIALE$", "Studio {Rossi} \\ Bianchi");
    // Rewritten between two uses in the same test: a letterhead kept from the first one would show
    // the old name.
    scriviIntestazione(QStringLiteral("Studio Verdi"));
    inEntrambiIModi("$RAGIONE-SOCIALE$", "Studio Verdi");
}

// Needs no practice: the function turns one string into another.
TEST(PulisciCodiciRTFTest, CleansControlWordsAndKeepsTheFallbackOfUnicode)
{
    struct Caso {
        const char *cIngresso, *cUscita;
    };
    const Caso casi[] = {
        {"a\\'80b", "a€b"},
        {"a\\'85", "a…"},
        {"\\u8364\\'80 x", "\\u8364\\'80 x"},
        {"\\u8230\\'85", "\\u8230\\'85"},
        {"\\uc0\\u8364 \\'80", "\\uc0\\u8364 €"},
        {"a\\tab b", "a   b"},
        {"C:\\\\tabelle", "C:\\\\tabelle"},
        {"\\tabx", "\\tabx"},
        {"l\\rquote altro \\lquote x", "l'altro 'x"},
        {"{\\b\\'80}", "{\\b€}"},
        {"\\u8220\\rquote x", "\\u8220\\rquote x"},
    };
    for (const Caso &caso : casi)
        EXPECT_EQ(PulisciCodiciRTF(QString::fromUtf8(caso.cIngresso)),
                  QString::fromUtf8(caso.cUscita))
            << caso.cIngresso;
    // The euro that the escaping writes reads back as one euro.
    EXPECT_EQ(testoRTF(PulisciCodiciRTF("{\\rtf1\\ansi A\\u8364\\'80 B}")), "A€ B");
}

} // namespace
