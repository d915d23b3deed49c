/*
 * Checks how engine errors are raised, worded and derived from operating system errors. RaiseError
 * turns its arguments into a context, fills the placeholders of the message for the code,
 * remembers the details in the engine and throws; the Caught helper hands the exception back so
 * that its fields can be compared. A pending operating system error also travels through the
 * engine into the next raise, which makes the order of calls matter. Most tests use an engine of
 * their own to keep this state apart, while the RaiseEngineError test works on the shared process
 * engine.
 */
#include <cerrno>
#include <gtest/gtest.h>
#include <new>
#include <thread>

#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"

using namespace storage;

namespace
{

// Runs the raise and hands back the exception it threw.
template <class TRaise> EArcaEngineError Caught(TRaise Raise)
{
    try {
        Raise();
    } catch (const EArcaEngineError &E) {
        // Returning by value copies the exception, so it outlives the handler. Other exception
        // types are not caught here and fail the calling test.
        return E;
    }
    ADD_FAILURE() << "no engine error raised";
    // The failure above is non-fatal, so a blank error with code 0 lets the caller finish its
    // remaining checks.
    return EArcaEngineError(0, TErrorContext{});
}

} // namespace

TEST(EngineErrors, RaiseFillsMessageFromContextInPlaceholderOrder)
{
    TDataEngine Engine;
    // Counting the code as the first argument, the fourth is the database, the fifth the table,
    // the seventh the index and the eighth the message.
    const EArcaEngineError E =
        Caught([&] { Engine.RaiseError(ARCA_KEYVIOL, "", "", "DB", "OMIZONE", "", "PRIMARY"); });
    EXPECT_EQ(E.ErrorCode(), 9729);
    EXPECT_EQ(E.ErrorTableName(), "OMIZONE");
    EXPECT_EQ(E.ErrorIndexName(), "PRIMARY");
    EXPECT_EQ(E.ErrorDatabaseName(), "DB");
    // Placeholders are filled by name and not by argument position: the index comes first in the
    // text although it is passed after the table.
    EXPECT_STREQ(E.what(), "Arca Engine Error # 9729 Duplicate key found in the index 'PRIMARY' "
                           "of the table 'OMIZONE'");
    // The engine keeps the details of the last raise as well as placing them in the exception.
    EXPECT_EQ(Engine.LastErrorNumber(), 9729);
    EXPECT_EQ(Engine.LastErrorTableName(), "OMIZONE");
}

TEST(EngineErrors, TextsTakeTheirPlaceholdersFromTheNamedSources)
{
    struct TCase {
        uint16_t Code;
        const char *Expected;
    };
    // Each field has a value of its own, so a placeholder fed from the wrong field changes the
    // text and fails the comparison.
    const TErrorContext Context{.OSErrorNumber = 11047,
                                .RemoteName = "R",
                                .UserName = "U",
                                .DatabaseName = "D",
                                .TableName = "T",
                                .FieldName = "F",
                                .IndexName = "I",
                                .Message = "M",
                                .ProcedureName = "P",
                                .EventName = "E",
                                .Line = 3,
                                .Column = 7,
                                .SessionID = 12};
    // The last three rows are codes without a text of their own, which fall back to the general
    // message instead of failing. Codes that report a position, such as 10051, take both line and
    // column from the context.
    const TCase Cases[] = {
        {8708, "Record has been changed or deleted by another user, session, or table cursor in "
               "the table 'T'"},
        {9480, "The database 'D' is full and cannot contain any more tables"},
        {10023, "Invalid field number 'F' specified in the index 'I' for the table 'T'"},
        {10051, "Filter error for the table 'T' - M at line 3, column 7"},
        {10243, "Cannot lock the session (ID: 12)"},
        {11016, "There is insufficient operating system memory available for the current "
                "operation"},
        {11047, "An unknown operating system error 11047 occurred with the table or backup file "
                "'T'"},
        {11288, "The user 'U' is not authorized to perform this operation with the database 'D' "
                "on the database server at 'R'"},
        {11290, "The user name is either invalid or blank"},
        {11303, "The procedure user 'U' does not exist for the database 'P' on the database "
                "server at 'R'"},
        {11307, "The event 'E' already exists on the database server at 'R'"},
        {11315, "An error occurred during a transaction trigger on the database 'D' - M"},
        {11949, "SQL parsing error - M at line 3, column 7"},
        {12292, "Invalid field 'F' specified for the index 'I' in the table 'T'"},
        {15002, "Error uncompressing data"},
        {0, "An unknown error occurred"},
        {ARCA_REMOTECALLBACK, "An unknown error occurred"},
        {9999, "An unknown error occurred"},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(FormatErrorString(Case.Code, Context), Case.Expected) << Case.Code;
}

TEST(EngineErrors, EmptyContextLeavesQuotesAndPercentInNamesStaysLiteral)
{
    TErrorContext Context;
    // A missing name does not suppress its quotes; the placeholder is simply replaced by nothing.
    EXPECT_EQ(FormatErrorString(ARCA_TABLEEXISTS, Context), "The table '' already exists");
    // Inserted names are not scanned for placeholders again, so the %s in a table name must
    // survive unchanged.
    Context.TableName = "100%s";
    EXPECT_EQ(FormatErrorString(ARCA_TABLEEXISTS, Context), "The table '100%s' already exists");
}

TEST(EngineErrors, LongMessageIsCutAt254Characters)
{
    TDataEngine Engine;
    const std::string Long(300, 'x');
    const EArcaEngineError E =
        Caught([&] { Engine.RaiseError(ARCA_TRIGGERERROR, "", "", "", "T", "", "", Long); });
    // The fixed part is 54 characters long, so with 300 more the text reaches 354 and the cut at
    // 254 keeps 200 of the x characters.
    const std::string Text = "An error occurred during a trigger on the table 'T' - " + Long;
    EXPECT_EQ(E.EngineMessage(), Text.substr(0, 254));
    // The limit applies to the engine message alone; the prefix with the error number is added
    // outside the 254 characters.
    EXPECT_EQ(std::string(E.what()), "Arca Engine Error # 11314 " + Text.substr(0, 254));
}

TEST(EngineErrors, MessageIsUtf8WhileFieldsKeepWindows1252)
{
    TDataEngine Engine;
    const EArcaEngineError E =
        Caught([&] { Engine.RaiseError(ARCA_TABLEOPEN, "", "", "", "CITT\xC0"); });
    // The byte C0 is a capital A with grave accent in Windows-1252. The field keeps that single
    // byte, while what() carries its UTF-8 form, C3 80.
    EXPECT_EQ(E.ErrorTableName(), "CITT\xC0");
    EXPECT_STREQ(E.what(), "Arca Engine Error # 10031 The table 'CITT\xC3\x80' is already in use");
}

TEST(EngineErrors, PendingOSErrorGoesToTheNextRaiseOnly)
{
    TDataEngine Engine;
    // OSError reads errno, so the value is set directly before the call, after the engine has been
    // built; other library calls in between could overwrite it.
    errno = EACCES;
    // Besides returning the mapped code, this leaves it pending in the engine for the next raise.
    EXPECT_EQ(Engine.OSError(), ARCA_OSEACCES);
    const EArcaEngineError First =
        Caught([&] { Engine.RaiseError(ARCA_OSEACCES, "", "", "", "T"); });
    EXPECT_EQ(First.OSErrorCode(), ARCA_OSEACCES);
    // The first raise used up the pending code, so this one must report 0 and also reset the
    // engine's last operating system error.
    const EArcaEngineError Second =
        Caught([&] { Engine.RaiseError(ARCA_READERR, "", "", "", "T"); });
    EXPECT_EQ(Second.OSErrorCode(), 0);
    EXPECT_EQ(Engine.LastOSErrorNumber(), 0);
}

TEST(EngineErrors, UnmappedOSErrorShowsTheEngineCodeInItsText)
{
    TDataEngine Engine;
    // EINVAL has no mapping of its own and becomes ARCA_OSUNKNOWN. The number inside the message
    // is therefore the engine code 11047, not the value of errno.
    errno = EINVAL;
    const uint16_t Code = Engine.OSError();
    EXPECT_EQ(Code, ARCA_OSUNKNOWN);
    const EArcaEngineError E = Caught([&] { Engine.RaiseError(Code, "", "", "", "T"); });
    EXPECT_STREQ(E.what(), "Arca Engine Error # 11047 An unknown operating system error 11047 "
                           "occurred with the table or backup file 'T'");
}

TEST(EngineErrors, OSErrorTableFollowsTheWindowsGrouping)
{
    // Several errno values share one engine code, for example ENOENT and ENOTDIR for 11010.
    // EINVAL, EAGAIN and EIO stand for the fallback to 11047.
    const std::pair<int, uint16_t> Cases[] = {
        {ENOENT, 11010}, {ENOTDIR, 11010}, {EMFILE, 11012}, {ENFILE, 11012}, {EACCES, 11013},
        {EPERM, 11013},  {EBUSY, 11013},   {EEXIST, 11013}, {EBADF, 11014},  {ENOMEM, 11016},
        {ENODEV, 11023}, {EXDEV, 11025},   {EINVAL, 11047}, {EAGAIN, 11047}, {EIO, 11047},
    };
    for (const auto &[Error, Code] : Cases)
        EXPECT_EQ(OSErrorToEngineCode(Error), Code) << Error;
}

TEST(EngineErrors, ConvertExceptionToCode)
{
    TDataEngine Engine;
    try {
        Engine.RaiseError(ARCA_KEYORRECDELETED, "", "", "", "T");
    } catch (const std::exception &E) {
        EXPECT_EQ(TDataEngine::ConvertExceptionToCode(E), 8708);
        // The second overload takes an exception pointer, so it can be used in a handler that does
        // not know the type; std::current_exception is valid here because the handler is still
        // active.
        EXPECT_EQ(TDataEngine::ConvertExceptionToCode(std::current_exception()), 8708);
    }
    EXPECT_EQ(TDataEngine::ConvertExceptionToCode(std::bad_alloc()), 11047);
    // Anything other than an engine error maps to 11047, even a thrown int that does not derive
    // from std::exception.
    EXPECT_EQ(TDataEngine::ConvertExceptionToCode(std::make_exception_ptr(42)), 11047);
}

TEST(EngineErrors, RaiseEngineErrorBuildsFromTheProcessEngine)
{
    try {
        // This raise exists for its side effect: it leaves the table name in the process engine,
        // and the exception itself is dropped.
        GetDataEngine().RaiseError(ARCA_RECLOCKFAILED, "", "", "", "OMIZONE");
    } catch (const EArcaEngineError &) {
    }
    // RaiseEngineError receives just a code and takes the remaining details from the last error of
    // the process engine, which is where OMIZONE comes from.
    const EArcaEngineError E = Caught([] { RaiseEngineError(ARCA_RECLOCKFAILED); });
    EXPECT_EQ(E.ErrorTableName(), "OMIZONE");
    EXPECT_STREQ(E.what(), "Arca Engine Error # 10258 Cannot lock record in the table 'OMIZONE'");
    const EArcaEngineError Unknown = Caught([] { RaiseEngineError(1); });
    // A code without a text keeps its number and gets the general message.
    EXPECT_EQ(Unknown.ErrorCode(), 1);
    EXPECT_STREQ(Unknown.what(), "Arca Engine Error # 1 An unknown error occurred");
}

TEST(EngineErrors, ConcurrentRaisesEachCarryTheirOwnContext)
{
    TDataEngine Engine;
    auto Worker = [&Engine](std::string Table, int &Mismatches) {
        for (int I = 0; I < 2000; ++I) {
            try {
                Engine.RaiseError(ARCA_TABLEOPEN, "", "", "", Table);
            } catch (const EArcaEngineError &E) {
                // The comparison uses the exception and not the engine's last error, because the
                // other thread may replace the latter at any moment.
                if (E.ErrorTableName() != Table ||
                    E.EngineMessage() != "The table '" + Table + "' is already in use")
                    ++Mismatches;
            }
        }
    };
    int MismatchesA = 0;
    int MismatchesB = 0;
    // std::thread copies its arguments, so std::ref is needed to bind the reference parameter.
    // Each thread has its own counter, and so the plain ints need no lock.
    std::thread A(Worker, "ALPHA", std::ref(MismatchesA));
    std::thread B(Worker, "BETA", std::ref(MismatchesB));
    // Both joins must come before the counters are read; they make the threads' increments visible
    // here.
    A.join();
    B.join();
    EXPECT_EQ(MismatchesA, 0);
    EXPECT_EQ(MismatchesB, 0);
}
