// The engine component's events: record triggers that change or refuse a
// write, write errors answered by retry, transaction triggers, and custom
// functions of the filter language served by OnCustomFunction with their
// arguments and results converted to the declared types.

#include "components_fixture.h"

#include "tables/components/arca_params.h"
#include "tables/components/arca_record.h"
#include "tables/components/blob_stream.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"

#include <stdexcept>

namespace components_testing
{
namespace
{

// Installs hooks on the shared engine instance and checks what they see, change or refuse, either
// by writing through tables or by calling the storage engine directly. A Post or Delete passes the
// record to the "before" trigger, whose changes go into the written row, and then to the "after"
// trigger; an exception thrown by a trigger comes back as an engine error. Hooks capture locals of
// the tests, so they must be cleared before those tests end. Function declarations can be changed
// only while the engine is inactive, which fixes the order of stopping, declaring and opening
// tables.
class EngineEventsTest : public ComponentsTest
{
protected:
    ~EngineEventsTest() override
    {
        // The engine instance outlives the test. The delete triggers, the compression hook and the
        // token filter are not reset here, so a test that sets them has to clear them itself.
        TArcaEngineInstance &engine = *GetEngineInstance();
        engine.BeforeInsertTrigger = engine.AfterInsertTrigger = nullptr;
        engine.BeforeUpdateTrigger = engine.AfterUpdateTrigger = nullptr;
        engine.OnUpdateError = nullptr;
        engine.StartTransactionTrigger = nullptr;
        engine.CommitTrigger = nullptr;
        engine.SetOnCustomFunction({});
        // Declared functions can be removed only from a stopped engine, so the connections are
        // dropped first and the engine deactivated before the list is cleared. Tests that declared
        // nothing skip this and leave the engine running.
        if (engine.Functions().Count() > 0) {
            GetDefaultSession()->DropConnections();
            engine.SetActive(false);
            engine.Functions().Clear();
        }
    }

    std::unique_ptr<TArcaTable> MakePeople()
    {
        // The primary index is over N. The memo is there for the tests of blobs, and CITTA is left
        // for triggers to fill, since Add does not set it.
        MakeTable(Folder(), "PERSONE",
                  {{"N", storage::ftInteger},
                   {"NOME", storage::ftString, 20},
                   {"CITTA", storage::ftString, 20},
                   {"NOTE", storage::ftBlob, 0, storage::fstMemo}},
                  {1});
        return Table("PERSONE");
    }

    // Without a note the memo field is given an invalid QVariant, so the row is posted with no
    // memo text.
    static void Add(TArcaTable &table, int n, const QString &nome, const QVariant &note = {})
    {
        table.Append();
        table.FieldByName("N")->SetAsInteger(n);
        table.FieldByName("NOME")->SetAsString(nome);
        table.FieldByName("NOTE")->SetAsVariant(note);
        table.Post();
    }
};

TEST_F(EngineEventsTest, ABeforeInsertTriggerChangesTheRecordThatIsWritten)
{
    auto table = MakePeople();
    TArcaEngineInstance &engine = *GetEngineInstance();
    QStringList seen;
    // The trigger works on the record before it is written: NOME "Lucca" gives CITTA "LUCCA",
    // though Add set neither CITTA nor a note.
    engine.BeforeInsertTrigger = [](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                                    const QString &, TArcaRecord &record) {
        record.SetFieldValue("CITTA", record.GetFieldValue("NOME").toString().toUpper());
        record.SetFieldValue("NOTE", QString::fromUtf8("inserita così"));
    };
    engine.AfterInsertTrigger = [&](TArcaEngineInstance &, TArcaSession &session,
                                    TArcaDatabase &database, const QString &tableName,
                                    TArcaRecord &record) {
        seen << tableName << record.GetFieldValue("CITTA").toString()
             << QString::number(record.RecNo()) << database.Directory()
             << QString::number(session.Active());
        // The record after the write is not editable: writes pass unheard.
        record.SetFieldValue("CITTA", "ignorata");
        // The second entry collected is the CITTA just read, "LUCCA". Finding it unchanged shows
        // that the write above was dropped without an error.
        EXPECT_EQ(record.GetFieldValue("CITTA").toString(), seen[1]);
    };
    table->Open();
    Add(*table, 1, "Lucca");
    // The values are table, city, record number, folder, and the session's active flag as a
    // number.
    EXPECT_EQ(seen, QStringList({"PERSONE", "LUCCA", "1", Folder(), "1"}));
    // Rereads the row, so that the checks see what was stored and not what Add typed in.
    table->Refresh();
    EXPECT_EQ(table->FieldByName("CITTA")->AsString(), "LUCCA");
    EXPECT_EQ(table->FieldByName("NOTE")->AsString(), QString::fromUtf8("inserita così"));
}

TEST_F(EngineEventsTest, AFailingUpdateTriggerBecomesError11314AndLeavesTheRecord)
{
    auto table = MakePeople();
    table->Open();
    Add(*table, 1, "Anna");
    TArcaEngineInstance &engine = *GetEngineInstance();
    QVariant oldName;
    // At this point the record holds the new name, and OldValue still gives the stored "Anna". The
    // exception then stops the write.
    engine.BeforeUpdateTrigger = [&](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                                     const QString &, TArcaRecord &record) {
        oldName = record.FieldByName("NOME")->OldValue();
        throw std::runtime_error("nome riservato");
    };
    table->Edit();
    table->FieldByName("NOME")->SetAsString("Bruna");
    try {
        table->Post();
        FAIL() << "the trigger's failure was not raised";
    } catch (const EArcaEngineError &error) {
        // Whatever a record trigger throws is wrapped in this one code. The full message names the
        // table and ends with the trigger's text, while ErrorMessage returns that text alone.
        EXPECT_EQ(error.ErrorCode(), 11314);
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains("'PERSONE'")) << message.toStdString();
        EXPECT_TRUE(message.endsWith("nome riservato")) << message.toStdString();
        EXPECT_EQ(error.ErrorMessage(), "nome riservato");
    }
    EXPECT_EQ(oldName.toString(), "Anna");
    // Gives up the pending change to "Bruna", so that the delete below starts from the stored row.
    table->Cancel();
    engine.BeforeUpdateTrigger = nullptr;

    // A delete refused by its trigger leaves the record; after a delete
    // the record is empty and its old values are the deleted ones.
    QString deleted;
    engine.BeforeDeleteTrigger = [](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                                    const QString &,
                                    TArcaRecord &) { throw std::runtime_error("da conservare"); };
    engine.AfterDeleteTrigger = [&](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                                    const QString &, TArcaRecord &record) {
        EXPECT_TRUE(record.FieldByName("NOME")->IsNull());
        deleted = record.FieldByName("NOME")->OldValue().toString();
    };
    // A refused delete raises the same code as a refused update.
    EXPECT_EQ(ErrorCodeOf([&] { table->Delete(); }), 11314);
    // A second table object reads the row independently. "Anna" shows both that the row survived
    // the delete and that "Bruna" was never written.
    auto other = Table("PERSONE");
    other->Open();
    EXPECT_EQ(other->FieldByName("NOME")->AsString(), "Anna");
    engine.BeforeDeleteTrigger = nullptr;
    table->Refresh();
    table->Delete();
    EXPECT_EQ(deleted, "Anna");
    // The fixture's destructor does not reset this trigger, and it writes to a local string.
    engine.AfterDeleteTrigger = nullptr;
}

TEST_F(EngineEventsTest, AnUpdateErrorAnsweredByRetryWritesTheRecordTheHandlerMended)
{
    // The secondary index is unique over field 2, CODICE, which is what makes the duplicate below
    // fail.
    MakeTable(Folder(), "CODICI", {{"N", storage::ftInteger}, {"CODICE", storage::ftString, 10}},
              {1}, {{"PerCodice", {2}, true}});
    auto table = Table("CODICI");
    table->Open();
    for (const char *code : {"A", "B"}) {
        table->Append();
        // The letter's character code serves as the key, 65 for "A" and 66 for "B", so the rows
        // keep that order.
        table->FieldByName("N")->SetAsInteger(code[0]);
        table->FieldByName("CODICE")->SetAsString(code);
        table->Post();
    }
    TArcaEngineInstance &engine = *GetEngineInstance();
    int calls = 0;
    // The handler has to do both: change the record so that the write can succeed, and ask for the
    // retry. Here "B" collides with the second row, becomes "C", and the repeated write goes
    // through, so one call is enough.
    engine.OnUpdateError = [&](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                               const QString &tableName, TArcaRecord &record,
                               const std::exception &, TDataAction &action) {
        EXPECT_EQ(tableName, "CODICI");
        ++calls;
        record.SetFieldValue("CODICE", "C");
        action = daRetry;
    };
    table->First();
    table->Edit();
    table->FieldByName("CODICE")->SetAsString("B"); // the other row's unique key
    table->Post();
    EXPECT_EQ(calls, 1);
    auto other = Table("CODICI");
    other->Open();
    // The handler's "C" was stored and not the "B" typed in; the key order 65, 66 puts it first.
    EXPECT_EQ(Column(*other, "CODICE"), QStringList({"C", "B"}));

    // Without a retry the error passes on unchanged.
    engine.OnUpdateError = [](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                              const QString &, TArcaRecord &, const std::exception &,
                              TDataAction &) {};
    table->First();
    table->Edit();
    table->FieldByName("CODICE")->SetAsString("B");
    EXPECT_EQ(ErrorCodeOf([&] { table->Post(); }), 9729);
    table->Cancel();
}

TEST_F(EngineEventsTest, TransactionTriggersHearStartWithTheTablesAndCommit)
{
    auto table = MakePeople();
    table->Open();
    TArcaEngineInstance &engine = *GetEngineInstance();
    QStringList heard;
    // The table list comes as a pointer, and the handler allows for a null one. The pointer given
    // to StartTransaction below arrives here as the single name "PERSONE".
    engine.StartTransactionTrigger = [&](TArcaEngineInstance &, TArcaSession &,
                                         TArcaDatabase &database, const QStringList *tables) {
        heard << "start" << (tables ? tables->join(',') : QString("-")) << database.Directory();
    };
    // The handler records the call before it throws, so the list proves that the trigger ran.
    engine.CommitTrigger = [&](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &) {
        heard << "commit";
        throw std::runtime_error("registro chiuso");
    };
    const QStringList tables{"PERSONE"};
    table->Database()->StartTransaction(&tables);
    Add(*table, 1, "Anna");
    try {
        table->Database()->Commit();
        FAIL() << "the commit trigger's failure was not raised";
    } catch (const EArcaEngineError &error) {
        // A failing transaction trigger has a code of its own, 11315, where record triggers raise
        // 11314. The trigger's text again ends the message.
        EXPECT_EQ(error.ErrorCode(), 11315);
        EXPECT_TRUE(QString::fromUtf8(error.what()).endsWith("registro chiuso"));
    }
    EXPECT_EQ(heard, QStringList({"start", "PERSONE", Folder(), "commit"}));
    // Whether the failed commit leaves the transaction running is not asserted; a running one is
    // ended here so that the table can be closed without it.
    if (table->Database()->InTransaction())
        table->Database()->Rollback();
}

TEST_F(EngineEventsTest, TheRecordOfAnUpdateIsOneRowWithItsOldValuesAndBlobs)
{
    auto table = MakePeople();
    table->Open();
    Add(*table, 1, "Anna", QString("prima nota"));
    TArcaEngineInstance &engine = *GetEngineInstance();
    QStringList seen;
    // The record is presented as a dataset of one row, whatever the table holds. Old and new memo
    // text can both be read inside the trigger, although a memo is a blob and not part of the
    // fixed fields.
    engine.BeforeUpdateTrigger = [&](TArcaEngineInstance &, TArcaSession &, TArcaDatabase &,
                                     const QString &, TArcaRecord &record) {
        TArcaRecordDataSet &rows = record.DataSet();
        seen << QString::number(rows.RecordCount()) << QString::number(record.RecNo())
             << record.FieldByName("NOTE")->OldValue().toString()
             << record.GetFieldValue("NOTE").toString()
             << QString::number(record.RecordHash().size());
        // In a "before" trigger the row is in edit state, which is what makes the following
        // SetFieldValue take effect.
        EXPECT_EQ(rows.State(), dsEdit);
        record.SetFieldValue("CITTA", "Pisa");
    };
    table->Edit();
    table->FieldByName("NOTE")->SetAsString("seconda nota");
    table->Post();
    // In order: row count, record number, old memo, new memo, and the length of the record's hash.
    EXPECT_EQ(seen, QStringList({"1", "1", "prima nota", "seconda nota", "32"}));
    // The trigger's change to CITTA and the user's change to NOTE must both be in the stored row.
    table->Refresh();
    EXPECT_EQ(table->FieldByName("CITTA")->AsString(), "Pisa");
    EXPECT_EQ(table->FieldByName("NOTE")->AsString(), "seconda nota");
}

TEST_F(EngineEventsTest, ALoadedRecordIsReachedByFirstAndIgnoresWritesWhileBrowsing)
{
    auto table = MakePeople();
    table->Open();
    Add(*table, 1, "Anna");
    storage::TDataCursor &cursor = *table->Handle();
    // Takes a private copy of the cursor's current row, so that edits do not touch the cursor. The
    // record works on this memory, so the buffer must outlive it; being declared first, it is
    // destroyed last.
    std::vector<uint8_t> buffer(cursor.CurrentRecordBuffer(),
                                cursor.CurrentRecordBuffer() + cursor.RecordSize());
    TArcaRecord record;
    // The 1 passed here is the record number that RecNo returns below.
    LoadRecord(record, &cursor, 1, buffer.data(), nullptr, false);
    TArcaRecordDataSet &rows = record.DataSet();
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_EQ(rows.RecordCount(), 1);
    rows.First();
    EXPECT_FALSE(rows.Eof());
    // With a single row, one Next reaches the end, and First must bring the row back.
    rows.Next();
    EXPECT_TRUE(rows.Eof());
    rows.First();
    // Outside an edit the write is ignored silently: no exception, and "Anna" stays.
    record.SetFieldValue("NOME", "Bruna");
    EXPECT_EQ(record.GetFieldValue("NOME").toString(), "Anna");
    EXPECT_FALSE(RecordInEdit(record));
    // Between BeginRecordEdit and EndRecordEdit writes are accepted and mark the record as
    // modified.
    BeginRecordEdit(record);
    record.SetFieldValue("NOME", "Bruna");
    EXPECT_TRUE(record.Modified());
    EndRecordEdit(record);
    EXPECT_FALSE(RecordInEdit(record));
    // The write went into the engine's buffer.
    LoadRecord(record, &cursor, 1, buffer.data(), nullptr, false);
    EXPECT_EQ(record.GetFieldValue("NOME").toString(), "Bruna");
    QStringList names;
    record.GetFieldNames(names);
    EXPECT_EQ(names, QStringList({"N", "NOME", "CITTA", "NOTE"}));
}

TEST_F(EngineEventsTest, ATriggerWritesAMemoThroughABlobStream)
{
    auto table = MakePeople();
    table->Open();
    GetEngineInstance()->BeforeInsertTrigger = [](TArcaEngineInstance &, TArcaSession &,
                                                  TArcaDatabase &, const QString &,
                                                  TArcaRecord &record) {
        // The stream replaces the text that Add put into the field. It is a local, so it is closed
        // when the trigger returns, before the engine writes the row.
        TArcaBlobStream stream(*record.FieldByName("NOTE"), bmWrite);
        stream.write("scritta dal trigger");
    };
    Add(*table, 1, "Anna", QString("sostituita"));
    table->Refresh();
    EXPECT_EQ(table->FieldByName("NOTE")->AsString(), "scritta dal trigger");
}

TEST_F(EngineEventsTest, AssignedHooksReplaceTheBuiltInCompressionUntilCleared)
{
    TArcaEngineInstance &engine = *GetEngineInstance();
    storage::TDataEngine &storageEngine = storage::GetDataEngine();
    const std::vector<uint8_t> plain(200, 'a');
    // The built-in result is kept for comparison, to prove later that clearing the hook brings the
    // same compression back.
    const std::vector<uint8_t> zlib = storageEngine.Compress(plain.data(), 200, 6);
    engine.SetOnCompress([](TArcaEngineInstance &, const void *in, int32_t bytes, uint8_t level,
                            std::vector<uint8_t> &out) {
        out.assign(static_cast<const uint8_t *>(in), static_cast<const uint8_t *>(in) + bytes);
        out.push_back(level);
    });
    std::vector<uint8_t> hooked = storageEngine.Compress(plain.data(), 200, 6);
    EXPECT_EQ(hooked.size(), 201u);
    EXPECT_EQ(hooked.back(), 6);
    // An empty function removes the hook. The fixture's destructor does not do this, so it has to
    // happen here.
    engine.SetOnCompress({});
    EXPECT_EQ(storageEngine.Compress(plain.data(), 200, 6), zlib);

    QStringList words;
    // The hook decides through its last argument whether a word is indexed, and that decision is
    // what the engine's call returns.
    engine.SetOnTextIndexTokenFilter([&](TArcaEngineInstance &, const QString &, const QString &,
                                         const QString &token, bool &include) {
        words << token;
        include = token != "casa";
    });
    EXPECT_FALSE(storageEngine.TextIndexTokenFilter("T", "F", "casa"));
    // The engine passes words in its single-byte code page; the hook receives the last letter as a
    // Unicode "à".
    EXPECT_TRUE(storageEngine.TextIndexTokenFilter("T", "F", "citt\xe0"));
    engine.SetOnTextIndexTokenFilter({});
    // With the filter cleared, "casa" is accepted again, and the list below has not grown by a
    // third word.
    EXPECT_TRUE(storageEngine.TextIndexTokenFilter("T", "F", "casa"));
    EXPECT_EQ(words, QStringList({"casa", QString::fromUtf8("città")}));
}

// ---- Custom functions

class CustomFunctionTest : public EngineEventsTest
{
protected:
    // Declares one function of the given result type over one string.
    static void Declare(const QString &name, TFieldType result, TFieldType parameter)
    {
        TArcaEngineInstance &engine = *GetEngineInstance();
        // The function list is locked while the engine is active, so it is stopped before the
        // declaration. Call this before opening tables, because it drops the session's
        // connections.
        GetDefaultSession()->DropConnections();
        engine.SetActive(false);
        TArcaFunction &function = engine.Functions().CreateFunction(result, name);
        function.Params().CreateFunctionParam(parameter);
    }

    // The engine's call of a function with one string argument: its result
    // bytes, empty for NULL.
    static std::vector<uint8_t> Call(const std::string &name, uint8_t resultType,
                                     uint8_t resultSubType, const char *argument)
    {
        // Describes the argument as the engine would: one string field of 21 bytes, 20 characters
        // and a terminating zero, encoded into the raw form that CustomFunction expects.
        storage::TFieldDefinition parameter;
        parameter.FieldNum = 1;
        parameter.FieldName = "Param_1";
        parameter.DataType = storage::ftString;
        parameter.DataSize = 21;
        std::vector<uint8_t> definitions(storage::TFieldDefinition::Size);
        parameter.Encode(definitions.data());
        // In the record the first byte tells whether the field has a value and the text follows
        // from byte 1. A null argument leaves that byte 0. The zero fill terminates the text even
        // when all 20 characters are used.
        std::vector<uint8_t> record(32, 0);
        if (argument) {
            record[0] = 1;
            std::strncpy(reinterpret_cast<char *>(record.data() + 1), argument, 20);
        }
        int32_t size = 0;
        std::vector<uint8_t> result;
        storage::GetDataEngine().CustomFunction(name, 1, definitions.data(), record.data(),
                                                resultType, resultSubType, size, result);
        // An empty result stands for NULL, whatever the size says; otherwise the bytes are cut or
        // extended to the reported size.
        result.resize(result.empty() ? 0 : size_t(size));
        return result;
    }
};

TEST_F(CustomFunctionTest, ResultsAreConvertedToTheDeclaredType)
{
    QVariant answer;
    QStringList arguments;
    // The handler reads the local answer at the time of the call, so changing that variable
    // between calls changes the function's result.
    GetEngineInstance()->SetOnCustomFunction(
        [&](TArcaEngineInstance &, const QString &name, TArcaParams &params, QVariant &result) {
            arguments << name << (params[0].IsNull() ? "<null>" : params[0].AsString());
            result = answer;
        });
    // Puts four little-endian bytes together. Any other length, a NULL included, gives -1 and so
    // cannot pass for an expected value.
    const auto asInteger = [](const std::vector<uint8_t> &bytes) {
        return bytes.size() == 4 ? int(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24)
                                 : -1;
    };
    answer = QString("42");
    EXPECT_EQ(asInteger(Call("F", storage::ftInteger, 0, "x")), 42);
    // Text that is not a number becomes NULL, not 0 and not an error.
    answer = QString("abc");
    EXPECT_TRUE(Call("F", storage::ftInteger, 0, "x").empty());
    answer = QVariant();
    EXPECT_TRUE(Call("F", storage::ftInteger, 0, nullptr).empty());
    answer = 7.0;
    EXPECT_EQ(asInteger(Call("F", storage::ftInteger, 0, "x")), 7);

    const QString long600 = QString(600, QLatin1Char('z'));
    answer = long600;
    const std::vector<uint8_t> text = Call("F", storage::ftString, 0, "x");
    // The 600 characters and a terminating zero make 601 bytes, so a string result is not cut at
    // the 512 characters allowed for a string field.
    ASSERT_EQ(text.size(), 601u);
    EXPECT_EQ(text.back(), 0);
    EXPECT_EQ(std::string(text.begin(), text.end() - 1), long600.toStdString());

    answer = QString::fromUtf8("caffè");
    const std::vector<uint8_t> memo = Call("F", storage::ftBlob, storage::fstMemo, "x");
    // Memo text is converted to the single-byte code page, where "è" is 0xE8, and gets a
    // terminating zero. The plain blob below has the same five bytes without the zero.
    EXPECT_EQ(memo, std::vector<uint8_t>({'c', 'a', 'f', 'f', 0xE8, 0}));
    const std::vector<uint8_t> blob = Call("F", storage::ftBlob, 0, "x");
    EXPECT_EQ(blob.size(), 5u);
    // A number has no conversion to a blob, so the result is NULL.
    answer = 12;
    EXPECT_TRUE(Call("F", storage::ftBlob, 0, "x").empty());

    // Name and argument alternate per call; the third call passed no argument, and the handler saw
    // a null parameter.
    EXPECT_EQ(arguments.mid(0, 6), QStringList({"F", "x", "F", "x", "F", "<null>"}));
    // Cleared, the function has no value again.
    GetEngineInstance()->SetOnCustomFunction({});
    // There is an answer to give but no handler to give it, so the empty result comes from the
    // missing handler.
    answer = QString("42");
    EXPECT_TRUE(Call("F", storage::ftInteger, 0, "x").empty());
}

TEST_F(CustomFunctionTest, AFilterCallsTheDeclaredFunctionWithTheRecordsValues)
{
    // Comes before the table is made and opened, because declaring stops the engine.
    Declare("INIZIALE", ftString, ftString);
    auto table = MakePeople();
    table->Open();
    Add(*table, 1, "Anna", QString("prima"));
    Add(*table, 2, "Bruno");
    Add(*table, 3, "Alba", QString("terza"));
    GetEngineInstance()->SetOnCustomFunction(
        [&](TArcaEngineInstance &, const QString &, TArcaParams &params, QVariant &result) {
            result = params[0].AsString().left(1);
        });
    // The function runs on the NOME of each row tested: "Anna", "Bruno" and "Alba" give A, B and
    // A, which leaves the first and third rows.
    table->SetFilter("INIZIALE(NOME) = 'A'");
    table->SetFiltered(true);
    EXPECT_EQ(Column(*table, "NOME"), QStringList({"Anna", "Alba"}));
}

TEST_F(CustomFunctionTest, DeclarationsAreRefusedWhileTheEngineRunsAndBuiltInOrder)
{
    TArcaEngineInstance &engine = *GetEngineInstance();
    // An open session keeps the engine active, and that is enough for a declaration to be refused.
    GetDefaultSession()->Open();
    EXPECT_EQ(MessageOf([&] { engine.Functions().CreateFunction(ftInteger, "F"); }),
              "Cannot perform this operation when the engine is active");
    GetDefaultSession()->DropConnections();
    engine.SetActive(false);
    TArcaFunctions &functions = engine.Functions();
    functions.CreateFunction(ftMemo, "TESTO").Params().CreateFunctionParam(ftInteger);
    // The same name in another case is accepted as a second entry, even with a different result
    // type.
    TArcaFunction &second = functions.CreateFunction(ftInteger, "testo");
    second.Params().CreateFunctionParam(ftString);
    // A missing result type passes here and is reported only when the definitions are built for
    // the engine.
    functions.CreateFunction(ftUnknown, "VUOTA");
    // The second declaration of a name is served by the first.
    EXPECT_EQ(functions.Items(1).ResultType(), ftMemo);
    EXPECT_EQ(MessageOf([&] { functions.FunctionByName("ALTRA"); }), "Function 'ALTRA' not found");
    storage::TFunctionDefinitions definitions;
    EXPECT_EQ(MessageOf([&] { functions.BuildFunctionDefinitions(definitions); }),
              "No function result type for function 'VUOTA'");
    // Removes the entry without a result type, the third, so that the build can succeed with the
    // other two.
    functions.Delete(2);
    ASSERT_EQ(functions.BuildFunctionDefinitions(definitions), 2);
    // The engine has no memo type of its own: it gets a blob with the memo subtype.
    EXPECT_EQ(definitions[0]->ResultType, storage::ftBlob);
    EXPECT_EQ(definitions[0]->ResultSubType, storage::fstMemo);
    EXPECT_EQ(definitions[0]->ParamCount, 1);
    EXPECT_EQ(definitions[0]->ParamDefinitions[0], storage::ftInteger);
    // Declared as integer, the second entry is still handed over as a blob, because the first
    // declaration of the name supplies its type.
    EXPECT_EQ(definitions[1]->ResultType, storage::ftBlob);

    TArcaFunctions copy;
    copy.Assign(functions);
    // The copy still counts as equal after it is given another parameter, so IsEqual does not
    // reveal such a difference.
    copy.Items(0).Params().CreateFunctionParam(ftFloat);
    EXPECT_TRUE(copy.IsEqual(functions));
}

TEST(ArcaParamsTest, ArgumentsNamesAndTheStoredFormReadBack)
{
    // The name given here is put before the message when a parameter is not found.
    TArcaParams params("Funzione");
    params.CreateParam(ftInteger, "A").SetAsInteger(3);
    params.CreateParam(ftString, "B").SetAsString("tre");
    TArcaParam &empty = params.CreateParam(ftMemo, "C");
    // A parameter with a type but no value is null, and reading it gives the type's neutral value
    // (0, false or empty text) without raising an error.
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsString(), "");
    // Names separated by semicolons return a list of values in the order asked for; one unknown
    // name fails the whole request.
    EXPECT_EQ(params.GetParamValue("A;B").toList(), QVariantList({3, QString("tre")}));
    EXPECT_EQ(MessageOf([&] { params.GetParamValue("A;Z"); }), "Funzione: Parameter 'Z' not found");
    // Changing the type discards the value: A held 3 and is null afterwards.
    params.ParamByName("A").SetDataType(ftFloat);
    EXPECT_TRUE(params.ParamByName("A").IsNull());
    EXPECT_EQ(MessageOf([&] { params.CreateParam(ftUnknown, "D").GetDataSize(); }),
              "Field 'D' is of an unknown type");

    // Count, then name, type, value, null and bound bytes per parameter.
    QByteArray data;
    // Appends the four bytes of an integer as they lie in memory, as used for the counts, lengths
    // and integer values of the stored form.
    auto put32 = [&](int32_t v) { data.append(reinterpret_cast<const char *>(&v), 4); };
    put32(2);
    // Reads as name length 1, "X", type 3, value length 4, value 1234, then not null and bound.
    put32(1), data.append("X"), data.append(char(3)), put32(4), put32(1234);
    data.append(char(0)), data.append(char(1));
    // Only three bytes of "ciao" are appended, matching the stored length of 3, so "cia" must come
    // back.
    put32(1), data.append("Y"), data.append(char(1)), put32(3), data.append("ciao", 3);
    data.append(char(0)), data.append(char(1));
    TArcaParams stored;
    stored.ReadData(data);
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored[0].AsInteger(), 1234);
    EXPECT_EQ(stored[1].AsString(), "cia");
    EXPECT_TRUE(stored[1].Bound());
    // Takes away the two flag bytes and the last letter of "cia", so the stored length now reaches
    // past the end of the data and reading must fail.
    data.chop(3);
    EXPECT_EQ(MessageOf([&] { stored.ReadData(data); }), "Invalid parameter data");
}

} // namespace
} // namespace components_testing
