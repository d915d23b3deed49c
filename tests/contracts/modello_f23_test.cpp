// Modello F23: the values of its positions for the practice's cases, then
// the form filled on its three copies, each value inside its box, the
// account debit on the first copy only.

#include "modello69_fixture.h"
#include "moduli_pdf_lettura.h"

#include "contracts/modello_f23.h"
#include "contracts/moduli_fiscali_uscita.h"

#include <QFile>

#include <vector>

namespace
{

// Eight lines of twelve positions run from 112 to 207, so the total starts at 112 + 8 x 12 = 208.
constexpr int kPrimaRiga = 112, kTotale = 208;

// Line j (0-based) of the eight tax lines.
QStringList riga(const QStringList &valori, int j)
{
    return valori.mid(kPrimaRiga + 12 * j, 12);
}

// Twelve values of a line: four characters of the code, description, integer part, two decimal
// digits, four blanks. An empty code gives four blank boxes. The description comes from the same
// function the form may use, so its wording is checked separately by the literals at the end of
// the first test.
QStringList attesa(const char *codice, const char *intero, const char *decimali)
{
    QStringList r;
    for (int i = 0; i < 4; ++i)
        r << QString::fromLatin1(codice).mid(i, 1);
    r << DescrizioneTributoF23(QLatin1String(codice)) << QLatin1String(intero)
      << QString(QLatin1Char(decimali[0])) << QString(QLatin1Char(decimali[1]));
    return r << QString() << QString() << QString() << QString();
}

// Twelve null strings, the same length as a line, so that a blank line is compared position by
// position.
const QStringList kVuota(12);


} // namespace

using ModelloF23Test = Modello69Test;

TEST_F(ModelloF23Test, TheTaxLinesAndTheTotalFollowThePractice)
{
    // The date that makes the late-payment amounts payable; without it the penalty of 25 in the
    // last case is left out. In the full case 731T joins both interests, 1.25 + 0.40 = 1.65, and
    // the total is 200 + 1,050 + 16 + 25 + 2 + 1.65 = 1,294.65.
    const QDate correzione(2026, 2, 1);
    const struct Caso {
        const char *nome;
        std::vector<const char *> catasti;
        Valori dati;
        // Whether the stamp duty is paid with this form. When false, the 16 of stamp duty and its
        // interest stay out of lines and total, even if the practice holds them.
        bool lBollo;
        std::vector<QStringList> righe; // the lines written, the others blank
        // Integer part, the two decimal digits in separate boxes, and the amount in words with the
        // cents after a slash: 350.50 gives "350", "5", "0".
        QStringList totale;
    } casi[] = {
        {"buildings and land pay under 104T",
         {"CT", "CF"},
         {{"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 150}},
         false,
         {attesa("109T", "200", "00"), attesa("104T", "150", "00")},
         {"350", "0", "0", "TRECENTOCINQUANTA/00"}},
        {"land only under 105T",
         {"CT"},
         {{"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 150.5}},
         false,
         {attesa("109T", "200", "00"), attesa("105T", "150", "50")},
         {"350", "5", "0", "TRECENTOCINQUANTA/50"}},
        {"no cadastre: the amount without a code",
         {""},
         {{"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 150}},
         false,
         {attesa("109T", "200", "00"), attesa("", "150", "00")},
         {"350", "0", "0", "TRECENTOCINQUANTA/00"}},
        {"a fixed tax of 0 still writes line 1",
         {"CF"},
         {{"IMPOSTAFISSA2", 0}},
         false,
         {attesa("109T", "0", "00"), kVuota},
         {"", "", "", ""}},
        {"stamp interest without the stamp duty gives no 731T",
         {"CF"},
         {{"IMPOSTAFISSA2", 200},
          {"IMPOSTADIBOLLO2", 16},
          {"RAVVOPEDDIVER2", correzione},
          {"RAVVOPEINTERESSIBOLLO2", 0.4}},
         false,
         {attesa("109T", "200", "00"), kVuota},
         {"200", "0", "0", "DUECENTO/00"}},
        {"the stamp duty and every late-payment amount",
         {"CF"},
         {{"IMPOSTAFISSA2", 200},
          {"ACCCAPIMPOSTA2", 1050},
          {"IMPOSTADIBOLLO2", 16},
          {"RAVVOPEDDIVER2", correzione},
          {"RAVVOPESANZIONI2", 25},
          {"RAVVOPESANZIONIBOLLO2", 2},
          {"RAVVOPEINTERESSI2", 1.25},
          {"RAVVOPEINTERESSIBOLLO2", 0.4}},
         true,
         {attesa("109T", "200", "00"), attesa("104T", "1.050", "00"), attesa("456T", "16", "00"),
          attesa("671T", "25", "00"), attesa("675T", "2", "00"), attesa("731T", "1", "65")},
         {"1.294", "6", "5", "MILLEDUECENTONOVANTAQUATTRO/65"}},
        {"late-payment amounts without their date are not paid",
         {"CF"},
         {{"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 1050}, {"RAVVOPESANZIONI2", 25}},
         false,
         {attesa("109T", "200", "00"), attesa("104T", "1.050", "00")},
         {"1.250", "0", "0", "MILLEDUECENTOCINQUANTA/00"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        p.ClientDataSetIMMOBILI.EmptyDataSet();
        for (const char *catasto : c.catasti)
            immobile({{"CATASTO", QLatin1String(catasto)}});
        // A case lists only the fields it needs, so the amounts of the case before must be cleared
        // to null first. A correction date left behind would make the penalties payable in the
        // last case.
        for (const char *campo : {"IMPOSTAFISSA2", "ACCCAPIMPOSTA2", "IMPOSTADIBOLLO2",
                                  "RAVVOPEDDIVER2", "RAVVOPESANZIONI2", "RAVVOPESANZIONIBOLLO2",
                                  "RAVVOPEINTERESSI2", "RAVVOPEINTERESSIBOLLO2"}) {
            p.ClientDataSetDATI.Edit();
            p.ClientDataSetDATI.FieldByName(QLatin1String(campo))->Clear();
            p.ClientDataSetDATI.Post();
        }
        impostaDati(c.dati);
        const QStringList valori = ValoriModelloF23(p, 2, c.lBollo);
        ASSERT_EQ(valori.size(), 225);
        for (int j = 0; j < 8; ++j) {
            SCOPED_TRACE(j + 1);
            // Lines past those listed must be blank, so an extra or repeated tax line fails here
            // and not only in the total.
            EXPECT_EQ(riga(valori, j), j < int(c.righe.size()) ? c.righe[size_t(j)] : kVuota);
        }
        EXPECT_EQ(valori.mid(kTotale, 4), c.totale);
    }
    // The descriptions as literal text. 964T is known although no case above produces it, and an
    // unknown code gives an empty description.
    EXPECT_EQ(DescrizioneTributoF23(QStringLiteral("109T")),
              "IMP. REG. PER ATTI, CONTRATTI VERBALI E DENUNCE");
    EXPECT_EQ(DescrizioneTributoF23(QStringLiteral("964T")),
              "DIRITTI PER COPIE RILASCIATE DALL'UFFICIO");
    EXPECT_EQ(DescrizioneTributoF23(QStringLiteral("1550")), "");
}

// The form has room for one party a side, thirty positions each, from 21 for the transferors and
// from 51 for the transferees. The requesting party is shown even when it is not the first of its
// side.
TEST_F(ModelloF23Test, TheHeaderThePayersAndThePaymentStandInTheirPlaces)
{
    impostaDati({{"CONCESSIONARIOF232", QStringLiteral("MILANO")},
                 {"DELEGAF232", QStringLiteral("BANCA")},
                 {"AGENZIAF232", QStringLiteral("MILANO 3")},
                 {"PROVINCIAF232", QStringLiteral("MI")},
                 {"CODICEUFFICIO2", QStringLiteral("TDN")},
                 {"IMPOSTAFISSA2", 200},
                 {"DATAVERSAMENTO2", QDate(2026, 3, 20)},
                 {"AZIENDA2", QStringLiteral("03069")},
                 {"AZIENDACAB2", QStringLiteral("01600")},
                 {"CCBANCARIOF232", QStringLiteral("1000/123")},
                 {"ABIF232", QStringLiteral("03069")},
                 {"CABF232", QStringLiteral("01601")}});
    // No transferor; the second transferee is the requesting one.
    soggetto(2, {{"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}});
    // The company is added after a transferee who is not requesting, so taking the side's first
    // party would give the wrong one. PIVA is left out, which makes the fiscal code step in.
    TClientDataSet &s = p.ClientDataSetSOGGETTI;
    s.Append();
    scrivi(s, {{"TIPO", 2},
               {"NATURA", QStringLiteral("SOCIETA'")},
               {"COGNOME-RAGSOC", QStringLiteral("ZETA SRL")},
               {"RICHIEDENTE", true},
               {"LSEDELEG", QStringLiteral("ROMA")},
               {"PSEDELEG", QStringLiteral("RM")},
               {"CODFIS", QStringLiteral("01234567890")}});
    s.Post();
    const QStringList v = ValoriModelloF23(p, 2, false);
    ASSERT_EQ(v.size(), 225);
    EXPECT_EQ(v.mid(0, 4), (QStringList{"MILANO", "BANCA", "MILANO 3", "MI"}));
    EXPECT_EQ(v.mid(4, 17), QStringList(17));
    EXPECT_EQ(v.mid(21, 30), QStringList(30)) << "a side without parties";
    // Name, then ten blanks for first name, eight date digits and sex, then the registered
    // office's town and province where a person has the birthplace. Eleven digits of the code and
    // five blanks complete the thirty.
    QStringList zeta{"ZETA SRL"};
    zeta << QStringList(10) << "ROMA"
         << "R"
         << "M";
    for (const QChar c : QStringLiteral("01234567890"))
        zeta << QString(c);
    zeta << QStringList(5);
    EXPECT_EQ(v.mid(51, 30), zeta) << "the requesting party, its fiscal code without a VAT number";
    EXPECT_EQ(v.mid(81, 3), (QStringList{"T", "D", "N"}));
    EXPECT_EQ(v.mid(91, 2), (QStringList{"R", "P"}));
    // The payment date fills eight boxes, day, month and year, right after the four positions of
    // the total. The five bank values close the form's 225 positions.
    EXPECT_EQ(v.mid(212, 8), (QStringList{"2", "0", "0", "3", "2", "0", "2", "6"}));
    EXPECT_EQ(v.mid(220), (QStringList{"03069", "01600", "1000/123", "03069", "01601"}));

    // A person: names, birth and fiscal code in their boxes.
    s.First();
    // Back on the party added first, the one that lost to the company. Changing TIPO to 1 moves it
    // to the empty transferors' side, where it is shown without being marked as requesting.
    s.Edit();
    scrivi(s, {{"TIPO", 1},
               {"NOME", QStringLiteral("LUCA")},
               {"DDINAS", QDate(1985, 2, 2)},
               {"SESSO", QStringLiteral("MASCHIO")},
               {"LDINAS", QStringLiteral("ROMA")},
               {"PDINAS", QStringLiteral("RM")}});
    s.Post();
    const QStringList w = ValoriModelloF23(p, 2, false);
    // A person's thirty positions: two names, eight date digits, sex, birthplace, two province
    // letters and sixteen characters of the code.
    QStringList luca = w.mid(21, 30);
    EXPECT_EQ(luca.mid(0, 2), (QStringList{"ROSSI 01", "LUCA"}));
    EXPECT_EQ(luca.mid(2, 8).join(QString()), "02021985");
    EXPECT_EQ(luca.mid(10, 4), (QStringList{"M", "ROMA", "R", "M"}));
    EXPECT_EQ(luca.mid(14).join(QString()), "BNCLCU85B02H501Y");
}

// The printable form on its three copies: every value inside its own box,
// the account debit (the table's last three positions) on the first only.
TEST_F(ModelloF23Test, TheFilledCopiesCarryEveryValueInItsBox)
{
    impostaDati({{"DELEGAF232", QStringLiteral("BANCA")},
                 {"IMPOSTAFISSA2", 200},
                 {"ACCCAPIMPOSTA2", 1050},
                 {"IMPOSTADIBOLLO2", 16},
                 {"DATAVERSAMENTO2", QDate(2026, 3, 20)},
                 {"AZIENDA2", QStringLiteral("03069")},
                 {"AZIENDACAB2", QStringLiteral("01600")},
                 {"CCBANCARIOF232", QStringLiteral("1000/123")},
                 {"ABIF232", QStringLiteral("03069")},
                 {"CABF232", QStringLiteral("01601")}});
    soggetto(1, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")},
                 {"NOME", QStringLiteral("MARIO")},
                 {"DDINAS", QDate(1980, 1, 1)}});
    soggetto(2, {{"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}});
    immobile();
    // The stamp duty flag must be the same here and in the print call below, or the expected
    // values would lack the 456T line and differ in the total.
    const QStringList valori = ValoriModelloF23(p, 2, true);
    StampaModelloF23(p, 2, false, true);
    const QString file = path("pratica/2026.03.15.MODELLOF23.PDF");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(opener.files, QStringList{file});
    pdf::PdfDocument doc(file);
    ASSERT_EQ(doc.PageCount(), 3);
    const std::vector<Record> record = posizioniTabella(
        QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/MODELLOF23/POSIZIONI.CDS"));
    // Value i is looked for in the box of record i, so a table of another length would shift the
    // check or read past its end.
    ASSERT_EQ(record.size(), size_t(valori.size()));
    const std::vector<Parola> testi = parole(file);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const std::vector<pdf::TextRun> runs = testiDelleCaselle(doc, pagina);
        for (int i = 0; i < valori.size(); ++i) {
            const QString valore = valori[i].trimmed();
            if (valore.isEmpty())
                continue;
            SCOPED_TRACE(testing::Message() << "copy " << pagina << " position " << i + 1 << " "
                                            << valore.toStdString());
            const QRectF box = spazioDi(record[size_t(i)]);
            // False for the last three positions on copies 2 and 3, where the test then demands
            // that the value is absent from the box. The bank code 03069 also stands in an earlier
            // position, so only a search limited to the box can tell them apart.
            const bool atteso = pagina == 1 || i < valori.size() - 3;
            EXPECT_EQ(testoNelRiquadro(runs, valore, box), atteso) << "the kit's text runs";
            EXPECT_EQ(paroleNelRiquadro(testi, pagina, valore, box), atteso) << "by pdftotext";
        }
    }
    QPDF pdf;
    pdf.processFile(QFile::encodeName(file).constData());
    EXPECT_EQ(info(pdf, "/Title"), "Modello F23");
    EXPECT_EQ(info(pdf, "/Author"), "Morvel Srl");
    EXPECT_EQ(info(pdf, "/Creator"), "Lantica");
}

// Made twice on the same day, the form must not overwrite the first file, which may have been
// filled in by hand; the second gets " (1)". Nothing goes into the practice's own folder.
TEST_F(ModelloF23Test, TheEditableFormGoesWithTheOtherEditableForms)
{
    impostaDati({{"IMPOSTAFISSA2", 200}});
    StampaModelloF23(p, 2, true, false);
    StampaModelloF23(p, 2, true, false);
    const QDir editabili(CartellaModuliEditabili());
    const QString primo = editabili.filePath(QStringLiteral("2026.03.15.MODELLOF23.PDF"));
    const QString secondo = editabili.filePath(QStringLiteral("2026.03.15.MODELLOF23 (1).PDF"));
    EXPECT_EQ(opener.files, (QStringList{primo, secondo}));
    EXPECT_FALSE(QFile::exists(path("pratica/2026.03.15.MODELLOF23.PDF")));
    QPDF pdf;
    pdf.processFile(QFile::encodeName(primo).constData());
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    // Three copies of 225 fields, less the account debit on the second and third.
    ASSERT_EQ(fields.getArrayNItems(), 3 * 225 - 2 * 3);
    std::map<std::string, std::string> valori;
    for (int i = 0; i < fields.getArrayNItems(); ++i)
        valori[fields.getArrayItem(i).getKey("/T").getUTF8Value()] =
            fields.getArrayItem(i).getKey("/V").getUTF8Value();
    EXPECT_EQ(valori["CAMPO118_1"], "200") << "line 1's integer part, first copy";
    // Field numbers run on through the copies: 118 + 225 = 343. The number after the underscore
    // stays 1, as the three copies belong to one sheet.
    EXPECT_EQ(valori["CAMPO343_1"], "200") << "the same on the second copy";
    EXPECT_EQ(info(pdf, "/Title"), "Modello F23");
}

// The message has to name the table that is not in the folder, and neither a printable file nor an
// opened one may result.
TEST_F(ModelloF23Test, AMissingPositionsTableIsShownAndNothingIsMade)
{
    SystemPath = path("vuota");
    StampaModelloF23(p, 2, false, false);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.contains(QStringLiteral("POSIZIONI.CDS")));
    EXPECT_FALSE(QFile::exists(path("pratica/2026.03.15.MODELLOF23.PDF")));
    EXPECT_TRUE(opener.files.isEmpty());
}
