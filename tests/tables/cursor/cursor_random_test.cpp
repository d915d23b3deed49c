// Thousands of random inserts, updates and deletes checked against an
// ordered model of each index: order, ranges, sequence numbers, bookmarks,
// and the shape of every B-tree after each batch.

#include "cursor_fixture.h"

#include "tables/storage/values/locales.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace storage::testing
{
namespace
{

// The model's copy of one table row. RecordID is the engine's number for the row and decides the
// order between equal keys.
struct TRow {
    int32_t Id;
    std::string Name;
    int32_t Code;
    int32_t RecordID;
};

// The order one index gives the rows.
struct TOrder {
    std::string Index;
    // Has to leave no two rows equal, or std::sort could order them differently from the index.
    // The non-unique orders therefore end with the record ID.
    std::function<bool(const TRow &, const TRow &)> Less;
};

// Folds case with the same library routine the storage code offers, in place on the copy passed
// in.
std::string Upper(std::string Text)
{
    LocaleUpperCase(0, Text);
    return Text;
}

// Each entry must match the index of the same name created in SetUp. The position matters too:
// CheckNameRange takes entry 1 as the order by name.
const std::vector<TOrder> &Orders()
{
    static const std::vector<TOrder> orders = {
        {"PERID", [](const TRow &a, const TRow &b) { return a.Id < b.Id; }},
        {"PERNOME",
         [](const TRow &a, const TRow &b) {
             return std::tie(a.Name, a.RecordID) < std::tie(b.Name, b.RecordID);
         }},
        {"DISCENDENTE",
         [](const TRow &a, const TRow &b) {
             // Only the code runs downwards; equal codes still go by rising record ID. Codes 3, 3
             // and -1 with record IDs 9, 7 and 2 come out as record IDs 7, 9, 2.
             return a.Code != b.Code ? a.Code > b.Code : a.RecordID < b.RecordID;
         }},
        {"MAIUSCOLE",
         [](const TRow &a, const TRow &b) {
             // Upper returns temporaries, which std::tie cannot bind to, so the tuples hold
             // copies. "ab" and "AB" fold to the same key and are then ordered by record ID.
             return std::make_tuple(Upper(a.Name), a.RecordID) <
                    std::make_tuple(Upper(b.Name), b.RecordID);
         }},
        {"COMPOSTO",
         [](const TRow &a, const TRow &b) {
             return std::tie(a.Code, a.Name, a.RecordID) < std::tie(b.Code, b.Name, b.RecordID);
         }},
        {"COMPRESSO",
         [](const TRow &a, const TRow &b) {
             // The same order as PERNOME: the extra 3 in this index's definition must not change
             // the sequence of its rows.
             return std::tie(a.Name, a.RecordID) < std::tie(b.Name, b.RecordID);
         }},
    };
    return orders;
}

class CursorRandomTest : public CursorTest
{
protected:
    // The final 1024 is the index page size. Small pages make the trees split and deepen with few
    // rows.
    void SetUp() override
    {
        MakeTable("CASUALE",
                  {Field("ID", ftInteger), Field("NOME", ftString, 12), Field("CODICE", ftInteger)},
                  {{"PERID", {1}, true},
                   {"PERNOME", {2}},
                   {"DISCENDENTE", {3}, false, true},
                   {"MAIUSCOLE", {2}, false, false, true},
                   {"COMPOSTO", {3, 2}},
                   {"COMPRESSO", {2}, false, false, false, 3}},
                  {}, 1024);
        FCursor = Open("CASUALE");
    }

    // Few stems and few suffixes give many repeated names and names that differ only in case. The
    // longest, such as "Bianchi49", has 9 characters and fits the field of 12, so the model's text
    // equals the stored one.
    std::string RandomName()
    {
        static const char *const pieces[] = {"",      "a",     "B",     "ab", "AB",      "abc",
                                             "Rossi", "rossi", "Verdi", "zz", "Bianchi", "b"};
        std::string name = pieces[FRandom() % 12];
        if (FRandom() % 3 == 0)
            name += std::to_string(FRandom() % 50);
        return name;
    }

    std::vector<uint8_t> RecordOf(const TRow &Row)
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", Row.Id);
        SetText(*FCursor, record, "NOME", Row.Name);
        SetInt(*FCursor, record, "CODICE", Row.Code);
        return record;
    }

    // Stands on the row with this ID through the unique index.
    bool Seek(int32_t Id, std::vector<uint8_t> &Current)
    {
        // Leaves PERID as the active index. Checks that need another order have to select it
        // themselves afterwards.
        FCursor->SetIndexName("PERID");
        std::vector<uint8_t> wanted = Blank(*FCursor);
        SetInt(*FCursor, wanted, "ID", Id);
        if (!FCursor->Find(false, wanted.data(), 0, false, 0, nullptr))
            return false;
        // Read as a dataset shows it, then taken for editing.
        return FCursor->GetCurrentRecord(Current.data(), false) == ARCA_NONE &&
               FCursor->GetCurrentRecord(Current.data(), true) == ARCA_NONE;
    }

    // Tries one random row and lets the model predict the outcome: a known ID must be refused with
    // a key violation, a new one must be accepted.
    void Insert()
    {
        // Braces evaluate their items from left to right, so the draws come in a fixed order: ID,
        // name, code. Codes run from -3 to 3, which brings in negative keys and many equal ones.
        TRow row{static_cast<int32_t>(FRandom() % 20000), RandomName(),
                 static_cast<int32_t>(FRandom() % 7) - 3, 0};
        std::vector<uint8_t> record = RecordOf(row);
        const bool duplicate = FRows.count(row.Id) > 0;
        const uint16_t code = ErrorCodeOf([&] { FCursor->AppendRecord(record.data()); });
        ASSERT_EQ(code, duplicate ? ARCA_KEYVIOL : 0);
        if (!duplicate) {
            // The engine assigns the record ID while appending, so it can only be read back from
            // the current record afterwards. Without it the model could not order equal keys.
            row.RecordID = TDataCursor::GetRecordID(FCursor->CurrentRecordBuffer());
            FRows[row.Id] = row;
        }
    }

    // FRows must not be empty, since the remainder would then divide by zero. Callers test for
    // that first.
    int32_t AnyId()
    {
        auto it = FRows.begin();
        std::advance(it, FRandom() % FRows.size());
        return it->first;
    }

    // Changes a random row, and now and then its ID, so that entries move within the indexes or
    // run into the unique one.
    void Update()
    {
        if (FRows.empty())
            return;
        TRow row = FRows[AnyId()];
        std::vector<uint8_t> current(static_cast<size_t>(FCursor->RecordSize()));
        ASSERT_TRUE(Seek(row.Id, current));
        // Copying the row carries its record ID over: an update must keep the number given at
        // insertion, or the order of equal keys would no longer match.
        TRow changed = row;
        changed.Name = RandomName();
        changed.Code = static_cast<int32_t>(FRandom() % 7) - 3;
        if (FRandom() % 4 == 0)
            changed.Id = static_cast<int32_t>(FRandom() % 20000);
        SetInt(*FCursor, current, "ID", changed.Id);
        SetText(*FCursor, current, "NOME", changed.Name);
        SetInt(*FCursor, current, "CODICE", changed.Code);
        // Drawing the row's own ID again is no duplicate, as the row does not collide with itself.
        const bool duplicate = changed.Id != row.Id && FRows.count(changed.Id) > 0;
        const uint16_t code = ErrorCodeOf([&] { FCursor->ModifyRecord(current.data()); });
        ASSERT_EQ(code, duplicate ? ARCA_KEYVIOL : 0);
        if (duplicate) {
            // The refused change leaves the edit begun by Seek open, so it is given up here. The
            // model stays as it was.
            FCursor->CancelRecord();
            return;
        }
        // The map is keyed by ID, so a changed ID needs the old entry removed before the new one
        // is stored.
        FRows.erase(row.Id);
        FRows[changed.Id] = changed;
    }

    // Removes a random row through the unique index. With an empty model there is nothing to do.
    void Delete()
    {
        if (FRows.empty())
            return;
        const int32_t id = AnyId();
        std::vector<uint8_t> current(static_cast<size_t>(FCursor->RecordSize()));
        ASSERT_TRUE(Seek(id, current));
        FCursor->DeleteRecord(current.data());
        FRows.erase(id);
    }

    std::vector<TRow> Sorted(const TOrder &Order) const
    {
        std::vector<TRow> rows;
        for (const auto &[id, row] : FRows)
            rows.push_back(row);
        std::sort(rows.begin(), rows.end(), Order.Less);
        return rows;
    }

    // Compares one index with the model: row count, tree structure, the full sequence of rows, and
    // then a few random positions.
    void CheckIndex(const TOrder &Order)
    {
        SCOPED_TRACE(Order.Index);
        FCursor->SetIndexName(Order.Index);
        const std::vector<TRow> expected = Sorted(Order);
        ASSERT_EQ(FCursor->RecordCount(), static_cast<int32_t>(expected.size()));
        if (!expected.empty()) {
            EXPECT_TRUE(FCursor->VerifyIndexPage(FCursor->GetRootPageNumber(), nullptr,
                                                 static_cast<int64_t>(expected.size())));
        }
        std::vector<int32_t> ids;
        // IDs are unique in the model, so comparing them alone settles the order of whole rows.
        for (const TRow &row : expected)
            ids.push_back(row.Id);
        ASSERT_EQ(Walk(*FCursor), ids);
        // The probes below take a remainder by the row count, which must not be 0.
        if (expected.empty())
            return;
        // Sequence numbers and bookmarks.
        std::vector<uint8_t> bookmark(KeyBufferSize);
        for (int probe = 0; probe < 5; ++probe) {
            // Record numbers start at 1, positions in the vector at 0: number 1 is expected[0].
            const int32_t number = static_cast<int32_t>(FRandom() % expected.size()) + 1;
            ASSERT_TRUE(FCursor->SetToRecordNumber(number));
            ASSERT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "ID"),
                      expected[static_cast<size_t>(number - 1)].Id);
            FCursor->GetBookmark(bookmark.data());
            // Moves away first, so that returning to the row is the bookmark's doing.
            FCursor->SetToEnd();
            ASSERT_TRUE(FCursor->SetToBookmark(bookmark.data(), false));
            ASSERT_EQ(FCursor->RecordNumber(), number);
        }
    }

    // Sets a random range on the name index and compares it with a plain filter over the model.
    // The ends may be names that no row has, and the range may be empty.
    void CheckNameRange()
    {
        FCursor->SetIndexName("PERNOME");
        std::string low = RandomName();
        std::string high = RandomName();
        // The drawn names come in either order, while the range needs its lower end first.
        if (high < low)
            std::swap(low, high);
        std::vector<uint8_t> begin = Blank(*FCursor);
        std::vector<uint8_t> end = Blank(*FCursor);
        SetText(*FCursor, begin, "NOME", low);
        SetText(*FCursor, end, "NOME", high);
        // Both ends belong to the range. From "a" to "ab" it takes "a", "a7" and "ab", but not
        // "abc".
        FCursor->SetRange(false, begin.data(), 1, end.data(), 1);
        std::vector<int32_t> ids;
        for (const TRow &row : Sorted(Orders()[1]))
            if (row.Name >= low && row.Name <= high)
                ids.push_back(row.Id);
        SCOPED_TRACE("range " + low + ".." + high);
        EXPECT_EQ(FCursor->RecordCount(), static_cast<int32_t>(ids.size()));
        EXPECT_EQ(Walk(*FCursor), ids);
        // Lifts the range so that later operations and checks see the whole table again.
        FCursor->ResetRange();
    }

    // The fixed seed and the plain remainders make each run repeat the same operations, so a
    // failure can be reproduced.
    std::mt19937 FRandom{20261227};
    // Being ordered, the map gives AnyId the same row for the same draw.
    std::map<int32_t, TRow> FRows;
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorRandomTest, EveryIndexFollowsItsModelThroughInsertsUpdatesAndDeletes)
{
    bool emptied = false;
    for (int batch = 0; batch < 15; ++batch) {
        // Growing to trees of three levels, shrinking to nothing, growing
        // again.
        const bool shrinking = batch >= 6 && batch < 12;
        const int insertWeight = batch < 6 ? 10 : 6;
        for (int op = 0; op < 400; ++op) {
            // While growing, 10 of 14 throws insert, 2 update and 2 delete. Shrinking gives dice
            // from 7 to 10: 7 updates, the other three delete, and nothing is inserted. The last
            // batches insert with 6 throws of 10. Once the table is empty, further updates and
            // deletes return at once.
            const int dice = shrinking ? static_cast<int>(FRandom() % 4) + insertWeight + 1
                                       : static_cast<int>(FRandom() % (insertWeight + 4));
            if (dice < insertWeight)
                ASSERT_NO_FATAL_FAILURE(Insert());
            else if (dice < insertWeight + 2)
                ASSERT_NO_FATAL_FAILURE(Update());
            else
                ASSERT_NO_FATAL_FAILURE(Delete());
        }
        SCOPED_TRACE("batch " + std::to_string(batch));
        for (const TOrder &order : Orders())
            ASSERT_NO_FATAL_FAILURE(CheckIndex(order));
        for (int range = 0; range < 4; ++range)
            ASSERT_NO_FATAL_FAILURE(CheckNameRange());
        EXPECT_EQ(FCursor->TotalRecordCount(), static_cast<int32_t>(FRows.size()));
        emptied = emptied || FRows.empty();
    }
    // Makes sure the shrinking batches really reached an empty table; otherwise that case could
    // drop out of the test unnoticed after a change of weights.
    EXPECT_TRUE(emptied);
}

} // namespace
} // namespace storage::testing

namespace storage::testing
{
namespace
{

class CursorLongKeyTest : public CursorTest
{
};

TEST_F(CursorLongKeyTest, KeysOfTheLargestSizeKeepTheirOrderThroughSplitsAndMerges)
{
    // Seven texts of 511 characters, one of 510 and a SMALLINT: 4,106 bytes
    // of fields with their flag bytes, and the non-unique index adds the
    // record ID. Three keys fill a page of 16,384 bytes.
    std::vector<TFieldDefinition> fields = {Field("ID", ftInteger)};
    std::vector<int16_t> keyFields;
    for (int i = 1; i <= 8; ++i) {
        fields.push_back(Field("P" + std::to_string(i), ftString, i < 8 ? 511 : 510));
        // Field numbers start at 1 and ID takes the first, so P1 is field 2, P8 is field 9 and S
        // is field 10.
        keyFields.push_back(static_cast<int16_t>(i + 1));
    }
    fields.push_back(Field("S", ftSmallInt));
    keyFields.push_back(10);
    MakeTable("GRANDE", fields, {{"LUNGA", keyFields}}, {}, 16384);
    auto cursor = Open("GRANDE");
    cursor->SetIndexName("LUNGA");
    // A text takes two bytes besides its characters: 7 times 513, plus 512, plus 3 for the
    // SMALLINT is 4106, and the record ID adds 4. Three such keys need 12330 bytes; four would
    // need 16440, more than a page.
    ASSERT_EQ(cursor->KeySize(), 4110);

    using TKey = std::tuple<std::vector<std::string>, int16_t, int32_t>;
    std::mt19937 random(4106);
    // The set sorts by texts, then number, then ID. The ID can stand in for the record ID because
    // both rise with each append.
    std::set<TKey> model;
    // Leads from a row's ID to its key, so that a deleted row can also be taken out of the set.
    std::map<int32_t, TKey> rows;
    int32_t next = 1;
    std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()));
    for (int op = 0; op < 500; ++op) {
        // About two in three operations insert, so the table grows slowly while deletes keep
        // emptying pages.
        if (rows.empty() || random() % 3 != 0) {
            // Texts that differ only near their ends, with repeats.
            std::vector<std::string> texts;
            std::vector<uint8_t> row = Blank(*cursor);
            SetInt(*cursor, row, "ID", next);
            for (int i = 1; i <= 8; ++i) {
                // A text is one letter repeated, with its last character drawn anew, so a column
                // has six possible values. Two with the same filling differ only in the last
                // character, and a comparison that stops early would take them for equal.
                std::string text(i < 8 ? 511 : 510, static_cast<char>('a' + random() % 2));
                text.back() = static_cast<char>('a' + random() % 3);
                SetText(*cursor, row, "P" + std::to_string(i), text);
                texts.push_back(text);
            }
            const auto small = static_cast<int16_t>(static_cast<int>(random() % 5) - 2);
            // Low byte first: -2 becomes 0xFE, 0xFF. Negative values check that the index orders
            // them as signed numbers.
            uint8_t bytes[2] = {static_cast<uint8_t>(small), static_cast<uint8_t>(small >> 8)};
            cursor->PutField(10, row.data(), bytes);
            cursor->AppendRecord(row.data());
            TKey key{texts, small, next};
            model.insert(key);
            rows[next++] = key;
        } else {
            auto victim = rows.begin();
            std::advance(victim, random() % rows.size());
            std::vector<uint8_t> wanted = Blank(*cursor);
            SetInt(*cursor, wanted, "ID", victim->first);
            const uint16_t byId[] = {1};
            // Looks for the ID while LUNGA, which does not contain it, is the active index. The
            // row found is put into record for the delete.
            ASSERT_TRUE(cursor->Locate(1, byId, wanted.data(), false, 0, record.data()));
            cursor->DeleteRecord(record.data());
            // The set goes first, because erasing from the map invalidates victim.
            model.erase(victim->second);
            rows.erase(victim);
        }
        if (op % 50 == 49) {
            std::vector<int32_t> ids;
            for (const TKey &key : model)
                ids.push_back(std::get<2>(key));
            ASSERT_EQ(Walk(*cursor), ids) << "after " << op + 1;
            ASSERT_TRUE(cursor->VerifyIndexPage(cursor->GetRootPageNumber(), nullptr,
                                                static_cast<int64_t>(model.size())));
        }
    }
}

} // namespace
} // namespace storage::testing
