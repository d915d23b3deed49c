/*
 * Tests the two forms that split shares: CalcolaQuota takes one new fraction of a portion, and
 * DividiQuota takes a list of fractions that must add up to the whole. The tests put numbers
 * straight into the form's fields or dataset, call the handler of the OK button, and judge the
 * result by its return value and the last message shown. The messages go to a scripted dialog
 * service, so the button to press is queued before the call that shows one.
 */
#include "practice/shares/calcola_quota.h"
#include "practice/shares/dividi_quota.h"

#include "quote_fixture.h"

namespace
{

class PorzioniTest : public ::testing::Test
{
protected:
    // Gives the latest message of the whole test, which may come from an earlier step. Where it
    // matters that no message appeared, the tests compare the message count instead.
    QString lastMessage() const
    {
        return dialogs.messages().isEmpty() ? QString() : dialogs.messages().last().message.text;
    }
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
};

TEST_F(PorzioniTest, NewPortionIsAProperFractionOfThePortion)
{
    struct Case {
        int n, d;
        bool accepted;
        const char *message;
        const char *percent;
    };
    // The fraction must lie strictly between 0 and 1: 2/2 is refused just like 7/4. It is measured
    // against the portion and not the whole, so 1/2 of a portion of 1/2 is accepted. 12345/12346
    // is 99,9919 per cent, shown as 99,992.
    const Case cases[] = {
        {1, 3, true, "", "33,333"},
        {1, 2, true, "", "50,000"}, // the portion's own numbers: half of it
        {0, 5, false, "La quota della nuova porzione deve essere maggiore di zero.", ""},
        {2, 2, false,
         "La quota della nuova porzione deve essere inferiore alla quota della porzione attuale.",
         "100,000"},
        {7, 4, false,
         "La quota della nuova porzione deve essere inferiore alla quota della porzione attuale.",
         "175,000"},
        {12345, 12346, true, "", "99,992"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
        CalcolaQuota form;
        form.nDivendo = 1;
        form.nDivore = 2;
        // No percentage is shown before a new fraction is entered, even though the current portion
        // is already set.
        EXPECT_EQ(form.Percentuale(), QString());
        form.nNuovoDivendo = c.n;
        form.nNuovoDivore = c.d;
        EXPECT_EQ(form.Percentuale(), QString::fromUtf8(c.percent));
        const qsizetype before = dialogs.messages().size();
        dialogs.press(platform::Button::OK);
        EXPECT_EQ(form.cxButtonOKClick(), c.accepted);
        EXPECT_EQ(form.lResult, c.accepted);
        if (c.accepted)
            EXPECT_EQ(dialogs.messages().size(), before);
        else
            EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    }
    // 2000/1 is 200000 per cent, which checks the Italian separators: a point for thousands and a
    // comma for decimals.
    CalcolaQuota mille;
    mille.nNuovoDivendo = 2000;
    mille.nNuovoDivore = 1;
    EXPECT_EQ(mille.Percentuale(), "200.000,000");
}

class DividiQuotaTest : public PorzioniTest
{
protected:
    void rows(const QList<std::pair<int, int>> &shares)
    {
        TClientDataSet &q = form.ClientDataSetQUOTEDIVISIONE;
        // Rows are only added here, never removed. A list shorter than the current dataset would
        // leave the old shares in the remaining rows.
        while (q.RecordCount() < shares.size())
            form.Appendi();
        q.First();
        for (const auto &[n, d] : shares) {
            q.Edit();
            q.FieldByName("DIVENDO")->SetAsInteger(n);
            q.FieldByName("DIVORE")->SetAsInteger(d);
            q.Post();
            q.Next();
        }
    }
    QStringList descriptions()
    {
        QStringList list;
        TClientDataSet &q = form.ClientDataSetQUOTEDIVISIONE;
        // Walks to the end of the dataset and leaves the cursor there, so a test must move it
        // before acting on a particular row.
        for (q.First(); !q.Eof(); q.Next())
            list << q.FieldByName("DESCRIZIONE")->AsString() +
                        QStringLiteral(" %1/%2")
                            .arg(q.FieldByName("DIVENDO")->AsInteger())
                            .arg(q.FieldByName("DIVORE")->AsInteger());
        return list;
    }
    DividiQuota form;
    // Start with a value so that an accepted dialog has to replace the content of the lists, not
    // add to it.
    QStringList dividendi{"old"}, divisori{"old"};
};

TEST_F(DividiQuotaTest, ConfirmingChecksCountWholeAndValidShares)
{
    struct Case {
        QList<std::pair<int, int>> shares;
        const char *message; // empty: accepted
        QStringList dividends, divisors;
    };
    // 1/2 and 1/3 make 5/6, so the message names that sum. 1/1 with 0/1 does make the whole, but
    // only one share is above zero, so it is refused. 3/10, 0/4 and 7/10 are accepted, and the
    // zero share is left out of the results.
    const Case cases[] = {
        {{{1, 1}}, "E' necessario inserire almeno due quote.", {}, {}},
        {{{1, 2}, {1, 3}}, "Le quote inserite non corrispondono all'intero:\r\n\r\n5/6.", {}, {}},
        {{{1, 1}, {0, 1}}, "E' necessario inserire almeno due quote valide.", {}, {}},
        {{{1, 3}, {1, 3}, {1, 3}}, "", {"1", "1", "1"}, {"3", "3", "3"}},
        {{{1, 2}, {1, 2}}, "", {"1", "1"}, {"2", "2"}},
        {{{3, 10}, {0, 4}, {7, 10}}, "", {"3", "7"}, {"10", "10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DividiQuota dialog;
        dialog.slDivendo = &dividendi;
        dialog.slDivore = &divisori;
        TClientDataSet &q = dialog.ClientDataSetQUOTEDIVISIONE;
        // Starts at 1 because a new dialog already has one row.
        for (qsizetype i = 1; i < c.shares.size(); ++i)
            dialog.Appendi();
        q.First();
        for (const auto &[n, d] : c.shares) {
            q.Edit();
            q.FieldByName("DIVENDO")->SetAsInteger(n);
            q.FieldByName("DIVORE")->SetAsInteger(d);
            q.Post();
            q.Next();
        }
        // An empty message text marks the cases that should be accepted.
        const bool accepted = !*c.message;
        if (!accepted)
            dialogs.press(platform::Button::OK);
        EXPECT_EQ(dialog.cxButtonOKClick(), accepted);
        if (accepted) {
            EXPECT_EQ(dividendi, c.dividends);
            EXPECT_EQ(divisori, c.divisors);
        } else {
            EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(DividiQuotaTest, AppendDeleteAndRenumber)
{
    EXPECT_EQ(descriptions(), (QStringList{"Quota n. 1 1/1"}));
    dialogs.press(platform::Button::OK);
    // The only row left cannot be deleted, and this is said without asking for confirmation.
    form.Elimina();
    EXPECT_EQ(lastMessage(), "Impossibile eliminare la quota selezionata.");
    rows({{1, 2}, {1, 4}, {1, 4}});
    EXPECT_EQ(descriptions(), (QStringList{"Quota n. 1 1/2", "Quota n. 2 1/4", "Quota n. 3 1/4"}));
    TClientDataSet &q = form.ClientDataSetQUOTEDIVISIONE;
    // Moves to the second row, so the question must name share n. 2. Answering No keeps all three
    // rows.
    q.First();
    q.Next();
    dialogs.press(platform::Button::No);
    form.Elimina();
    EXPECT_EQ(lastMessage(), "Eliminare la quota n. 2?");
    EXPECT_EQ(dialogs.messages().last().message.effectiveDefault(), platform::Button::No);
    EXPECT_EQ(q.RecordCount(), 3);
    q.First();
    dialogs.press(platform::Button::Yes);
    // With the first share gone, the other two move up to numbers 1 and 2 and keep their 1/4.
    form.Elimina();
    EXPECT_EQ(descriptions(), (QStringList{"Quota n. 1 1/4", "Quota n. 2 1/4"}));
    form.Appendi();
    // A new row starts at 0/1, so adding it does not change the sum of the shares.
    EXPECT_EQ(descriptions().last(), "Quota n. 3 0/1");
    // Every queued button was used, so no expected message was skipped.
    EXPECT_TRUE(dialogs.allAnswered());
}

} // namespace
