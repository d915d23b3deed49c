// What a dataset offers to datasets whose rows live elsewhere: the find
// operations, the error events of post, edit and delete, Refresh, the
// master link and the fixed-length and byte field types.

#include "dataset_fixtures.h"

#include <gtest/gtest.h>

namespace
{

// An open table with one row for each number, left on the last one posted. The unique index is the
// current one, so rows come in order of N and posting a number already present fails, which the
// error event tests rely on.
std::unique_ptr<TClientDataSet> makeNumbers(std::initializer_list<int> numbers)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("N", ftInteger);
    ds->FieldDefs.Add("CODICE", ftFixedChar, 4);
    ds->IndexDefs.Add("ByN", "N", ixUnique);
    ds->CreateDataSet();
    ds->SetIndexName("ByN");
    for (int n : numbers) {
        ds->Append();
        ds->FieldByName("N")->SetAsInteger(n);
        ds->Post();
    }
    return ds;
}

int current(TDataSet &ds)
{
    return ds.FieldByName("N")->AsInteger();
}

TEST(FindRecord, SearchesWithTheFilterWhileFilteredStaysOff)
{
    auto ds = makeNumbers({1, 2, 3, 4, 5, 6});
    // Accepts even numbers only, so the finds may stop at 2, 4 and 6.
    ds->OnFilterRecord = [](TDataSet &d, bool &accept) { accept = current(d) % 2 == 0; };
    ASSERT_TRUE(ds->FindFirst());
    EXPECT_EQ(current(*ds), 2);
    ASSERT_TRUE(ds->FindNext());
    EXPECT_EQ(current(*ds), 4);
    ASSERT_TRUE(ds->FindLast());
    EXPECT_EQ(current(*ds), 6);
    ASSERT_TRUE(ds->FindPrior());
    EXPECT_EQ(current(*ds), 4);
    // The finds apply the filter just for their own search: all six rows stay visible.
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 6);

    // Past the last row that passes, the position stays.
    ds->FindLast();
    EXPECT_FALSE(ds->FindNext());
    EXPECT_FALSE(ds->Found());
    EXPECT_EQ(current(*ds), 6);
}

TEST(FindRecord, UsesTheFilterTextToo)
{
    auto ds = makeNumbers({1, 2, 3, 4, 5, 6});
    ds->SetFilter("N > 4");
    ASSERT_TRUE(ds->FindFirst());
    EXPECT_EQ(current(*ds), 5);
    EXPECT_FALSE(ds->Filtered());
}

TEST(ErrorEvents, PostErrorRetriesAbortsOrFails)
{
    const struct {
        TDataAction action;
        const char *outcome;
    } cases[] = {{daRetry, "posted"}, {daAbort, "aborted"}, {daFail, "failed"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outcome);
        auto ds = makeNumbers({1, 2});
        int calls = 0;
        // Posting a second 2 breaks the unique index and brings the handler in. It sets N to 3 in
        // every case, but only daRetry posts again; that second attempt succeeds, so one call is
        // counted whatever the action.
        ds->OnPostError = [&](TDataSet &d, const EDatabaseError &, TDataAction &action) {
            ++calls;
            action = c.action;
            // A retry gets a value the unique index accepts.
            d.FieldByName("N")->SetAsInteger(3);
        };
        ds->Append();
        ds->FieldByName("N")->SetAsInteger(2);
        std::string outcome = "posted";
        try {
            ds->Post();
        } catch (const EAbort &) {
            outcome = "aborted";
        } catch (const EDatabaseError &) {
            outcome = "failed";
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(calls, 1);
        // After an abort or a failure the new row is still being inserted, so its values are not
        // lost and the caller may correct or cancel it. It doesn't count as a record until posted.
        EXPECT_EQ(ds->State(), c.action == daRetry ? dsBrowse : dsInsert);
        EXPECT_EQ(ds->RecordCount(), c.action == daRetry ? 3 : 2);
    }
}

TEST(ErrorEvents, AnOperationThatSucceedsNeverAsks)
{
    auto ds = makeNumbers({1});
    int calls = 0;
    // One counter serves both events, so a call from either the edit or the delete would show.
    ds->OnDeleteError =
        ds->OnEditError = [&](TDataSet &, const EDatabaseError &, TDataAction &) { ++calls; };
    ds->Edit();
    ds->FieldByName("N")->SetAsInteger(7);
    ds->Post();
    ds->Delete();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ds->RecordCount(), 0);
}

TEST(Refresh, RunsItsEventsAndStaysOnTheRow)
{
    auto ds = makeNumbers({1, 2, 3});
    ds->SetRecNo(2);
    QStringList events;
    ds->BeforeRefresh = [&](TDataSet &) { events << "before"; };
    ds->AfterRefresh = [&](TDataSet &) { events << "after"; };
    ds->Refresh();
    EXPECT_EQ(events, QStringList({"before", "after"}));
    EXPECT_EQ(current(*ds), 2);
}

// A detail that counts what its master tells it.
class CountingDetail : public TClientDataSet
{
public:
    int changed = 0;
    int disabled = 0;

protected:
    void MasterChanged() override { ++changed; }
    void MasterDisabled() override { ++disabled; }
};

TEST(MasterLink, TheDetailHearsScrollsAndLinkingFieldsOnly)
{
    auto master = makeNumbers({1, 2, 3});
    CountingDetail detail;
    detail.FieldDefs.Add("N", ftInteger);
    detail.CreateDataSet();
    detail.SetMasterFields("N");
    detail.SetMasterSource(master.get());
    // Linking to an open master already counts as a change. First() and Next() add one each, which
    // makes the 3 expected below.
    EXPECT_EQ(detail.changed, 1);
    ASSERT_EQ(detail.MasterFieldList().size(), 1u);
    EXPECT_EQ(detail.MasterFieldList()[0], master->FieldByName("N"));

    master->First();
    master->Next();
    EXPECT_EQ(detail.changed, 3);
    master->Edit();
    // CODICE is not a linking field, so the detail is left alone.
    master->FieldByName("CODICE")->SetAsString("AB");
    EXPECT_EQ(detail.changed, 3);
    // N is one, and the detail hears of the new value at once, before any Post.
    master->FieldByName("N")->SetAsInteger(9);
    EXPECT_EQ(detail.changed, 4);
    master->Cancel();

    // Closing reports MasterDisabled rather than another change, and empties the list of linking
    // fields, which would otherwise point into a closed dataset.
    master->Close();
    EXPECT_EQ(detail.disabled, 1);
    EXPECT_TRUE(detail.MasterFieldList().empty());
    // Destroying the master clears the detail's link, so no dangling pointer remains.
    master.reset();
    EXPECT_EQ(detail.MasterSource(), nullptr);
}

TEST(MasterLink, CircularLinksAreRefused)
{
    auto a = makeNumbers({1});
    auto b = makeNumbers({1});
    // b now follows a. Making a follow b would close a ring in which each change sets off the
    // other, and a dataset following itself is the shortest such ring. A refused call leaves the
    // old link, here none.
    b->SetMasterSource(a.get());
    EXPECT_THROW(a->SetMasterSource(b.get()), EDatabaseError);
    EXPECT_THROW(a->SetMasterSource(a.get()), EDatabaseError);
    EXPECT_EQ(a->MasterSource(), nullptr);
}

TEST(FieldTypes, FixedCharGuidAndBytesKeepTheirValuesThroughAPacket)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("CODICE", ftFixedChar, 6);
    ds.FieldDefs.Add("ID", ftGuid, 38);
    ds.FieldDefs.Add("IMPRONTA", ftBytes, 4);
    ds.FieldDefs.Add("DATI", ftVarBytes, 8);
    ds.CreateDataSet();
    ds.Append();
    // Five characters but six bytes in UTF-8, in a field of six. It must come back without
    // padding.
    ds.FieldByName("CODICE")->SetAsString(QString::fromUtf8("Città"));
    ds.FieldByName("ID")->SetAsString("{00000000-0000-0000-0000-000000000001}");
    // The length is given because the value holds a zero byte: without it the array would end
    // after the first byte. The zero and 0xff would not survive being handled as text.
    ds.FieldByName("IMPRONTA")->SetAsBytes(QByteArray("\x01\x00\x02\xff", 4));
    // Two bytes in a field of eight: a variable-length field keeps the length it was given, with
    // no zeros added.
    ds.FieldByName("DATI")->SetAsBytes(QByteArray("ab"));
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("IMPRONTA")->IsBlob() == false);

    for (TDataPacketFormat format : {dfBinary, dfXMLUTF8}) {
        TClientDataSet copy;
        copy.LoadFromBytes(ds.SaveToBytes(format), "copia");
        EXPECT_EQ(copy.FieldByName("CODICE")->AsString(), QString::fromUtf8("Città"));
        EXPECT_EQ(copy.FieldByName("ID")->AsString(), "{00000000-0000-0000-0000-000000000001}");
        EXPECT_EQ(copy.FieldByName("IMPRONTA")->AsBytes(), QByteArray("\x01\x00\x02\xff", 4));
        EXPECT_EQ(copy.FieldByName("DATI")->AsBytes(), QByteArray("ab"));
    }
}

} // namespace
