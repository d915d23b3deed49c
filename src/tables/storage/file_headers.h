#pragma once
// The fixed records of the table files, decoded into plain values and
// encoded back field by field. Sizes and offsets are those of the files;
// nothing here checks values against each other, that is the files' job.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tables/storage/crypto/md5.h"

namespace storage
{

constexpr int CurrentVersionNum = 6;

// Length-prefixed 8-bit text of at most MaxLength characters: a length byte
// then MaxLength bytes of which only the first "length" count. A length byte
// above MaxLength (a damaged file) reads as MaxLength.
std::string GetShortString(const uint8_t *p, int MaxLength);
void PutShortString(uint8_t *p, const std::string &Value, int MaxLength);

struct TDataHeader {
    static constexpr int Size = 512;

    int32_t UpdateStamp = 0;
    uint8_t VersionNum = 0;
    TMD5Digest FileSignature{};
    int32_t NextFreeRecord = 0;
    int32_t NextEndingRecord = 0;
    int32_t LastRecordID = 0;
    int32_t LastAutoIncID = 0;
    int32_t RecordCount = 0;
    uint16_t RecordLength = 0;
    uint16_t FieldCount = 0;
    uint16_t BlobFieldCount = 0;
    int32_t BlobBlockSize = 0;
    int32_t LastBlobSignature = 0;
    int32_t IndexPageSize = 0;
    double LastUpdated = 0; // day count from 1899-12-30 minus 693,594
    std::string Description;
    bool Encrypted = false;
    TMD5Digest Digest{};
    int32_t LocaleID = 0;
    uint16_t UserMajorVersion = 0;
    uint16_t UserMinorVersion = 0;
    bool IsDirty = false;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

// Data types of the fields.
enum TFieldDataType : uint8_t {
    ftString = 1,
    ftDate = 2,
    ftBlob = 3,
    ftBoolean = 4,
    ftSmallInt = 5,
    ftInteger = 6,
    ftFloat = 7,
    ftBcd = 8,
    ftBytes = 9,
    ftTime = 10,
    ftTimeStamp = 11,
    ftWord = 12,
    ftVarBytes = 15,
    ftLargeInt = 18,
};

// Sub-types of the fields.
enum TFieldSubType : uint8_t {
    fstNone = 0,
    fstMemo = 22,
    fstGraphic = 26,
    fstAutoInc = 29,
    fstFixedChar = 31,
    fstWideChar = 32,
    fstGuid = 50,
    fstMoney = 21,
    fstRecordHash = 100,
};

struct TFieldDefinition {
    static constexpr int Size = 768;

    int16_t FieldNum = 0;
    std::string FieldName;
    std::string Description;
    uint8_t DataType = 0;
    uint8_t SubType = 0;
    uint16_t Length = 0;
    uint8_t Decimals = 0;
    uint16_t DataSize = 0;
    uint8_t DataDecimals = 0;
    uint16_t Offset = 0;
    bool Required = false;
    uint8_t CharCase = 0;
    std::string Minimum;
    std::string Maximum;
    std::string Default;
    uint8_t Compression = 0;
    bool Hidden = false;
    // Only in memory: the columns of a result-set field.
    bool ExpressionField = false;
    std::shared_ptr<const void> ExpressionTokens;
    std::string FieldOrigin;
    int16_t OriginFieldNum = 0;
    int16_t FieldPos = 0;
    std::string FieldDatabaseOrigin;

    // Only the stored columns; the memory-only ones keep their values.
    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

struct TIndexHeader {
    static constexpr int Size = 512;
    static constexpr int SlotCount = 32;

    int32_t UpdateStamp = 0;
    uint8_t VersionNum = 0;
    TMD5Digest FileSignature{};
    int32_t NextFreePage = 0;
    int32_t NextEndingPage = 0;
    uint8_t IndexCount = 0;
    std::array<int32_t, SlotCount> RootPages{};
    std::array<int32_t, SlotCount> DataRootPages{};
    bool IsDirty = false;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

struct TIndexDefinition {
    static constexpr int Size = 768;
    static constexpr int MaxKeyFields = 128;

    std::string IndexName;
    uint16_t KeySize = 0;
    uint8_t KeyForeign = 0;
    uint8_t KeyForeignRule = 0;
    std::string KeyForeignTable;
    bool KeyDescending = false;
    bool KeyCaseInsensitive = false;
    bool KeyUnique = false;
    uint8_t KeyCompressionType = 0;
    uint8_t KeyFieldCount = 0;
    std::array<bool, MaxKeyFields> KeyDescendingFields{};
    std::array<int16_t, MaxKeyFields> KeyFields{};
    bool NoKeyStatistics = false;
    bool IndexChanged = false;
    bool RemoveIndex = false;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

struct TBlobHeader {
    static constexpr int Size = 512;

    int32_t UpdateStamp = 0;
    uint8_t VersionNum = 0;
    TMD5Digest FileSignature{};
    int32_t NextFreeBlock = 0;
    int32_t NextEndingBlock = 0;
    bool IsDirty = false;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

struct TPageHeader {
    static constexpr int Size = 13;

    uint8_t PageType = 0;
    uint16_t NumberOfKeys = 0;
    int32_t LeftNumber = 0;
    int32_t RightNumber = 0;
    uint16_t CompressedSize = 0;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

struct TBlockHeader {
    static constexpr int Size = 18;

    int32_t PrevNumber = 0;
    int32_t NextNumber = 0;
    uint16_t Length = 0;
    int32_t Signature = 0;
    int32_t TotalLength = 0;

    void Decode(const uint8_t *p);
    void Encode(uint8_t *p) const;
};

} // namespace storage
