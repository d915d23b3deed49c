#pragma once
// TIndexFile: the second file of a table - the definitions of its indexes
// (primary in slot 0, secondaries in 1-30, the full-text index in 31) and
// the pages of their B-trees.

#include "tables/storage/btree_page.h"
#include "tables/storage/buffered_file.h"
#include "tables/storage/file_headers.h"

#include <array>

namespace storage
{

constexpr int MaxSecondaryIndexes = 30;
constexpr int TextIndexSlot = 31;
constexpr int IndexDefinitionsSize = TIndexDefinition::Size * TIndexHeader::SlotCount;
constexpr int IndexFileHeaderSize = TIndexHeader::Size + IndexDefinitionsSize;
constexpr int MaxKeyLength = 4106;
constexpr int MinIndexPageSize = 1024;
constexpr int MaxIndexPageSize = 16384;
extern const char *const TextIndexName; // "Sys Text"

class TIndexFile : public TBufferedFile
{
public:
    TIndexFile(TDataEngine &Engine, StorageTable *DataTable);

    void OpenFile() override;
    void CloseFile() override;
    void CreateFile() override;

    std::unique_ptr<TBuffer> CreateBuffer() override;
    [[noreturn]] void RaiseBuffersCorrupt() const override;
    void CheckMaximumSize() override;
    void IncIOBlocksUsed() override;
    int32_t GetMaxBuffers() const override;
    int32_t CalcReadAheadBuffers() const override { return 1; }
    int32_t GetIOBlockSize() const override { return FIndexPageSize; }
    int32_t GetBufferSize() const override { return FIndexPageSize - TPageHeader::Size; }
    int64_t GetHeaderSize() const override { return IndexFileHeaderSize; }
    int64_t GetHeaderRecordSize() const override { return TIndexHeader::Size; }
    int32_t GetIOBlocksUsed() const override
    {
        return FHeader.NextEndingPage > 0 ? FHeader.NextEndingPage - 1 : -1;
    }
    int32_t GetLastUpdateStamp() const override { return FHeader.UpdateStamp; }
    int32_t GetBufferExpand() const override { return 4; }
    void ReadHeader() override;
    bool WriteHeader(bool ForceHeader) override;
    void UpdateHeaderStamp() override;
    void ClearHeader() override;
    void CheckHeader() override;
    bool RepairHeader(StorageCursor *Cursor, bool VerifyOnly) override;

    const TIndexHeader &GetHeader() const { return FHeader; }
    void ReadIndexDefinitions();
    bool WriteIndexDefinitions(bool Force);
    int32_t GetRootPageNumber(int Pos) const;
    void SetRootPageNumber(int Pos, int32_t Value);
    int32_t GetDataRootPageNumber(int Pos) const;
    void SetDataRootPageNumber(int Pos, int32_t Value);
    int32_t GetNextFreePageNumber() const;
    void SetNextFreePageNumber(int32_t Value);
    const TIndexDefinition &GetIndexDefinition(int Pos) const;
    void SetIndexDefinition(int Pos, const TIndexDefinition &Definition);
    void UpdateIndexDefinition(int Pos, const TIndexDefinition &Definition);
    void AddPrimaryIndex(const TIndexDefinition &Definition);
    void AddSecondaryIndex(const TIndexDefinition &Definition);
    void DeleteIndex(int Pos, bool AdjustIndexDefinitions);
    bool IndexExists(const std::string &Name) const;

    int IndexCount() const { return FHeader.IndexCount; }
    void SetIndexCount(int Value);
    bool AutoPrimaryIndex() const { return FIndexDefinitions[0].KeyFields[0] == -1; }
    bool HeaderIsDirty() const { return FHeader.IsDirty; }
    bool IndexesAreDirty() const { return FIndexesAreDirty; }
    // The indexes were rebuilt from the records: their definitions are
    // written again at the next flush.
    void MarkIndexesRebuilt() { FIndexesAreDirty = true; }

    // The automatic primary index: the record ID as the only key.
    static TIndexDefinition AutomaticPrimaryIndex();
    // The key bytes of a definition's fields (flag bytes included, without
    // the 4-byte tail of non-unique keys); -1 when a field is not found.
    int KeyFieldsSize(const TIndexDefinition &Definition) const;

private:
    [[noreturn]] void RaiseIndexError(uint16_t ErrorCode, const std::string &IndexName,
                                      const std::string &FieldName = {}) const;
    void CheckKeyFields(const TIndexDefinition &Definition, const std::string &IndexName) const;
    bool VerifyHeader(StorageCursor *Cursor, bool VerifyOnly);
    bool ValidPage(int32_t Page) const;
    void TakeIndexPageSize();
    const TFieldDefinition *TableField(int FieldNum) const;

    TIndexHeader FHeader;
    bool FIndexesAreDirty = false;
    std::array<TIndexDefinition, TIndexHeader::SlotCount> FIndexDefinitions;
    int32_t FIndexPageSize = 0;
};

} // namespace storage
