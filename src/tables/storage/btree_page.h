#pragma once
// One page of an index file's B-trees. In memory the keys sit in fixed-size
// slots (key bytes, number, lower-key count, duplicate and trailing counts),
// so the tree code reaches key n by arithmetic; on disk they are packed
// after a 13-byte header, leaf pages optionally compressed. A page read from
// an uncompressed image keeps the image's shorter slots (the leading bytes of
// the full ones) until it is first changed: most pages read are only
// searched, and copying each key into its full slot was most of a lookup.

#include "tables/storage/buffer.h"
#include "tables/storage/file_headers.h"

namespace storage
{

class TIndexFile;

enum TPageType : uint8_t {
    ptRootBranch = 0,
    ptBranch = 1,
    ptLeaf = 2,
    ptRootLeaf = 3,
    ptData = 4,
};

enum TKeyCompression : uint8_t {
    kcNone = 0,
    kcDuplicate = 1,
    kcTrailing = 2,
    kcFull = 3,
};

class TPage : public TBuffer
{
public:
    static constexpr int SlotExtra = 10;
    static constexpr int MaxCount = 254;

    explicit TPage(TIndexFile *Owner);

    void Copy(const TBuffer &BufferToCopy) override;
    void Initialize(int DefinitionPos) override;
    // A page read sets its header and every byte up to its size; what lies
    // beyond is cleared by whatever makes the page grow (Widen, InsertKey).
    void InitializeForRead(int DefinitionPos) override;
    void Read(uint8_t *ReadBuffer) override;
    void Write(uint8_t *WriteBuffer) override;

    // Key settings of a page not attached to an index definition, and the
    // page size it is packed into.
    void SetKeySettings(int KeySize, bool KeyUnique, uint8_t KeyCompressionType,
                        bool NoKeyStatistics, int PageSize);

    // Unpacks a page image (already decrypted); false when it is damaged.
    bool Unpack(const uint8_t *Image);
    // Packs the page into an image of PageSize bytes; false when the keys do
    // not fit.
    bool Pack(uint8_t *Image) const;

    void AllocateBuffer();
    uint8_t PageType() const { return FHeader.PageType; }
    void SetPageType(uint8_t Value);
    int NumberOfKeys() const { return FHeader.NumberOfKeys; }
    void SetNumberOfKeys(int Value);
    int32_t LeftNumber() const { return FHeader.LeftNumber; }
    void SetLeftNumber(int32_t Value);
    int32_t RightNumber() const { return FHeader.RightNumber; }
    void SetRightNumber(int32_t Value);
    int CompressedSize() const { return FHeader.CompressedSize; }
    int KeySize() const { return FKeySize; }
    bool KeyUnique() const { return FKeyUnique; }
    uint8_t KeyCompressionType() const { return FKeyCompressionType; }
    bool NoKeyStatistics() const { return FNoKeyStatistics; }
    int DataAreaSize() const { return FPageSize - TPageHeader::Size; }
    bool IsLeaf() const { return FHeader.PageType == ptLeaf || FHeader.PageType == ptRootLeaf; }
    bool IsBranch() const
    {
        return FHeader.PageType == ptRootBranch || FHeader.PageType == ptBranch;
    }

    uint8_t *GetKey(int n) { return FBuffer.data() + (n - 1) * FStride; }
    const uint8_t *GetKey(int n) const { return FBuffer.data() + (n - 1) * FStride; }
    void InsertKey(const uint8_t *NewKey, int &KeyCounter);
    void UpdateKey(const uint8_t *NewKey, int KeyCounter);
    void DeleteKey(int &KeyCounter);
    int32_t GetRecordNumber(int n) const;
    void SetRecordNumber(int n, int32_t Value);
    int32_t GetLowerKeyCount(int n) const;
    void SetLowerKeyCount(int n, int32_t Value);
    void IncLowerKeyCount(int n);
    void DecLowerKeyCount(int n);
    int64_t GetTotalLowerKeyCount() const;
    int64_t GetPageKeyCount(int n) const;
    int GetMaximumKeys() const;
    bool PageDataOverflowed() const;
    void AdjustCompressedSize(int n, bool Inserted, bool CountsOnly);
    int CalcCompressedSize() const;

    int DuplicateCount(int n) const;
    int TrailingCount(int n) const;

private:
    // The index's key settings and an empty header: the part of
    // Initialize that leaves the contents alone.
    void TakeSettings(int DefinitionPos);
    int SlotSize() const { return FKeySize + SlotExtra; }
    // Bytes of one key in the image of an uncompressed page of this type.
    int ImageEntrySize() const;
    // Whether the keys still sit in the image's slots.
    bool InImageSlots() const { return FStride != SlotSize(); }
    // Moves keys left in the image's slots into full ones, before a change.
    void Widen();
    bool IsCompressedLeaf() const { return IsLeaf() && FKeyCompressionType != kcNone; }
    // Bytes of key n on disk given its stored counts (0 for a slot just
    // inserted and not yet counted).
    int PackedKeySize(int n) const;
    int PackedSizeFor(int Duplicates, int Trailing) const;
    void CountsFor(const uint8_t *Previous, const uint8_t *Key, int &Duplicates,
                   int &Trailing) const;
    // Sets the counts of key n as the key after Previous (nullptr: first).
    void SetCounts(int n, const uint8_t *Previous);
    void ResizeForKeys(int Count);

    TPageHeader FHeader;
    int FKeySize = 0;
    bool FKeyUnique = false;
    uint8_t FKeyCompressionType = 0;
    bool FNoKeyStatistics = false;
    int FPageSize = 0;
    int FStride = SlotExtra;
};

} // namespace storage
