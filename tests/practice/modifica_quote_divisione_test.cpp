/*
 * Checks the division of shares among co-owners, from coded text to an editable tree and back. The
 * fixture hands the editor its parties, coded text and property right, and FormShow builds the
 * tree from them; the tests then change lines and confirm with cxButtonOKClick, which leaves the
 * result in cQuote and cQuoteTesto. The last tests call CaricaQuote and TestoQuote directly,
 * without the editor. Dialog answers are queued before the call that asks for them.
 */
#include "practice/shares/modifica_quote_divisione.h"

#include "platform/system/clock.h"
#include "practice/shares/quote.h"

#include "quote_fixture.h"

namespace
{

class DivisioneTest : public QuoteTest
{
protected:
    // The age test fixes the clock, which is shared state; without the reset the fixed date would
    // reach later tests.
    void TearDown() override
    {
        platform::Clock::reset();
        QuoteTest::TearDown();
    }
    // The inputs must be set before FormShow, which loads from them. cQuote is also the output of
    // a confirmation, so it is assigned again here even when the same editor is shown several
    // times in one test.
    void show(const QString &cQuote, const QString &cDiritto = QStringLiteral("PIENA PROPRIETA'"))
    {
        editor.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
        editor.cQuote = cQuote;
        editor.cDiritto = cDiritto;
        editor.FormShow();
    }
    // The tree in index order: nodes "NAME", lines "  NAME n/d RIGHT".
    static QStringList tree(TClientDataSet &q)
    {
        // Walks the dataset itself and leaves it at the end, so a caller that needs a current
        // record must position it again. A record with PADRE 0 and no DIVORE is a node; the rest
        // are printed as share lines.
        QStringList list;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName("PADRE")->AsInteger() == 0 && q.FieldByName("DIVORE")->IsNull()) {
                list << q.FieldByName("SOGGETTO")->AsString();
                continue;
            }
            list << QStringLiteral("  %1 %2/%3 %4")
                        .arg(q.FieldByName("SOGGETTO")->AsString())
                        .arg(q.FieldByName("DIVENDO")->AsInteger())
                        .arg(q.FieldByName("DIVORE")->AsInteger())
                        .arg(q.FieldByName("DIRITTO")->AsString());
        }
        return list;
    }
    // Goes to the first line of `name` and sets it.
    void set(const QString &name, int n, int d, const QString &right)
    {
        // A node carries the same SOGGETTO as its lines, so the search also asks for PADRE above
        // 0. The assertion leaves this helper alone, not the calling test.
        TClientDataSet &q = editor.ClientDataSetQUOTE;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("PADRE")->AsInteger() > 0 &&
                q.FieldByName("SOGGETTO")->AsString() == name)
                break;
        ASSERT_FALSE(q.Eof());
        q.Edit();
        q.FieldByName("DIVENDO")->SetAsInteger(n);
        q.FieldByName("DIVORE")->SetAsInteger(d);
        q.FieldByName("DIRITTO")->SetAsString(right);
        q.Post();
    }

    // The coded text with %1, %2 and %3 standing for three parties.
    static QString parties(const char *coded, int a, int b, int c)
    {
        // Plain replacement keeps the markers tied to their party even when some are absent. With
        // chained arg() calls a text holding just %3 would receive the first number instead of the
        // third.
        return QString::fromUtf8(coded)
            .replace("%1", QString::number(a))
            .replace("%2", QString::number(b))
            .replace("%3", QString::number(c));
    }

    ModificaQuoteDivisione editor;
};

TEST_F(DivisioneTest, EmptyTextGivesEachCoOwnerAnEqualLine)
{
    soggetto(1, "VERDI");
    soggetto(1, "BIANCHI");
    soggetto(2, "NERI"); // not a co-owner
    soggetto(1, "ROSSI");
    show({});
    EXPECT_EQ(tree(editor.ClientDataSetQUOTE),
              (QStringList{"BIANCHI", "ROSSI", "VERDI", "  BIANCHI 1/3 PIENA PROPRIETA'",
                           "  ROSSI 1/3 PIENA PROPRIETA'", "  VERDI 1/3 PIENA PROPRIETA'"}));
    editor.ClientDataSetQUOTE.First();
    // Nodes sort ahead of the lines, so the first record is a node and does not count as a
    // selected line.
    EXPECT_FALSE(editor.LineaSelezionata());
    EXPECT_TRUE(editor.cxButtonOKClick());
    // Equal parts are stored as an empty text, so confirming the untouched default gives back what
    // was loaded.
    EXPECT_TRUE(editor.cQuote.isEmpty());
    EXPECT_EQ(editor.cQuoteTesto, "Parti uguali");
}

TEST_F(DivisioneTest, AppendAndDeleteLinesOfACoOwner)
{
    const int rossi = soggetto(1, "ROSSI", "MARIO");
    const int bianchi = soggetto(1, "BIANCHI", "ANNA");
    const int verdi = soggetto(1, "VERDI", "LUCA");
    show({});
    TClientDataSet &q = editor.ClientDataSetQUOTE;
    set("ROSSI MARIO", 1, 2, "PIENA PROPRIETA'");
    set("BIANCHI ANNA", 1, 2, "NUDA PROPRIETA'");
    set("VERDI LUCA", 1, 2, "USUFRUTTO");
    // Appendi on a line adds under its co-owner.
    set("ROSSI MARIO", 1, 2, "PIENA PROPRIETA'");
    // The new line starts as 0/1 in full ownership, becomes the current record and sorts right
    // after the existing 1/2 line.
    editor.Appendi();
    EXPECT_TRUE(editor.LineaSelezionata());
    const QStringList dopo = tree(q);
    EXPECT_EQ(dopo.indexOf("  ROSSI MARIO 0/1 PIENA PROPRIETA'"),
              dopo.indexOf("  ROSSI MARIO 1/2 PIENA PROPRIETA'") + 1);
    // Elimina asks; No keeps the line, Si deletes it.
    dialogs.press(platform::Button::No);
    editor.Elimina();
    // Seven records are three nodes, three original lines and the appended one.
    EXPECT_EQ(tree(q).size(), 7);
    // tree() has moved the dataset to its end, so the line to delete is looked up again; the
    // dividend 0 tells it from the 1/2 line of the same co-owner.
    ASSERT_TRUE(q.Locate("SOGGETTO;DIVENDO", QVariantList{"ROSSI MARIO", 0}));
    dialogs.press(platform::Button::Yes);
    editor.Elimina();
    EXPECT_EQ(tree(q).size(), 6);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[0].message.text, "Eliminare il record selezionato?");
    // The preselected answer is No, so deleting takes a deliberate choice.
    EXPECT_EQ(dialogs.messages()[0].message.effectiveDefault(), platform::Button::No);
    // A node is never deleted, and asks nothing.
    q.First();
    editor.Elimina();
    EXPECT_EQ(tree(q).size(), 6);
    EXPECT_EQ(dialogs.messages().size(), 2);

    // A second line for ROSSI: two coded lines, one print paragraph.
    q.First(); // the node BIANCHI ANNA
    // PADRE 0 selects the node rather than a line. Appendi works from there too and leaves the new
    // line current, which the edit below relies on.
    ASSERT_TRUE(q.Locate("SOGGETTO;PADRE", QVariantList{"ROSSI MARIO", 0}));
    editor.Appendi();
    q.Edit();
    q.FieldByName("DIVENDO")->SetAsInteger(1);
    q.FieldByName("DIVORE")->SetAsInteger(4);
    q.FieldByName("DIRITTO")->SetAsString("USUFRUTTO");
    q.Post();
    dialogs.press(platform::Button::OK);
    EXPECT_FALSE(editor.cxButtonOKClick()); // 1/2 + 1/4 usufruct is not the whole
    // The three rights are summed separately: usufruct is 1/2 of VERDI plus 1/4 of ROSSI, that is
    // 3/4, while full and bare ownership stay at 1/2.
    EXPECT_EQ(dialogs.messages().last().message.text,
              "Le quote inserite non corrispondono all'intero:\r\n\r\nPiena proprietà = "
              "1/2\r\nNuda proprietà = 1/2\r\nUsufrutto = 3/4.");
    // The co-owners in name order, each with its lines.
    const QString coded = editor.cQuote;
    EXPECT_EQ(coded, QStringList({RigaQuotaInTesto(bianchi, 1, 2, "NUDA PROPRIETA'"),
                                  RigaQuotaInTesto(rossi, 1, 2, "PIENA PROPRIETA'"),
                                  RigaQuotaInTesto(rossi, 1, 4, "USUFRUTTO"),
                                  RigaQuotaInTesto(verdi, 1, 2, "USUFRUTTO")})
                         .join("\r\n"));
    QString testo;
    TestoQuote(pratica.ClientDataSetSOGGETTI, coded, testo);
    EXPECT_EQ(testo, "- BIANCHI ANNA: 1/2 nuda proprietà;\r\n"
                     "- ROSSI MARIO: 1/2 piena proprietà, 1/4 usufrutto;\r\n"
                     "- VERDI LUCA: 1/2 usufrutto;");
}

TEST_F(DivisioneTest, WholeCheckOfTheDivision)
{
    struct Case {
        const char *property;
        const char *coded; // %1 ROSSI, %2 BIANCHI, %3 VERDI
        bool accepted;
        const char *readable;
    };
    // In the first case half in full ownership completes both the half in bare ownership and the
    // half in usufruct. In the second, a line without a right takes the property's, 2/4 is not
    // reduced, and the 0/3 share is left out of the readable text. In the third, 1/2 and 2/4
    // compare equal by value. In the last, equal halves of SUPERFICIE are still listed by name.
    const Case cases[] = {
        {"PIENA PROPRIETA'",
         "%1\t1\t2\tPIENA PROPRIETA'\r\n%2\t1\t2\tNUDA PROPRIETA'\r\n%3\t1\t2\tUSUFRUTTO", true,
         "BIANCHI (1/2 nuda proprietà); ROSSI (1/2 piena proprietà); VERDI (1/2 usufrutto)"},
        {"PIENA PROPRIETA'", "%1\t1\t2\r\n%3\t2\t4\tPIENA PROPRIETA'\r\n%2\t0\t3", true,
         "ROSSI (1/2 piena proprietà); VERDI (2/4 piena proprietà)"},
        {"PIENA PROPRIETA'", "%1\t1\t2\r\n%3\t2\t4\tPIENA PROPRIETA'", true, "Parti uguali"},
        {"SUPERFICIE", "%1\t1\t2\tSUPERFICIE\r\n%2\t1\t2", true,
         "BIANCHI (1/2 superficie); ROSSI (1/2 superficie)"},
    };
    const int rossi = soggetto(1, "ROSSI");
    const int bianchi = soggetto(1, "BIANCHI");
    const int verdi = soggetto(1, "VERDI");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coded);
        show(parties(c.coded, rossi, bianchi, verdi), QString::fromUtf8(c.property));
        EXPECT_EQ(editor.cxButtonOKClick(), c.accepted);
        EXPECT_EQ(editor.cQuoteTesto, QString::fromUtf8(c.readable));
    }
    // An accepted division is confirmed without a message.
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // Ten tenths of usufruct on a property in usufruct are the whole.
    QStringList decimi;
    // The remainder hands ROSSI four tenths and the other two three each. Adding 0.1 ten times in
    // binary floating point misses 1, so this catches a sum that is not exact.
    for (int i = 0; i < 10; ++i)
        decimi << RigaQuotaInTesto(QList<int>{rossi, bianchi, verdi}[i % 3], 1, 10, {});
    show(decimi.join("\r\n"), QStringLiteral("USUFRUTTO"));
    EXPECT_TRUE(editor.cxButtonOKClick());
    // Ten occurrences show that the empty rights were filled with the property's and that several
    // lines of one co-owner were not merged.
    EXPECT_EQ(editor.cQuote.count("\tUSUFRUTTO"), 10);
}

TEST_F(DivisioneTest, CaricaQuoteGivesTheAgeOfTheUsufructuary)
{
    const int rossi = soggetto(1, "ROSSI", "MARIO", QDate(1950, 6, 15));
    const int bianchi = soggetto(1, "BIANCHI", "ANNA"); // no birth date
    const int neri = soggetto(2, "NERI", "", QDate(1980, 1, 1));
    const QString coded = QStringLiteral("%1\t1\t2\tUSUFRUTTO\r\n%2\t1\t2\tUSUFRUTTO\r\n"
                                         "%1\t1\t1\tNUDA PROPRIETA'\r\n%3\t1\t3\tUSUFRUTTO")
                              .arg(rossi)
                              .arg(bianchi)
                              .arg(neri);
    struct Case {
        QDate today;
        int age;
    };
    // ROSSI was born on 15 June 1950: the day before the birthday in 2026 the age is still 75, and
    // on the day itself it becomes 76.
    for (const Case &c : {Case{QDate(2026, 6, 14), 75}, Case{QDate(2026, 6, 15), 76}}) {
        SCOPED_TRACE(c.age);
        platform::Clock::setFixed(QDateTime(c.today, QTime(12, 0)));
        TClientDataSet quote;
        // The usufruct here adds up to 1/2 + 1/2 + 1/3, more than the whole, and loading still
        // succeeds: CaricaQuote does not check the sum.
        ASSERT_TRUE(CaricaQuote(quote, pratica.ClientDataSetSOGGETTI, rossi, coded));
        EXPECT_EQ(quote.RecordCount(), 4);
        // This index puts bare ownership before usufruct, so the order of the coded text is lost.
        quote.SetIndexName("DirittoIndex");
        QStringList lines;
        for (quote.First(); !quote.Eof(); quote.Next())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(quote.FieldByName("IDSOGGETTO")->AsInteger())
                         .arg(quote.FieldByName("DIRITTO")->AsString())
                         .arg(quote.FieldByName("ETA")->IsNull()
                                  ? QStringLiteral("-")
                                  : quote.FieldByName("ETA")->AsString())
                         .arg(quote.FieldByName("SOGGETTO")->AsString())
                         .trimmed();
        // Party numbers come back negated and SOGGETTO is empty, hence the trimmed text. The age
        // appears on ROSSI's usufruct line but not on his bare ownership, nor for BIANCHI without
        // a birth date or the transferee NERI.
        EXPECT_EQ(lines, (QStringList{QStringLiteral("%1 NUDA PROPRIETA' -").arg(-rossi),
                                      QStringLiteral("%1 USUFRUTTO -").arg(-bianchi),
                                      QStringLiteral("%1 USUFRUTTO -").arg(-neri),
                                      QStringLiteral("%1 USUFRUTTO %2").arg(-rossi).arg(c.age)}));
    }
    TClientDataSet vuoto;
    EXPECT_TRUE(CaricaQuote(vuoto, pratica.ClientDataSetSOGGETTI, rossi, {}));
    EXPECT_EQ(vuoto.RecordCount(), 2); // equal parts of the two co-owners
    // A party number that is not numeric makes the load fail, and the caller learns of it through
    // the return value.
    EXPECT_FALSE(CaricaQuote(vuoto, pratica.ClientDataSetSOGGETTI, rossi, "x\t1\t2"));
}

TEST_F(DivisioneTest, TestoQuoteSkipsTransfereesAndEmptyShares)
{
    const int rossi = soggetto(1, "ROSSI", "MARIO");
    const int bianchi = soggetto(1, "BIANCHI", "ANNA");
    const int neri = soggetto(2, "NERI");
    struct Case {
        const char *coded;
        const char *text;
    };
    // No check of the whole happens here: usufruct of 1/1 alone is printed as it is. A missing
    // right reads as full ownership, and the paragraphs follow the names, not the coded order.
    const Case cases[] = {
        {"%1\t1\t2\r\n%3\t1\t2\tUSUFRUTTO\r\n%2\t1\t2\tNUDA PROPRIETA'",
         "- BIANCHI ANNA: 1/2 nuda proprietà;\r\n- ROSSI MARIO: 1/2 piena proprietà;"},
        {"%1\t0\t1\r\n%2\t1\t1\tUSUFRUTTO", "- BIANCHI ANNA: 1/1 usufrutto;"},
        {"%2\t0\t1\r\n%1\t1\t1", "- ROSSI MARIO: 1/1 piena proprietà;"},
        {"%3\t1\t1", ""},
    };
    for (const Case &c : cases) {
        // The old content proves that the output is replaced even when no share is left to print.
        QString testo = "old";
        TestoQuote(pratica.ClientDataSetSOGGETTI, parties(c.coded, rossi, bianchi, neri), testo);
        EXPECT_EQ(testo, QString::fromUtf8(c.text)) << c.coded;
    }
}

} // namespace
