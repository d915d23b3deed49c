/*
 * Keeps one expression node's value in a byte buffer and owns the node's operands and arguments,
 * so freeing the root frees the whole tree. The typed setters size the buffer through SetDataSize
 * and then write little-endian bytes, which the getters read back. Methods that attach or detach a
 * child also maintain its UpperExpToken link and this node's cached height. The storage methods
 * describe the same value as a custom function's parameter record needs it, turning long strings
 * into BLOB references.
 */
#include "tables/cursor/expressions/exp_token.h"

#include "base/little_endian.h"
#include "tables/storage/file_headers.h"

#include <algorithm>
#include <cstring>

namespace cursor
{

namespace
{

// Strings longer than this travel to a custom function as MEMO BLOBs.
constexpr int32_t LongestInlineString = 512;
// A BLOB travels as its 32-bit length and the address of its bytes.
constexpr int32_t BlobReferenceSize = 4 + static_cast<int32_t>(sizeof(uintptr_t));

// A buffer shorter than T, such as one freed by SetValueBufferSize(0), reads as zero instead of
// being read past its end.
template <class T> T Read(const std::vector<uint8_t> &Bytes, T (*Get)(const uint8_t *))
{
    return Bytes.size() >= sizeof(T) ? Get(Bytes.data()) : T{};
}

} // namespace

TExpToken::TExpToken()
{
    // 513 falls in the small range, so this allocates 1024 zeroed bytes while FDataSize stays 0.
    SetValueBufferSize(513);
}

TExpToken::~TExpToken() = default;

// Existing bytes survive a resize up to the new size. A buffer of 2000 bytes stays as it is for a
// request of 1500 and is cut to 1024 for a request of 10.
void TExpToken::SetValueBufferSize(int32_t Size)
{
    if (Size <= 0) {
        FValue.clear();
        // clear() alone would keep the capacity allocated.
        FValue.shrink_to_fit();
    } else if (Size <= SmallValueCapacity) {
        FValue.resize(SmallValueCapacity);
        FValue.shrink_to_fit();
    } else if (Size > ValueBufferSize()) {
        FValue.resize(static_cast<size_t>(Size));
    }
}

// An unchanged size leaves the buffer alone, so writing the same type repeatedly costs no
// resizing. Old bytes are not cleared here.
void TExpToken::SetDataSize(int32_t Size)
{
    if (Size != FDataSize)
        SetValueBufferSize(Size);
    FDataSize = Size;
}

void TExpToken::CopyValue(const TExpToken &Source)
{
    // The buffer and FDataSize have to be copied together, because SetDataSize takes an equal size
    // to mean that the buffer already fits.
    FValue = Source.FValue;
    IsNull = Source.IsNull;
    InvalidValue = Source.InvalidValue;
    DataType = Source.DataType;
    SubType = Source.SubType;
    FDataSize = Source.FDataSize;
    DataDecimals = Source.DataDecimals;
}

// FHeight is left out because it describes the target's own children. DataSource and SourceObject
// are copied as bare pointers, so both nodes refer to the same objects.
void TExpToken::Copy(const TExpToken &Source)
{
    TokenLiteral = Source.TokenLiteral;
    TokenType = Source.TokenType;
    TokenOperator = Source.TokenOperator;
    OptimizeLevel = Source.OptimizeLevel;
    OptimizeCount = Source.OptimizeCount;
    OptimizeCost = Source.OptimizeCost;
    Level = Source.Level;
    FieldName = Source.FieldName;
    FieldNumber = Source.FieldNumber;
    SourceAlias = Source.SourceAlias;
    DataSource = Source.DataSource;
    SourceObject = Source.SourceObject;
    CopyValue(Source);
    PartialLength = Source.PartialLength;
    CaseInsensitive = Source.CaseInsensitive;
    Descending = Source.Descending;
}

std::unique_ptr<TExpToken> TExpToken::DeepCopy() const
{
    auto Result = std::make_unique<TExpToken>();
    Result->Copy(*this);
    // Copy leaves the position out, so it is set here. FunctionDefinition stays null in the copy.
    Result->Line = Line;
    Result->Column = Column;
    if (FLeft)
        Result->SetLeftExpToken(FLeft->DeepCopy());
    if (FRight)
        Result->SetRightExpToken(FRight->DeepCopy());
    // Empty slots are written too, so that the copy keeps the argument count and positions even
    // when the last slot is null.
    for (int32_t i = 0; i < ArgumentCount(); ++i)
        if (const TExpToken *Argument = FArguments[static_cast<size_t>(i)].get())
            Result->SetArgumentExpToken(i, Argument->DeepCopy());
        else
            Result->SetArgumentExpToken(i, nullptr);
    return Result;
}

// Works from the children's cached heights and changes this node only. A subtree should therefore
// be complete before it is attached, since its parent is not told of later changes.
void TExpToken::UpdateHeight()
{
    // A chain of one operator (a OR b OR c ...) is flat: a link stands as
    // high as the one before it, not above it.
    const bool ChainLink = FLeft && TokenType == etBINARY &&
                           (TokenOperator == eoOR || TokenOperator == eoAND) &&
                           FLeft->TokenType == TokenType && FLeft->TokenOperator == TokenOperator;
    // For (a OR b) OR c the left link has height 2 and counts as 1, so the result is 2 again. Only
    // the left side is flattened: a OR (b OR c) has height 3.
    int32_t Deepest = 0;
    if (FLeft)
        Deepest = ChainLink ? FLeft->FHeight - 1 : FLeft->FHeight;
    if (FRight)
        Deepest = std::max(Deepest, FRight->FHeight);
    for (const auto &Argument : FArguments)
        if (Argument)
            Deepest = std::max(Deepest, Argument->FHeight);
    FHeight = Deepest + 1;
}

void TExpToken::ChildChanged()
{
    for (TExpToken *Child : {FLeft.get(), FRight.get()})
        if (Child)
            Child->UpperExpToken = this;
    for (const auto &Argument : FArguments)
        if (Argument)
            Argument->UpperExpToken = this;
    UpdateHeight();
}

void TExpToken::SetLeftExpToken(std::unique_ptr<TExpToken> Token)
{
    FLeft = std::move(Token);
    ChildChanged();
}

void TExpToken::SetRightExpToken(std::unique_ptr<TExpToken> Token)
{
    FRight = std::move(Token);
    ChildChanged();
}

// The parent link is cleared so that the detached subtree doesn't point at a node it may outlive.
std::unique_ptr<TExpToken> TExpToken::TakeLeftExpToken()
{
    auto Token = std::move(FLeft);
    if (Token)
        Token->UpperExpToken = nullptr;
    UpdateHeight();
    return Token;
}

std::unique_ptr<TExpToken> TExpToken::TakeRightExpToken()
{
    auto Token = std::move(FRight);
    if (Token)
        Token->UpperExpToken = nullptr;
    UpdateHeight();
    return Token;
}

TExpToken *TExpToken::GetArgumentExpToken(int32_t Index) const
{
    if (Index < 0 || Index >= ArgumentCount())
        return nullptr;
    return FArguments[static_cast<size_t>(Index)].get();
}

// A negative index drops the token, which is destroyed with the parameter. Index 3 in a list of
// one grows it to four, with slots 1 and 2 null.
void TExpToken::SetArgumentExpToken(int32_t Index, std::unique_ptr<TExpToken> Token)
{
    if (Index < 0)
        return;
    if (Index >= ArgumentCount())
        FArguments.resize(static_cast<size_t>(Index) + 1);
    FArguments[static_cast<size_t>(Index)] = std::move(Token);
    ChildChanged();
}

void TExpToken::AddArgumentExpToken(std::unique_ptr<TExpToken> Token)
{
    // Only the new argument is linked and measured: a list of many items
    // (an IN list) is built in time linear in its length.
    if (Token) {
        Token->UpperExpToken = this;
        // Taking the maximum is enough, since adding a child can't lower the height.
        FHeight = std::max(FHeight, Token->FHeight + 1);
    }
    FArguments.push_back(std::move(Token));
}

void TExpToken::InsertArgumentExpToken(int32_t Index, std::unique_ptr<TExpToken> Token)
{
    // A negative index inserts at the front, one past the end appends.
    Index = std::clamp(Index, 0, ArgumentCount());
    FArguments.insert(FArguments.begin() + Index, std::move(Token));
    ChildChanged();
}

std::vector<std::unique_ptr<TExpToken>> TExpToken::TakeArguments()
{
    auto Arguments = std::move(FArguments);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before
    // UpdateHeight reads it.
    FArguments.clear();
    for (const auto &Argument : Arguments)
        if (Argument)
            Argument->UpperExpToken = nullptr;
    UpdateHeight();
    return Arguments;
}

// FDataSize counts the terminating zero: 512 characters give 513 and stay a string, 513 characters
// give 514 and become a BLOB.
uint8_t TExpToken::StorageDataType() const
{
    if (DataType == storage::ftString && FDataSize - 1 > LongestInlineString)
        return storage::ftBlob;
    return DataType;
}

// Uses the same test as StorageDataType, so that type and sub-type switch together.
uint8_t TExpToken::StorageSubType() const
{
    if (DataType == storage::ftString && FDataSize - 1 > LongestInlineString)
        return storage::fstMemo;
    return SubType;
}

int32_t TExpToken::StorageDataSize() const
{
    return StorageDataType() == storage::ftBlob ? BlobReferenceSize : FDataSize;
}

// Dest needs room for StorageDataSize() bytes. In the BLOB form it receives an address inside this
// node's buffer, which is valid only until that buffer is resized or the node is destroyed.
void TExpToken::CopyStorageValue(uint8_t *Dest) const
{
    if (StorageDataType() != storage::ftBlob) {
        std::memcpy(Dest, FValue.data(),
                    static_cast<size_t>(std::clamp(FDataSize, 0, ValueBufferSize())));
        return;
    }
    // Both a MEMO value and a long string end with their terminating zero.
    const bool Terminated = DataType == storage::ftString || SubType == storage::fstMemo;
    // A string of 600 characters has a data size of 601 and is announced as 600.
    base::putI32(Dest, Terminated ? FDataSize - 1 : FDataSize);
    const auto Address = reinterpret_cast<uintptr_t>(FValue.data());
    std::memcpy(Dest + 4, &Address, sizeof Address);
}

bool TExpToken::IsCaseFunction() const
{
    return TokenType == etFUNC && (TokenOperator == eoUPPER || TokenOperator == eoLOWER);
}

bool TExpToken::IsCaseFunctionOfField() const
{
    return IsCaseFunction() && ArgumentCount() == 1 && GetArgumentExpToken(0) &&
           GetArgumentExpToken(0)->TokenType == etFIELD;
}

bool TExpToken::IsTextSearchFunction() const
{
    return TokenType == etFUNC && TokenOperator == eoTEXTSEARCH;
}

// Stops at the first zero byte or at the end of the buffer, whichever comes first; FDataSize is
// not consulted.
std::string TExpToken::AsString() const
{
    if (FValue.empty())
        return {};
    const auto *Begin = reinterpret_cast<const char *>(FValue.data());
    return std::string(Begin, strnlen(Begin, FValue.size()));
}

void TExpToken::SetString(const std::string &Text)
{
    SetDataSize(static_cast<int32_t>(Text.size()) + 1);
    std::memcpy(FValue.data(), Text.c_str(), Text.size() + 1);
}

int16_t TExpToken::AsInt16() const
{
    return Read<int16_t>(FValue, base::getI16);
}

int32_t TExpToken::AsInt32() const
{
    return Read<int32_t>(FValue, base::getI32);
}

int64_t TExpToken::AsInt64() const
{
    return Read<int64_t>(FValue, base::getI64);
}

double TExpToken::AsFloat() const
{
    return Read<double>(FValue, base::getF64);
}

// The numeric setters change size and bytes only. DataType and IsNull remain the caller's to set.
void TExpToken::SetInt16(int16_t Number)
{
    SetDataSize(2);
    base::putI16(FValue.data(), Number);
}

void TExpToken::SetInt32(int32_t Number)
{
    SetDataSize(4);
    base::putI32(FValue.data(), Number);
}

void TExpToken::SetInt64(int64_t Number)
{
    SetDataSize(8);
    base::putI64(FValue.data(), Number);
}

void TExpToken::SetFloat(double Number)
{
    SetDataSize(8);
    base::putF64(FValue.data(), Number);
}

} // namespace cursor
