/*
 * Gives a cursor test its own folder, session and data directory, and the helpers to create
 * tables, fill records and read them back. MakeTable works out the record layout and index slots,
 * creates the table and closes it; Open then returns a cursor on it. Records are byte buffers:
 * Blank prepares one, the Set functions fill it by field name, and the Get functions read it. Walk
 * and RepairRun reduce a whole table or a repair log to plain values that a test can compare.
 */
#include "cursor_fixture.h"

#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace storage::testing
{

CursorTest::CursorTest()
{
    static std::atomic<int> counter{0};
    // The process number keeps test programs that run side by side apart, and the counter
    // separates fixtures within one process: process 1234 gets names ending in 1234-0, then
    // 1234-1.
    FFolder = std::filesystem::temp_directory_path() /
              ("lantica-cursor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(FFolder);
    FSession = std::make_unique<TDataSession>(StartedEngine());
    FSession->SetLockRetries(2);
    FSession->SetLockWait(1);
    FDirectory = FSession->OpenDataDirectory("CURSORI", FFolder.string(), false, false, false);
}

CursorTest::~CursorTest()
{
    // The session goes before the folder, so that it no longer works on the files when they are
    // removed. The error_code form of remove_all reports a failure without throwing, which matters
    // because an exception that leaves a destructor ends the program.
    FSession.reset();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

namespace
{

// Turns a short index description into the engine's definition. Field numbers count from 1, hence
// the - 1 when looking them up; a 0 would read outside Fields. DescendingFields may be shorter
// than Fields, and the missing entries count as ascending.
TIndexDefinition IndexOf(const std::vector<TFieldDefinition> &Fields, const TIndexSpec &Spec)
{
    TIndexDefinition index;
    index.IndexName = Spec.Name;
    index.KeyUnique = Spec.Unique;
    index.KeyDescending = Spec.Descending;
    index.KeyCaseInsensitive = Spec.CaseInsensitive;
    index.KeyCompressionType = Spec.Compression;
    index.KeyFieldCount = static_cast<uint8_t>(Spec.Fields.size());
    int size = 0;
    for (size_t i = 0; i < Spec.Fields.size(); ++i) {
        index.KeyFields[i] = Spec.Fields[i];
        index.KeyDescendingFields[i] = i < Spec.DescendingFields.size() && Spec.DescendingFields[i];
        // One byte is added per key field, and four more for an index that isn't unique. Fields
        // with key sizes 10 and 4 give 11 + 5 = 16 for a unique index and 20 otherwise.
        size += GetFieldKeySize(Fields[static_cast<size_t>(Spec.Fields[i] - 1)]) + 1;
    }
    index.KeySize = static_cast<uint16_t>(size + (Spec.Unique ? 0 : 4));
    return index;
}

} // namespace

// Fields is taken by value because the loop fills in numbers and offsets, so a caller can pass the
// same constant list for several tables.
void CursorTest::MakeTable(const std::string &Name, std::vector<TFieldDefinition> Fields,
                           const std::vector<TIndexSpec> &Secondaries,
                           const std::vector<int16_t> &Primary, int32_t IndexPageSize,
                           int32_t LocaleID, const std::vector<int16_t> &TextFields,
                           const std::string &Password)
{
    int offset = RecordHeaderSize;
    for (size_t i = 0; i < Fields.size(); ++i) {
        Fields[i].FieldNum = static_cast<int16_t>(i + 1);
        Fields[i].Offset = static_cast<uint16_t>(offset);
        // A field takes its data size plus one byte: after a first field of size 4, the second
        // starts at RecordHeaderSize + 5.
        offset += Fields[i].DataSize + 1;
    }
    std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
    // Slot 0 belongs to the primary index: the automatic one if no key is given, otherwise an
    // unnamed unique index. Secondary indexes follow from slot 1 and must end before
    // TextIndexSlot, whose settings are written over that slot below.
    indexes[0] = Primary.empty() ? TIndexFile::AutomaticPrimaryIndex()
                                 : IndexOf(Fields, {"", Primary, true});
    for (size_t i = 0; i < Secondaries.size(); ++i)
        indexes[i + 1] = IndexOf(Fields, Secondaries[i]);
    indexes[TextIndexSlot].IndexName = TextIndexName;
    indexes[TextIndexSlot].KeySize = 68;
    indexes[TextIndexSlot].KeyCompressionType = 3;
    indexes[TextIndexSlot].NoKeyStatistics = true;
    // Without text fields the slot still gets its name and settings, but no key fields.
    for (size_t i = 0; i < TextFields.size(); ++i)
        indexes[TextIndexSlot].KeyFields[i] = TextFields[i];
    TDataTable *table = FDirectory->CreateDataTable(
        Name, LocaleID, 1, 0, !Password.empty(), Password, "Prova", IndexPageSize, 512, 0,
        static_cast<uint16_t>(Fields.size()), Fields.data(),
        static_cast<uint8_t>(Secondaries.size()), indexes.data(), false, false, false);
    // Closed at once, so that Open can reach the table afresh, exclusively if a test wants that.
    FDirectory->CloseDataTable(table, false, false, false, false);
}

std::unique_ptr<TDataCursor> CursorTest::Open(const std::string &Name, bool Exclusive)
{
    // The table name and the exclusive setting must be in place before OpenCursor, which uses
    // them. The caller owns the cursor and has to let go of it before the fixture's session ends.
    auto cursor = std::make_unique<TDataCursor>(FDirectory);
    cursor->SetTableName(Name);
    cursor->SetExclusive(Exclusive);
    cursor->OpenCursor();
    return cursor;
}

std::vector<uint8_t> CursorTest::Blank(TDataCursor &Cursor)
{
    std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()), 0);
    Cursor.InitRecord(record.data());
    return record;
}

void CursorTest::SetInt(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name,
                        int32_t Value)
{
    uint8_t bytes[4];
    // The value is written lowest byte first, so the leading two bytes alone hold a number that
    // fits SMALLINT. The name must belong to the cursor's table, because the definition is used
    // without a check.
    base::putI32(bytes, Value);
    const TFieldDefinition *field = Cursor.GetFieldDefinitionByName(Name);
    Cursor.PutField(field->FieldNum, Record.data(), bytes);
}

void CursorTest::SetText(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name,
                         const std::string &Value)
{
    const TFieldDefinition *field = Cursor.GetFieldDefinitionByName(Name);
    Cursor.PutField(field->FieldNum, Record.data(), Value.c_str());
}

void CursorTest::SetNull(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name)
{
    const TFieldDefinition *field = Cursor.GetFieldDefinitionByName(Name);
    // A null data pointer is what makes PutField store a null.
    Cursor.PutField(field->FieldNum, Record.data(), nullptr);
}

int32_t CursorTest::GetInt(TDataCursor &Cursor, const uint8_t *Record, const std::string &Name)
{
    uint8_t bytes[4] = {};
    bool blank = false;
    Cursor.GetField(Cursor.GetFieldDefinitionByName(Name)->FieldNum, Record, blank, bytes);
    // The blank flag isn't passed on, so a caller that must tell null from 0 has to ask GetField
    // itself.
    return base::getI32(bytes);
}

std::string CursorTest::GetText(TDataCursor &Cursor, const uint8_t *Record, const std::string &Name)
{
    const TFieldDefinition *field = Cursor.GetFieldDefinitionByName(Name);
    // One byte longer than the field and filled with zeros, so that even a text of full length
    // ends properly when it is turned into a string.
    std::vector<char> text(field->DataSize + 1u, 0);
    bool blank = false;
    Cursor.GetField(field->FieldNum, Record, blank, text.data());
    return text.data();
}

// For tables whose first field is an integer and whose second is a string. An empty text leaves
// the second field as Blank set it.
void CursorTest::Append(TDataCursor &Cursor, int32_t Number, const std::string &Text)
{
    std::vector<uint8_t> record = Blank(Cursor);
    uint8_t bytes[4];
    base::putI32(bytes, Number);
    Cursor.PutField(1, record.data(), bytes);
    if (!Text.empty())
        Cursor.PutField(2, record.data(), Text.c_str());
    Cursor.AppendRecord(record.data());
}

// Returns the first field of the records in the cursor's current order, with its filters and range
// applied. It moves the cursor and leaves it at the end. Any result other than ARCA_NONE stops the
// loop, not just the end of the table.
std::vector<int32_t> CursorTest::Walk(TDataCursor &Cursor)
{
    std::vector<int32_t> numbers;
    std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()));
    Cursor.SetToBegin();
    while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
        numbers.push_back(
            GetInt(Cursor, record.data(), Cursor.GetFieldDefinitionByPos(1)->FieldName));
    return numbers;
}

// Repairs or verifies a table through an exclusive cursor and returns the result with the log
// lines between the first and the last. Those two carry times, so they are checked by their
// beginning here and left out of what tests compare.
std::pair<bool, std::vector<std::string>> CursorTest::RepairRun(const std::string &Table,
                                                               bool VerifyOnly, bool Recover)
{
    std::vector<std::string> log;
    TDataCursor cursor(FDirectory);
    cursor.SetTableName(Table);
    cursor.SetExclusive(true);
    cursor.SetLogCallback(&log, Collect);
    const bool result = cursor.RepairTable(VerifyOnly, false, false, false, false, Recover);
    EXPECT_GE(log.size(), 2u);
    // EXPECT_GE records the failure but goes on. Without this return, front and back would read an
    // empty log and the range below would run backwards; exactly two lines give an empty list.
    if (log.size() < 2)
        return {result, log};
    const std::string kind = VerifyOnly ? "Verification" : "Repair";
    EXPECT_EQ(log.front().rfind(kind + " of table " + Table + " started at ", 0), 0u) << log.front();
    EXPECT_EQ(log.back().rfind(kind + " of table " + Table + " completed at ", 0), 0u) << log.back();
    return {result, std::vector<std::string>(log.begin() + 1, log.end() - 1)};
}

} // namespace storage::testing
