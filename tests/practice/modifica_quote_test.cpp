/*
 * Checks the editor of the shares that transferees receive, one row per party. The fixture sets
 * the parties, the coded text and the property right, FormShow loads the rows, and the tests edit
 * them through the dataset before confirming. A confirmation either produces the coded and
 * readable texts or refuses with the sums it found. Both outcomes normalise the rows, which the
 * tests compare afterwards.
 */
#include "practice/shares/modifica_quote.h"

#include "base/database_error.h"
#include "practice/shares/quote.h"

#include "quote_fixture.h"

namespace
{

class ModificaQuoteTest : public QuoteTest
{
protected:
    // FormShow reads these values, so they come first. Calling it again reloads the rows, which
    // lets one editor serve a whole table of cases.
    void show(const QString &cQuote, const QString &cDiritto = QStringLiteral("PIENA PROPRIETA'"))
    {
        editor.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
        editor.cQuote = cQuote;
        editor.cDiritto = cDiritto;
        editor.FormShow();
    }
    // The rows as "NAME n/d RIGHT", in the grid's order.
    QStringList rows()
    {
        // A row loaded from an empty text has no right yet; trimming removes the space that would
        // otherwise end its line.
        QStringList list;
        TClientDataSet &q = editor.ClientDataSetQUOTE;
        for (q.First(); !q.Eof(); q.Next())
            list << QStringLiteral("%1 %2/%3 %4")
                        .arg(q.FieldByName("SOGGETTO")->AsString())
                        .arg(q.FieldByName("DIVENDO")->AsInteger())
                        .arg(q.FieldByName("DIVORE")->AsInteger())
                        .arg(q.FieldByName("DIRITTO")->AsString())
                        .trimmed();
        return list;
    }
    // Leaving out the right stores an empty one, which the confirmation later fills with the
    // property's.
    void set(const QString &name, int n, int d, const QString &right = {})
    {
        TClientDataSet &q = editor.ClientDataSetQUOTE;
        ASSERT_TRUE(q.Locate("SOGGETTO", name));
        q.Edit();
        q.FieldByName("DIVENDO")->SetAsInteger(n);
        q.FieldByName("DIVORE")->SetAsInteger(d);
        q.FieldByName("DIRITTO")->SetAsString(right);
        q.Post();
    }
    QString line(int id, int n, int d, const char *right)
    {
        return RigaQuotaInTesto(id, n, d, QString::fromUtf8(right));
    }

    ModificaQuote editor;
};

TEST_F(ModificaQuoteTest, EmptyTextIsEqualPartsOfTheTransferees)
{
    soggetto(2, "VERDI", "LUCA");
    soggetto(1, "NERI", "ADA"); // a transferor: no row
    soggetto(2, "BIANCHI", "ANNA");
    soggetto(2, " ROSSI ", "");
    show({});
    // The surrounding spaces of " ROSSI " and the blank of its missing first name are gone, and
    // the rows follow the names rather than the order of entry.
    EXPECT_EQ(rows(), (QStringList{"BIANCHI ANNA 1/3", "ROSSI 1/3", "VERDI LUCA 1/3"}));
    EXPECT_TRUE(editor.cxButtonOKClick());
    EXPECT_TRUE(editor.cQuote.isEmpty());
    EXPECT_EQ(editor.cQuoteTesto, "Parti uguali");
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(ModificaQuoteTest, ConfirmedTextsOfTheExamples)
{
    struct Case {
        QList<std::tuple<int, int, const char *>> shares; // ROSSI, BIANCHI, VERDI
        const char *readable;
        bool coded; // false: equal parts, empty coded text
    };
    // A right left empty counts as full ownership, so 1/3, 1/3 and 2/6 are equal parts despite the
    // different spelling. Bare ownership of 1/1 and usufruct of 1/1 together also make the whole.
    const Case cases[] = {
        {{{1, 2, ""}, {2, 4, ""}, {0, 1, ""}},
         "BIANCHI ANNA (2/4 piena proprietà); ROSSI MARIO (1/2 piena proprietà)",
         true},
        {{{1, 3, ""}, {2, 3, ""}, {0, 5, ""}},
         "BIANCHI ANNA (2/3 piena proprietà); ROSSI MARIO (1/3 piena proprietà)",
         true},
        {{{1, 1, "NUDA PROPRIETA'"}, {1, 1, "USUFRUTTO"}, {0, 1, ""}},
         "BIANCHI ANNA (1/1 usufrutto); ROSSI MARIO (1/1 nuda proprietà)",
         true},
        {{{1, 3, ""}, {1, 3, "PIENA PROPRIETA'"}, {2, 6, ""}}, "Parti uguali", false},
    };
    const int rossi = soggetto(2, "ROSSI", "MARIO");
    const int bianchi = soggetto(2, "BIANCHI", "ANNA");
    const int verdi = soggetto(2, "VERDI", "LUCA");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readable);
        // The text names ROSSI alone, yet the other transferees must get rows too, since set()
        // looks them up by name.
        show(QStringLiteral("%1\t1\t1").arg(rossi));
        const char *names[] = {"ROSSI MARIO", "BIANCHI ANNA", "VERDI LUCA"};
        for (int i = 0; i < 3; ++i) {
            const auto &[n, d, right] = c.shares[i];
            set(QString::fromUtf8(names[i]), n, d, QString::fromUtf8(right));
        }
        EXPECT_TRUE(editor.cxButtonOKClick());
        EXPECT_EQ(editor.cQuoteTesto, QString::fromUtf8(c.readable));
        if (!c.coded) {
            EXPECT_TRUE(editor.cQuote.isEmpty());
            continue;
        }
        // Every row in name order, the dividend 0 with divisor 1, the
        // empty right written as the property's.
        QStringList expected;
        // The cases list ROSSI, BIANCHI, VERDI, so 1, 0, 2 is name order. VERDI with 0/5 is
        // expected as 0/1: a zero share stays in the coded text although the readable one omits
        // it.
        for (int i : {1, 0, 2}) {
            const auto &[n, d, right] = c.shares[i];
            expected << line(QList<int>{rossi, bianchi, verdi}[i], n, n == 0 ? 1 : d,
                             *right ? right : "PIENA PROPRIETA'");
        }
        EXPECT_EQ(editor.cQuote, expected.join("\r\n"));
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(ModificaQuoteTest, LinesOfOtherPartiesAndDamagedLinesAreDropped)
{
    const int rossi = soggetto(2, "ROSSI", "MARIO");
    const int neri = soggetto(1, "NERI", "ADA");
    // Of the four lines the first survives: the second belongs to a transferor, 999 matches no
    // party, and "uno" is not a number. The damaged line does not undo ROSSI's valid one.
    show(QStringLiteral("%1\t1\t1\tUSUFRUTTO\r\n%2\t1\t1\r\n999\t1\t2\r\n%1\tuno\t2")
             .arg(rossi)
             .arg(neri));
    EXPECT_EQ(rows(), (QStringList{"ROSSI MARIO 1/1 USUFRUTTO"}));
    set("ROSSI MARIO", 1, 1, "PIENA PROPRIETA'");
    EXPECT_TRUE(editor.cxButtonOKClick());
    EXPECT_EQ(editor.cQuote, QString()); // one party with the whole: equal parts
    EXPECT_EQ(editor.cQuoteTesto, "Parti uguali");
}

TEST_F(ModificaQuoteTest, PropertyInBareOwnershipGivesItsRightToEveryLine)
{
    QList<int> ids;
    for (int i = 0; i < 10; ++i)
        ids << soggetto(2, QStringLiteral("SOGGETTO %1").arg(i));
    QStringList coded;
    // Odd lines ask for usufruct, even ones give no right; both must end as the property's bare
    // ownership.
    for (int i = 0; i < 10; ++i)
        coded << line(ids[i], 1, 10, i % 2 ? "USUFRUTTO" : "");
    show(coded.join("\r\n"), QStringLiteral("NUDA PROPRIETA'"));
    EXPECT_FALSE(editor.MostraDiritto());
    // Ten tenths are exactly the whole.
    EXPECT_TRUE(editor.cxButtonOKClick());
    // Single-digit names sort as their numbers do, so the first party is also the first line. An
    // eleventh, "SOGGETTO 10", would sort right after "SOGGETTO 1".
    EXPECT_TRUE(editor.cQuote.startsWith(line(ids[0], 1, 10, "NUDA PROPRIETA'") + "\r\n"));
    EXPECT_EQ(editor.cQuote.count("NUDA PROPRIETA'"), 10);
    // Ten equal shares are listed by name here, not shortened to equal parts.
    EXPECT_TRUE(editor.cQuoteTesto.startsWith("SOGGETTO 0 (1/10 nuda proprietà); SOGGETTO 1"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(ModificaQuoteTest, RefusalListsTheSumsAndKeepsTheCorrectedRows)
{
    struct Case {
        const char *property;
        QList<std::pair<int, int>> shares;
        const char *sums;
    };
    // The message gives the reduced sum of the property's right: 1/3 + 1/7 is 7/21 + 3/21, so
    // 10/21, and 1/2 + 1/4 is 3/4.
    const Case cases[] = {
        {"SUPERFICIE", {{1, 2}, {0, 3}}, "Superficie = 1/2."},
        {"PIENA PROPRIETA'", {{1, 3}, {1, 7}}, "Piena proprietà = 10/21."},
        {"USUFRUTTO", {{1, 2}, {1, 4}}, "Usufrutto = 3/4."},
    };
    soggetto(2, "ROSSI");
    soggetto(2, "BIANCHI");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        // The refusal shows a message, so its answer is queued anew for each case.
        dialogs.press(platform::Button::OK);
        show(QStringLiteral("1\t0\t1"), QString::fromUtf8(c.property));
        set("ROSSI", c.shares[0].first, c.shares[0].second);
        set("BIANCHI", c.shares[1].first, c.shares[1].second);
        EXPECT_FALSE(editor.cxButtonOKClick());
        EXPECT_FALSE(editor.lResult);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_EQ(dialogs.messages().last().message.text,
                  QStringLiteral("Le quote inserite non corrispondono all'intero:\r\n\r\n") +
                      QString::fromUtf8(c.sums));
        EXPECT_EQ(dialogs.messages().last().message.kind, platform::MessageKind::Information);
        const QString right = QString::fromUtf8(c.property);
        // The refused rows stay open for editing but already corrected: 0/3 has become 0/1 and the
        // empty rights hold the property's.
        EXPECT_EQ(
            rows(),
            (QStringList{
                QStringLiteral("BIANCHI %1/%2 ")
                        .arg(c.shares[1].first)
                        .arg(c.shares[1].first ? c.shares[1].second : 1) +
                    right,
                QStringLiteral("ROSSI %1/%2 ").arg(c.shares[0].first).arg(c.shares[0].second) +
                    right}));
    }
    // A free right with two halves is accepted with its own wording.
    show({}, QStringLiteral("SUPERFICIE"));
    EXPECT_TRUE(editor.cxButtonOKClick());
    // The default halves do not collapse to an empty text for this right; both lines are written
    // out.
    EXPECT_EQ(editor.cQuoteTesto, "BIANCHI (1/2 superficie); ROSSI (1/2 superficie)");
    EXPECT_EQ(editor.cQuote.count("\tSUPERFICIE"), 2);
}

TEST_F(ModificaQuoteTest, TheGridRefusesADivisorOfZero)
{
    soggetto(2, "ROSSI");
    show({});
    TClientDataSet &q = editor.ClientDataSetQUOTE;
    q.Edit();
    // The error comes from the assignment itself, before any Post. A dividend of 0 is allowed, as
    // other tests rely on it, but a negative one or an empty divisor is not.
    EXPECT_THROW(q.FieldByName("DIVORE")->SetAsInteger(0), EDatabaseError);
    EXPECT_THROW(q.FieldByName("DIVENDO")->SetAsInteger(-1), EDatabaseError);
    EXPECT_THROW(q.FieldByName("DIVORE")->Clear(), EDatabaseError);
    // Cancel drops the open edit, and the sole transferee keeps the whole.
    q.Cancel();
    EXPECT_EQ(rows(), (QStringList{"ROSSI 1/1"}));
}

} // namespace
