// Optimize rebuilds every index of a table from its sorted keys: tables of
// several shapes (compressed keys, descending fields, unique and non-unique
// secondaries, none, one and many records, a leaf filled to its last key)
// come out sound to the verifier, in the same key order on every index,
// found by their keys, and ready for more inserts.

#include "cursor_fixture.h"

#include "tables/storage/btree_page.h"
#include "tables/storage/file_headers.h"

#include <algorithm>

namespace storage::testing
{
namespace
{

// Keys of one record on one index, as the test compares them.
struct TEntry {
    std::string Key;
    int32_t Id;
    auto operator<=>(const TEntry &) const = default;
};

class CursorOptimizeShapesTest : public CursorTest
{
protected:
    static constexpr int IndexCount = 4; // the primary and three secondaries

    void MakeShapedTable(int32_t PageSize, const std::string &Password)
    {
        MakeTable("FORME",
                  {Field("ID", ftInteger), Field("NOME", ftString, 24),
                   Field("CODICE", ftInteger)},
                  {{"COMPRESSO", {2}, false, false, false, kcFull},
                   {"DISCENDENTE", {3, 2}, false, false, false, kcNone, {true, false}},
                   {"UNICO", {3, 1}, true}},
                  {1}, PageSize, 0, {}, Password);
    }
    // Fills the table with Count records, deleting every fifth one, so that
    // the copy renumbers what is left.
    static void Fill(TDataCursor &Cursor, int32_t Count)
    {
        for (int32_t id = 1; id <= Count; ++id) {
            std::vector<uint8_t> record = Blank(Cursor);
            // IDs appended out of order, names sharing long beginnings
            // (packed tightly by compression), some left empty.
            SetInt(Cursor, record, "ID", (id * 7919) % 100003);
            if (id % 11 != 0)
                SetText(Cursor, record, "NOME",
                        "via giuseppe verdi " + std::to_string((id * 37) % 500));
            SetInt(Cursor, record, "CODICE", id % 7);
            Cursor.AppendRecord(record.data());
        }
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetIndexPos(PhysicalOrderPos);
        Cursor.SetToBegin();
        for (int n = 0; Cursor.GetNextRecord(record.data()) == ARCA_NONE; ++n)
            if (n % 5 == 4)
                Cursor.DeleteRecord(record.data());
    }
    static std::string KeyText(TDataCursor &Cursor, const uint8_t *Record, int Position)
    {
        const std::string Name = GetText(Cursor, Record, "NOME");
        const std::string Code = std::to_string(GetInt(Cursor, Record, "CODICE"));
        const std::string Id = std::to_string(GetInt(Cursor, Record, "ID"));
        switch (Position) {
        case 0: return Id;
        case 1: return Name;
        case 2: return Code + "|" + Name;
        default: return Code + "|" + Id;
        }
    }
    // The entries of an index in its order, forwards.
    static std::vector<TEntry> Walk(TDataCursor &Cursor, int Position)
    {
        Cursor.SetIndexPos(static_cast<uint8_t>(Position));
        std::vector<TEntry> entries;
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            entries.push_back({KeyText(Cursor, record.data(), Position),
                               GetInt(Cursor, record.data(), "ID")});
        return entries;
    }
    static std::vector<TEntry> WalkBack(TDataCursor &Cursor, int Position)
    {
        Cursor.SetIndexPos(static_cast<uint8_t>(Position));
        std::vector<TEntry> entries;
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetToEnd();
        while (Cursor.GetPriorRecord(record.data()) == ARCA_NONE)
            entries.push_back({KeyText(Cursor, record.data(), Position),
                               GetInt(Cursor, record.data(), "ID")});
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
    static std::vector<std::string> Keys(const std::vector<TEntry> &Entries)
    {
        std::vector<std::string> keys;
        for (const TEntry &entry : Entries)
            keys.push_back(entry.Key);
        return keys;
    }
    static std::vector<TEntry> Sorted(std::vector<TEntry> Entries)
    {
        std::sort(Entries.begin(), Entries.end());
        return Entries;
    }
    bool Verified(TDataCursor &Closed)
    {
        FFindings.clear();
        Closed.SetLogCallback(&FFindings, [](void *Client, const std::string &Line) {
            static_cast<std::vector<std::string> *>(Client)->push_back(Line);
        });
        return Closed.RepairTable(true, false, false, false, false, false);
    }
    std::string Findings() const
    {
        std::string text;
        for (const std::string &line : FFindings)
            text += line + "\n";
        return text;
    }
    // Every record found again by its key on every index.
    static void ExpectEveryKeyFound(TDataCursor &Cursor)
    {
        std::vector<std::vector<uint8_t>> records;
        Cursor.SetIndexPos(PhysicalOrderPos);
        Cursor.SetToBegin();
        for (std::vector<uint8_t> record = Blank(Cursor);
             Cursor.GetNextRecord(record.data()) == ARCA_NONE;)
            records.push_back(record);
        for (int position = 0; position < IndexCount; ++position) {
            Cursor.SetIndexPos(static_cast<uint8_t>(position));
            for (std::vector<uint8_t> &record : records) {
                std::vector<uint8_t> found = Blank(Cursor);
                ASSERT_TRUE(Cursor.Find(false, record.data(), 0, false, 0, found.data()))
                    << "index " << position << ", key " << KeyText(Cursor, record.data(), position);
                EXPECT_EQ(KeyText(Cursor, found.data(), position),
                          KeyText(Cursor, record.data(), position));
                if (position == 0 || position == 3) {
                    EXPECT_EQ(GetInt(Cursor, found.data(), "ID"), GetInt(Cursor, record.data(), "ID"));
                }
            }
        }
    }

    std::vector<std::string> FFindings;
};

// The keys of the primary index a leaf of PageSize holds.
int32_t OneFullLeaf(int32_t PageSize)
{
    constexpr int IntegerKeySize = 5; // a null flag and four bytes
    constexpr int NumberSize = 4;
    return (PageSize - TPageHeader::Size) / (IntegerKeySize + NumberSize);
}

// The records to append for Remaining to be left after the deletes of Fill.
int32_t AppendedFor(int32_t Remaining)
{
    int32_t appended = Remaining;
    while (appended - appended / 5 < Remaining)
        ++appended;
    return appended;
}

TEST_F(CursorOptimizeShapesTest, OptimizedTablesVerifyKeepTheKeyOrderAndFindEveryKey)
{
    const int32_t Leaf = OneFullLeaf(1024);
    const struct {
        const char *Shape;
        int32_t PageSize;
        int32_t Appended; // before every fifth record is deleted
        const char *Password = "";
        bool InMemory = false;
    } cases[] = {
        {"empty", 4096, 0},
        {"one record", 4096, 1},
        {"one full leaf", 1024, AppendedFor(Leaf)},
        {"one key past a full leaf", 1024, AppendedFor(Leaf + 1)},
        {"many records on small pages", 1024, 3000},
        {"many records", 4096, 3000},
        {"many records, encrypted", 4096, 3000, "segreto"},
        // The index order scatters the records over more of the file than
        // one read takes in.
        {"many records far apart in the file", 4096, 21000},
        {"many records in the in-memory database", 4096, 3000, "", true},
    };
    TDataDirectory *const onDisk = FDirectory;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Shape);
        if (c.InMemory)
            FDirectory = FSession->OpenDataDirectory("Memory", "Temp", false, false, false);
        MakeShapedTable(c.PageSize, c.Password);
        std::vector<std::vector<TEntry>> before(IndexCount);
        {
            auto cursor = Open("FORME", true);
            Fill(*cursor, c.Appended);
            for (int position = 0; position < IndexCount; ++position)
                before[static_cast<size_t>(position)] = Walk(*cursor, position);
        }
        TDataCursor closed(FDirectory);
        closed.SetTableName("FORME");
        closed.SetExclusive(true);
        EXPECT_EQ(closed.OptimizeTable("DISCENDENTE", true, false),
                  static_cast<int32_t>(before[0].size()));
        EXPECT_TRUE(Verified(closed)) << Findings();
        {
            auto cursor = Open("FORME", true);
            EXPECT_EQ(cursor->RecordCount(), static_cast<int32_t>(before[0].size()));
            for (int position = 0; position < IndexCount; ++position) {
                SCOPED_TRACE(position);
                const std::vector<TEntry> after = Walk(*cursor, position);
                const std::vector<TEntry> &old = before[static_cast<size_t>(position)];
                // Equal keys may change places (their records are
                // renumbered); the keys' order may not.
                EXPECT_EQ(Keys(after), Keys(old));
                EXPECT_EQ(Sorted(after), Sorted(old));
                EXPECT_EQ(WalkBack(*cursor, position), after);
            }
            ExpectEveryKeyFound(*cursor);
            // The full pages the build leaves take inserts before, among
            // and after their keys.
            for (int32_t id : {-5, 50000, 200000}) {
                std::vector<uint8_t> record = Blank(*cursor);
                SetInt(*cursor, record, "ID", id);
                SetText(*cursor, record, "NOME", "via giuseppe verdi 250");
                SetInt(*cursor, record, "CODICE", 3);
                cursor->AppendRecord(record.data());
            }
            ExpectEveryKeyFound(*cursor);
        }
        EXPECT_TRUE(Verified(closed)) << Findings();
        closed.DeleteTable();
        if (c.InMemory) {
            FSession->CloseDataDirectory(FDirectory, false);
            FDirectory = onDisk;
        }
    }
}

} // namespace
} // namespace storage::testing
