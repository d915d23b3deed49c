/*
 * Runs the engine's replaceable jobs, using an installed callback where there is one and otherwise
 * built-in Blowfish, zlib or a neutral default. The setters store a callback with its client
 * pointer in FHooks, and that pointer is handed back as the first argument of the call. Failures
 * are treated by kind: compression errors become engine errors, failing text filters are ignored,
 * and exceptions from trigger callbacks reach the caller after the session's inside-engine mark is
 * put right. The cipher callbacks depend on each other, because the state made by CryptoInit must
 * suit the block functions that later use it.
 */
#include "tables/storage/engine_hooks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <zlib.h>

#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"

namespace storage
{

// The extent is repeated in the reserve of GetDefaultTextIndexParams. Removing a word without
// lowering the extent would leave a null pointer that is then turned into a string.
const char *const DefaultStopWords[22] = {
    "A",  "AN",   "AND", "BE",   "FOR", "HOW", "IN",   "IS",   "IT",    "OF",  "ON",
    "OR", "THAT", "THE", "THIS", "TO",  "WAS", "WHAT", "WHEN", "WHICH", "WHY", "WILL"};

// Replaces the hook for later calls only. Cipher states created before keep the form they were
// made in, so the cipher hooks belong in place before the first CryptoInit.
void TDataEngine::SetCryptoInitCallback(void *Client, pCryptoInitCallback Callback)
{
    FHooks.CryptoInit = {Callback, Client};
}

void TDataEngine::SetEncryptBlockCallback(void *Client, pEncryptBlockCallback Callback)
{
    FHooks.EncryptBlock = {Callback, Client};
}

void TDataEngine::SetDecryptBlockCallback(void *Client, pDecryptBlockCallback Callback)
{
    FHooks.DecryptBlock = {Callback, Client};
}

void TDataEngine::SetCryptoResetCallback(void *Client, pCryptoResetCallback Callback)
{
    FHooks.CryptoReset = {Callback, Client};
}

void TDataEngine::SetCompressCallback(void *Client, pCompressCallback Callback)
{
    FHooks.Compress = {Callback, Client};
}

void TDataEngine::SetDecompressCallback(void *Client, pDecompressCallback Callback)
{
    FHooks.Decompress = {Callback, Client};
}

void TDataEngine::SetTextIndexFilterCallback(void *Client, pTextIndexFilterCallback Callback)
{
    FHooks.TextIndexFilter = {Callback, Client};
}

void TDataEngine::SetTextIndexTokenFilterCallback(void *Client,
                                                  pTextIndexTokenFilterCallback Callback)
{
    FHooks.TextIndexTokenFilter = {Callback, Client};
}

void TDataEngine::SetGetCustomFunctionsCallback(void *Client, pGetFunctionsCallback Callback)
{
    FHooks.GetFunctions = {Callback, Client};
}

void TDataEngine::SetCustomFunctionCallback(void *Client, pFunctionCallback Callback)
{
    FHooks.Function = {Callback, Client};
}

void TDataEngine::SetTriggerCallback(void *Client, pTriggerCallback Callback)
{
    FHooks.Trigger = {Callback, Client};
}

void TDataEngine::SetErrorCallback(void *Client, pErrorCallback Callback)
{
    FHooks.Error = {Callback, Client};
}

void TDataEngine::SetTransactionTriggerCallback(void *Client, pTransactionTriggerCallback Callback)
{
    FHooks.TransactionTrigger = {Callback, Client};
}

void TDataEngine::SetSQLTriggerCallback(void *Client, pSQLTriggerCallback Callback)
{
    FHooks.SQLTrigger = {Callback, Client};
}

// ---- Encryption

TCipherState TDataEngine::CryptoInit(const void *Key, int32_t KeyLen)
{
    if (FHooks.CryptoInit) {
        // A state built from callback bytes holds no Blowfish state, so the built-in block
        // functions reject it with a logic_error.
        std::vector<uint8_t> Data;
        FHooks.CryptoInit.Callback(FHooks.CryptoInit.Client, Key, KeyLen, Data);
        return TCipherState(std::move(Data));
    }
    auto State = std::make_unique<TBlowfishState>();
    std::memset(State.get(), 0, sizeof(TBlowfishState));
    // A negative length counts as an empty key; cast directly to size_t it would become a huge
    // one.
    BlowfishInit(*State, Key, static_cast<size_t>(std::max(KeyLen, 0)));
    return TCipherState(std::move(State));
}

namespace
{

// The built-in cipher needs the built-in state; anything else means hooks
// were installed by halves, which is the installer's mistake.
TBlowfishState &BuiltInState(TCipherState &Data)
{
    if (!Data.Blowfish())
        throw std::logic_error("cipher state without the built-in cipher");
    return *Data.Blowfish();
}

} // namespace

// Handles a single block and does not restart the chain. A caller that feeds blocks one by one has
// to call CryptoReset before starting unrelated data; Encrypt takes care of this for whole
// buffers.
void TDataEngine::EncryptBlock(TCipherState &Data, uint8_t *BlockBuffer)
{
    if (FHooks.EncryptBlock)
        FHooks.EncryptBlock.Callback(FHooks.EncryptBlock.Client, Data.Data(), BlockBuffer);
    else
        BlowfishEncryptBlock(BuiltInState(Data), BlockBuffer);
}

void TDataEngine::DecryptBlock(TCipherState &Data, uint8_t *BlockBuffer)
{
    if (FHooks.DecryptBlock)
        FHooks.DecryptBlock.Callback(FHooks.DecryptBlock.Client, Data.Data(), BlockBuffer);
    else
        BlowfishDecryptBlock(BuiltInState(Data), BlockBuffer);
}

void TDataEngine::CryptoReset(TCipherState &Data)
{
    // A state without the built-in cipher and without a reset callback is left as it is.
    if (FHooks.CryptoReset)
        FHooks.CryptoReset.Callback(FHooks.CryptoReset.Client, Data.Data());
    else if (Data.Blowfish())
        BlowfishResetChain(*Data.Blowfish());
}

namespace
{

// One chain over the whole blocks of a buffer. The built-in cipher keeps
// the chain in the call, so tables sharing a password's state can encrypt
// at the same time; replacement callbacks get their state's chain restarted
// afterwards, whatever happened.
template <class TBlock, class TBuffer>
void ProcessBuffer(TDataEngine &Engine, bool HasCallback, TCipherState &Data, void *Buffer,
                   int32_t BufferSize, TBlock Block, TBuffer WholeBuffer)
{
    // A buffer shorter than one block is left unchanged, without an error.
    if (BufferSize < static_cast<int32_t>(BlowfishBlockSize))
        return;
    if (!HasCallback) {
        WholeBuffer(BuiltInState(Data), Buffer, static_cast<size_t>(BufferSize));
        return;
    }
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    try {
        // Only whole 8-byte blocks are passed on. For 20 bytes the blocks start at 0 and 8; the
        // next would end at 24, so the last 4 bytes stay as they were.
        for (int32_t Pos = 0; Pos + 8 <= BufferSize; Pos += 8)
            Block(Bytes + Pos);
    } catch (...) {
        Engine.CryptoReset(Data);
        throw;
    }
    Engine.CryptoReset(Data);
}

} // namespace

// Each call starts a new chain, so data encrypted in one call has to be decrypted from the same
// starting byte. Splitting it differently would break the chain at the new boundary.
void TDataEngine::Encrypt(TCipherState &Data, void *Buffer, int32_t BufferSize)
{
    ProcessBuffer(
        *this, static_cast<bool>(FHooks.EncryptBlock), Data, Buffer, BufferSize,
        [&](uint8_t *Block) { EncryptBlock(Data, Block); },
        [](const TBlowfishState &State, void *B, size_t S) { BlowfishEncryptBuffer(State, B, S); });
}

// Chooses by the decrypt hook alone, independently of the encrypt hook, so the two have to be
// installed as a pair.
void TDataEngine::Decrypt(TCipherState &Data, void *Buffer, int32_t BufferSize)
{
    ProcessBuffer(
        *this, static_cast<bool>(FHooks.DecryptBlock), Data, Buffer, BufferSize,
        [&](uint8_t *Block) { DecryptBlock(Data, Block); },
        [](const TBlowfishState &State, void *B, size_t S) { BlowfishDecryptBuffer(State, B, S); });
}

// ---- Compression

namespace
{

// Sizes elsewhere in the engine interface are int32_t, so inflated data may not grow past that
// range.
constexpr size_t MaxOutput = static_cast<size_t>(std::numeric_limits<int32_t>::max());

bool ZlibCompress(const void *In, int32_t InBytes, uint8_t Level, std::vector<uint8_t> &Out)
{
    // zlib's explicit levels run from 0 to 9; anything higher is refused before memory is
    // allocated.
    if (InBytes < 0 || Level > 9)
        return false;
    // compressBound gives the worst-case size, so one call suffices. Size goes in as the capacity
    // and comes back as the length used, to which the vector is then trimmed.
    uLongf Size = compressBound(static_cast<uLong>(InBytes));
    Out.resize(Size);
    if (compress2(Out.data(), &Size, static_cast<const Bytef *>(In), static_cast<uLong>(InBytes),
                  Level) != Z_OK)
        return false;
    Out.resize(Size);
    return true;
}

bool ZlibDecompress(const void *In, int32_t InBytes, std::vector<uint8_t> &Out)
{
    if (InBytes < 0)
        return false;
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK)
        return false;
    Stream.next_in = const_cast<Bytef *>(static_cast<const Bytef *>(In));
    Stream.avail_in = static_cast<uInt>(InBytes);
    Out.clear();
    int Result = Z_OK;
    while (Result == Z_OK) {
        const size_t Used = Out.size();
        // Each pass adds twice the input size, but at least 4096 bytes: 1000 input bytes give
        // steps of 4096, 10000 give steps of 20000.
        const size_t Grow = std::max<size_t>(static_cast<size_t>(InBytes) * 2, 4096);
        if (Used + Grow > MaxOutput) {
            Result = Z_MEM_ERROR;
            break;
        }
        Out.resize(Used + Grow);
        // The pointer is taken afresh after the resize, which may have moved the buffer.
        Stream.next_out = Out.data() + Used;
        Stream.avail_out = static_cast<uInt>(Grow);
        Result = inflate(&Stream, Z_NO_FLUSH);
        // Dropping the unused tail makes Out.size() the number of bytes produced, so the next pass
        // continues directly behind them.
        Out.resize(Used + Grow - Stream.avail_out);
        // With no input left, a buffer error means that the stream breaks off early. With input
        // remaining it only means a lack of room, and the loop goes on with a larger buffer.
        if (Result == Z_BUF_ERROR && Stream.avail_in == 0)
            break;
        if (Result == Z_BUF_ERROR)
            Result = Z_OK;
    }
    inflateEnd(&Stream);
    // Only a stream that ended and used up its input is good.
    return Result == Z_STREAM_END && Stream.avail_in == 0;
}

} // namespace

std::vector<uint8_t> TDataEngine::Compress(const void *InBuffer, int32_t InBytes, uint8_t Level)
{
    std::vector<uint8_t> Out;
    bool Done = false;
    try {
        if (FHooks.Compress) {
            FHooks.Compress.Callback(FHooks.Compress.Client, InBuffer, InBytes, Level, Out);
            // A callback that returns normally counts as successful; its output is not examined.
            Done = true;
        } else {
            Done = ZlibCompress(InBuffer, InBytes, Level, Out);
        }
    } catch (...) {
        Done = false;
    }
    // Raised outside the try block, so the engine error is not caught by the handler above.
    // Whatever exception a callback threw, the caller sees ARCA_COMPRESS.
    if (!Done)
        RaiseError(ARCA_COMPRESS);
    return Out;
}

std::vector<uint8_t> TDataEngine::Decompress(const void *InBuffer, int32_t InBytes)
{
    std::vector<uint8_t> Out;
    bool Done = false;
    try {
        if (FHooks.Decompress) {
            FHooks.Decompress.Callback(FHooks.Decompress.Client, InBuffer, InBytes, Out);
            Done = true;
        } else {
            Done = ZlibDecompress(InBuffer, InBytes, Out);
        }
    } catch (...) {
        Done = false;
    }
    // Damaged input, trailing bytes, an oversized result and a throwing callback all end in this
    // one code, and partial output is discarded.
    if (!Done)
        RaiseError(ARCA_UNCOMPRESS);
    return Out;
}

// ---- Full-text input

std::string TDataEngine::TextIndexFilter(const std::string &TableName, const std::string &FieldName,
                                         const std::string &Text)
{
    if (!FHooks.TextIndexFilter)
        return Text;
    // The callback edits a copy, so one that throws halfway leaves the original text to be
    // indexed.
    std::string Filtered = Text;
    try {
        FHooks.TextIndexFilter.Callback(FHooks.TextIndexFilter.Client, TableName, FieldName,
                                        Filtered);
    } catch (...) {
        return Text;
    }
    return Filtered;
}

bool TDataEngine::TextIndexTokenFilter(const std::string &TableName, const std::string &FieldName,
                                       const std::string &TextIndexToken)
{
    if (!FHooks.TextIndexTokenFilter)
        return true;
    bool Include = true;
    try {
        FHooks.TextIndexTokenFilter.Callback(FHooks.TextIndexTokenFilter.Client, TableName,
                                             FieldName, TextIndexToken, Include);
    } catch (...) {
        // A failing filter keeps the word, even if it had already set Include to false.
        return true;
    }
    return Include;
}

// Splits text into words in one pass. For "AB CD AB", with letters included and the blank as
// separator, Occurrences stores AB with 2 and CD with 1; otherwise words are added with their
// starting offsets 0, 3 and 6. Case is not changed and stop words are not removed here.
void TDataEngine::BuildWordList(const std::string &TableName, const std::string &FieldName,
                                const char *WordBuffer, int32_t WordBufferSize, TWordList &WordList,
                                const TCharSet &SpaceChars, const TCharSet &IncludeChars,
                                bool Occurrences, bool PartialWords)
{
    WordList.Clear();
    std::string Word;
    int32_t WordStart = 0;
    auto Finish = [&] {
        if (Word.empty())
            return;
        if (TextIndexTokenFilter(TableName, FieldName, Word)) {
            if (Occurrences) {
                int Index = 0;
                if (WordList.Find(Word, Index))
                    WordList.SetObject(Index,
                                       std::min<intptr_t>(WordList.Objects(Index) + 1, 65535));
                else
                    WordList.Add(Word, 1);
            } else {
                WordList.Add(Word, WordStart);
            }
        }
        Word.clear();
    };
    for (int32_t Pos = 0; Pos < WordBufferSize; ++Pos) {
        // The unsigned cast keeps bytes above 127 from becoming negative values.
        const auto C = static_cast<uint8_t>(WordBuffer[Pos]);
        // For partial words an asterisk is part of the word, although the default separators
        // contain it.
        const bool Star = PartialWords && C == '*';
        // Separators are tested first, so a character in both sets ends the word.
        if (SpaceChars.Contains(C) && !Star) {
            Finish();
            continue;
        }
        // A character in neither set is dropped without ending the word, so its neighbours join
        // up. Characters beyond MaxWordLength are dropped too, and the shortened word is kept.
        if ((IncludeChars.Contains(C) || Star) && Word.size() < MaxWordLength) {
            if (Word.empty())
                WordStart = Pos;
            Word += static_cast<char>(C);
        }
    }
    // The last word has no separator behind it and would otherwise be lost.
    Finish();
}

TCharSet TDataEngine::GetDefaultTextIndexSpaceChars()
{
    TCharSet Set;
    // Zero is left out, and the default include set starts at 33, so with the defaults a zero byte
    // between A and B yields the single word AB.
    for (int C = 1; C <= 32; ++C)
        Set.Include(static_cast<uint8_t>(C));
    for (const char C : std::string("*+,-./:;<=>\\`"))
        Set.Include(static_cast<uint8_t>(C));
    return Set;
}

TCharSet TDataEngine::GetDefaultTextIndexIncludeChars()
{
    TCharSet Set;
    for (int C = 33; C <= 255; ++C)
        if (IsIdentChar(static_cast<char>(C)))
            Set.Include(static_cast<uint8_t>(C));
    return Set;
}

void TDataEngine::GetDefaultTextIndexParams(std::vector<std::string> &StopWordsList,
                                            TCharSet &TextSpaceChars, TCharSet &TextIncludeChars)
{
    // Words are appended to what the list already holds, while both character sets are replaced.
    // Two calls on an empty list leave 44 entries.
    StopWordsList.reserve(StopWordsList.size() + 22);
    for (const char *Word : DefaultStopWords)
        StopWordsList.emplace_back(Word);
    TextSpaceChars = GetDefaultTextIndexSpaceChars();
    TextIncludeChars = GetDefaultTextIndexIncludeChars();
}

// ---- Custom functions

void TDataEngine::LoadCustomFunctions()
{
    // Cleared before the callback runs, so if it throws no functions remain. Pointers obtained
    // from the lookup methods must not be kept across a reload.
    FFunctions.clear();
    if (!FHooks.GetFunctions)
        return;
    TFunctionDefinitions Loaded;
    FHooks.GetFunctions.Callback(FHooks.GetFunctions.Client, Loaded);
    // The limit is applied before empty entries are removed, so these use up places within it.
    if (Loaded.size() > MaxFunctionDefinitions)
        Loaded.resize(MaxFunctionDefinitions);
    // The lookup by name dereferences entries unchecked, so empty ones have to go. Later
    // definitions move up, which changes their positions.
    std::erase_if(Loaded, [](const auto &Definition) { return !Definition; });
    FFunctions = std::move(Loaded);
}

const TFunctionDefinition *TDataEngine::GetFunctionDefinitionByPos(int FunctionIndex) const
{
    // Positions count from 1: with three functions, 1 to 3 map to elements 0 to 2, and 0 or 4
    // gives nullptr.
    if (FunctionIndex < 1 || static_cast<size_t>(FunctionIndex) > FFunctions.size())
        return nullptr;
    return FFunctions[static_cast<size_t>(FunctionIndex - 1)].get();
}

const TFunctionDefinition *TDataEngine::GetFunctionDefinitionByName(const std::string &Name) const
{
    // Searches in load order, so the first of several equal names wins.
    for (const auto &Definition : FFunctions)
        if (CompareTextAnsi(Definition->FunctionName, Name) == 0)
            return Definition.get();
    return nullptr;
}

void TDataEngine::CustomFunction(const std::string &FunctionName, uint16_t InParamCount,
                                 const void *InParamDefinitions, const void *InRecordBuffer,
                                 uint8_t ResultDataType, uint8_t ResultSubType, int32_t &ResultSize,
                                 std::vector<uint8_t> &ResultBuffer)
{
    // Without a callback the result stays empty and ResultSize keeps the caller's value.
    ResultBuffer.clear();
    if (FHooks.Function)
        FHooks.Function.Callback(FHooks.Function.Client, FunctionName, InParamCount,
                                 InParamDefinitions, InRecordBuffer, ResultDataType, ResultSubType,
                                 ResultSize, ResultBuffer);
}

// ---- Notifications

void TDataEngine::SetInsideEngineMarker(TInsideEngineGetter Getter, TInsideEngineSetter Setter)
{
    // Marking takes both functions; if either is null, callbacks run without the mark.
    FInsideEngineGetter = Getter;
    FInsideEngineSetter = Setter;
}

// Marks the session as inside the engine while a callback runs. In nested calls the outer one
// finds false and sets true; the inner one finds true and leaves it, so only the outer one clears
// it. Without a session the call simply runs unmarked.
template <class TCall> void TDataEngine::CallInsideEngine(TDataSession *Session, TCall Call)
{
    const bool CanMark = Session && FInsideEngineGetter && FInsideEngineSetter;
    const bool WasInside = CanMark && FInsideEngineGetter(Session);
    if (CanMark)
        FInsideEngineSetter(Session, true);
    try {
        Call();
    } catch (...) {
        // The mark is cleared on the exception path as well; otherwise the session would still
        // count as inside the engine after a failed callback.
        if (CanMark && !WasInside)
            FInsideEngineSetter(Session, false);
        throw;
    }
    if (CanMark && !WasInside)
        FInsideEngineSetter(Session, false);
}

void TDataEngine::Trigger(uint8_t TriggerType, TDataSession *DataSession,
                          TDataDirectory *DataDirectory, TDataCursor *DataCursor,
                          int32_t RecordNumber, void *RecordBuffer, void *OldRecordBuffer)
{
    // Leaves before the session is marked, so with no callback installed the session is not
    // touched.
    if (!FHooks.Trigger)
        return;
    CallInsideEngine(DataSession, [&] {
        FHooks.Trigger.Callback(FHooks.Trigger.Client, TriggerType, DataSession, DataDirectory,
                                DataCursor, RecordNumber, RecordBuffer, OldRecordBuffer);
    });
}

void TDataEngine::Error(uint8_t ErrorType, TDataSession *DataSession, TDataDirectory *DataDirectory,
                        TDataCursor *DataCursor, int32_t RecordNumber, void *RecordBuffer,
                        const std::exception_ptr &E, uint8_t &Response)
{
    // Without a callback Response keeps its incoming value, so the caller has to preset the answer
    // it wants by default.
    if (!FHooks.Error)
        return;
    CallInsideEngine(DataSession, [&] {
        FHooks.Error.Callback(FHooks.Error.Client, ErrorType, DataSession, DataDirectory,
                              DataCursor, RecordNumber, RecordBuffer, E, Response);
    });
}

void TDataEngine::TransactionTrigger(uint8_t TriggerType, TDataSession *DataSession,
                                     TDataDirectory *DataDirectory,
                                     const std::vector<std::string> *Tables)
{
    if (!FHooks.TransactionTrigger)
        return;
    // The table list is passed on as a pointer, so a null from the caller reaches the callback
    // unchanged.
    CallInsideEngine(DataSession, [&] {
        FHooks.TransactionTrigger.Callback(FHooks.TransactionTrigger.Client, TriggerType,
                                           DataSession, DataDirectory, Tables);
    });
}

void TDataEngine::SQLTrigger(TDataSession *DataSession, TDataDirectory *DataDirectory,
                             uint8_t StatementType, const std::string &SQL, double ExecutionTime,
                             int32_t RowsAffected)
{
    if (!FHooks.SQLTrigger)
        return;
    // An exception from this callback reaches the caller too, so a handler that merely observes
    // statements can still make the calling operation fail.
    CallInsideEngine(DataSession, [&] {
        FHooks.SQLTrigger.Callback(FHooks.SQLTrigger.Client, DataSession, DataDirectory,
                                   StatementType, SQL, ExecutionTime, RowsAffected);
    });
}

} // namespace storage
