// The change log, cloned cursors and emptying.

#include "dataset_fixtures.h"

#include <gtest/gtest.h>

namespace
{

// Rows R1 to R5, with ORDINE 1 to 5 and IDUNICO 1 to 5 from the counter.
std::unique_ptr<TClientDataSet> makeFive()
{
    auto ds = makeListTable();
    for (int k = 1; k <= 5; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    // Merging makes the five inserts the starting state. Without it ChangeCount() would begin at 5
    // and undo could take the fixture's own rows away.
    ds->MergeChangeLog();
    return ds;
}

TEST(ChangeLog, UndoRevertsInsertEditAndDeleteInReverseOrder)
{
    auto ds = makeFive();
    EXPECT_EQ(ds->ChangeCount(), 0);
    appendListRow(*ds, 0, 6, QStringLiteral("R6"));
    // Record numbers start at 1, so this is R2, and record 4 below is R4.
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("due"));
    ds->Post();
    ds->SetRecNo(4);
    ds->Delete();
    EXPECT_EQ(ds->ChangeCount(), 3);
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "due", "R3", "R5", "R6"}));

    // Passing true also moves the cursor to the row brought back, here R4. columnOf() returns to
    // the row it started from, so the checks between the undos don't disturb the position.
    EXPECT_TRUE(ds->UndoLastChange(true));
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R4"));
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "due", "R3", "R4", "R5", "R6"}));
    EXPECT_TRUE(ds->UndoLastChange(true));
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R2"));
    EXPECT_TRUE(ds->UndoLastChange(true));
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "R2", "R3", "R4", "R5"}));
    EXPECT_FALSE(ds->UndoLastChange(true));
    EXPECT_EQ(ds->ChangeCount(), 0);

    // An undone insert does not give its number back.
    appendListRow(*ds, 0, 7, QStringLiteral("R7"));
    // R6 took number 6 before its insert was undone, so the next row gets 7.
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 7);
}

TEST(ChangeLog, MergeKeepsTheDataAndCancelUpdatesRestoresTheLastMerge)
{
    auto ds = makeFive();
    ds->First();
    ds->Delete();
    // From here the deletion of R1 is final: neither undo nor CancelUpdates() brings it back.
    ds->MergeChangeLog();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_FALSE(ds->UndoLastChange());
    ds->First();
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("x"));
    ds->Post();
    appendListRow(*ds, 0, 9, QStringLiteral("y"));
    ds->Last();
    ds->Delete();
    // Drops the edit of R2 together with the insert of "y" and its deletion, back to the four rows
    // of the merge.
    ds->CancelUpdates();
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R2", "R3", "R4", "R5"}));
    EXPECT_EQ(ds->ChangeCount(), 0);
}

TEST(ChangeLog, LogChangesOffRecordsNothing)
{
    auto ds = makeFive();
    ds->SetLogChanges(false);
    appendListRow(*ds, 0, 6, QStringLiteral("R6"));
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_FALSE(ds->LogChanges());
}

TEST(Clones, ShareTheDataWithTheirOwnIndexRangeFilterAndPosition)
{
    auto ds = makeFive();
    TClientDataSet clone;
    // With true the clone starts without the source's index, range and filter.
    clone.CloneCursor(ds.get(), true);
    clone.SetIndexFieldNames("NOME");
    clone.SetFilter("ORDINE>2");
    clone.SetFiltered(true);
    EXPECT_EQ(columnOf(clone, "NOME"), QStringList({"R3", "R4", "R5"}));

    // Posts through either cursor are seen by the other.
    appendListRow(*ds, 0, 6, QStringLiteral("A6"));
    // A6 has ORDINE 6, so it passes the clone's filter, and its name sorts it first there while
    // the source shows it last.
    EXPECT_EQ(columnOf(clone, "NOME"), QStringList({"A6", "R3", "R4", "R5"}));
    clone.Locate("NOME", "R4");
    clone.Edit();
    clone.FieldByName("NOME")->SetAsString(QStringLiteral("Z4"));
    clone.Post();
    // The new name moves the row to the end of the clone's index, and the cursor goes with it.
    EXPECT_EQ(clone.FieldByName("NOME")->AsString(), QStringLiteral("Z4"));
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "R2", "R3", "Z4", "R5", "A6"}));

    // A row deleted under another cursor's feet moves that cursor on.
    ds->SetRecNo(3);
    clone.Locate("NOME", "R3");
    clone.Delete();
    // The source stood on R3; the row after it in its own order is Z4.
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("Z4"));
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(clone.RecordCount(), 3);

    // The clone outlives the closing of its source.
    ds->Close();
    // The rows belong to both cursors, so they last as long as one of them is open.
    EXPECT_EQ(columnOf(clone, "NOME"), QStringList({"A6", "R5", "Z4"}));
}

TEST(Clones, TakeTheSourceSettingsUnlessReset)
{
    auto ds = makeFive();
    ds->SetIndexFieldNames("ORDINE");
    // The range keeps ORDINE 2 to 4 and the filter then drops 3, leaving R2 and R4. Last() puts
    // the source on R4, which is where the clone must start.
    ds->SetRange({2}, {4});
    ds->SetFilter("ORDINE<>3");
    ds->SetFiltered(true);
    ds->Last();
    TClientDataSet same;
    same.CloneCursor(ds.get(), false);
    EXPECT_EQ(same.FieldByName("NOME")->AsString(), QStringLiteral("R4"));
    EXPECT_EQ(columnOf(same, "NOME"), QStringList({"R2", "R4"}));
    TClientDataSet fresh;
    fresh.CloneCursor(ds.get(), true);
    EXPECT_EQ(fresh.RecordCount(), 5);
}

TEST(Emptying, RemovesEveryRowForEveryCursorButKeepsTheCounter)
{
    auto ds = makeFive();
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), true);
    ds->EmptyDataSet();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(clone.IsEmpty());
    appendListRow(*ds, 0, 1, QStringLiteral("nuovo"));
    // The five removed rows used 1 to 5, and emptying does not restart the count.
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 6);
    EXPECT_EQ(clone.RecordCount(), 1);
}

} // namespace
