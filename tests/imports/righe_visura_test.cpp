/*
 * Checks how the text runs of a cadastral survey become rows. The survey tests list runs in
 * printing order; leggi joins them into one page, splits it with LineeVisura and passes the lines
 * to LeggiRigheVisura. The x of a run tells which column its text belongs to, so the x values in
 * the lists matter as much as the texts, while y stays the same there. The windows of x differ
 * between buildings and land, and between surveys by subject and by property.
 */
#include "imports/surveys/righe_visura.h"

#include <gtest/gtest.h>

namespace
{

// A text run as the PDF layer gives it: x, y, colour, size, font, text.
QString run(const char *x, const QString &testo, const char *y = "700.5")
{
    // One arg call fills the three places together, so a "%1" inside the text would stay as it is.
    return QStringLiteral("%1,%2,0,8,\"Helvetica\",\"%3\"")
        .arg(QLatin1String(x), QLatin1String(y), testo);
}

QList<RigaVisura> leggi(const QStringList &runs, bool lDividi = true)
{
    OpzioniVisura opzioni;
    opzioni.lDividiPorzioni = lDividi;
    // Knows a single name, the municipality and its section joined by a blank. A "B" on a row
    // whose heading gives no section letter therefore shows that the lookup was made with that
    // form of the name.
    opzioni.SiglaSezione = [](const QString &nome) {
        return nome == QLatin1String("ASOLO PAGNANO") ? QStringLiteral("B") : QString();
    };
    return LeggiRigheVisura(LineeVisura({runs.join(QLatin1String("\r\n"))}), opzioni);
}

TEST(RigheVisuraTest, CoordinatesAreWrittenWithTwoDecimalsAndWindowsIncludeTheirBounds)
{
    // The empty line between the first two runs gives no entry, and the second page's run follows
    // those of the first: three lines in all.
    const QStringList linee = LineeVisura(
        {run("32", "a") + "\r\n\r\n" + run("114.5", "b", "14.5"), run("1234.567", "c")});
    ASSERT_EQ(linee.size(), 3);
    EXPECT_TRUE(linee[0].startsWith("32.00,700.50,"));
    // y's own text stands inside x: x keeps its form.
    EXPECT_TRUE(linee[1].startsWith("114.50,14.50,")) << linee[1].toStdString();
    // Rounded, not cut: 1234.567 ends in .57.
    EXPECT_TRUE(linee[2].startsWith("1234.57,")) << linee[2].toStdString();

    EXPECT_TRUE(PosizioneNellIntervallo("114", 114, 122));
    EXPECT_TRUE(PosizioneNellIntervallo("122.00", 114, 122));
    EXPECT_FALSE(PosizioneNellIntervallo("122.01", 114, 122));
    // Six characters of an x below 100 end in its comma: no window holds it.
    EXPECT_FALSE(PosizioneNellIntervallo(QString("99.50,700.00").left(6), 0, 500));
    // An empty position is not taken as 0, which this window would hold.
    EXPECT_FALSE(PosizioneNellIntervallo("", 0, 500));
}

TEST(RigheVisuraTest, BuildingsOfASurveyBySubjectWithJoinedUnitsAndAddresses)
{
    const QStringList runs = {
        run("32", "Visura per soggetto"),
        run("40", "Immobili siti nel Comune di ASOLO SEZIONE DI PAGNANO (Codice A471)"),
        run("40", "Catasto Fabbricati (Codice A471B)"),
        // A unit printed with two parcels.
        run("36", "1"),
        run("118", "12"),
        run("165", "400"),
        run("206", "3"),
        run("238", "1"),
        run("306", "A/2"),
        run("350", "3"),
        run("380", "5,5 vani"),
        run("505", "Euro 1.234,56"),
        run("562.4", "VIA ROMA n. 5;"),
        run("562", "piano T;"),
        run("165", "401"),
        run("562", "VIA ROMA n. 7"),
        // Its own section, a variation that ends the address, class "U".
        run("36", "2"),
        run("70", "C"),
        run("118", "13"),
        run("165", "1234/5"),
        run("306", "C/6"),
        run("350", "U"),
        run("562", "VIA VERDI n. 2;"),
        run("562", "VARIAZIONE del 01/02/2003;"),
        run("562", "VIA NUOVA;"),
        // A sheet that is no number starts no row; an address with "DATA:".
        run("36", "3"),
        run("118", "Foglio"),
        run("118", "14"),
        run("165", "9"),
        run("562", "DATA: 01/01/2000"),
    };
    const QList<RigaVisura> righe = leggi(runs);
    ASSERT_EQ(righe.size(), 4);
    // The first parcel opens the row; the runs up to the next parcel fill it. Both address pieces,
    // at 562.4 and 562, fall in the same column and are joined by a blank without their
    // semicolons.
    const RigaVisura &a = righe[0];
    EXPECT_EQ(a.CATASTO, "CF");
    EXPECT_EQ(a.COMUNE, "ASOLO");
    EXPECT_EQ(a.SEZIONE, "B"); // the letter after the municipality's code
    EXPECT_EQ(a.FOGLIO, "12");
    EXPECT_EQ(a.MAPPALE, "400");
    EXPECT_EQ(a.SUB, "3");
    EXPECT_EQ(a.ZONA, "1");
    EXPECT_EQ(a.CATEGORIA, "A/2");
    EXPECT_EQ(a.CLASSE, "3");
    EXPECT_EQ(a.CONSISTENZA, "5,5 vani");
    ASSERT_TRUE(a.RENDITA);
    EXPECT_DOUBLE_EQ(*a.RENDITA, 1234.56);
    EXPECT_EQ(a.UBICAZIONE, "VIA ROMA n. 5 piano T");
    EXPECT_EQ(a.GRAFFATO, 0);

    // A second parcel at 165 with no new sheet before it opens a joined row. It takes over sheet
    // and section from the row above but has its own address.
    const RigaVisura &b = righe[1];
    EXPECT_EQ(b.GRAFFATO, 1);
    EXPECT_EQ(b.OSSERVAZIONI, "Graffato al precedente progressivo");
    EXPECT_EQ(b.FOGLIO, "12");
    EXPECT_EQ(b.MAPPALE, "401");
    EXPECT_EQ(b.SEZIONE, "B");
    EXPECT_EQ(b.UBICAZIONE, "VIA ROMA n. 7");

    // The "C" printed at 70 wins over the "B" of the heading. The address stops at the VARIAZIONE
    // run, so VIA NUOVA after it is left out too. With no "Euro" run the income has no value,
    // while a land parcel gets 0.
    const RigaVisura &c = righe[2];
    EXPECT_EQ(c.GRAFFATO, 0);
    EXPECT_EQ(c.SEZIONE, "C");
    EXPECT_EQ(c.MAPPALE, "1234/5");
    EXPECT_EQ(c.CLASSE, "U");
    EXPECT_FALSE(c.RENDITA);
    EXPECT_EQ(c.UBICAZIONE, "VIA VERDI n. 2");

    // "Foglio" at 118 is passed over and the 14 after it gives the sheet. The "DATA:" run does not
    // count as an address.
    EXPECT_EQ(righe[3].FOGLIO, "14");
    EXPECT_EQ(righe[3].UBICAZIONE, "");
}

TEST(RigheVisuraTest, LandOfASurveyBySubjectKeepsItsTwoPortionsApart)
{
    const QStringList runs = {
        run("40", "Immobili siti nel Comune di ASOLO SEZIONE DI PAGNANO (Codice A471)"),
        run("40", "Catasto Terreni"),
        run("65", "7"),
        run("100", "88"),
        run("164", "AA"),
        run("190", "SEMINATIVO"),
        run("191", "ARBORATO"),
        run("270", "1"),
        run("292", "23"),
        run("316", "45"),
        run("390", "Euro 10,50"),
        run("460", "Euro 5,25"),
        run("164", "AB"),
        run("190", "BOSCO"),
        run("270", "123"),
        run("292", "4"),
        run("316", "5"),
        run("390", "Euro 3,00"),
        run("460", "Euro 1,00"),
        // A parcel without any area.
        run("65", "8"),
        run("100", "89"),
    };
    const QList<RigaVisura> divise = leggi(runs);
    ASSERT_EQ(divise.size(), 2);
    const RigaVisura &p = divise[0];
    EXPECT_EQ(p.CATASTO, "CT");
    EXPECT_EQ(p.SEZIONE, "B"); // from the land-register sections
    EXPECT_EQ(p.FOGLIO, "7");
    EXPECT_EQ(p.MAPPALE, "88");
    // The runs at 190 and 191 share a column, so the quality's two words join.
    EXPECT_EQ(p.UBICAZIONE, "SEMINATIVO ARBORATO");
    EXPECT_EQ(p.PORZIONE, "AA");
    // Hectares, ares and centiares padded to three, two and two digits: 1, 23 and 45 give
    // 001.23.45.
    EXPECT_EQ(p.CONSISTENZA, "001.23.45");
    EXPECT_DOUBLE_EQ(*p.RENDITA, 10.5);
    EXPECT_DOUBLE_EQ(*p.RAL, 5.25);
    // The second portion mark, AB, sends the runs after it to the second set of fields of the same
    // row instead of opening a new one.
    EXPECT_EQ(p.UBICAZIONE2, "BOSCO");
    EXPECT_EQ(p.PORZIONE2, "AB");
    EXPECT_EQ(p.CONSISTENZA2, "123.04.05");
    EXPECT_DOUBLE_EQ(*p.RENDITA2, 3.0);
    EXPECT_DOUBLE_EQ(*p.RAL2, 1.0);
    // No area leaves the text empty rather than 000.00.00, but the income is there and is 0.
    EXPECT_EQ(divise[1].CONSISTENZA, "");
    EXPECT_DOUBLE_EQ(*divise[1].RENDITA, 0);

    // Without the division the second quality's area and incomes join the
    // first.
    const RigaVisura unita = leggi(runs, false)[0];
    EXPECT_EQ(unita.UBICAZIONE2, "BOSCO");
    // 1.23.45 is 12345 square metres and 123.04.05 is 1230405; together 1242750, written
    // 124.27.50. The incomes add up likewise, 10.50 + 3.00 and 5.25 + 1.00.
    EXPECT_EQ(unita.CONSISTENZA, "124.27.50");
    EXPECT_DOUBLE_EQ(*unita.RENDITA, 13.5);
    EXPECT_DOUBLE_EQ(*unita.RAL, 6.25);
    EXPECT_EQ(unita.CONSISTENZA2, "");
}

TEST(RigheVisuraTest, ASurveyByPropertyGivesItsAddressToTheFirstRowOnly)
{
    const QStringList runs = {
        run("32", "Visura per immobile"),
        // Read only at 100 or more; one that came from elsewhere is not it.
        run("150", "Comune di BASSANO DEL GRAPPA (Codice A703)"),
        run("150", "Proveniente dal comune di ROMANO (Codice H512)"),
        run("40", "Catasto Fabbricati"),
        run("36", "1"),
        run("118", "5"),
        run("165", "10"),
        run("32", "INDIRIZZO"),
        run("200", "VIA ALTA n. 1"),
        run("36", "2"),
        run("118", "5"),
        run("165", "11"),
        run("40", "Catasto Terreni"),
        run("75", "6"),
        run("120", "77"),
        run("315", "2"),
        run("440", "Euro 4,00"),
        run("440", "Euro 1,00"),
    };
    const QList<RigaVisura> righe = leggi(runs);
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].COMUNE, "BASSANO DEL GRAPPA");
    // The code of the heading goes with every row, for the province.
    for (const RigaVisura &r : righe)
        EXPECT_EQ(r.CODICECOMUNE, "A703");
    EXPECT_EQ(righe[0].UBICAZIONE, "VIA ALTA n. 1");
    // The address printed under INDIRIZZO, before the second unit, is not carried on to that
    // unit's row.
    EXPECT_EQ(righe[1].UBICAZIONE, "");
    EXPECT_EQ(righe[2].CATASTO, "CT");
    EXPECT_EQ(righe[2].MAPPALE, "77");
    // Only hectares are printed; the missing ares and centiares count as 00.
    EXPECT_EQ(righe[2].CONSISTENZA, "002.00.00");
    // The two incomes, 4 and 1, are summed although leggi asks for divided portions by default.
    EXPECT_DOUBLE_EQ(*righe[2].RENDITA, 5.0); // always added up
}

TEST(RigheVisuraTest, TheKindOfSurveyIsReadFromItsFirstTwentyLinesOnly)
{
    // Twenty filler lines push "Visura per immobile" to the twenty-first, where it no longer
    // counts.
    QStringList runs(20, run("32", "intestazione"));
    runs << run("32", "Visura per immobile") << run("40", "Catasto Terreni")
         << run("65", "7") << run("100", "88");
    // Read as a survey by subject: the sheet at 65 starts a row.
    ASSERT_EQ(leggi(runs).size(), 1);
    EXPECT_EQ(leggi(runs)[0].MAPPALE, "88");
}

} // namespace
