/*
 * Checks the two ways records travel between cursors: as a byte stream written by one and loaded
 * into another, and as cached updates collected in a copy and applied to the table later. The
 * stream tests save the source table, load the bytes into a second table and compare rows, or
 * damage the bytes first and check the error and what was loaded. The cached-update tests change
 * the copy, let a further cursor interfere where a conflict is wanted, apply, and refresh the
 * source before reading it. Callback answers are scripted through a log that also records each
 * call.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage::testing
{
namespace
{

// The message of the engine error a call raises, empty when none.
template <class TCall> std::string MessageOf(TCall Call)
{
    try {
        Call();
    } catch (const EArcaEngineError &error) {
        return error.what();
    }
    return {};
}

// Leaves ORIGINE with the records 2, 3 and 4, each with a 600-character memo, and FSource open on
// it. The helpers take the cursor as an argument, so they serve the source, a target table and the
// cached copy alike.
class CursorStreamsTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ORIGINE",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {}, {1});
        FSource = Open("ORIGINE");
        // The memo letter is 'a' + id: record 2 holds 600 times c, record 3 d, record 4 e.
        for (int32_t id = 1; id <= 4; ++id)
            AppendRow(*FSource, id, "Nome lungo " + std::to_string(id), std::string(600, 'a' + id));
        // A deleted first record: physical numbers and positions differ.
        Delete(*FSource, 1);
    }
    static void AppendRow(TDataCursor &Cursor, int32_t Id, const std::string &Name,
                          const std::string &Note)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        SetText(Cursor, record, "NOME", Name);
        const uint16_t note = static_cast<uint16_t>(Cursor.FieldPosByName("NOTE"));
        int32_t size = 0;
        Cursor.OpenBlob(note, record.data(), TDataCursor::bmReadWrite, false, false, size);
        Cursor.PutBlob(note, record.data(), 0, Note.data(), static_cast<int32_t>(Note.size()),
                       false);
        Cursor.AppendRecord(record.data());
    }
    // Stands on the record of the given ID; its buffer read for editing.
    static std::vector<uint8_t> Find(TDataCursor &Cursor, int32_t Id)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            if (GetInt(Cursor, record.data(), "ID") == Id) {
                // The walk has left the cursor on the match, so this reads the same record again,
                // now for editing, before Delete or Rename changes it. After a miss the failure is
                // only recorded, and the buffer comes back as the walk left it.
                EXPECT_EQ(Cursor.GetCurrentRecord(record.data(), true), ARCA_NONE);
                return record;
            }
        ADD_FAILURE() << "no record " << Id;
        return record;
    }
    static void Delete(TDataCursor &Cursor, int32_t Id)
    {
        std::vector<uint8_t> record = Find(Cursor, Id);
        Cursor.DeleteRecord(record.data());
    }
    static void Rename(TDataCursor &Cursor, int32_t Id, const std::string &Name)
    {
        std::vector<uint8_t> record = Find(Cursor, Id);
        SetText(Cursor, record, "NOME", Name);
        Cursor.ModifyRecord(record.data());
    }
    // The record comes by value, so opening and freeing the memo work on a private copy and the
    // buffer of the caller's walk is left alone. OpenBlob reports the length, which sizes the text
    // before GetBlob fills it.
    static std::string Note(TDataCursor &Cursor, std::vector<uint8_t> Record)
    {
        const uint16_t note = static_cast<uint16_t>(Cursor.FieldPosByName("NOTE"));
        int32_t size = 0;
        Cursor.OpenBlob(note, Record.data(), TDataCursor::bmRead, false, false, size);
        std::string text(static_cast<size_t>(size), '\0');
        int32_t got = 0;
        Cursor.GetBlob(note, Record.data(), 0, text.data(), size, got, false);
        Cursor.FreeBlob(note, Record.data(), false, false);
        return text;
    }
    // "ID:NOME:length of NOTE" of every record in the cursor's order.
    static std::vector<std::string> Rows(TDataCursor &Cursor)
    {
        std::vector<std::string> rows;
        std::vector<uint8_t> record = Blank(Cursor);
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            rows.push_back(std::to_string(GetInt(Cursor, record.data(), "ID")) + ":" +
                           GetText(Cursor, record.data(), "NOME") + ":" +
                           std::to_string(Note(Cursor, record).size()));
        return rows;
    }
    std::vector<uint8_t> Save(uint8_t Mode)
    {
        std::vector<uint8_t> stream;
        FSource->SaveToStream(stream, Mode, false);
        return stream;
    }
    std::unique_ptr<TDataCursor> FSource;
};

TEST_F(CursorStreamsTest, FieldsAreMatchedByNameAndConverted)
{
    // Another order, a shorter text and the ID as a text.
    MakeTable("DESTINO", {Field("NOTE", ftBlob, 0, fstMemo), Field("NOME", ftString, 6),
                          Field("ID", ftString, 5)});
    auto target = Open("DESTINO");
    const std::vector<uint8_t> stream = Save(TDataCursor::smRecords);
    // Fields are paired by name although their order differs: "Nome lungo 2" is cut to six
    // characters, "Nome l", the integer 2 becomes the text "2" and the memo arrives whole.
    target->LoadFromStream(stream.data(), static_cast<int64_t>(stream.size()),
                           TDataCursor::smRecords, false, false);
    std::vector<std::string> rows;
    std::vector<uint8_t> record = Blank(*target);
    target->SetToBegin();
    while (target->GetNextRecord(record.data()) == ARCA_NONE)
        rows.push_back(GetText(*target, record.data(), "ID") + ":" +
                       GetText(*target, record.data(), "NOME") + ":" + Note(*target, record));
    EXPECT_EQ(rows, (std::vector<std::string>{"2:Nome l:" + std::string(600, 'c'),
                                              "3:Nome l:" + std::string(600, 'd'),
                                              "4:Nome l:" + std::string(600, 'e')}));
}

TEST_F(CursorStreamsTest, PhysicalModeKeepsNumbersIDsAndHashes)
{
    MakeTable("COPIA", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                        Field("NOTE", ftBlob, 0, fstMemo)});
    auto target = Open("COPIA");
    const std::vector<uint8_t> stream = Save(TDataCursor::smPhysical);
    target->LoadFromStream(stream.data(), static_cast<int64_t>(stream.size()),
                           TDataCursor::smPhysical, false, false);
    target->ForceRefresh();
    std::vector<uint8_t> source = Blank(*FSource);
    std::vector<uint8_t> copy = Blank(*target);
    FSource->SetToBegin();
    target->SetToBegin();
    int rows = 0;
    while (FSource->GetNextRecord(source.data()) == ARCA_NONE) {
        ASSERT_EQ(target->GetNextRecord(copy.data()), ARCA_NONE);
        EXPECT_EQ(TDataCursor::GetRecordID(copy.data()), TDataCursor::GetRecordID(source.data()));
        EXPECT_EQ(TDataCursor::GetRecordHash(copy.data()),
                  TDataCursor::GetRecordHash(source.data()));
        ++rows;
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Rows(*target), Rows(*FSource));
}

TEST_F(CursorStreamsTest, MalformedStreamsAreRefusedWithTheirReason)
{
    MakeTable("DESTINO", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                          Field("NOTE", ftBlob, 0, fstMemo)});
    auto target = Open("DESTINO");
    const std::vector<uint8_t> good = Save(TDataCursor::smPhysical);
    // Header: 16 + 8 + 2, then three descriptors (5 + name each).
    const size_t fields = 26 + (5 + 2) + (5 + 4) + (5 + 4);
    struct TCase {
        const char *What;
        std::vector<uint8_t> Stream;
        const char *Message;
    };
    std::vector<uint8_t> foreign = good;
    foreign[3] ^= 0xFF;
    std::vector<uint8_t> tooMany = good;
    base::putU16(tooMany.data() + 24, 1025);
    // The first descriptor starts at 26, with its size in the two bytes from 27 and its name from
    // 31, so this edit and the next two touch the ID field alone.
    std::vector<uint8_t> hugeSize = good;
    base::putU16(hugeSize.data() + 27, 600); // the ID, an integer
    std::vector<uint8_t> shortFixed = good;
    base::putU16(shortFixed.data() + 27, 1); // an integer of one byte
    std::vector<uint8_t> unknown = good;
    unknown[26 + 5] = 'X';
    const auto Cut = [&](size_t Size) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(Size));
    };
    // The cuts follow the layout: fields is 26 + 7 + 9 + 9 = 51, and the record prefix takes 25
    // bytes. ID then takes 5 bytes, a presence byte and 4 of value; NOME takes 22; the memo has a
    // presence byte and 4 of size before its text. Cutting at 25 + 3 leaves two bytes of the
    // integer, and 25 + 5 + 22 + 5 + 100 leaves 100 of the 600 memo characters.
    const std::vector<TCase> cases{
        {"short signature", Cut(10), "Invalid signature in stream data"},
        {"foreign signature", foreign, "Invalid signature in stream data"},
        {"short version", Cut(20), "Invalid engine version number in stream data"},
        {"short count", Cut(25), "Invalid field count in stream data"},
        {"too many fields", tooMany, "Invalid field count in stream data"},
        {"short descriptor", Cut(fields - 2), "Invalid field definitions in stream data"},
        {"size beyond its type", hugeSize, "Invalid field definitions in stream data"},
        {"size short of its type", shortFixed, "Invalid field definitions in stream data"},
        {"short prefix", Cut(fields + 10), "Invalid record prefix in stream data"},
        {"no presence byte", Cut(fields + 25), "Invalid NULL byte in stream data"},
        {"short value", Cut(fields + 25 + 3), "Invalid data value in stream data"},
        {"short BLOB size", Cut(fields + 25 + 5 + 22 + 2), "Invalid BLOB field size in stream data"},
        {"short BLOB", Cut(fields + 25 + 5 + 22 + 5 + 100), "Invalid BLOB data value in stream data"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const std::string message = MessageOf([&] {
            target->LoadFromStream(c.Stream.data(), static_cast<int64_t>(c.Stream.size()),
                                   TDataCursor::smPhysical, false, false);
        });
        EXPECT_NE(message.find("# 11312"), std::string::npos) << message;
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        // Each fault lies in the header or in the first record, so no record was complete before
        // it.
        EXPECT_EQ(target->RecordCount(), 0) << "nothing before the fault";
    }
    // ID has become XD. The stream is still well formed, but no field of DESTINO has that name, so
    // a different code is expected.
    EXPECT_NE(MessageOf([&] {
                  target->LoadFromStream(unknown.data(), static_cast<int64_t>(unknown.size()),
                                         TDataCursor::smPhysical, false, false);
              }).find("# 9985"),
              std::string::npos);
}

TEST_F(CursorStreamsTest, EveryCutOfAStreamLoadsTheRecordsBeforeItOrIsRefused)
{
    MakeTable("DESTINO", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                          Field("NOTE", ftBlob, 0, fstMemo)});
    const std::vector<uint8_t> good = Save(TDataCursor::smRecords);
    auto target = Open("DESTINO", true);
    int32_t loaded = 0;
    for (size_t size = 0; size <= good.size(); size += 7) {
        target->EmptyTable();
        const uint16_t code = ErrorCodeOf([&] {
            target->LoadFromStream(good.data(), static_cast<int64_t>(size),
                                   TDataCursor::smRecords, false, false);
        });
        EXPECT_TRUE(code == 0 || code == ARCA_LOADSTREAMERROR) << size << ": " << code;
        // A longer cut must not load fewer records than the one before; loaded carries that count
        // from round to round.
        EXPECT_GE(target->RecordCount(), loaded) << "records before a cut stay";
        loaded = target->RecordCount();
    }
    target->EmptyTable();
    // The steps of 7 may stop short of the last byte, so the whole stream is loaded once on its
    // own.
    target->LoadFromStream(good.data(), static_cast<int64_t>(good.size()), TDataCursor::smRecords,
                           false, false);
    EXPECT_EQ(target->RecordCount(), 3);
}

// ---- Cached updates

struct TCacheLog {
    std::vector<std::tuple<int32_t, uint8_t, bool, uint16_t>> Calls; // number, op, retry, code
    // Scripted answers, one per call: 1 aborts, 2 retries, 3 skips. Calls past the end get 0.
    std::vector<uint8_t> Answers;
};

// Called when a change fails to apply, and again when its retry fails. Client is the TCacheLog
// given to SetCacheErrorCallback, so the log must outlive the apply. The call is logged first, and
// its place in Calls picks the answer.
void RecordCacheError(void *Client, int32_t RecordNumber, int32_t, uint8_t *, uint8_t *,
                      const std::exception_ptr &E, uint8_t OperationType, bool Retrying,
                      uint8_t &Response)
{
    auto *log = static_cast<TCacheLog *>(Client);
    log->Calls.emplace_back(RecordNumber, OperationType, Retrying,
                            TDataEngine::ConvertExceptionToCode(E));
    const size_t turn = log->Calls.size() - 1;
    Response = turn < log->Answers.size() ? log->Answers[turn] : 0;
}

// Adds the cached copy to the source fixture. The base SetUp must run first, since FCopy is taken
// from the open FSource.
class CursorCachedUpdatesTest : public CursorStreamsTest
{
protected:
    void SetUp() override
    {
        CursorStreamsTest::SetUp();
        FCopy = FSource->GetCachedUpdatesCursor();
    }
    void Apply() { FCopy->ApplyCachedUpdatesToCursor(*FSource, false); }
    // Not owned here: the source hands out the pointer and frees the copy when it closes, so it is
    // not to be used after that.
    TDataCursor *FCopy = nullptr;
};

TEST_F(CursorCachedUpdatesTest, ChangesOfTheCopyReachTheTableOnlyWhenApplied)
{
    EXPECT_EQ(Rows(*FCopy), Rows(*FSource));
    Rename(*FCopy, 2, "Due");
    Rename(*FCopy, 4, "Quattro");
    Delete(*FCopy, 3);
    AppendRow(*FCopy, 5, "Cinque", "nota");
    // Inserted and deleted within the copy, record 6 must leave no trace in the table.
    AppendRow(*FCopy, 6, "Sei", "di passaggio");
    Delete(*FCopy, 6);
    EXPECT_EQ(Rows(*FSource), (std::vector<std::string>{"2:Nome lungo 2:600", "3:Nome lungo 3:600",
                                                        "4:Nome lungo 4:600"}));
    Apply();
    FSource->ForceRefresh();
    EXPECT_EQ(Rows(*FSource),
              (std::vector<std::string>{"2:Due:600", "4:Quattro:600", "5:Cinque:4"}));
    EXPECT_EQ(FSource->RecordCount(), 3);
}

TEST_F(CursorCachedUpdatesTest, TheCacheErrorAnswerDecides)
{
    // Someone else takes the key the copy inserts, and deletes a record the
    // copy changes.
    AppendRow(*FCopy, 7, "Sette", "");
    Rename(*FCopy, 3, "Tre");
    AppendRow(*FCopy, 8, "Otto", "");
    {
        auto other = Open("ORIGINE");
        AppendRow(*other, 7, "Altrui", "");
        Delete(*other, 3);
    }
    struct TCase {
        const char *What;
        std::vector<uint8_t> Answers;
        size_t Calls;
        std::vector<std::string> Rows;
    };
    // First case: the change of 3 fails, is retried, fails again and is skipped; the insert of 7
    // hits the taken key and is skipped; 8 goes in. Second case: the abort at the change of 3
    // comes before both inserts, so 8 never arrives.
    const std::vector<TCase> cases{
        {"retry, then skip both", {2, 3, 3}, 3,
         {"2:Nome lungo 2:600", "4:Nome lungo 4:600", "7:Altrui:0", "8:Otto:0"}},
        {"abort at the first", {1}, 1, {"2:Nome lungo 2:600", "4:Nome lungo 4:600", "7:Altrui:0"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from the table as the other cursor left it.
        auto source = Open("ORIGINE");
        std::vector<uint8_t> record = Blank(*source);
        // The first case leaves record 8 in the table; it is removed here so that the second one
        // starts equal. The copy is not rebuilt: the same pending changes are applied again.
        source->SetToBegin();
        while (source->GetNextRecord(record.data()) == ARCA_NONE)
            if (GetInt(*source, record.data(), "ID") == 8) {
                source->GetCurrentRecord(record.data(), true);
                source->DeleteRecord(record.data());
                break;
            }
        TCacheLog log;
        log.Answers = c.Answers;
        // The log is local to the round, so the callback is set anew before each apply and does
        // not point to the log of the round before.
        FSource->SetCacheErrorCallback(&log, RecordCacheError);
        Apply();
        FSource->ForceRefresh();
        ASSERT_EQ(log.Calls.size(), c.Calls);
        // Physical order of the copy: the change of record 3 comes first.
        EXPECT_EQ(log.Calls[0],
                  std::make_tuple(3, TDataCursor::utUpdate, false, ARCA_KEYORRECDELETED));
        if (c.Calls == 3) {
            // The retry repeats number and operation with the flag set. An insert has no record in
            // the table yet and reports 0.
            EXPECT_EQ(log.Calls[1],
                      std::make_tuple(3, TDataCursor::utUpdate, true, ARCA_KEYORRECDELETED));
            EXPECT_EQ(log.Calls[2], std::make_tuple(0, TDataCursor::utInsert, false, ARCA_KEYVIOL));
        }
        EXPECT_EQ(Rows(*FSource), c.Rows);
    }
}

TEST_F(CursorCachedUpdatesTest, WithoutACallbackTheFirstFailureEndsTheApply)
{
    // Changes go in the copy's physical order: the rename of 2, then 7, then 8.
    AppendRow(*FCopy, 7, "Sette", "");
    AppendRow(*FCopy, 8, "Otto", "");
    Rename(*FCopy, 2, "Due");
    {
        auto other = Open("ORIGINE");
        AppendRow(*other, 7, "Altrui", "");
    }
    // The rename of 2 gets through, the insert of 7 meets the taken key and raises, and 8 is not
    // tried.
    EXPECT_EQ(ErrorCodeOf([&] { Apply(); }), ARCA_KEYVIOL);
    FSource->ForceRefresh();
    EXPECT_EQ(Rows(*FSource), (std::vector<std::string>{"2:Due:600", "3:Nome lungo 3:600",
                                                        "4:Nome lungo 4:600", "7:Altrui:0"}))
        << "what came before the failure stays, nothing after it is applied";
}

TEST_F(CursorCachedUpdatesTest, AFailedDeleteIsRetriedWhenAsked)
{
    Delete(*FCopy, 2);
    {
        auto other = Open("ORIGINE");
        // Record 2 still exists, but no longer as the copy knew it, and that is reported with the
        // same code as a deleted one.
        Rename(*other, 2, "Cambiato");
    }
    TCacheLog log;
    log.Answers = {2, 3};
    FSource->SetCacheErrorCallback(&log, RecordCacheError);
    Apply();
    ASSERT_EQ(log.Calls.size(), 2u);
    EXPECT_EQ(log.Calls[0], std::make_tuple(2, TDataCursor::utDelete, false, ARCA_KEYORRECDELETED));
    EXPECT_EQ(log.Calls[1], std::make_tuple(2, TDataCursor::utDelete, true, ARCA_KEYORRECDELETED));
    FSource->ForceRefresh();
    EXPECT_EQ(FSource->RecordCount(), 3);
}

TEST_F(CursorCachedUpdatesTest, ACallAgainRefillsTheCopyAndCloseFreesIt)
{
    Rename(*FCopy, 2, "Mai applicato");
    // The second call hands out the same cursor, filled again from the table, which drops the
    // unapplied rename.
    EXPECT_EQ(FSource->GetCachedUpdatesCursor(), FCopy);
    EXPECT_EQ(Rows(*FCopy), Rows(*FSource));
    FSource->CloseCursor(false);
    FSource = Open("ORIGINE");
    EXPECT_EQ(Rows(*FSource).front(), "2:Nome lungo 2:600");
}

} // namespace
} // namespace storage::testing
