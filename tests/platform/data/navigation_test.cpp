// States, navigation, editing, bookmarks, events and observers.

#include "dataset_fixtures.h"

#include <gtest/gtest.h>

namespace
{

TEST(Navigation, FirstNextLastPriorMoveByAndTheEnds)
{
    auto ds = makeListTable();
    EXPECT_TRUE(ds->IsEmpty());
    // With no rows the cursor is at both ends at once.
    EXPECT_TRUE(ds->Bof() && ds->Eof());
    for (int k = 1; k <= 4; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    // Already on the first row, so the cursor stays and Bof remains true.
    ds->Prior();
    EXPECT_TRUE(ds->Bof());
    // MoveBy returns the rows really covered: from 1 to 3 is 2. The next call asks for 5 from row
    // 3 but only row 4 is left, so it returns 1 and sets Eof.
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R3"));
    EXPECT_EQ(ds->MoveBy(5), 1);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R2"));
    // Going to a middle row clears both end flags.
    EXPECT_FALSE(ds->Bof() || ds->Eof());
}

TEST(Editing, StatesAndTheirRules)
{
    auto ds = makeListTable();
    EXPECT_EQ(ds->State(), dsBrowse);
    // A field can be written only after Edit or Insert has opened the record.
    EXPECT_THROW(ds->FieldByName("NOME")->SetAsString(QStringLiteral("x")), EDatabaseError);
    ds->Edit(); // an empty dataset inserts
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("primo"));
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    // The automatic number is there after the post, though nobody wrote it.
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 1);

    ds->Edit();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("cambiato"));
    EXPECT_TRUE(ds->Modified());
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("primo"));

    // Moving posts a pending edit.
    appendListRow(*ds, 0, 2, QStringLiteral("secondo"));
    ds->First();
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("spostato"));
    // Next posts the edit before it moves, so no Post is needed for the new name to be kept.
    ds->Next();
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"spostato", "secondo"}));

    // An appended record that nobody wrote disappears on scrolling.
    ds->Append();
    ds->First();
    EXPECT_EQ(ds->RecordCount(), 2);

    ds->FieldByName("NOME")->ReadOnly = true;
    // A read-only field does not prevent editing the record; it is the write to that field that
    // throws.
    ds->Edit();
    EXPECT_THROW(ds->FieldByName("NOME")->SetAsString(QStringLiteral("x")), EDatabaseError);
    ds->Cancel();
    // Put back because the next step writes NOME again.
    ds->FieldByName("NOME")->ReadOnly = false;

    ds->FieldByName("TIPO")->Required = true;
    ds->Append();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("senza tipo"));
    EXPECT_THROW(ds->Post(), EDatabaseError);
    // The refused record stays open with its values, so it can be corrected or cancelled.
    EXPECT_EQ(ds->State(), dsInsert);
    ds->Cancel();

    EXPECT_THROW(ds->FieldByName("NONCE"), EDatabaseError);
    // Field names are matched without regard to case, and both lookups return the same object.
    EXPECT_EQ(ds->FindField("nome"), ds->FieldByName("NOME"));
}

TEST(Editing, InsertWithoutIndexGoesBeforeTheCurrentRow)
{
    auto ds = makeListTable();
    for (int k = 1; k <= 3; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    // With R2 current, the new row takes its place as record 2 and R2 becomes record 3.
    ds->SetRecNo(2);
    ds->Insert();
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("nuovo"));
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "nuovo", "R2", "R3"}));
}

TEST(Editing, DeleteMovesToTheNextRowAndToThePriorAtTheEnd)
{
    auto ds = makeListTable();
    for (int k = 1; k <= 3; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    // Deleting R2 makes R3 current. R3 is then the last row, so deleting it falls back to R1, and
    // deleting that leaves nothing, after which Delete throws.
    ds->SetRecNo(2);
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R3"));
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R1"));
    ds->Delete();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST(Bookmarks, SurviveOtherDeletesAndDieWithTheirRow)
{
    auto ds = makeListTable();
    for (int k = 1; k <= 5; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    ds->SetRecNo(4);
    const TBookmark fourth = ds->GetBookmark();
    ds->SetRecNo(2);
    const TBookmark second = ds->GetBookmark();
    // A negative result means the first bookmark comes earlier in the current order.
    EXPECT_LT(ds->CompareBookmarks(second, fourth), 0);
    ds->First();
    // Removes R1, which leaves R2, R3, R4, R5, so record 2 is R3. Once that goes too, R4 is record
    // 2: its bookmark follows the row, not the old position 4.
    ds->Delete();
    ds->SetRecNo(2); // R3
    ds->Delete();
    ASSERT_TRUE(ds->BookmarkValid(fourth));
    ds->GotoBookmark(fourth);
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R4"));
    EXPECT_EQ(ds->RecNo(), 2);
    ds->GotoBookmark(second);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(second));
    EXPECT_THROW(ds->GotoBookmark(second), EDatabaseError);
    // FreeBookmark makes the variable passed to it invalid, so it is given a copy and not the
    // constant.
    TBookmark copy = fourth;
    ds->FreeBookmark(copy);
    EXPECT_FALSE(ds->BookmarkValid(copy));
}

TEST(Events, FireInThePlatformOrder)
{
    auto ds = makeListTable();
    QStringList seen;
    // Makes a handler that notes its own name. It keeps only the pointer, which is enough because
    // the names are string literals.
    auto log = [&seen](const char *name) {
        return [&seen, name](TDataSet &) { seen << QString::fromLatin1(name); };
    };
    ds->BeforeInsert = log("BeforeInsert");
    ds->OnNewRecord = [&seen](TDataSet &d) {
        seen << QStringLiteral("OnNewRecord");
        // A default set here is part of the new record but does not mark it as modified, as the
        // check after Append shows.
        d.FieldByName("TIPO")->SetAsInteger(7);
    };
    ds->AfterInsert = log("AfterInsert");
    ds->BeforePost = log("BeforePost");
    ds->AfterPost = log("AfterPost");
    ds->BeforeScroll = log("BeforeScroll");
    ds->AfterScroll = log("AfterScroll");
    ds->BeforeDelete = log("BeforeDelete");
    ds->AfterDelete = log("AfterDelete");
    ds->BeforeCancel = log("BeforeCancel");
    ds->AfterCancel = log("AfterCancel");
    ds->Append();
    EXPECT_FALSE(ds->Modified());
    ds->FieldByName("NOME")->SetAsString(QStringLiteral("a"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 7);
    ds->Edit();
    ds->Cancel();
    // The table has a single row, yet First still reports a scroll pair. That is the only pair in
    // the list: neither Append nor Delete adds one here.
    ds->First();
    ds->Delete();
    EXPECT_EQ(seen, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost",
                                 "AfterPost", "BeforeCancel", "AfterCancel", "BeforeScroll",
                                 "AfterScroll", "BeforeDelete", "AfterDelete"}));
}

TEST(Events, FieldHandlersValidateChangeAndCanBeDetached)
{
    auto ds = makeListTable();
    TField *tipo = ds->FieldByName("TIPO");
    int changes = 0;
    tipo->OnChange = [&changes](TField &) { ++changes; };
    // The handler already sees the new value when it runs. Throwing refuses it: after -1 the field
    // still holds 3 and OnChange has not been called.
    tipo->OnValidate = [](TField &f) {
        if (f.AsInteger() < 0)
            throw EDatabaseError("negativo");
    };
    ds->Append();
    tipo->SetAsInteger(3);
    EXPECT_THROW(tipo->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(tipo->AsInteger(), 3);
    // The handler is kept aside and put back, so the write of 4 goes uncounted. Only 3 and 5 are
    // counted, which gives 2.
    auto saved = tipo->OnChange;
    tipo->OnChange = nullptr;
    tipo->SetAsInteger(4);
    tipo->OnChange = saved;
    tipo->SetAsInteger(5);
    ds->Post();
    EXPECT_EQ(changes, 2);

    // One handler serves both texts: `display` is true for DisplayText and false for Text, the
    // form used for editing.
    tipo->OnGetText = [](TField &f, QString &text, bool display) {
        text = display ? QStringLiteral("tipo %1").arg(f.AsInteger()) : f.AsString();
    };
    EXPECT_EQ(tipo->DisplayText(), QStringLiteral("tipo 5"));
    EXPECT_EQ(tipo->Text(), QStringLiteral("5"));

    // Handlers stay attached when the data is loaded again.
    ds->LoadFromBytes(ds->SaveToBytes(), QStringLiteral("lista"));
    // Loading keeps the same field object, so pointers held by callers and the handlers on it
    // remain valid.
    EXPECT_EQ(ds->FieldByName("TIPO"), tipo);
    EXPECT_EQ(tipo->DisplayText(), QStringLiteral("tipo 5"));
}

TEST(Events, CalculatedFieldsFollowTheCurrentRow)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("NOME", ftWideString, 20);
    ds.AddCalculatedField("MAIUSCOLO", ftWideString, 20);
    // Runs for whichever record is current and may write the calculated field while the dataset is
    // only browsing, where a write to a stored field would throw.
    ds.OnCalcFields = [](TDataSet &d) {
        d.FieldByName("MAIUSCOLO")->SetAsString(d.FieldByName("NOME")->AsString().toUpper());
    };
    ds.CreateDataSet();
    for (const char *n : {"anna", "bruno"}) {
        ds.Append();
        ds.FieldByName("NOME")->SetAsString(QString::fromLatin1(n));
        ds.Post();
    }
    EXPECT_EQ(ds.FieldByName("MAIUSCOLO")->AsString(), QStringLiteral("BRUNO"));
    ds.First();
    EXPECT_EQ(ds.FieldByName("MAIUSCOLO")->AsString(), QStringLiteral("ANNA"));
    QString second;
    // Lends the row at a zero-based position to the callback, calculated fields included, then
    // restores the current one: BRUNO inside, ANNA again after.
    ds.withRecordAt(1, [&] { second = ds.FieldByName("MAIUSCOLO")->AsString(); });
    EXPECT_EQ(second, QStringLiteral("BRUNO"));
    EXPECT_EQ(ds.FieldByName("MAIUSCOLO")->AsString(), QStringLiteral("ANNA"));
}

struct CountingObserver : DataSetObserver {
    int changed = 0, scrolled = 0;
    void dataSetEvent(DataEvent e, TField *) override
    {
        // A comparison adds 1 or 0, so each counter grows only for its own kind of event and other
        // kinds are ignored.
        changed += e == DataEvent::DataSetChanged;
        scrolled += e == DataEvent::Scrolled;
    }
};

TEST(Observers, DisableControlsNestsAndTellsOnceAtTheEnd)
{
    auto ds = makeListTable();
    CountingObserver obs;
    ds->addObserver(&obs);
    ds->DisableControls();
    // Calls are counted, so two of them need two EnableControls before observers hear anything.
    ds->DisableControls();
    for (int k = 0; k < 10; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("x"));
    ds->First();
    ds->EnableControls();
    // The ten appended rows and the move to the first are still unreported after the first
    // EnableControls.
    EXPECT_EQ(obs.changed + obs.scrolled, 0);
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->EnableControls();
    // All the changes arrive as one event, with no separate scroll, so the Next below brings that
    // counter to exactly 1.
    EXPECT_EQ(obs.changed, 1);
    ds->Next();
    EXPECT_EQ(obs.scrolled, 1);
    // The observer is declared after the dataset and destroyed before it, so it is taken off the
    // list while it still exists.
    ds->removeObserver(&obs);
}

} // namespace
