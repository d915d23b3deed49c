#pragma once
// The replaceable services of the engine: block encryption, compression,
// the filters of full-text index input, custom functions of the filter
// language, record and transaction triggers, the record-error callback and
// the SQL trigger. Each hook is a callback and the client pointer handed
// back to it. Encryption (Blowfish-CBC) and compression (zlib) have built-in
// defaults; the other hooks do nothing while unset.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tables/storage/crypto/blowfish.h"
#include "tables/storage/values/locale_string_list.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

class TDataSession;
class TDataDirectory;
class TDataCursor;

// The cipher state of one password: the built-in Blowfish state, or the
// bytes a crypto-init callback produced.
class TCipherState
{
public:
    TCipherState() = default;
    explicit TCipherState(std::unique_ptr<TBlowfishState> Blowfish) : FBlowfish(std::move(Blowfish))
    {
    }
    explicit TCipherState(std::vector<uint8_t> Custom) : FCustom(std::move(Custom)) {}

    // The 4,184 bytes of the built-in state, or the callback's bytes.
    uint8_t *Data()
    {
        return FBlowfish ? reinterpret_cast<uint8_t *>(FBlowfish.get()) : FCustom.data();
    }
    int32_t Size() const
    {
        return FBlowfish ? static_cast<int32_t>(sizeof(TBlowfishState))
                         : static_cast<int32_t>(FCustom.size());
    }
    TBlowfishState *Blowfish() const { return FBlowfish.get(); }
    bool Empty() const { return !FBlowfish && FCustom.empty(); }

private:
    std::unique_ptr<TBlowfishState> FBlowfish;
    std::vector<uint8_t> FCustom;
};

// A custom function of the filter language.
struct TFunctionDefinition {
    static constexpr int MaxNameLength = 128;
    static constexpr int MaxParams = 64;
    std::string FunctionName;
    uint8_t ResultType = 0;
    uint8_t ResultSubType = 0;
    uint8_t ParamCount = 0;
    // Data type and sub-type of each parameter in order; unused pairs zero.
    std::array<uint8_t, 2 * MaxParams> ParamDefinitions{};
};
constexpr int MaxFunctionDefinitions = 1024;
using TFunctionDefinitions = std::vector<std::unique_ptr<TFunctionDefinition>>;

using pCryptoInitCallback = void (*)(void *Client, const void *Key, int32_t KeyLen,
                                     std::vector<uint8_t> &OutData);
using pEncryptBlockCallback = void (*)(void *Client, uint8_t *Data, uint8_t *BlockBuffer);
using pDecryptBlockCallback = void (*)(void *Client, uint8_t *Data, uint8_t *BlockBuffer);
using pCryptoResetCallback = void (*)(void *Client, uint8_t *Data);
using pCompressCallback = void (*)(void *Client, const void *InBuffer, int32_t InBytes,
                                   uint8_t Level, std::vector<uint8_t> &OutBuffer);
using pDecompressCallback = void (*)(void *Client, const void *InBuffer, int32_t InBytes,
                                     std::vector<uint8_t> &OutBuffer);
using pTextIndexFilterCallback = void (*)(void *Client, const std::string &TableName,
                                          const std::string &FieldName, std::string &TextToIndex);
using pTextIndexTokenFilterCallback = void (*)(void *Client, const std::string &TableName,
                                               const std::string &FieldName,
                                               const std::string &TextIndexToken, bool &Include);
// Fills at most MaxFunctionDefinitions definitions.
using pGetFunctionsCallback = void (*)(void *Client, TFunctionDefinitions &FunctionDefinitions);
using pFunctionCallback = void (*)(void *Client, const std::string &FunctionName,
                                   uint16_t InParamCount, const void *InParamDefinitions,
                                   const void *InRecordBuffer, uint8_t ResultDataType,
                                   uint8_t ResultSubType, int32_t &ResultSize,
                                   std::vector<uint8_t> &ResultBuffer);
using pTriggerCallback = void (*)(void *Client, uint8_t TriggerType, TDataSession *DataSession,
                                  TDataDirectory *DataDirectory, TDataCursor *DataCursor,
                                  int32_t RecordNumber, void *RecordBuffer, void *OldRecordBuffer);
using pErrorCallback = void (*)(void *Client, uint8_t ErrorType, TDataSession *DataSession,
                                TDataDirectory *DataDirectory, TDataCursor *DataCursor,
                                int32_t RecordNumber, void *RecordBuffer,
                                const std::exception_ptr &E, uint8_t &Response);
using pTransactionTriggerCallback = void (*)(void *Client, uint8_t TriggerType,
                                             TDataSession *DataSession,
                                             TDataDirectory *DataDirectory,
                                             const std::vector<std::string> *Tables);
using pSQLTriggerCallback = void (*)(void *Client, TDataSession *DataSession,
                                     TDataDirectory *DataDirectory, uint8_t StatementType,
                                     const std::string &SQL, double ExecutionTime,
                                     int32_t RowsAffected);

template <class TCallback> struct THookSlot {
    TCallback Callback = nullptr;
    void *Client = nullptr;
    explicit operator bool() const { return Callback != nullptr; }
};

struct TEngineHooks {
    THookSlot<pCryptoInitCallback> CryptoInit;
    THookSlot<pEncryptBlockCallback> EncryptBlock;
    THookSlot<pDecryptBlockCallback> DecryptBlock;
    THookSlot<pCryptoResetCallback> CryptoReset;
    THookSlot<pCompressCallback> Compress;
    THookSlot<pDecompressCallback> Decompress;
    THookSlot<pTextIndexFilterCallback> TextIndexFilter;
    THookSlot<pTextIndexTokenFilterCallback> TextIndexTokenFilter;
    THookSlot<pGetFunctionsCallback> GetFunctions;
    THookSlot<pFunctionCallback> Function;
    THookSlot<pTriggerCallback> Trigger;
    THookSlot<pErrorCallback> Error;
    THookSlot<pTransactionTriggerCallback> TransactionTrigger;
    THookSlot<pSQLTriggerCallback> SQLTrigger;
};

// Record triggers, record errors, transaction triggers and error responses.
enum TTriggerType : uint8_t {
    ttBeforeInsert = 0,
    ttAfterInsert = 1,
    ttBeforeUpdate = 2,
    ttAfterUpdate = 3,
    ttBeforeDelete = 4,
    ttAfterDelete = 5
};
enum TErrorType : uint8_t { etInsert = 0, etUpdate = 1, etDelete = 3 };
enum TTransactionTriggerType : uint8_t { tttStart = 0, tttCommit = 1, tttRollback = 2 };
enum TErrorResponse : uint8_t { erFail = 0, erAbort = 1, erRetry = 2 };

// Words longer than this are cut.
constexpr size_t MaxWordLength = 61;
extern const char *const DefaultStopWords[22];

} // namespace storage
