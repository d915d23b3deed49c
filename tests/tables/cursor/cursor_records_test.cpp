/*
 * Exercises a cursor's record operations on one small table: defaults, automatic numbers, validity
 * checks, locks, slot reuse, cloning and callbacks. Tests usually take a filled record from Ready,
 * change a field or two, append it and read the outcome from the current record buffer or the
 * table's counters. SetUp's field list is shared by them all, and its order matters because
 * several tests address fields by number. Where a second cursor, an exclusive one or the
 * process-wide hooks are involved, the order of opening, reading and releasing is part of the
 * test.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage::testing
{
namespace
{

class CursorRecordsTest : public CursorTest
{
protected:
    // Works on its own copy of the definition and returns it, so the calls can be nested inside
    // the field list. Empty limits mean that no limit is given.
    static TFieldDefinition With(TFieldDefinition Field, const std::string &Default,
                                 bool Required = false, const std::string &Minimum = {},
                                 const std::string &Maximum = {})
    {
        Field.Default = Default;
        Field.Required = Required;
        Field.Minimum = Minimum;
        Field.Maximum = Maximum;
        return Field;
    }
    void SetUp() override
    {
        // Tests use the field numbers that follow from this order: 1 for NUMERO, 2 for NOME, 4 for
        // ATTIVA. They also count on there being six fields.
        MakeTable("PRATICHE",
                  {Field("NUMERO", ftInteger, 0, fstAutoInc), Field("NOME", ftString, 10),
                   With(Field("ANNO", ftInteger), "2026", false, "1900", "2100"),
                   With(Field("ATTIVA", ftBoolean), "True", false, "True"),
                   With(Field("CITTA", ftString, 10), "Roma", true),
                   Field("SIGLA", ftString, 4, fstFixedChar)},
                  {{"PERNOME", {2}}});
        FCursor = Open("PRATICHE");
    }
    // Gives a record that passes the validity checks: the defaults fill ANNO, ATTIVA and CITTA,
    // and NUMERO stays blank so that the append numbers it.
    std::vector<uint8_t> Ready()
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        SetText(*FCursor, record, "NOME", "Rossi");
        return record;
    }
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorRecordsTest, DefaultsFillANewRecord)
{
    std::vector<uint8_t> record = Ready();
    EXPECT_EQ(GetInt(*FCursor, record.data(), "ANNO"), 2026);
    EXPECT_EQ(GetText(*FCursor, record.data(), "CITTA"), "Roma");
    bool blank = true;
    // A boolean field takes two bytes and is read as a 16-bit number, 1 for true.
    uint8_t flag[2] = {};
    FCursor->GetField(4, record.data(), blank, flag);
    EXPECT_FALSE(blank);
    EXPECT_EQ(base::getU16(flag), 1);
    // With no target buffer the call only reports whether the field is blank. The variable is
    // false from the call before, so true is a real answer.
    FCursor->GetField(1, record.data(), blank, nullptr);
    EXPECT_TRUE(blank);
}

TEST_F(CursorRecordsTest, AutoIncFieldsNumberOnAndFollowGivenValues)
{
    std::vector<uint8_t> record = Ready();
    FCursor->AppendRecord(record.data());
    EXPECT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "NUMERO"), 1);
    record = Ready();
    FCursor->AppendRecord(record.data());
    EXPECT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "NUMERO"), 2);
    record = Ready();
    SetInt(*FCursor, record, "NUMERO", 40);
    FCursor->AppendRecord(record.data());
    // A given value above the counter moves the counter along, so the next blank field gets 41 and
    // cannot collide with 40.
    EXPECT_EQ(FCursor->LastAutoIncID(), 40);
    record = Ready();
    FCursor->AppendRecord(record.data());
    EXPECT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "NUMERO"), 41);
    // The counter wraps at its end.
    FCursor->SetLastAutoIncID(2147483647);
    record = Ready();
    FCursor->AppendRecord(record.data());
    // After the largest 32-bit value the numbering goes on at 1 instead of overflowing to a
    // negative number.
    EXPECT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "NUMERO"), 1);
    EXPECT_EQ(FCursor->LastAutoIncID(), 1);
    // Record IDs are counted apart from the automatic numbers: five appends give 5, whatever
    // happened to the other counter.
    EXPECT_EQ(FCursor->LastRecordID(), 5);
}

TEST_F(CursorRecordsTest, ValidityChecksRefuseTheRecordBeforeAnythingIsWritten)
{
    // Each case spoils or sets one field of a valid record. The years 1899 and 2101 lie just
    // outside the limits, while 2100 shows that the maximum itself is allowed.
    const struct {
        std::function<void(std::vector<uint8_t> &)> Change;
        uint16_t Code;
    } cases[] = {
        {[&](std::vector<uint8_t> &r) { SetNull(*FCursor, r, "CITTA"); }, ARCA_REQDERR},
        {[&](std::vector<uint8_t> &r) { SetInt(*FCursor, r, "ANNO", 1899); }, ARCA_MINVALERR},
        {[&](std::vector<uint8_t> &r) { SetInt(*FCursor, r, "ANNO", 2101); }, ARCA_MAXVALERR},
        {[&](std::vector<uint8_t> &r) {
             // False counts as less than the minimum True, so the limit makes the field accept
             // only true.
             const uint8_t no[2] = {0, 0};
             FCursor->PutField(4, r.data(), no);
         },
         ARCA_MINVALERR},
        {[&](std::vector<uint8_t> &r) { SetInt(*FCursor, r, "ANNO", 2100); }, 0},
    };
    int32_t expected = 0;
    for (const auto &c : cases) {
        std::vector<uint8_t> record = Ready();
        c.Change(record);
        EXPECT_EQ(ErrorCodeOf([&] { FCursor->AppendRecord(record.data()); }), c.Code);
        // Adds 1 for the accepted case and 0 for the refused ones.
        expected += c.Code == 0;
        EXPECT_EQ(FCursor->TotalRecordCount(), expected);
    }
    // A refused record must not take up a slot in the data file either, so only the accepted one
    // is counted.
    EXPECT_EQ(FCursor->DataTable()->PhysicalRecordsUsed(), 1);
}

TEST_F(CursorRecordsTest, ChangesByAnotherCursorAreRefusedUnderBothLockProtocols)
{
    std::vector<uint8_t> record = Ready();
    FCursor->AppendRecord(record.data());
    auto other = Open("PRATICHE");
    std::vector<uint8_t> mine(static_cast<size_t>(FCursor->RecordSize()));
    std::vector<uint8_t> theirs(mine.size());
    // Reads the row afresh through the second cursor, takes it for editing and writes it, which
    // makes the copy read earlier by FCursor out of date. An ASSERT in here leaves only the
    // lambda, not the test.
    const auto ChangeByOther = [&](const std::string &Name) {
        other->SetToBegin();
        ASSERT_EQ(other->GetNextRecord(theirs.data()), ARCA_NONE);
        ASSERT_EQ(other->GetCurrentRecord(theirs.data(), true), ARCA_NONE);
        SetText(*other, theirs, "NOME", Name);
        other->ModifyRecord(theirs.data());
    };
    const auto ReadMine = [&] {
        FCursor->SetToBegin();
        ASSERT_EQ(FCursor->GetNextRecord(mine.data()), ARCA_NONE);
    };

    // Pessimistic: the change shows when the record is taken for editing.
    ReadMine();
    // The change has to come after ReadMine: without an older copy in mine there would be nothing
    // to refuse.
    ChangeByOther("Verdi");
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->GetCurrentRecord(mine.data(), true); }),
              ARCA_KEYORRECDELETED);
    // The failed attempt must not leave a lock behind, or other cursors would be shut out of the
    // row.
    EXPECT_FALSE(FCursor->RecordIsLocked());

    // Optimistic: nothing is locked while editing; the write finds it.
    FSession->SetLockProtocol(lpOptimistic);
    ReadMine();
    // The record is still unchanged at this point, so taking it succeeds.
    ASSERT_EQ(FCursor->GetCurrentRecord(mine.data(), true), ARCA_NONE);
    EXPECT_FALSE(FCursor->RecordIsLocked());
    ChangeByOther("Bianchi");
    SetText(*FCursor, mine, "NOME", "Neri");
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->ModifyRecord(mine.data()); }), ARCA_KEYORRECDELETED);
    EXPECT_FALSE(FCursor->RecordIsLocked());
    FCursor->Refresh();
    // The other cursor's text stands; the refused "Neri" was not written.
    EXPECT_EQ(GetText(*FCursor, FCursor->CurrentRecordBuffer(), "NOME"), "Bianchi");
}

TEST_F(CursorRecordsTest, ADeletedSlotIsReusedAndTheFreeChainEmptiesAgain)
{
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> record = Ready();
        FCursor->AppendRecord(record.data());
    }
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    FCursor->DeleteRecord(record.data());
    // Two appends fill slots 1 and 2, and deleting the first makes slot 1 the next free one.
    EXPECT_EQ(FCursor->NextFreeRecordNumber(), 1);
    record = Ready();
    FCursor->AppendRecord(record.data());
    EXPECT_EQ(FCursor->PhysicalRecordNumber(), 1);
    // With slot 1 in use again no deleted slot is left, so the next free number is one past the
    // last record. The physical count stays at 2 because nothing was added at the end.
    EXPECT_EQ(FCursor->NextFreeRecordNumber(), 3);
    EXPECT_EQ(FCursor->TotalRecordCount(), 2);
    EXPECT_EQ(FCursor->DataTable()->PhysicalRecordsUsed(), 2);
}

TEST_F(CursorRecordsTest, AClonedRecordKeepsItsValuesAndGetsANewNumber)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    // Without a current record the call returns a code instead of raising an exception.
    EXPECT_EQ(FCursor->CloneCurrentRecord(record.data()), ARCA_NOCURRREC);
    record = Ready();
    FCursor->AppendRecord(record.data());
    std::vector<uint8_t> clone(record.size());
    ASSERT_EQ(FCursor->CloneCurrentRecord(clone.data()), ARCA_NONE);
    EXPECT_EQ(GetText(*FCursor, clone.data(), "NOME"), "Rossi");
    bool blank = false;
    FCursor->GetField(1, clone.data(), blank, nullptr);
    // The clone drops the automatic number, so that the append below gives it the next one, 2,
    // rather than a second 1.
    EXPECT_TRUE(blank);
    FCursor->AppendRecord(clone.data());
    EXPECT_EQ(GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "NUMERO"), 2);
}

TEST_F(CursorRecordsTest, DeletingWithoutACurrentRecordIsRefused)
{
    std::vector<uint8_t> record = Ready();
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->DeleteRecord(record.data()); }), ARCA_NOCURRREC);
    // The refused delete still clears the caller's buffer, so its earlier contents are gone after
    // the error.
    EXPECT_EQ(record, std::vector<uint8_t>(record.size(), 0));
}

// Shared between a test and the two callbacks, which receive its address as their Client pointer.
// Response is the answer the test wants given to the next error.
struct TCallbackLog {
    std::vector<uint8_t> Triggers;
    int Errors = 0;
    uint8_t Response = erFail;
};

void LogTrigger(void *Client, uint8_t TriggerType, TDataSession *, TDataDirectory *, TDataCursor *,
                int32_t, void *, void *)
{
    static_cast<TCallbackLog *>(Client)->Triggers.push_back(TriggerType);
}

// Counts the error and hands back the planned response. For a retry it must also mend the record,
// in the caller's own buffer, or the second attempt would fail in the same way.
void AnswerError(void *Client, uint8_t, TDataSession *, TDataDirectory *, TDataCursor *Cursor,
                 int32_t, void *RecordBuffer, const std::exception_ptr &, uint8_t &Response)
{
    auto *log = static_cast<TCallbackLog *>(Client);
    ++log->Errors;
    Response = log->Response;
    // The retry is given a record that passes.
    if (Response == erRetry)
        Cursor->PutField(Cursor->GetFieldDefinitionByName("CITTA")->FieldNum,
                         static_cast<uint8_t *>(RecordBuffer), "Roma");
}

// The engine's hooks are the process's: each test gives them back.
class TCallbacksInstalled
{
public:
    // The engine keeps the address of Log, so the log must live longer than this object.
    explicit TCallbacksInstalled(TCallbackLog &Log)
    {
        StartedEngine().SetTriggerCallback(&Log, LogTrigger);
        StartedEngine().SetErrorCallback(&Log, AnswerError);
    }
    // Runs on a failed ASSERT and on an exception too, so later tests do not call into a log that
    // is gone.
    ~TCallbacksInstalled()
    {
        StartedEngine().SetTriggerCallback(nullptr, nullptr);
        StartedEngine().SetErrorCallback(nullptr, nullptr);
    }
};

TEST_F(CursorRecordsTest, TheErrorCallbackFailsAbortsOrRetriesTheWrite)
{
    // Declared before the installer and so destroyed after it: the hooks are removed while the log
    // still exists.
    TCallbackLog log;
    TCallbacksInstalled installed(log);
    const struct {
        uint8_t Response;
        bool Raised;
        bool Aborted;
        int32_t Count;
    } cases[] = {{erFail, true, false, 0}, {erAbort, false, true, 0}, {erRetry, false, false, 1}};
    // The order counts: the table starts empty and only the retry writes, and the trigger list
    // checked after the loop is that of the last case.
    for (const auto &c : cases) {
        // Assigns into the same object, so the address held by the engine stays valid while the
        // counts start afresh.
        log = TCallbackLog{};
        log.Response = c.Response;
        std::vector<uint8_t> record = Ready();
        SetNull(*FCursor, record, "CITTA");
        bool aborted = false;
        const uint16_t code = ErrorCodeOf([&] {
            // The abort is caught in here to keep it apart from engine errors, so its code remains
            // 0.
            try {
                FCursor->AppendRecord(record.data());
            } catch (const EAbort &) {
                aborted = true;
            }
        });
        EXPECT_EQ(code != 0, c.Raised);
        EXPECT_EQ(aborted, c.Aborted);
        // One error even for the retry, because the mended record passes the second time.
        EXPECT_EQ(log.Errors, 1);
        EXPECT_EQ(FCursor->TotalRecordCount(), c.Count);
    }
    // The retry ran the whole write again, from its first trigger.
    EXPECT_EQ(log.Triggers, (std::vector<uint8_t>{ttBeforeInsert, ttBeforeInsert, ttAfterInsert}));
}

TEST_F(CursorRecordsTest, FieldsStoreTextsAsTheirDefinitionsSay)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    // An empty text makes the field blank. Trailing spaces are dropped from an ordinary string but
    // kept in a fixed-length one, and "troppo lungo" is cut from 12 characters to the 10 the field
    // holds.
    const struct {
        std::string Field;
        std::string Given;
        std::string Stored;
        bool Blank;
    } cases[] = {
        {"NOME", "", "", true},
        {"NOME", "abc  ", "abc", false},
        {"SIGLA", "ab  ", "ab  ", false},
        {"NOME", "troppo lungo", "troppo lun", false},
    };
    for (const auto &c : cases) {
        SetText(*FCursor, record, c.Field, c.Given);
        bool blank = false;
        FCursor->GetField(FCursor->GetFieldDefinitionByName(c.Field)->FieldNum, record.data(),
                          blank, nullptr);
        EXPECT_EQ(blank, c.Blank) << c.Given;
        EXPECT_EQ(GetText(*FCursor, record.data(), c.Field), c.Stored) << c.Given;
    }
    // Field names are found whatever their case.
    EXPECT_EQ(FCursor->GetFieldDefinitionByName("nome")->FieldNum, 2);
    EXPECT_FALSE(FCursor->FieldExists("COGNOME"));
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->GetFieldDefinitionByName("COGNOME"); }), ARCA_OUTOFRANGE);
    // Positions run from 1 to 6 here, so 7 is just past the end.
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->GetFieldDefinitionByPos(7); }), ARCA_OUTOFRANGE);
    EXPECT_EQ(FCursor->GetFieldDefinitionByPos(1)->FieldOrigin, "PRATICHE.NUMERO");
}

TEST_F(CursorRecordsTest, UpperCaseFieldsStoreUpperCaseTexts)
{
    FCursor.reset();
    std::vector<TFieldDefinition> fields = {Field("CODICE", ftString, 6)};
    // The value 2 makes the field turn text into upper case when it is stored.
    fields[0].CharCase = 2;
    MakeTable("CODICI", fields);
    auto cursor = Open("CODICI");
    std::vector<uint8_t> record = Blank(*cursor);
    SetText(*cursor, record, "CODICE", "abc");
    EXPECT_EQ(GetText(*cursor, record.data(), "CODICE"), "ABC");
}

TEST_F(CursorRecordsTest, LocksOfAnExclusiveCursorAreNoOpsAndSemaphoresAnswerFalse)
{
    std::vector<uint8_t> record = Ready();
    FCursor->AppendRecord(record.data());
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    FCursor->LockRecord(0);
    EXPECT_TRUE(FCursor->RecordIsLocked());
    // A table lock is refused while a record lock is held, even when the same cursor holds it.
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->LockTable(); }), ARCA_LOCKED);
    FCursor->UnlockRecord(0);
    // Releasing a lock that is no longer held raises an error instead of passing silently.
    EXPECT_EQ(ErrorCodeOf([&] { FCursor->UnlockRecord(0); }), ARCA_UNLOCKFAILED);
    // Numbers outside the accepted range are answered with false, not with an exception.
    for (int32_t semaphore : {0, 1025})
        EXPECT_FALSE(FCursor->LockSemaphore(semaphore)) << semaphore;
    EXPECT_TRUE(FCursor->LockSemaphore(1));
    EXPECT_TRUE(FCursor->UnlockSemaphore(1));
    // The shared cursor has to be gone before the table can be opened exclusively.
    FCursor.reset();

    auto exclusive = Open("PRATICHE", true);
    exclusive->SetToBegin();
    ASSERT_EQ(exclusive->GetNextRecord(record.data()), ARCA_NONE);
    // An exclusive cursor has no one to shut out: the lock calls succeed, but no lock is recorded
    // and there are no foreign changes to detect.
    exclusive->LockRecord(0);
    EXPECT_FALSE(exclusive->RecordIsLocked());
    exclusive->LockTable();
    EXPECT_FALSE(exclusive->TableIsLocked());
    EXPECT_FALSE(exclusive->PerformChangeDetection());
}

} // namespace
} // namespace storage::testing
