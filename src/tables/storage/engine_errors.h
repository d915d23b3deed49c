#pragma once
// The engine's error codes, their message texts and the exception that
// carries one of them to the caller. A code is category * 256 + number; every
// failure of the engine ends as one of these codes.

#include <cstdint>
#include <string>

#include "base/database_error.h"

namespace storage
{

enum TEngineErrorCode : uint16_t {
    ARCA_NONE = 0,

    ARCA_BOF = 8705,
    ARCA_EOF = 8706,
    ARCA_KEYORRECDELETED = 8708,
    ARCA_NOCURRREC = 8709,
    ARCA_RECNOTFOUND = 8710,
    ARCA_ENDOFBLOB = 8711,

    ARCA_HEADERCORRUPT = 8961,
    ARCA_FILECORRUPT = 8962,
    ARCA_MEMOCORRUPT = 8963,
    ARCA_NEEDSRECOVERY = 8964,
    ARCA_INDEXCORRUPT = 8965,

    ARCA_READERR = 9217,
    ARCA_WRITEERR = 9218,

    ARCA_RECTOOBIG = 9477,
    ARCA_TABLEFULL = 9479,
    ARCA_DATABASEFULL = 9480,
    ARCA_INTERNALLIMIT = 9482,
    ARCA_INDEXLIMIT = 9487,
    ARCA_FLDLIMIT = 9492,
    ARCA_OPENBLOBLIMIT = 9494,
    ARCA_BLOBLIMIT = 9498,

    ARCA_KEYVIOL = 9729,
    ARCA_MINVALERR = 9730,
    ARCA_MAXVALERR = 9731,
    ARCA_REQDERR = 9732,

    ARCA_OUTOFRANGE = 9985,
    ARCA_PRIMARYKEYREDEFINE = 9993,
    ARCA_INVALIDBLOBOFFSET = 9998,
    ARCA_INVALIDFLDTYPE = 10000,
    ARCA_INVALIDVCHKSTRUCT = 10006,
    ARCA_INDEXNAMEREQUIRED = 10010,
    ARCA_INVALIDPASSWORD = 10015,
    ARCA_INVALIDINDEXNAME = 10022,
    ARCA_INVALIDIDXDESC = 10023,
    ARCA_INVALIDKEY = 10026,
    ARCA_INDEXEXISTS = 10027,
    ARCA_INVALIDBLOBLEN = 10029,
    ARCA_INVALIDBLOBHANDLE = 10030,
    ARCA_TABLEOPEN = 10031,
    ARCA_INVALIDFIELDNAME = 10038,
    ARCA_NOSUCHFILTER = 10050,
    ARCA_INVALIDFILTER = 10051,
    ARCA_LOCKREADLOCK = 10221,
    ARCA_LOCKREADUNLOCK = 10222,
    ARCA_LOCKWRITELOCK = 10223,
    ARCA_LOCKWRITEUNLOCK = 10224,
    ARCA_READLOCK = 10225,
    ARCA_READUNLOCK = 10226,
    ARCA_WRITELOCK = 10227,
    ARCA_WRITEUNLOCK = 10228,
    ARCA_TRANSLOCK = 10229,
    ARCA_TRANSUNLOCK = 10230,

    ARCA_LOCKED = 10241,
    ARCA_UNLOCKFAILED = 10242,
    ARCA_SESSIONLOCKED = 10243,
    ARCA_NEEDEXCLACCESS = 10253,
    ARCA_RECLOCKFAILED = 10258,

    ARCA_NOTSUFFTABLERIGHTS = 10498,

    ARCA_NOTABLOB = 10753,

    ARCA_OSENOENT = 11010,
    ARCA_OSEMFILE = 11012,
    ARCA_OSEACCES = 11013,
    ARCA_OSEBADF = 11014,
    ARCA_OSENOMEM = 11016,
    ARCA_OSENODEV = 11023,
    ARCA_OSENOTSAM = 11025,
    ARCA_OSUNKNOWN = 11047,

    ARCA_REMOTECOMMLOST = 11276,
    ARCA_REMOTEENCRYPTREQ = 11277,
    ARCA_REMOTEUNKNOWN = 11279,
    ARCA_REMOTECONNECT = 11280,
    ARCA_REMOTENOLOGIN = 11281,
    ARCA_REMOTEMAXCONNECT = 11282,
    ARCA_REMOTEADDRESSBLOCK = 11283,
    ARCA_REMOTECALLBACK = 11284,
    ARCA_REMOTECALLBACKERR = 11285,
    ARCA_REMOTEVERSION = 11286,
    ARCA_REMOTEINVLOGIN = 11287,
    ARCA_REMOTENOTAUTH = 11288,
    ARCA_REMOTENOTADMIN = 11289,
    ARCA_REMOTEINVUSER = 11290,
    ARCA_REMOTENOUSER = 11291,
    ARCA_REMOTEDUPUSER = 11292,
    ARCA_REMOTEINVDB = 11293,
    ARCA_REMOTENODB = 11294,
    ARCA_REMOTEDUPDB = 11295,
    ARCA_REMOTEINVDBUSER = 11296,
    ARCA_REMOTENODBUSER = 11297,
    ARCA_REMOTEDUPDBUSER = 11298,
    ARCA_REMOTEINVPROC = 11299,
    ARCA_REMOTENOPROC = 11300,
    ARCA_REMOTEDUPPROC = 11301,
    ARCA_REMOTEINVPROCUSER = 11302,
    ARCA_REMOTENOPROCUSER = 11303,
    ARCA_REMOTEDUPPROCUSER = 11304,
    ARCA_REMOTEINVEVENT = 11305,
    ARCA_REMOTENOEVENT = 11306,
    ARCA_REMOTEDUPEVENT = 11307,
    ARCA_REMOTEINVREQUEST = 11308,
    ARCA_IMPORTERROR = 11309,
    ARCA_EXPORTERROR = 11310,
    ARCA_LOADSTREAMERROR = 11312,
    ARCA_SAVESTREAMERROR = 11313,
    ARCA_TRIGGERERROR = 11314,
    ARCA_TRANSTRIGGERERROR = 11315,

    ARCA_SQLPARSE = 11949,
    ARCA_SQLEXEC = 11950,

    ARCA_OLDVERSION = 12035,
    ARCA_BADSIGNATURE = 12036,

    ARCA_SEARCHCOLREQD = 12292,

    ARCA_TABLEEXISTS = 13060,

    ARCA_COMPRESS = 15001,
    ARCA_UNCOMPRESS = 15002,

    ARCA_CANNOTLOADLDDRV = 15878,
};

// The context of a failure: what fills the placeholders of a message. Texts
// are 8-bit (Windows-1252), like every name the engine handles.
struct TErrorContext {
    uint16_t ErrorNumber = 0;
    int32_t OSErrorNumber = 0;
    int32_t SocketErrorNumber = 0;
    std::string RemoteName;
    std::string UserName;
    std::string DatabaseName;
    std::string TableName;
    std::string FieldName;
    std::string IndexName;
    std::string Message;
    std::string ProcedureName;
    std::string EventName;
    int32_t Line = 0;
    int32_t Column = 0;
    int32_t SessionID = 0;
};

// Messages are cut to this many characters.
constexpr size_t MaxErrorStringLength = 254;

extern const char *const UnknownErrorText; // "An unknown error occurred"

// The raw message text of a code with its placeholders; nullptr for a code
// that has no text of its own.
const char *ErrorTemplate(uint16_t ErrorCode);

// The message of a code with the placeholders filled from the context, cut
// to MaxErrorStringLength characters.
std::string FormatErrorString(uint16_t ErrorCode, const TErrorContext &Context);

// The engine code of an operating-system error number (errno), following the
// grouping the engine has always used: missing files, too many files, access
// and sharing, bad handles, memory, devices, moved files, anything else.
uint16_t OSErrorToEngineCode(int OSError);

} // namespace storage

// The exception of every engine failure. Its fields are the context recorded
// when the error was raised; what() is "Arca Engine Error # <code> <text>"
// in UTF-8, the fields keep the engine's 8-bit texts.
class EArcaEngineError : public EDatabaseError
{
public:
    // Builds the exception for a code from the process-wide engine's
    // last-error record.
    explicit EArcaEngineError(uint16_t ErrorCode);
    // Builds it from an explicit context (the record's copy).
    EArcaEngineError(uint16_t ErrorCode, const storage::TErrorContext &Context);

    uint16_t ErrorCode() const { return FErrorCode; }
    int32_t OSErrorCode() const { return FContext.OSErrorNumber; }
    int32_t SocketErrorCode() const { return FContext.SocketErrorNumber; }
    const std::string &ErrorRemoteName() const { return FContext.RemoteName; }
    const std::string &ErrorUserName() const { return FContext.UserName; }
    const std::string &ErrorDatabaseName() const { return FContext.DatabaseName; }
    const std::string &ErrorTableName() const { return FContext.TableName; }
    const std::string &ErrorFieldName() const { return FContext.FieldName; }
    const std::string &ErrorIndexName() const { return FContext.IndexName; }
    const std::string &ErrorMessage() const { return FContext.Message; }
    const std::string &ErrorProcedureName() const { return FContext.ProcedureName; }
    const std::string &ErrorEventName() const { return FContext.EventName; }
    int32_t ErrorLine() const { return FContext.Line; }
    int32_t ErrorColumn() const { return FContext.Column; }
    // The message in the engine's 8-bit text, as it was formatted.
    const std::string &EngineMessage() const { return FEngineMessage; }

private:
    EArcaEngineError(uint16_t ErrorCode, const storage::TErrorContext &Context,
                     std::string EngineMessage);

    uint16_t FErrorCode;
    storage::TErrorContext FContext;
    std::string FEngineMessage;
};

// Creates the exception for the code from the engine's last-error record and
// throws it. Only the engine's RaiseError calls it.
[[noreturn]] void RaiseEngineError(uint16_t ErrorCode);
