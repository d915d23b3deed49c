/*
 * Turns numeric engine error codes into readable messages and throwable exceptions, and maps
 * operating-system errno values onto engine codes. A sorted table pairs a code with a message text
 * and a string of letters that says which member of the error context fills each placeholder.
 * FormatErrorString looks the code up, walks the text and substitutes as it goes. The exception
 * constructors delegate to one another: take the engine's last-error context if none was given,
 * format the message, then store code, context and message. Nothing here writes to the last-error
 * record, so a caller that relies on it must have it filled before raising.
 */
#include "tables/storage/engine_errors.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "base/codepages.h"
#include "tables/storage/engine.h"

namespace storage
{

// Stands in for the whole message when a code has no table entry, so formatting yields text for
// any code. ErrorTemplate reports the same case as nullptr instead.
const char *const UnknownErrorText = "An unknown error occurred";

namespace
{

// Where each placeholder of a text takes its value from, one letter per
// placeholder in order: t table, d database, f field, i index, m message,
// l line, c column, r remote server, u user, p procedure, e event, s session
// ID, o operating-system error number.
struct TErrorText {
    // The search key. An entry placed out of order can hide itself or its neighbours from the
    // binary search, and a second entry with the same code would never be reached.
    uint16_t Code;
    // Only "%s" and "%u" are placeholders. Any other "%" is copied as it stands, and "%%" is not
    // an escape: both signs would appear in the message.
    const char *Text;
    // The kind of letter must suit its placeholder: l, c, s and o give numbers and belong to "%u",
    // the others give text and belong to "%s". A mismatch is not reported; it prints as an empty
    // string or as 0. Reordering the placeholders of a text means reordering these letters too.
    const char *Sources;
};

// Sorted by code for the binary search.
constexpr TErrorText ErrorTexts[] = {
    {8705, "Beginning of table '%s' unexpectedly encountered", "t"},
    {8706, "End of table '%s' unexpectedly encountered", "t"},
    {8708,
     "Record has been changed or deleted by another user, session, or table cursor in the "
     "table '%s'",
     "t"},
    {8709, "No current record in the table '%s'", "t"},
    {8710, "Record not found in the table '%s'", "t"},
    {8711, "End of BLOB field in the table '%s' reached prematurely", "t"},
    {8961, "Header information corrupt in the table '%s'", "t"},
    {8962, "Data record buffers corrupt in the table '%s'", "t"},
    {8963, "BLOB block buffers corrupt in the table '%s'", "t"},
    {8964,
     "The table '%s' was left half changed by a program that stopped; it must be opened once "
     "by a program that may write to its files, which recovers it",
     "t"},
    {8965, "Index page buffers corrupt in the table '%s'", "t"},
    {9217, "Error reading from the table or backup file '%s'", "t"},
    {9218, "Error writing to the table or backup file '%s'", "t"},
    {9477, "Maximum record size exceeded in the table '%s'", "t"},
    {9479, "The table '%s' is full and cannot contain any more data", "t"},
    {9480, "The database '%s' is full and cannot contain any more tables", "d"},
    {9482, "Too many filters defined for the table '%s'", "t"},
    {9487,
     "Maximum or minimum limits on the index page size, the number of indexes, or the number "
     "of fields in an index exceeded in the table '%s'",
     "t"},
    {9492, "Maximum or minimum limits on number of fields exceeded in the table '%s'", "t"},
    {9494, "Too many BLOBs opened in the table '%s'", "t"},
    {9498, "Too many BLOB fields or invalid BLOB block size specified for the table '%s'", "t"},
    {9729, "Duplicate key found in the index '%s' of the table '%s'", "it"},
    {9730, "The value for the field '%s' in the table '%s' is below the minimum allowable value",
     "ft"},
    {9731, "The value for the field '%s' in the table '%s' is above the maximum allowable value",
     "ft"},
    {9732, "A value must be provided for the field '%s' in the table '%s'", "ft"},
    {9985, "Invalid field number or name '%s' specified for the table '%s'", "ft"},
    {9993, "A primary index is already defined for the table '%s' and cannot be added again", "t"},
    {9998, "Invalid BLOB offset into the table '%s' specified", "t"},
    {10000, "Invalid field definition specified for the field '%s' in the table '%s'", "ft"},
    {10006,
     "Invalid default expression or min/max constraint specified for the field '%s' in the "
     "table '%s'",
     "ft"},
    {10010, "The secondary index name is missing or not specified for the table '%s'", "t"},
    {10015, "Password provided for the table '%s' is invalid", "t"},
    {10022, "Invalid secondary index name '%s' specified for the table '%s'", "it"},
    {10023, "Invalid field number '%s' specified in the index '%s' for the table '%s'", "fit"},
    {10026, "Invalid key size specified in the index '%s' for the table '%s'", "it"},
    {10027, "The secondary index '%s' already exists for the table '%s'", "it"},
    {10029, "Invalid BLOB length in the table '%s'", "t"},
    {10030, "Invalid BLOB handle for the table '%s' specified", "t"},
    {10031, "The table '%s' is already in use", "t"},
    {10038, "Invalid or duplicate field name '%s' specified for the table '%s'", "ft"},
    {10050, "Invalid filter handle specified for the table '%s'", "t"},
    {10051, "Filter error for the table '%s' - %s at line %u, column %u", "tmlc"},
    {10221, "Cannot read lock the lock file for the database '%s'", "d"},
    {10222, "Cannot read unlock the lock file for the database '%s'", "d"},
    {10223, "Cannot write lock the lock file for the database '%s'", "d"},
    {10224, "Cannot write unlock the lock file for the database '%s'", "d"},
    {10225, "Cannot read lock the table '%s'", "t"},
    {10226, "Cannot read unlock the table '%s'", "t"},
    {10227, "Cannot write lock the table '%s'", "t"},
    {10228, "Cannot write unlock the table '%s'", "t"},
    {10229, "Transaction cannot lock the database '%s'", "d"},
    {10230, "Transaction cannot unlock the database '%s'", "d"},
    {10241, "Cannot lock the table '%s'", "t"},
    {10242, "Cannot unlock the table or record in the table '%s'", "t"},
    {10243, "Cannot lock the session (ID: %u)", "s"},
    {10253, "The table '%s' must be opened exclusively", "t"},
    {10258, "Cannot lock record in the table '%s'", "t"},
    {10498, "Insufficient rights to the table '%s', a password is required", "t"},
    {10753, "Invalid BLOB field '%s' specified for the table '%s'", "ft"},
    {11010, "Table or backup file '%s' does not exist", "t"},
    {11012, "Too many operating system files open while attempting to open the table '%s'", "t"},
    {11013, "Access denied to table or backup file '%s'", "t"},
    {11014, "Invalid operating system file handle for the table '%s'", "t"},
    {11016, "There is insufficient operating system memory available for the current operation",
     ""},
    {11023, "Access denied to logical operating system device for the table '%s'", "t"},
    {11025, "The table or backup file '%s' has been moved", "t"},
    {11047, "An unknown operating system error %u occurred with the table or backup file '%s'",
     "ot"},
    {11276, "The connection to the database server at '%s' has been lost", "r"},
    {11277, "The database server at '%s' requires an encrypted connection", "r"},
    {11279,
     "An unknown error ('%s') occurred with the connection to the database server at '%s', "
     "please check the server log",
     "mr"},
    {11280, "A connection to the database server at '%s' cannot be established", "r"},
    {11281,
     "A connection to the database server at '%s' cannot be established, the server is not "
     "accepting new logins",
     "r"},
    {11282,
     "A connection to the database server at '%s' cannot be established, the maximum number "
     "of server or user connections has been reached",
     "r"},
    {11283,
     "A connection to the database server at '%s' cannot be established, the client address "
     "is blocked",
     "r"},
    {11285, "A server callback error occurred for the database server at '%s'", "r"},
    {11286,
     "A call to the database server at '%s' failed, the client engine version does not match "
     "the server",
     "r"},
    {11287,
     "A connection to the database server at '%s' cannot be established, the login "
     "information provided is invalid",
     "r"},
    {11288,
     "The user '%s' is not authorized to perform this operation with the database '%s' on the "
     "database server at '%s'",
     "udr"},
    {11289,
     "The user '%s' is not authorized to perform administration functions on the database "
     "server at '%s'",
     "ur"},
    {11290, "The user name is either invalid or blank", ""},
    {11291, "The user '%s' does not exist on the database server at '%s'", "ur"},
    {11292, "The user '%s' already exists on the database server at '%s'", "ur"},
    {11293, "The database name or directory is either invalid or blank", ""},
    {11294, "The database '%s' does not exist on the database server at '%s'", "dr"},
    {11295, "The database '%s' already exists on the database server at '%s'", "dr"},
    {11296, "The database user name is either invalid or blank", ""},
    {11297,
     "The database user '%s' does not exist for the database '%s' on the database server at "
     "'%s'",
     "udr"},
    {11298,
     "The database user '%s' already exists for the database '%s' on the database server at "
     "'%s'",
     "udr"},
    {11299, "The procedure name is either invalid or blank", ""},
    {11300, "The procedure '%s' does not exist on the database server at '%s'", "pr"},
    {11301, "The procedure '%s' already exists on the database server at '%s'", "pr"},
    {11302, "The procedure user name is either invalid or blank", ""},
    {11303,
     "The procedure user '%s' does not exist for the database '%s' on the database server at "
     "'%s'",
     "upr"},
    {11304,
     "The procedure user '%s' already exists for the database '%s' on the database server at "
     "'%s'",
     "upr"},
    {11305, "The event name is either invalid or blank", ""},
    {11306, "The event '%s' does not exist on the database server at '%s'", "er"},
    {11307, "The event '%s' already exists on the database server at '%s'", "er"},
    {11308, "An invalid or unknown request was made to the database server at '%s'", "r"},
    {11309, "An error occurred during the import into the table '%s' - %s", "tm"},
    {11310, "An error occurred during the export from the table '%s' - %s", "tm"},
    {11312, "An error occurred during the loading of a stream into the table '%s' - %s", "tm"},
    {11313, "An error occurred during the saving of the table '%s' to a stream - %s", "tm"},
    {11314, "An error occurred during a trigger on the table '%s' - %s", "tm"},
    {11315, "An error occurred during a transaction trigger on the database '%s' - %s", "dm"},
    {11949, "SQL parsing error - %s at line %u, column %u", "mlc"},
    {11950, "SQL execution error - %s", "m"},
    {12035, "The table '%s' is not the correct version", "t"},
    {12036, "The table or backup file '%s' is not valid", "t"},
    {12292, "Invalid field '%s' specified for the index '%s' in the table '%s'", "fit"},
    {13060, "The table '%s' already exists", "t"},
    {15001, "Error compressing data", ""},
    {15002, "Error uncompressing data", ""},
    {15878, "The locale support for the table '%s' is not available or installed", "t"},
};

// Returns a pointer into the static table, valid for the whole run, or nullptr when the code is
// not listed.
const TErrorText *FindErrorText(uint16_t ErrorCode)
{
    // Finds the first entry whose code is not below the wanted one, which need not be a match:
    // 8707 is not listed and lands on 8708, while 15879 is above the last code and gives the end
    // of the table.
    const auto *Found =
        std::lower_bound(std::begin(ErrorTexts), std::end(ErrorTexts), ErrorCode,
                         [](const TErrorText &Entry, uint16_t Code) { return Entry.Code < Code; });
    // The end test has to come first, because the end position may not be dereferenced. The
    // comparison then rejects a neighbour such as 8708 found for 8707.
    if (Found == std::end(ErrorTexts) || Found->Code != ErrorCode)
        return nullptr;
    return Found;
}

// Serves the "%s" placeholders. A letter that names no text, including the zero character passed
// once the letters have run out, gives an empty string, so the message still reads with empty
// quotes.
std::string ContextText(char Source, const TErrorContext &Context)
{
    switch (Source) {
    case 't':
        return Context.TableName;
    case 'd':
        return Context.DatabaseName;
    case 'f':
        return Context.FieldName;
    case 'i':
        return Context.IndexName;
    case 'm':
        return Context.Message;
    case 'r':
        return Context.RemoteName;
    case 'u':
        return Context.UserName;
    case 'p':
        return Context.ProcedureName;
    case 'e':
        return Context.EventName;
    default:
        return {};
    }
}

// The numbers are printed unsigned, as the texts' "%u" asks.
uint32_t ContextNumber(char Source, const TErrorContext &Context)
{
    // The casts wrap negative values rather than clamp them: a Line of -1 would print as
    // 4294967295.
    switch (Source) {
    case 'l':
        return static_cast<uint32_t>(Context.Line);
    case 'c':
        return static_cast<uint32_t>(Context.Column);
    case 's':
        return static_cast<uint32_t>(Context.SessionID);
    case 'o':
        return static_cast<uint32_t>(Context.OSErrorNumber);
    // Reached for a text letter under "%u" or when the letters have run out.
    default:
        return 0;
    }
}

} // namespace

// Gives the raw text with its placeholders unfilled. The pointer refers to a string literal, so
// the caller must not free it.
const char *ErrorTemplate(uint16_t ErrorCode)
{
    const TErrorText *Entry = FindErrorText(ErrorCode);
    return Entry ? Entry->Text : nullptr;
}

// Fills the text of a code from the context. For code 9729 the letters are "it", so with IndexName
// "ByName" and TableName "orders" the result is: Duplicate key found in the index 'ByName' of the
// table 'orders'. The context is only read, and members that the text does not ask for have no
// effect.
std::string FormatErrorString(uint16_t ErrorCode, const TErrorContext &Context)
{
    const TErrorText *Entry = FindErrorText(ErrorCode);
    if (!Entry)
        return UnknownErrorText;
    // Context texts are copied, never interpreted: a "%" inside a table name
    // stays a "%".
    std::string Result;
    // Advances separately from the text pointer, by one letter for each placeholder met.
    const char *Source = Entry->Sources;
    for (const char *P = Entry->Text; *P; ++P) {
        // Looking one character ahead stays within the text: P[0] is not the terminator here, so
        // P[1] is at worst the terminator itself.
        if (P[0] == '%' && (P[1] == 's' || P[1] == 'u')) {
            // The pointer stops at the terminator instead of running past it, so surplus
            // placeholders are filled with an empty string or 0.
            const char From = *Source ? *Source++ : '\0';
            Result += P[1] == 's' ? ContextText(From, Context)
                                  : std::to_string(ContextNumber(From, Context));
            // Skips the "s" or "u"; the loop's own increment then moves past it to the next
            // character. Without this the letter would be copied after the value.
            ++P;
        } else {
            Result += *P;
        }
    }
    // The limit applies to the finished message, substituted values included, so a very long name
    // can push out the wording after it. The cut leaves no mark.
    if (Result.size() > MaxErrorStringLength)
        Result.resize(MaxErrorStringLength);
    return Result;
}

// Takes an errno value and folds several into one engine code, so the original cannot be recovered
// from the result; the context carries the system's number separately for messages that print it.
uint16_t OSErrorToEngineCode(int OSError)
{
    switch (OSError) {
    case ENOENT:
    case ENOTDIR:
        return ARCA_OSENOENT;
    // The per-process and the system-wide limit on open files are reported alike.
    case EMFILE:
    case ENFILE:
        return ARCA_OSEMFILE;
    // Besides missing permissions, this group covers a read-only file system, a file that already
    // exists and a file that is busy, so an access-denied code does not by itself point to
    // permissions.
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
        return ARCA_OSEACCES;
    case EBADF:
        return ARCA_OSEBADF;
    case ENOMEM:
        return ARCA_OSENOMEM;
    case ENODEV:
    case ENXIO:
        return ARCA_OSENODEV;
    case EXDEV:
        return ARCA_OSENOTSAM;
    // Also taken for 0, so a call made without a pending errno still yields an error code and
    // never a success value.
    default:
        return ARCA_OSUNKNOWN;
    }
}

} // namespace storage

namespace
{

// Builds the text handed to the exception's base class. For code 9218 and the table "orders" it
// reads: Arca Engine Error # 9218 Error writing to the table or backup file 'orders'.
std::string ExceptionMessage(uint16_t ErrorCode, const std::string &EngineMessage)
{
    // Engine messages are treated as code page 1252, one byte per character, and become UTF-8 only
    // here. Since FormatErrorString has already shortened the message, its cut cannot split a
    // multi-byte sequence. The prefix is added afterwards and does not count towards the limit.
    return base::cp1252ToUtf8("Arca Engine Error # " + std::to_string(ErrorCode) + " " +
                              EngineMessage);
}

} // namespace

// Works on a copy of the last-error record taken at this moment, so later errors do not alter the
// exception. The copy is a temporary that lives until the delegated constructor has finished, by
// which time it has been stored in FContext.
EArcaEngineError::EArcaEngineError(uint16_t ErrorCode)
    : EArcaEngineError(ErrorCode, storage::GetDataEngine().LastErrorContext())
{
}

// Formats from the given context alone and does not consult the engine's last-error record.
EArcaEngineError::EArcaEngineError(uint16_t ErrorCode, const storage::TErrorContext &Context)
    : EArcaEngineError(ErrorCode, Context, storage::FormatErrorString(ErrorCode, Context))
{
}

// The other two constructors end here. The base class is initialized before the members, so
// ExceptionMessage reads EngineMessage before it is moved into FEngineMessage. The exception thus
// holds two forms: the prefixed UTF-8 text in the base and the bare engine message, unconverted,
// in FEngineMessage.
EArcaEngineError::EArcaEngineError(uint16_t ErrorCode, const storage::TErrorContext &Context,
                                   std::string EngineMessage)
    : EDatabaseError(ExceptionMessage(ErrorCode, EngineMessage)), FErrorCode(ErrorCode),
      FContext(Context), FEngineMessage(std::move(EngineMessage))
{
}

// Raises with whatever context the last-error record holds and does not update that record. Names
// left there by an earlier error would appear in this message, so use it only when the record
// already describes the current failure; TDataEngine::RaiseError takes the context as arguments.
void RaiseEngineError(uint16_t ErrorCode)
{
    throw EArcaEngineError(ErrorCode);
}
