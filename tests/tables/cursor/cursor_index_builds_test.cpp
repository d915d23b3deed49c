/*
 * Builds and deletes indexes on a small filled table and checks which records and indexes are
 * left, including when keys repeat, the receiver stops the build or the cursor lacks exclusive
 * access. SetUp fills the table through a shared cursor, then reopens it exclusively with two
 * callbacks that report into FLog. FLog also carries the answers to the data-lost question, so a
 * test sets them before it starts a build. Walk and VerifyIndexPage then show whether the keys
 * still match the records.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include <filesystem>

namespace storage::testing
{
namespace
{

// Fields are 1-based positions, but they fill KeyFields from element 0. An empty list leaves no
// key fields, which the engine refuses with ARCA_INVALIDKEY.
TIndexDefinition Definition(const std::string &Name, std::vector<int16_t> Fields,
                            bool Unique = false)
{
    TIndexDefinition index;
    index.IndexName = Name;
    index.KeyUnique = Unique;
    for (size_t i = 0; i < Fields.size(); ++i)
        index.KeyFields[i] = Fields[i];
    return index;
}

// Both a record of what the callbacks were told and the source of what they answer.
struct TBuildLog {
    std::vector<uint16_t> Progress;
    std::vector<std::pair<uint8_t, std::string>> Lost;
    bool Continue = true;
    bool StopAsking = false;
};

void LogProgress(void *Client, uint16_t Percent)
{
    static_cast<TBuildLog *>(Client)->Progress.push_back(Percent);
}

// Client must be the TBuildLog given at registration. Continue and StopAsking are references
// through which the answer goes back to the build.
void LogDataLost(void *Client, uint8_t Cause, const std::string &Context, bool &Continue,
                 bool &StopAsking)
{
    auto *log = static_cast<TBuildLog *>(Client);
    log->Lost.emplace_back(Cause, Context);
    Continue = log->Continue;
    StopAsking = log->StopAsking;
}

class CursorIndexBuildTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ANAGRAFE", {Field("ID", ftInteger), Field("NOME", ftString, 10)});
        auto cursor = Open("ANAGRAFE");
        // Five records, two of them named alike.
        for (const auto &[id, name] : std::vector<std::pair<int32_t, std::string>>{
                 {1, "Rossi"}, {2, "Verdi"}, {3, "Rossi"}, {4, "Bianchi"}, {5, "Neri"}})
            Append(*cursor, id, name);
        // The shared cursor has to go first: an exclusive open is refused while the table is in
        // use.
        cursor.reset();
        FCursor = Open("ANAGRAFE", true);
        FCursor->SetProgressCallback(&FLog, LogProgress);
        FCursor->SetDataLostCallback(&FLog, LogDataLost);
    }
    // Declared before FCursor and so destroyed after it, because the cursor holds a pointer to it
    // for its callbacks.
    TBuildLog FLog;
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorIndexBuildTest, BuildsNeedAnExclusiveWritableCursorAndAKeyThatFits)
{
    auto shared = std::make_unique<TDataCursor>(FDirectory);
    // FCursor has the table exclusively, so the shared cursor can open only after it is gone.
    FCursor.reset();
    shared->SetTableName("ANAGRAFE");
    shared->OpenCursor();
    EXPECT_EQ(ErrorCodeOf([&] {
                  shared->AddSecondaryIndex(Definition("PERNOME", {2}), false, false, false);
              }),
              ARCA_NEEDEXCLACCESS);
    EXPECT_EQ(ErrorCodeOf([&] { shared->DeleteIndex("PERNOME"); }), ARCA_NEEDEXCLACCESS);
    shared.reset();

    // A third of the page data is the longest key an index may have.
    MakeTable("LARGA", {Field("A", ftString, 512), Field("B", ftString, 512),
                        Field("C", ftString, 331), Field("D", ftString, 332)});
    auto wide = Open("LARGA", true);
    ASSERT_EQ(wide->IndexPageBufferSize() / 3, 1361);
    // The field lengths of GIUSTA add up to 1355 and those of TROPPO to 1356. With the bytes the
    // key adds to them, that one character decides between fitting into 1361 and being refused.
    wide->AddSecondaryIndex(Definition("GIUSTA", {1, 2, 3}), false, false, false);
    EXPECT_EQ(wide->IndexCount(), 1);
    EXPECT_EQ(ErrorCodeOf([&] {
                  wide->AddSecondaryIndex(Definition("TROPPO", {1, 2, 4}), false, false, false);
              }),
              ARCA_INVALIDKEY);
    EXPECT_EQ(
        ErrorCodeOf([&] { wide->AddSecondaryIndex(Definition("VUOTA", {}), false, false, false); }),
        ARCA_INVALIDKEY);
    EXPECT_EQ(wide->IndexCount(), 1);
}

TEST_F(CursorIndexBuildTest, ANewIndexCoversEveryRecordAndReportsItsProgress)
{
    FSession->SetProgress(5);
    FCursor->AddSecondaryIndex(Definition("PERNOME", {2}), false, true, true);
    // Five records make steps of 20 percent, one report per record.
    EXPECT_EQ(FLog.Progress, (std::vector<uint16_t>{20, 40, 60, 80, 100}));
    FCursor->SetIndexName("PERNOME");
    // Bianchi, Neri, Rossi, Rossi, Verdi: the two equal names keep the order of their records.
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{4, 5, 1, 3, 2}));
    EXPECT_TRUE(FCursor->VerifyIndexPage(FCursor->GetRootPageNumber(), nullptr, 5));
    EXPECT_FALSE(std::filesystem::exists(Path("ANAGRAFE.ibk")));
    // The index survives the cursor.
    FCursor.reset();
    auto again = Open("ANAGRAFE");
    again->SetIndexName("pernome");
    EXPECT_EQ(Walk(*again), (std::vector<int32_t>{4, 5, 1, 3, 2}));
}

TEST_F(CursorIndexBuildTest, DuplicateKeysOfAUniqueIndexFailTheBuildOrLoseTheirRecords)
{
    // With all three flags false a duplicate raises an error, and the failed build leaves neither
    // an index nor a lost record.
    EXPECT_EQ(ErrorCodeOf([&] {
                  FCursor->AddSecondaryIndex(Definition("UNICO", {2}, true), false, false, false);
              }),
              ARCA_KEYVIOL);
    EXPECT_EQ(FCursor->IndexCount(), 0);
    EXPECT_EQ(FCursor->TotalRecordCount(), 5);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 3, 4, 5}));

    // Asked through the data-lost callback: the second Rossi goes.
    FCursor->AddSecondaryIndex(Definition("UNICO", {2}, true), false, false, true);
    ASSERT_EQ(FLog.Lost.size(), 1u);
    EXPECT_EQ(FLog.Lost[0], (std::pair<uint8_t, std::string>{dlKeyViolation, "UNICO"}));
    EXPECT_EQ(FCursor->TotalRecordCount(), 4);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 4, 5}));
    // Position 0 is the primary order. Its pages must have lost the key of record 3 too, not just
    // the new index.
    FCursor->SetIndexPos(0);
    EXPECT_TRUE(FCursor->VerifyIndexPage(FCursor->GetRootPageNumber(), nullptr, 4));
}

TEST_F(CursorIndexBuildTest, AReceiverThatStopsTheBuildLeavesTheOldIndexes)
{
    FLog.Continue = false;
    // A stop is not an error: the call returns normally, with the index dropped and the duplicate
    // kept.
    FCursor->AddSecondaryIndex(Definition("UNICO", {2}, true), false, false, true);
    EXPECT_EQ(FCursor->IndexCount(), 0);
    EXPECT_EQ(FCursor->TotalRecordCount(), 5);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // FLog would still answer stop, but with the first flag set and the last clear the duplicate
    // goes and the build completes.
    FCursor->AddSecondaryIndex(Definition("UNICO", {2}, true), true, false, false);
    EXPECT_EQ(FCursor->TotalRecordCount(), 4);
}

TEST_F(CursorIndexBuildTest, DeletingTheUserPrimaryIndexBringsBackTheAutomaticOne)
{
    // The key is NOME, then ID, so ID settles the order of the two Rossi.
    FCursor->AddPrimaryIndex(Definition("", {2, 1}), false, false, false);
    EXPECT_FALSE(FCursor->DataTable()->AutoPrimaryIndex());
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{4, 5, 1, 3, 2}));
    FCursor->AddSecondaryIndex(Definition("PERID", {1}), false, false, false);
    // The empty name stands for the primary index. PERID, built while the user's index was in
    // place, outlives it and is deleted below by a name with blanks and other case.
    FCursor->DeleteIndex("");
    EXPECT_TRUE(FCursor->DataTable()->AutoPrimaryIndex());
    EXPECT_EQ(FCursor->TotalRecordCount(), 5);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->DeleteIndex("NESSUNO"); }), ARCA_INVALIDINDEXNAME);
    FCursor->DeleteIndex(" perid ");
    EXPECT_EQ(FCursor->IndexCount(), 0);
    FCursor->DeleteAllIndexes();
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

} // namespace
} // namespace storage::testing
