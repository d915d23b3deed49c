#pragma once
// A node of an expression tree: syntax node after parsing, typed node after
// verification, value cell during evaluation. Every node owns its children,
// so a tree has one owner and goes with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/storage/engine_hooks.h"

namespace cursor
{

// The ordinals are stored in nodes: the order is fixed.
enum TExpTokenType : uint8_t {
    etNULL,
    etUNARY,
    etBINARY,
    etCOMPARE,
    etEXTBINARY,
    etFIELD,
    etCONST,
    etTUPLE,
    etFUNC,
};

enum TExpOperator : uint8_t {
    eoNOTDEFINED,
    eoISBLANK,
    eoNOTBLANK,
    eoEQ,
    eoNE,
    eoGT,
    eoLT,
    eoGE,
    eoLE,
    eoNOT,
    eoAND,
    eoOR,
    eoTUPLE,
    eoFIELD,
    eoCONST,
    eoMINUS,
    eoPLUS,
    eoADD,
    eoSUB,
    eoMUL,
    eoDIV,
    eoSUM,
    eoRUNSUM,
    eoCOUNT,
    eoMIN,
    eoMAX,
    eoAVG,
    eoSTDDEV,
    eoLIKE,
    eoIN,
    eoSUBIN,
    eoUPPER,
    eoLOWER,
    eoBETWEEN,
    eoNOTBETWEEN,
    eoNOTLIKE,
    eoNOTIN,
    eoNOTSUBIN,
    eoSUBSTRING,
    eoREPLACE,
    eoPOS,
    eoOCCURS,
    eoTRIMLEADING,
    eoTRIMTRAILING,
    eoTRIMBOTH,
    eoLENGTH,
    eoLEFT,
    eoRIGHT,
    eoREPEAT,
    eoCONCAT,
    eoCAST,
    eoEXTRACTYEAR,
    eoEXTRACTMONTH,
    eoEXTRACTWEEK,
    eoEXTRACTDAY,
    eoEXTRACTDAYOFWEEK,
    eoEXTRACTDAYOFYEAR,
    eoEXTRACTHOUR,
    eoEXTRACTMINUTE,
    eoEXTRACTSECOND,
    eoEXTRACTMSECOND,
    eoMSECSYEARS,
    eoMSECSDAYS,
    eoMSECSHOURS,
    eoMSECSMINS,
    eoMSECSSECS,
    eoMSECSMSECS,
    eoIF,
    eoCOALESCE,
    eoIFNULL,
    eoABS,
    eoROUND,
    eoMOD,
    eoACOS,
    eoASIN,
    eoATAN,
    eoATAN2,
    eoCEILING,
    eoCOS,
    eoCOT,
    eoDEGREES,
    eoEXP,
    eoFLOOR,
    eoLOG,
    eoLOG10,
    eoPI,
    eoPOWER,
    eoRADIANS,
    eoRAND,
    eoSIGN,
    eoSIN,
    eoSQRT,
    eoTAN,
    eoTRUNCATE,
    eoTEXTSEARCH,
    eoTEXTOCCURS,
    eoLASTAUTOINC,
    eoIDENTCURRENT,
    eoCUSTOMFUNC,
    eoCURDATE,
    eoCURTIME,
    eoCURTIMESTAMP,
    eoCURGUID,
    eoSUBEXISTS,
    eoNOTSUBEXISTS,
    eoNULLIF,
    eoCASE,
    eoCASEOPTION,
    eoCASERESULT,
    eoLIST,
};
static_assert(eoLIST == 109);

enum TOptimizeLevel : uint8_t { olNone, olPartial, olFull };

class TExpToken
{
public:
    // Values up to this size share one buffer of this capacity.
    static constexpr int32_t SmallValueCapacity = 1024;

    TExpToken();
    TExpToken(const TExpToken &) = delete;
    TExpToken &operator=(const TExpToken &) = delete;
    ~TExpToken();

    // The node's own fields, its value included; not its children, its
    // parent link, its position nor its cached function definition.
    void Copy(const TExpToken &Source);
    // The value with its NULL and invalid marks, type, sub-type, size and
    // decimals.
    void CopyValue(const TExpToken &Source);
    // A copy of the whole tree below and including this node; the parent
    // links of the copy point into the copy.
    std::unique_ptr<TExpToken> DeepCopy() const;

    int32_t ValueBufferSize() const { return static_cast<int32_t>(FValue.size()); }
    // 1..1024 gives exactly 1024 bytes, more grows and never shrinks, 0
    // frees; new bytes are zero.
    void SetValueBufferSize(int32_t Size);
    uint8_t *Value() { return FValue.data(); }
    const uint8_t *Value() const { return FValue.data(); }
    int32_t DataSize() const { return FDataSize; }
    void SetDataSize(int32_t Size);

    // Children. The node owns them; setting one replaces (and frees) the
    // previous, taking one out hands it over.
    TExpToken *LeftExpToken() const { return FLeft.get(); }
    TExpToken *RightExpToken() const { return FRight.get(); }
    void SetLeftExpToken(std::unique_ptr<TExpToken> Token);
    void SetRightExpToken(std::unique_ptr<TExpToken> Token);
    std::unique_ptr<TExpToken> TakeLeftExpToken();
    std::unique_ptr<TExpToken> TakeRightExpToken();
    int32_t ArgumentCount() const { return static_cast<int32_t>(FArguments.size()); }
    // Nil beyond the list.
    TExpToken *GetArgumentExpToken(int32_t Index) const;
    // Grows the list with nil entries when needed.
    void SetArgumentExpToken(int32_t Index, std::unique_ptr<TExpToken> Token);
    void AddArgumentExpToken(std::unique_ptr<TExpToken> Token);
    void InsertArgumentExpToken(int32_t Index, std::unique_ptr<TExpToken> Token);
    // Hands the whole argument list over, leaving it empty.
    std::vector<std::unique_ptr<TExpToken>> TakeArguments();
    // The number of nodes on the longest path down from this one.
    int32_t Height() const { return FHeight; }

    // The value as a custom function's parameter record stores it: a string
    // longer than 512 characters travels as a MEMO BLOB (length, address).
    uint8_t StorageDataType() const;
    uint8_t StorageSubType() const;
    int32_t StorageDataSize() const;
    void CopyStorageValue(uint8_t *Dest) const;

    bool IsCaseFunction() const;
    bool IsCaseFunctionOfField() const;
    bool IsTextSearchFunction() const;

    // Typed access to the value buffer (little-endian, record-buffer form).
    std::string AsString() const;
    void SetString(const std::string &Text);
    int16_t AsInt16() const;
    int32_t AsInt32() const;
    int64_t AsInt64() const;
    double AsFloat() const;
    void SetInt16(int16_t Number);
    void SetInt32(int32_t Number);
    void SetInt64(int64_t Number);
    void SetFloat(double Number);

    std::string TokenLiteral;
    TExpTokenType TokenType = etNULL;
    TExpOperator TokenOperator = eoNOTDEFINED;
    TOptimizeLevel OptimizeLevel = olNone;
    int32_t OptimizeCount = 0;
    int64_t OptimizeCost = 0;
    int32_t Level = 0;
    std::string FieldName;
    uint16_t FieldNumber = 0;
    std::string SourceAlias;
    void *DataSource = nullptr;
    void *SourceObject = nullptr;
    bool IsNull = false;
    bool InvalidValue = false;
    int32_t PartialLength = 0;
    bool CaseInsensitive = false;
    bool Descending = false;
    uint8_t DataType = 0;
    uint8_t SubType = 0;
    uint8_t DataDecimals = 0;
    int32_t Line = 0;
    int32_t Column = 0;
    TExpToken *UpperExpToken = nullptr;
    const storage::TFunctionDefinition *FunctionDefinition = nullptr;

private:
    void ChildChanged();
    void UpdateHeight();

    std::vector<uint8_t> FValue;
    int32_t FDataSize = 0;
    int32_t FHeight = 1;
    std::unique_ptr<TExpToken> FLeft;
    std::unique_ptr<TExpToken> FRight;
    std::vector<std::unique_ptr<TExpToken>> FArguments;
};

using TExpTokenPtr = std::unique_ptr<TExpToken>;

} // namespace cursor
