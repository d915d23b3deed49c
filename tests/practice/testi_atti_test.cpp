/*
 * Fills a new practice with deeds, payments and inspections and compares the Italian sentences
 * built from them, character by character, as plain text and as RTF. Rows go in through the
 * fixture's append and edit helpers, then the text functions read the same datasets of the
 * practice. Those functions move cursors and leave ranges set, so some tests also check the state
 * they leave behind, and the order of calls inside a test matters.
 */
#include "practice/texts/testi_atti.h"

#include "common/dataset_helpers.h"
#include "common/formato_italiano.h"

#include "texts_fixture.h"

#include <cmath>

namespace
{

class TestiAttiTest : public PracticeTexts
{
protected:
    // The currency symbol is a global that AdvancePayments changes to "Euro". Restoring it here,
    // rather than at the end of that test, also covers a test that stops early.
    void TearDown() override
    {
        CurrencyString = QStringLiteral("€");
        PracticeTexts::TearDown();
    }
    // Supplies a value for each part of the longest sentence: share, right, notary, deed numbers
    // and registration. The expected result is kPermuta.
    void addPermuta()
    {
        append(p.ClientDataSetATTI, {{"ORDINE", 1},
                                     {"TIPOLOGIA", "Altro"},
                                     {"DESCRIZIONE", "Atto di PERMUTA"},
                                     {"DIVENDO", 1},
                                     {"DIVORE", 2},
                                     {"DIRITTO", "PIENA PROPRIETA'"},
                                     {"NOTAIONOME", "Mario Bianchi"},
                                     {"NOTAIOCOMUNE", "Sarzana"},
                                     {"NOTAIODATA", QDate(2001, 6, 1)},
                                     {"NOTAIOREP", "1234"},
                                     {"NOTAIORAC", "567"},
                                     {"REGISTRATOPRESSO", "La Spezia"},
                                     {"REGISTRATODATA", QDate(2001, 6, 20)},
                                     {"REGISTRATONUM", "890"}});
    }
    void addSuccessione(int ordine)
    {
        append(p.ClientDataSetATTI, {{"ORDINE", ordine},
                                     {"TIPOLOGIA", "Dichiarazione di successione"},
                                     {"NOTE", "in morte di Carlo Rossi"}});
    }
    // The first argument selects the group of payments: the functions under test are called with 1
    // or 2 and take only the rows with that TIPO.
    void addPayment(int tipo, QDate data, double importo, const char *mezzo)
    {
        append(p.ClientDataSetACCONTI,
               {{"TIPO", tipo}, {"DATA", data}, {"IMPORTO", importo}, {"MEZZO", mezzo}});
    }
    // Only a row with TIPO 3 and the active flag set is expected in the text on formalities; the
    // other combinations serve as rows to leave out.
    void addInspection(int tipo, bool attiva, const char *descrizione, const char *note)
    {
        append(p.ClientDataSetIPOCATASTALE, {{"TIPO", tipo},
                                             {"IPOTECAATTIVA", attiva},
                                             {"DESCRIZIONE", descrizione},
                                             {"NOTE", note}});
    }
};

// DIVENDO 1 and DIVORE 2 give "1/2". The kind "Altro" is replaced by the description in lower
// case, and the first day of the month is written "1°" while the others stay plain numbers. The
// final punctuation is left out because it depends on the deed's place in the list.
const QString kPermuta = QStringLiteral(
    "- Per la quota pari a 1/2 PIENA PROPRIETA', tramite atto di permuta a rogito Notaio Mario "
    "Bianchi di Sarzana in data 1° giugno 2001, repertorio 1234, raccolta 567, registrato a La "
    "Spezia in data 20 giugno 2001 al n. 890");

TEST_F(TestiAttiTest, DeedsOfProvenance)
{
    EXPECT_EQ(DescrizioneProvenienza(p, false), QString());
    addPermuta();
    EXPECT_EQ(DescrizioneProvenienza(p, false), kPermuta + ".");
    // Building the text walks through the deeds and leaves the cursor past the last one, hence the
    // First before the Delete below.
    EXPECT_TRUE(p.ClientDataSetATTI.Eof());

    TClientDataSet &atti = p.ClientDataSetATTI;
    atti.First();
    atti.Delete();
    // This deed has no share, notary or registration, so the sentence is just its kind in lower
    // case followed by the note.
    addSuccessione(1);
    EXPECT_EQ(DescrizioneProvenienza(p, false),
              QStringLiteral("dichiarazione di successione in morte di Carlo Rossi."));

    addPermuta();
    // The appended row is still the current one, so the edit changes the exchange deed. Its ORDINE
    // goes from 1 to 0, which must bring it ahead of the succession with ORDINE 1 although it was
    // added later.
    atti.Edit();
    atti.FieldByName("ORDINE")->SetAsInteger(0);
    atti.Post();
    append(atti, {{"ORDINE", 3},
                  {"TIPOLOGIA", "Riunione di usufrutto"},
                  {"REGISTRATOPRESSO", "Sarzana"},
                  {"REGISTRATODATA", QDate(2010, 1, 10)},
                  {"REGISTRATONUM", "7"},
                  {"REGISTRATOVOLUME", "2"},
                  {"TRASCRITTOPRESSO", "La Spezia"},
                  {"TRASCRITTODATA", QDate(2010, 2, 1)},
                  {"TRASCRITTONUM", "99"},
                  {"NOTE2", "vedi {allegato}"}});
    append(atti, {{"ORDINE", 4},
                  {"TIPOLOGIA", "Compravendita"},
                  {"REGISTRATOVOLUME", "1T"},
                  {"TRASCRITTOPRESSO", "Genova"},
                  {"TRASCRITTONUM", "12"}});
    // The participles agree with the kind of deed: "riunione" takes "registrata" and "trascritta",
    // while "compravendita" below keeps the masculine forms. NOTE2 follows a colon.
    const QString riunione = QStringLiteral(
        "riunione di usufrutto registrata a Sarzana in data 10 gennaio 2010 al n. 7, vol. 2 e "
        "trascritta presso la Conservatoria dei RR.II. di La Spezia in data 1° febbraio 2010 al "
        "n. 99: vedi {allegato}");
    // Only the notary and registration words that have a value are written.
    const QString compravendita = QStringLiteral(
        "compravendita, registrato, vol. 1T e trascritto presso la Conservatoria dei RR.II. di "
        "Genova al n. 12");
    // The deeds come out by ORDINE 0, 1, 3, 4, with a semicolon and line break between them and a
    // full stop after the last.
    EXPECT_EQ(DescrizioneProvenienza(p, false),
              kPermuta + ";\r\ndichiarazione di successione in morte di Carlo Rossi;\r\n" +
                  riunione + ";\r\n" + compravendita + ".");
    EXPECT_EQ(
        DescrizioneProvenienza(p, true),
        QStringLiteral("\\pard - Per la quota pari a 1/2 PIENA PROPRIETA', tramite atto di "
                       "permuta a rogito Notaio Mario Bianchi di Sarzana in data 1\\u176\\'b0 "
                       "giugno 2001, repertorio 1234, raccolta 567, registrato a La Spezia in "
                       "data 20 giugno 2001 al n. 890;\\par"
                       "\\pard dichiarazione di successione in morte di Carlo Rossi;\\par"
                       "\\pard riunione di usufrutto registrata a Sarzana in data 10 gennaio "
                       "2010 al n. 7, vol. 2 e trascritta presso la Conservatoria dei RR.II. "
                       "di La Spezia in data 1\\u176\\'b0 febbraio 2010 al n. 99: vedi "
                       "\\{allegato\\};\\par\\pard ") +
            compravendita + ".");
}

// A deed's particulars without some of their numbers: only the parts with a
// value are written, never "repertorio ," or "raccolta ," on their own.
TEST_F(TestiAttiTest, DeedParticularsLeaveOutWhatIsMissing)
{
    // The list variable keeps its values alive for the whole test, so the same complete deed can
    // be appended again for each case.
    const FieldList atto{{"TIPOLOGIA", "Compravendita"}, {"NOTAIONOME", "Dott. Neri"},
                         {"NOTAIOCOMUNE", "Lucca"},      {"NOTAIODATA", QDate(1995, 2, 17)},
                         {"NOTAIOREP", "4512"},          {"NOTAIORAC", "1203"},
                         {"REGISTRATOPRESSO", "Lucca"},  {"REGISTRATODATA", QDate(1995, 3, 1)},
                         {"REGISTRATONUM", "812"}};
    const QString rogito = QStringLiteral(
        "compravendita a rogito Notaio Dott. Neri di Lucca in data 17 febbraio 1995");
    const QString registrato =
        QStringLiteral(", registrato a Lucca in data 1° marzo 1995 al n. 812");
    // Each case names the fields to empty and the sentence expected without its full stop. A
    // missing number must take its word and its comma away with it.
    struct Caso {
        QStringList vuoti;
        QString frase;
    } casi[] = {
        {{}, rogito + ", repertorio 4512, raccolta 1203" + registrato},
        {{"NOTAIOREP"}, rogito + ", raccolta 1203" + registrato},
        {{"NOTAIORAC"}, rogito + ", repertorio 4512" + registrato},
        {{"NOTAIOREP", "NOTAIORAC"}, rogito + registrato},
        {{"REGISTRATOPRESSO", "REGISTRATODATA", "REGISTRATONUM"},
         rogito + ", repertorio 4512, raccolta 1203"},
        // A registration known only by its number keeps the number alone.
        {{"NOTAIOREP", "REGISTRATOPRESSO", "REGISTRATODATA"},
         rogito + ", raccolta 1203, registrato al n. 812"},
    };
    TClientDataSet &atti = p.ClientDataSetATTI;
    // Gives the first pass of the loop a row to delete.
    append(atti, atto);
    for (const Caso &caso : casi) {
        // Each case starts from a fresh complete deed, so fields cleared for one case cannot stay
        // empty in the next.
        atti.First();
        atti.Delete();
        append(atti, atto);
        atti.Edit();
        for (const QString &campo : caso.vuoti)
            atti.FieldByName(campo)->Clear();
        atti.Post();
        EXPECT_EQ(DescrizioneProvenienza(p, false), caso.frase + ".")
            << caso.vuoti.join(u',').toStdString();
    }
}

TEST_F(TestiAttiTest, AdvancePayments)
{
    // The April payment is entered before the March one, and the text must list them by date,
    // March first.
    addPayment(1, QDate(2024, 4, 1), 5000, "BONIFICO");
    addPayment(1, QDate(2024, 3, 1), 1234.5, "Assegno Bancario");
    addPayment(2, QDate(2024, 5, 1), 100, "contanti");
    const QString primo = QStringLiteral(
        "- €\u00A01.234,50 (Euro milleduecentotrentaquattro/50), verranno corrisposti a mezzo assegno "
        "bancario in data 1° marzo 2024;");
    const QString secondo = QStringLiteral(
        "- €\u00A05.000,00 (Euro cinquemila/00), verranno corrisposti a mezzo bonifico in data 1° "
        "aprile 2024;");

    QString testo = QStringLiteral("Acconti:");
    DescrizioneAcconti(p, 1, false, testo);
    EXPECT_EQ(testo, "Acconti:\r\n" + primo + "\r\n" + secondo);
    EXPECT_EQ(p.ClientDataSetACCONTI.RecordCount(), 2); // the range stays

    // The text passed in is extended, not replaced. It is already RTF, so its braces must stay as
    // they are, and only the added lines are encoded, with \~ for the non-breaking space.
    testo = QStringLiteral("{\\b X}");
    DescrizioneAcconti(p, 1, true, testo);
    EXPECT_EQ(
        testo,
        QStringLiteral("{\\b X}\\par - \\u8364\\'80\\~1.234,50 (Euro milleduecentotrentaquattro/50), "
                       "verranno corrisposti a mezzo assegno bancario in data 1\\u176\\'b0 marzo "
                       "2024;\\par - \\u8364\\'80\\~5.000,00 (Euro cinquemila/00), verranno "
                       "corrisposti a mezzo bonifico in data 1\\u176\\'b0 aprile 2024;"));

    // The symbol before the figures follows the global setting, while the word "Euro" inside the
    // brackets is there in either case.
    CurrencyString = QStringLiteral("Euro");
    testo.clear();
    DescrizioneAcconti(p, 2, false, testo);
    EXPECT_EQ(testo, QStringLiteral("\r\n- Euro\u00A0100,00 (Euro cento/00), verranno corrisposti a "
                                    "mezzo contanti in data 1° maggio 2024;"));

    // A document without payments still gets its line break.
    p.ClientDataSetACCONTI.SetRange({2}, {2});
    // Removes the single payment of type 2; the two of type 1 remain and must not show up in the
    // texts below.
    p.ClientDataSetACCONTI.Delete();
    for (bool rich : {false, true}) {
        testo = QStringLiteral("A");
        DescrizioneAcconti(p, 2, rich, testo);
        EXPECT_EQ(testo, rich ? QStringLiteral("A\\par ") : QStringLiteral("A\r\n"));
    }
}

TEST_F(TestiAttiTest, PriceBalanceOnExactAmounts)
{
    // With no payments at all the total is zero.
    EXPECT_EQ(TotaleAcconti(p, 1), 0.0);
    edit(p.ClientDataSetDATI, {{"PREZZO1", 200000}, {"CAPARRAIMPORTO1", 20000}, {"PREZZO2", 0.3}});
    addPayment(1, QDate(2024, 3, 1), 1234.5, "assegno");
    addPayment(1, QDate(2024, 4, 1), 5000, "assegno");
    addPayment(2, QDate(2024, 3, 1), 0.1, "assegno");
    addPayment(2, QDate(2024, 4, 1), 0.2, "assegno");
    EXPECT_EQ(TotaleAcconti(p, 1), 6234.5);
    // 200000 less the deposit of 20000 and the payments of 6234.5 leaves 173765.5.
    EXPECT_EQ(SaldoPrezzo(p, 1), 173765.5);
    // 0,30 paid as 0,10 + 0,20: in floating point the balance would be a
    // tiny negative number, printed "-0,00".
    const double saldo = SaldoPrezzo(p, 2);
    EXPECT_EQ(saldo, 0.0);
    // Zero and negative zero compare equal, so the check above cannot tell them apart; the sign
    // bit can.
    EXPECT_FALSE(std::signbit(saldo));
    EXPECT_EQ(formatFloatItalian(saldo, 2, true), QStringLiteral("0,00"));
    // Four payments exist, but the range left by the balance shows the two of type 2.
    EXPECT_EQ(p.ClientDataSetACCONTI.RecordCount(), 2);
    edit(p.ClientDataSetDATI, {{"PREZZO2", 0}});
    // Payments above the price give a negative balance. The comparison is exact, and a plain sum
    // of 0.1 and 0.2 in floating point would miss it.
    EXPECT_EQ(SaldoPrezzo(p, 2), -0.3);
}

TEST_F(TestiAttiTest, FormalitiesStillInForce)
{
    // A cancelled mortgage and an active row of another type: neither counts, so the text is only
    // the full stop that ends the sentence before it.
    addInspection(3, false, "Ipoteca cancellata", "");
    addInspection(1, true, "Planimetria", "");
    for (bool rich : {false, true})
        EXPECT_EQ(DescrizioneFormalita(p, rich), QStringLiteral(". "));

    // One formality takes the singular wording, and its note follows after a comma. The second one
    // added below has no note, so no comma, and turns the wording to the plural.
    addInspection(3, true, "Ipoteca volontaria a favore di Banca {A}", "iscritta il 1/2/2010");
    EXPECT_EQ(DescrizioneFormalita(p, false),
              QStringLiteral(", ad eccezione della seguente formalità:\r\n- Ipoteca volontaria a "
                             "favore di Banca {A}, iscritta il 1/2/2010.\r\n"));
    addInspection(3, true, "Pignoramento", "");
    EXPECT_EQ(DescrizioneFormalita(p, false),
              QStringLiteral(", ad eccezione delle seguenti formalità:\r\n- Ipoteca volontaria a "
                             "favore di Banca {A}, iscritta il 1/2/2010;\r\n- Pignoramento.\r\n"));
    EXPECT_EQ(DescrizioneFormalita(p, true),
              QStringLiteral(", ad eccezione delle seguenti formalit\\u224\\'e0:\\par - Ipoteca "
                             "volontaria a favore di Banca \\{A\\}, iscritta il 1/2/2010;\\par - "
                             "Pignoramento.\\par "));
    // The filter goes, the range on the inspections stays.
    TClientDataSet &ipocatastale = p.ClientDataSetIPOCATASTALE;
    EXPECT_FALSE(ipocatastale.Filtered());
    EXPECT_EQ(ipocatastale.Filter(), QString());
    // The three rows of type 3 are visible again, the cancelled one included, while the plan of
    // type 1 stays outside the range.
    EXPECT_EQ(ipocatastale.RecordCount(), 3);
}

} // namespace
