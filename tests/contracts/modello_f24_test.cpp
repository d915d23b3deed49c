// Modello F24: the values of its printable and editable positions for the
// practice's cases, then the form filled on its three copies: each amount
// inside its box, and the editable form's shared fields and scripts.

#include "modello69_fixture.h"
#include "moduli_pdf_lettura.h"

#include "contracts/modello_f24.h"
#include "contracts/moduli_fiscali_uscita.h"

#include "compose/ruoli_campi_f24.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include <QFile>

#include <map>
#include <set>
#include <vector>

namespace
{


// Zero-based offsets into the list that ValoriModelloF24 returns, with the number of positions a
// tax line takes. The blocks adjoin, so the numbers check one another: the printable form has 56 +
// 6 * 9 = 110, then 14 office and deed positions up to 124; the editable form has 17 + 6 * 5 = 47,
// then 2 up to 49. A changed position table moves all the later offsets.
struct Forma {
    bool editabile;
    int posizioni, primaRiga, perRiga, totali, finale, data;
};
// The positions from data to the end are 458 - 421 = 37 here: 8 date digits, ABI, CAB and 27 IBAN
// characters. In the editable form they are 229 - 225 = 4 whole values.
constexpr Forma kStampabile{false, 458, 56, 9, 124, 418, 421};
constexpr Forma kEditabile{true, 229, 17, 5, 49, 224, 225};

// A tax line as each form writes it.
QStringList linea(const Forma &f, const char *codice, const char *anno, const char *importo)
{
    // The editable line keeps the amount in one string, "1250,00", so it needs 5 positions. The
    // printable one splits it into integer part and two cent digits and has three more positions
    // after them, left blank here.
    if (f.editabile)
        return {QLatin1String(codice), "", QLatin1String(anno), QLatin1String(importo), ""};
    // The printed integer part with its thousands point.
    const QString i = QLatin1String(importo);
    // The amount must have a decimal comma and two decimals. "1294,65" gives the integer part
    // "1294" and, from mid, the digits "6" and "5".
    const qsizetype virgola = i.indexOf(QLatin1Char(','));
    QString intero = i.left(virgola);
    // Inserting from the right keeps the smaller offsets valid. "1250" gets its point at k = 1 and
    // becomes "1.250"; "350" starts at k = 0 and is left alone.
    for (qsizetype k = intero.size() - 3; k > 0; k -= 3)
        intero.insert(k, QLatin1Char('.'));
    return {QLatin1String(codice),
            "",
            QLatin1String(anno),
            intero,
            i.mid(virgola + 1, 1),
            i.mid(virgola + 2, 1),
            "",
            "",
            ""};
}

// The Erario's totals and balance, and the final balance.
QStringList totali(const Forma &f, const char *importo)
{
    // Both branches give a list of the same length whether or not there is an amount, 5 or 10
    // entries, because the caller uses the size to find where the Erario block ends.
    const QString i = QLatin1String(importo);
    if (i.isEmpty())
        return QStringList(f.editabile ? 5 : 10);
    if (f.editabile)
        return {i, "", "", "+", i};
    // Entries 3 to 5 of a printable line are the integer part and the two cents, so linea does the
    // splitting here too. The list becomes 3 for the debits, 3 blank, the sign and 3 for the
    // balance: 10 in all.
    const QStringList parti = linea(f, "", "", importo).mid(3, 3);
    return parti + QStringList(3) + QStringList{"+"} + parti;
}

QStringList finale(const Forma &f, const char *importo)
{
    // Tests for an empty string by its first character, so importo must not be null. The blanks
    // returned match the 1 or 3 positions of the final balance.
    if (!*importo)
        return QStringList(f.editabile ? 1 : 3);
    return f.editabile ? QStringList{QLatin1String(importo)} : linea(f, "", "", importo).mid(3, 3);
}

} // namespace

// Adds to the fixture the two states these tests start from: no tax amounts, and a complete set of
// payment and bank data. Both write to the same DATI record, so what one case sets stays there for
// the next unless it is cleared.
class ModelloF24Test : public Modello69Test
{
protected:
    void azzeraImposte()
    {
        // The record has to be in edit state before its fields are cleared, and Post closes the
        // edit. DATASTIPULA2 is cleared as well, although it is not an amount, since one case runs
        // without it.
        p.ClientDataSetDATI.Edit();
        for (const char *campo : {"IMPOSTAFISSA2", "ACCCAPIMPOSTA2", "IMPOSTADIBOLLO2",
                                  "RAVVOPESANZIONI2", "RAVVOPESANZIONIBOLLO2", "RAVVOPEINTERESSI2",
                                  "RAVVOPEINTERESSIBOLLO2", "DATASTIPULA2"})
            p.ClientDataSetDATI.FieldByName(QLatin1String(campo))->Clear();
        p.ClientDataSetDATI.Post();
    }
    void pagamento()
    {
        // There are two banks here and they must stay distinct. AZIENDA2 and AZIENDACAB2 fill the
        // positions after the date, while ABIF232, CABF232 and the account number go into the
        // IBAN.
        impostaDati({{"DELEGAF232", QStringLiteral("BANCA")},
                     {"AGENZIAF232", QStringLiteral("MILANO 3")},
                     {"PROVINCIAF232", QStringLiteral("MI")},
                     {"DATAVERSAMENTO2", QDate(2026, 3, 20)},
                     {"AZIENDA2", QStringLiteral("03069")},
                     {"AZIENDACAB2", QStringLiteral("01600")},
                     {"CCBANCARIOF232", QStringLiteral("123456")},
                     {"ABIF232", QStringLiteral("05428")},
                     {"CABF232", QStringLiteral("11101")}});
    }
};

// Runs each case on both forms and compares the Erario section, the final balance and the payment
// block, then requires blanks in the sections between. The expected lists are built by linea,
// totali and finale from one amount string, so a case is written once for the two layouts.
TEST_F(ModelloF24Test, TheErarioLinesAndTotalsFollowThePractice)
{
    const struct Caso {
        const char *nome;
        Valori dati;
        // Passed as the last argument of ValoriModelloF24. With false, the stamp duty and its
        // interest stay out of both the lines and the total, even when their fields hold amounts.
        bool lBollo;
        // The lines written, as the editable form writes them.
        std::vector<std::pair<const char *, const char *>> righe;
        // An empty string means that totals, sign and final balance are all blank. Otherwise it is
        // the sum of the lines: 1250,00 + 25,00 + 16,00 + 2,00 + 1,65 = 1294,65, where 1,65 is
        // 1.25 + 0.4 of interest under one code.
        const char *totale;
        const char *anno;
    } casi[] = {
        {"fixed and proportional tax in one line",
         {{"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 150}},
         false,
         {{"1550", "350,00"}},
         "350,00",
         "2026"},
        {"a proportional tax without a fixed tax is still paid",
         {{"ACCCAPIMPOSTA2", 150}},
         false,
         {{"1550", "150,00"}},
         "150,00",
         "2026"},
        {"the stamp duty only when asked",
         {{"IMPOSTAFISSA2", 200}, {"IMPOSTADIBOLLO2", 16}},
         false,
         {{"1550", "200,00"}},
         "200,00",
         "2026"},
        {"every code, amounts from a thousand up",
         {{"IMPOSTAFISSA2", 200},
          {"ACCCAPIMPOSTA2", 1050},
          {"RAVVOPESANZIONI2", 25},
          {"IMPOSTADIBOLLO2", 16},
          {"RAVVOPESANZIONIBOLLO2", 2},
          {"RAVVOPEINTERESSI2", 1.25},
          {"RAVVOPEINTERESSIBOLLO2", 0.4}},
         true,
         {{"1550", "1250,00"},
          {"1551", "25,00"},
          {"1552", "16,00"},
          {"1553", "2,00"},
          {"1554", "1,65"}},
         "1294,65",
         "2026"},
        {"interest on the stamp duty alone is paid under 1554",
         {{"IMPOSTAFISSA2", 200}, {"RAVVOPEINTERESSIBOLLO2", 0.4}},
         true,
         {{"1550", "200,00"}, {"1554", "0,40"}},
         "200,40",
         "2026"},
        {"and not without the stamp duty",
         {{"IMPOSTAFISSA2", 200}, {"RAVVOPEINTERESSIBOLLO2", 0.4}},
         false,
         {{"1550", "200,00"}},
         "200,00",
         "2026"},
        {"no tax at all", {}, true, {}, "", "2026"},
        {"no stipulation date leaves the year empty",
         {{"IMPOSTAFISSA2", 200}, {"DATASTIPULA2", QVariant()}},
         false,
         {{"1550", "200,00"}},
         "200,00",
         ""},
    };
    pagamento();
    for (const Caso &c : casi) {
        for (const Forma &f : {kStampabile, kEditabile}) {
            SCOPED_TRACE(testing::Message() << c.nome << (f.editabile ? ", editable" : ""));
            // The order of these three calls matters. Clearing removes the amounts of the previous
            // case, the default date comes next, and the case's own data come last so that its
            // null DATASTIPULA2 can replace that date.
            azzeraImposte();
            impostaDati({{"DATASTIPULA2", QDate(2026, 2, 10)}});
            impostaDati(c.dati);
            const QStringList v = ValoriModelloF24(p, 1, f.editabile, c.lBollo);
            // mid quietly returns a shorter list past the end, so the size is settled before any
            // block is cut out by offset.
            ASSERT_EQ(v.size(), f.posizioni);
            // All six lines are compared, not just the written ones, so an extra line or a gap
            // between lines fails. The third printable line, for example, covers 56 + 2 * 9 = 74
            // to 82.
            for (int j = 0; j < 6; ++j) {
                SCOPED_TRACE(j + 1);
                const bool scritta = j < int(c.righe.size());
                EXPECT_EQ(
                    v.mid(f.primaRiga + j * f.perRiga, f.perRiga),
                    scritta ? linea(f, c.righe[size_t(j)].first, c.anno, c.righe[size_t(j)].second)
                            : QStringList(f.perRiga));
            }
            const QStringList t = totali(f, c.totale);
            EXPECT_EQ(v.mid(f.totali, t.size()), t);
            // These positions lie between the sixth line and the totals: 110 to 123 in the
            // printable form, 47 and 48 in the editable one.
            EXPECT_EQ(v.mid(f.totali - (f.editabile ? 2 : 14), f.editabile ? 2 : 14),
                      QStringList(f.editabile ? 2 : 14))
                << "office and deed codes";
            const QStringList fine = finale(f, c.totale);
            EXPECT_EQ(v.mid(f.finale, fine.size()), fine);
            // The date, the bank that takes the payment, and the IBAN of the
            // debit authorisation made from the account, its ABI and CAB.
            const QString iban = QStringLiteral("IT60X0542811101000000123456");
            // In the IBAN the account number 123456 is padded with zeros to 12 digits, after the
            // account's own ABI and CAB. Splitting on an empty separator also yields an empty
            // string at each end; SkipEmptyParts drops them, leaving 27 single characters for the
            // 27 boxes.
            EXPECT_EQ(v.mid(f.data).join(QLatin1Char('|')),
                      f.editabile ? "20032026|03069|01600|" + iban
                                  : "2|0|0|3|2|0|2|6|03069|01600|" +
                                        QStringList(iban.split(QString(), Qt::SkipEmptyParts))
                                            .join(QLatin1Char('|')));
            // Nothing in the other sections.
            const qsizetype altre = f.totali + t.size();
            EXPECT_EQ(v.mid(altre, f.finale - altre), QStringList(f.finale - altre));
        }
    }
}

// Checks the two party blocks in three states: nobody entered, a company paying, then a person
// paying. The same records serve the last two, and only TIPO and RICHIEDENTE are changed in
// between.
TEST_F(ModelloF24Test, ThePayerAndTheCoObligatedParty)
{
    pagamento();
    // No party at all: both blocks blank.
    for (const Forma &f : {kStampabile, kEditabile}) {
        const QStringList v = ValoriModelloF24(p, 2, f.editabile, false);
        // Both ranges stop right at the first tax line: 4 + 13 = 17 and 3 + 53 = 56.
        const int inizio = f.editabile ? 4 : 3, quanti = f.editabile ? 13 : 53;
        EXPECT_EQ(v.mid(inizio, quanti), QStringList(quanti));
    }
    TClientDataSet &s = p.ClientDataSetSOGGETTI;
    s.Append();
    // The fiscal code and the VAT number differ on purpose, so the result shows which one was
    // taken.
    scrivi(s, {{"TIPO", 1},
               {"NATURA", QStringLiteral("SOCIETA'")},
               {"COGNOME-RAGSOC", QStringLiteral("ALFA SRL")},
               {"CODFIS", QStringLiteral("01234567890")},
               {"PIVA", QStringLiteral("09876543210")},
               {"LSEDELEG", QStringLiteral("ROMA")},
               {"PSEDELEG", QStringLiteral("RM")},
               {"ISEDELEG", QStringLiteral("VIA ROMA")},
               {"NCIVICOSEDELEG", QStringLiteral("1")}});
    s.Post();
    soggetto(2, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")},
                 {"NOME", QStringLiteral("MARIO")},
                 {"DDINAS", QDate(1980, 1, 1)},
                 {"SESSO", QStringLiteral("MASCHIO")},
                 {"LDINAS", QStringLiteral("MILANO")},
                 {"PDINAS", QStringLiteral("MI")},
                 {"LDIRES", QStringLiteral("MONZA")},
                 {"PDIRES", QStringLiteral("MB")},
                 {"IDIRES", QStringLiteral("VIA VERDI")}});
    // Comes second among the records of TIPO 2, so its code can appear in the co-obligated
    // position only through RICHIEDENTE, not through its place in the dataset.
    soggetto(2, {{"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}, {"RICHIEDENTE", true}});

    const QStringList e = ValoriModelloF24(p, 2, true, false);
    // The empty strings from the name to the birth province matter: a company has no birth data,
    // and the registered office must still land on its own positions, 12 to 14.
    EXPECT_EQ(e.mid(4, 13), (QStringList{"01234567890", "", "ALFA SRL", "", "", "", "", "", "ROMA",
                                         "RM", "VIA ROMA 1", "BNCLCU85B02H501Y", "63"}))
        << "a company's fiscal code before its VAT number; the requesting transferee";
    const QStringList v = ValoriModelloF24(p, 2, false, false);
    // The fiscal code has 16 single-character boxes. Eleven digits leave the last five blank, and
    // joining the boxes makes those disappear.
    EXPECT_EQ(v.mid(3, 16).join(QString()), "01234567890");
    EXPECT_EQ(v.mid(19, 2), (QStringList{"", "ALFA SRL"}));
    // The blank run is 1 position for the name, 8 for the birth date, 1 for the sex, 1 for the
    // birthplace and 2 for its province, 13 in all.
    EXPECT_EQ(v.mid(21, 13), QStringList(13));
    EXPECT_EQ(v.mid(34, 4), (QStringList{"ROMA", "R", "M", "VIA ROMA 1"}));
    EXPECT_EQ(v.mid(38, 16).join(QString()), "BNCLCU85B02H501Y");
    EXPECT_EQ(v.mid(54, 2), (QStringList{"6", "3"}));

    // A person pays: birth and residence.
    s.First();
    // The record was entered above, and finding it is what ends this loop.
    while (s.FieldByName(QStringLiteral("NOME"))->AsString() != QLatin1String("MARIO"))
        s.Next();
    s.Edit();
    // There are now two records of TIPO 1, the company and this person. RICHIEDENTE makes the
    // person the payer although the company was entered first.
    s.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(1);
    s.FieldByName(QStringLiteral("RICHIEDENTE"))->SetAsBoolean(true);
    s.Post();
    const QStringList m = ValoriModelloF24(p, 2, true, false);
    // Only 11 positions are compared, as the co-obligated party's two follow them. The address has
    // no street number in the data and must end without a trailing space.
    EXPECT_EQ(m.mid(4, 11), (QStringList{"RSSMRA80A01F205X", "", "ROSSI 01", "MARIO", "01011980",
                                         "M", "MILANO", "MI", "MONZA", "MB", "VIA VERDI"}));
    const QStringList mv = ValoriModelloF24(p, 2, false, false);
    EXPECT_EQ(mv.mid(22, 8).join(QString()), "01011980");
    // Positions 30 to 37. The next one, 38, is the first box of the co-obligated party's code, so
    // an address spread over two positions would show up here.
    EXPECT_EQ(mv.mid(30, 8), (QStringList{"M", "MILANO", "M", "I", "MONZA", "M", "B", "VIA VERDI"}))
        << "the payer block ends with the address";
}

// The printable form on its three copies: every value, amounts to the cent,
// inside its own box on each copy.
TEST_F(ModelloF24Test, TheFilledCopiesCarryEveryValueInItsBox)
{
    pagamento();
    impostaDati({{"DATASTIPULA2", QDate(2026, 2, 10)},
                 {"IMPOSTAFISSA2", 200},
                 {"ACCCAPIMPOSTA2", 1050},
                 {"RAVVOPESANZIONI2", 25},
                 {"RAVVOPEINTERESSI2", 1.25}});
    soggetto(1, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")},
                 {"NOME", QStringLiteral("MARIO")},
                 {"DDINAS", QDate(1980, 1, 1)},
                 {"LDIRES", QStringLiteral("MONZA")},
                 {"IDIRES", QStringLiteral("VIA VERDI")},
                 {"NCIVICODIRES", QStringLiteral("12")}});
    soggetto(2, {{"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}});
    const QStringList valori = ValoriModelloF24(p, 2, false, false);
    StampaModelloF24(p, 2, false, false);
    const QString file = path("pratica/2026.03.15.MODELLOF24.PDF");
    ASSERT_TRUE(QFile::exists(file));
    // The printed form is handed to the opener once, and no other file with it.
    EXPECT_EQ(opener.files, QStringList{file});
    pdf::PdfDocument doc(file);
    ASSERT_EQ(doc.PageCount(), 3);
    const std::vector<Record> record = posizioniTabella(
        QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/MODELLOF24/POSIZIONI.CDS"));
    // Record i describes the box of value i, so lists of different lengths would compare values
    // with the wrong boxes.
    ASSERT_EQ(record.size(), size_t(valori.size()));
    // The text is located in two independent ways, by pdftotext for the whole file and by the
    // kit's own reader page by page, so a mistake in one reader does not hide a misplaced value.
    const std::vector<Parola> testi = parole(file);
    int importi = 0;
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const std::vector<pdf::TextRun> runs = testiDelleCaselle(doc, pagina);
        for (int i = 0; i < valori.size(); ++i) {
            const QString valore = valori[i].trimmed();
            // A blank position has no text to look for. Text wrongly drawn in such a box is not
            // detected by this loop.
            if (valore.isEmpty())
                continue;
            SCOPED_TRACE(testing::Message() << "copy " << pagina << " position " << i + 1 << " "
                                            << valore.toStdString());
            const QRectF box = spazioDi(record[size_t(i)]);
            EXPECT_TRUE(testoNelRiquadro(runs, valore, box)) << "the kit's text runs";
            EXPECT_TRUE(paroleNelRiquadro(testi, pagina, valore, box)) << "by pdftotext";
            // The lines are 1250,00, 25,00 and 1,25, so the total is 1276,25 and its integer part
            // prints as "1.276". None of the lines has that text, which leaves three positions a
            // copy and 9 over the three copies.
            importi += valore == QLatin1String("1.276");
        }
    }
    EXPECT_EQ(importi, 3 * 3) << "total, balance and final balance on each copy";
    QPDF pdf;
    pdf.processFile(QFile::encodeName(file).constData());
    EXPECT_EQ(info(pdf, "/Title"), "Modello F24");
    EXPECT_EQ(info(pdf, "/Creator"), "Lantica");
}

// The editable form read back: one field per name with a widget on each
// copy, the calculated fields after their addends, every sign naming its
// own balance, amounts that the viewers' number routine reads right.
TEST_F(ModelloF24Test, TheEditableFormComputesItsTotalsFromSharedFields)
{
    pagamento();
    impostaDati(
        {{"DATASTIPULA2", QDate(2026, 2, 10)}, {"IMPOSTAFISSA2", 200}, {"ACCCAPIMPOSTA2", 1050}});
    soggetto(1, {{"CODFIS", QStringLiteral("RSSMRA80A01F205X")}});
    soggetto(2, {{"CODFIS", QStringLiteral("BNCLCU85B02H501Y")}});
    StampaModelloF24(p, 2, true, false);
    const QString file =
        QDir(CartellaModuliEditabili()).filePath(QStringLiteral("2026.03.15.MODELLOF24.PDF"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(opener.files, QStringList{file});
    // The editable form has its own folder, so it must not also appear in the practice's folder
    // under the same name.
    EXPECT_FALSE(QFile::exists(path("pratica/2026.03.15.MODELLOF24.PDF")));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(file).constData());
    EXPECT_EQ(info(pdf, "/Title"), "Modello F24");
    auto form = pdf.getRoot().getKey("/AcroForm");
    auto fields = form.getKey("/Fields");
    std::map<std::string, QPDFObjectHandle> campi;
    for (int i = 0; i < fields.getArrayNItems(); ++i) {
        const std::string nome = fields.getArrayItem(i).getKey("/T").getUTF8Value();
        // emplace refuses a name that is already there. Two separate fields with one name would
        // not share their value across the copies as one field with three widgets does.
        EXPECT_TRUE(campi.emplace(nome, fields.getArrayItem(i)).second) << nome << " twice";
    }
    // A field with a single widget may have no /Kids, since the two dictionaries can be merged; it
    // then counts as 1. An unknown name makes at throw and fails the test.
    const auto widgets = [&campi](const std::string &nome) {
        auto kids = campi.at(nome).getKey("/Kids");
        return kids.isArray() ? kids.getArrayNItems() : 1;
    };
    const auto valore = [&campi](const std::string &nome) {
        return campi.at(nome).getKey("/V").getUTF8Value();
    };
    // The scripts sit in the field's additional actions: /F formats, /K checks typing and /C
    // calculates. A field without the action gives an empty string, which the calculation loop
    // below relies on to notice a missing script.
    const auto script = [&campi](const std::string &nome, const char *azione) {
        auto aa = campi.at(nome).getKey("/AA");
        return aa.isDictionary() && aa.getKey(azione).isDictionary()
                   ? aa.getKey(azione).getKey("/JS").getUTF8Value()
                   : std::string();
    };
    // One field with three widgets is what makes an amount typed on one copy appear on the other
    // two.
    for (const char *nome : {"NEGATIVO", "ERARIO-ADDENDO-DEBITO-1", "ERARIO-TOTALE-DEBITI",
                             "ERARIO-SEGNOSALDO", "ERARIO-SALDO", "SALDO-FINALE"}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(widgets(nome), 3);
    }
    EXPECT_EQ(valore("NEGATIVO"), "-1");
    auto negativo = campi.at("NEGATIVO").getKey("/Kids").getArrayItem(0);
    // In a widget /F holds the annotation flags, unlike /F among the actions, and the bit worth 2
    // is Hidden.
    EXPECT_TRUE(negativo.getKey("/F").getIntValue() & 2) << "hidden";
    EXPECT_EQ(valore("ERARIO-ADDENDO-DEBITO-1"), "1250,00") << "no thousands point";
    EXPECT_EQ(valore("ERARIO-TOTALE-DEBITI"), "1250,00");
    EXPECT_EQ(valore("ERARIO-TOTALE-CREDITI"), "");
    EXPECT_EQ(valore("ERARIO-SEGNOSALDO"), "+");
    EXPECT_EQ(valore("ERARIO-SALDO"), "1250,00");
    EXPECT_EQ(valore("SALDO-FINALE"), "1250,00");
    // CAMPO names count from 1 while the value list counts from 0: CAMPO17 is value 16, CAMPO5 is
    // value 4 and CAMPO226 is value 225.
    EXPECT_EQ(valore("CAMPO17"), "63");
    // Comb fields: as many cells as boxes.
    EXPECT_EQ(campi.at("CAMPO5").getKey("/MaxLen").getIntValue(), 16);
    EXPECT_EQ(valore("CAMPO5"), "RSSMRA80A01F205X");
    EXPECT_EQ(campi.at("CAMPO226").getKey("/MaxLen").getIntValue(), 8);
    EXPECT_EQ(valore("CAMPO226"), "20032026");
    for (auto [nome, campo] : campi) {
        SCOPED_TRACE(nome);
        const std::string v =
            campo.getKey("/V").isString() ? campo.getKey("/V").getUTF8Value() : "";
        const QString n = QString::fromStdString(nome);
        // The last test also picks up the SEGNOSALDO fields, which hold a sign and pass.
        // SALDO-FINALE matches none of the three and has its value checked above.
        if (n.contains(QLatin1String("ADDENDO")) || n.contains(QLatin1String("TOTALE")) ||
            n.endsWith(QLatin1String("SALDO"))) {
            EXPECT_EQ(v.find('.'), std::string::npos) << v;
        }
        // rfind with position 0 tests for a prefix: it gives 0 when /DA starts with the text and
        // npos otherwise. So text fields must start with this font at size 0, which lets the
        // viewer fit the text, and fields of other kinds must not.
        EXPECT_EQ(campo.getKey("/DA").getUTF8Value().rfind("/CoBo 0", 0),
                  campo.getKey("/FT").isNameAndEquals("/Tx") ? 0u : std::string::npos);
    }
    // Separator style 3 writes 1250,00, with a decimal comma and no thousands point, in agreement
    // with the stored values. The keystroke script uses style 2, whose decimal separator is the
    // comma too.
    EXPECT_EQ(script("ERARIO-ADDENDO-DEBITO-1", "/F"), "AFNumber_Format(2, 3, 0, 0, \"\", true)");
    EXPECT_EQ(script("ERARIO-SALDO", "/F"), "AFNumber_Format(2, 3, -1, 0, \"\", true)");
    EXPECT_EQ(script("ERARIO-SALDO", "/K"), "AFNumber_Keystroke(2, 2, 0, 0, \"\", true)");

    // The calculation order: every calculated field after the fields it
    // reads, each sign after the balance it shows, the final balance last.
    auto ordine = form.getKey("/CO");
    std::map<std::string, int> posto;
    for (int i = 0; i < ordine.getArrayNItems(); ++i)
        posto[ordine.getArrayItem(i).getKey("/T").getUTF8Value()] = i;
    // A name listed twice would collapse into one map entry and make the sizes differ.
    ASSERT_EQ(posto.size(), size_t(ordine.getArrayNItems()));
    EXPECT_EQ(posto.at("SALDO-FINALE"), ordine.getArrayNItems() - 1);
    // Captures each quoted run of capitals, digits and hyphens in a script. That covers field
    // names, but also operation names and short literals, which are skipped below.
    static const QRegularExpression letto(QStringLiteral(R"re("([A-Z0-9-]+)")re"));
    int segni = 0;
    for (const auto &[nome, i] : posto) {
        SCOPED_TRACE(nome);
        const QString calcolo = QString::fromStdString(script(nome, "/C"));
        ASSERT_FALSE(calcolo.isEmpty());
        if (nome.find("SEGNOSALDO") != std::string::npos) {
            // The section is the part before the first hyphen: ERARIO-SEGNOSALDO must carry the
            // script for ERARIO-SALDO. A sign tied to another section's balance would still exist
            // and run, so only comparing the script text reveals it.
            const std::string saldo = nome.substr(0, nome.find('-')) + "-SALDO";
            EXPECT_EQ(calcolo, RuoliCampiF24::ScriptSegno(QString::fromStdString(saldo)));
            ++segni;
        }
        for (auto it = letto.globalMatch(calcolo); it.hasNext();) {
            const std::string campo = it.next().captured(1).toStdString();
            if (campo == "SUM" || campo == "PRD" || campo == "-" || campo == "0")
                continue;
            ASSERT_TRUE(campi.count(campo)) << campo << " does not exist";
            // Fields outside /CO are not calculated and have no order to respect. For the others
            // the strict comparison also excludes a script that reads its own field.
            if (posto.count(campo)) {
                EXPECT_LT(posto.at(campo), i) << campo << " is computed later";
            }
        }
    }
    EXPECT_EQ(segni, 6);
}
