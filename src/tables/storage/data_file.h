#pragma once
// TDataFile: the first file of a table - its header, its field definitions
// and its fixed-length records - and TRecord, one cached record.

#include "tables/storage/buffered_file.h"
#include "tables/storage/file_headers.h"

#include <vector>

namespace storage
{

class TDataFile;

enum TRecordStatus : uint8_t { rsActive = 0, rsFree = 1, rsCachedUpdate = 3 };

constexpr int RecordHeaderSize = 25;
constexpr int MaxFieldCount = 1024;
constexpr int MaxBlobFieldCount = 256;
constexpr int MaxRecordLength = 65534;
// The time stamp in the header counts days from this far before the usual
// 1899-12-30 epoch, which readers add back.
constexpr double LastUpdatedOffset = 693594.0;

class TRecord : public TBuffer
{
public:
    explicit TRecord(TDataFile *Owner);

    void Read(uint8_t *ReadBuffer) override;
    void Write(uint8_t *WriteBuffer) override;

    uint8_t Status() const { return FBuffer[0]; }
    void SetStatus(uint8_t Value);
    // The next record of the free chain; 0 for a record in use.
    int32_t NextFreeNumber() const;
    void SetNextFreeNumber(int32_t Value);
    int32_t OriginalNumber() const;
    void SetOriginalNumber(int32_t Value);
    int32_t ID() const;
    void SetID(int32_t Value);
    TMD5Digest Hash() const;
    void SetHash(const TMD5Digest &Value);
};

class TDataFile : public TBufferedFile
{
public:
    TDataFile(TDataEngine &Engine, StorageTable *DataTable);

    void OpenFile() override;
    void CloseFile() override;
    void CreateFile() override;

    std::unique_ptr<TBuffer> CreateBuffer() override;
    [[noreturn]] void RaiseBuffersCorrupt() const override;
    void CheckMaximumSize() override;
    void IncIOBlocksUsed() override;
    int32_t GetMaxBuffers() const override;
    int32_t CalcReadAheadBuffers() const override;
    int32_t GetIOBlockSize() const override { return FHeader.RecordLength; }
    int32_t GetBufferSize() const override { return FHeader.RecordLength; }
    int64_t GetHeaderSize() const override;
    int64_t GetHeaderRecordSize() const override { return TDataHeader::Size; }
    int32_t GetIOBlocksUsed() const override
    {
        return FHeader.NextEndingRecord > 0 ? FHeader.NextEndingRecord - 1 : -1;
    }
    int32_t GetLastUpdateStamp() const override { return FHeader.UpdateStamp; }
    // Odd while a change is open.
    int32_t StampAfter(int32_t Stamp) const override;
    int32_t GetBufferExpand() const override { return 64; }
    int32_t GetReadAheadCount(StorageCursor *Cursor, int Direction) override;
    // A record must at least hold its 25-byte prefix.
    bool UsableBlockSize() const override { return FHeader.RecordLength >= RecordHeaderSize; }
    void ReadHeader() override;
    bool StampStoredPlain() const override { return true; }
    // Writes the header's next stamp alone, ahead of the rest of a change:
    // from the change's first write on, readers elsewhere see it begun.
    // The stamp on disk stays odd from then until SettleStoredStamp, after
    // the change's last byte, makes it even again: a reader that finds the
    // same even stamp before and after reading without the lock knows that
    // no change touched what it read.
    void AdvanceStoredStamp();
    void SettleStoredStamp();
    // The change was undone by its journal, which left an even stamp of
    // its own on disk.
    void ForgetOpenChange() { FChangeOpen = false; }
    static bool StampMarksChange(int32_t Stamp) { return (Stamp & 1) != 0; }
    bool WriteHeader(bool ForceHeader) override;
    void UpdateHeaderStamp() override;
    void ClearHeader() override;
    void CheckHeader() override;
    bool RepairHeader(StorageCursor *Cursor, bool VerifyOnly) override;
    // After the last check or repair of the header: every field lies whole
    // inside the record length, so the records can be read by field.
    bool FieldLayoutSound() const { return FFieldLayoutSound; }

    const TDataHeader &GetHeader() const { return FHeader; }
    void UpdateHeader(int32_t NewLocaleID, uint16_t NewUserMajorVersion, int32_t NewLastAutoIncID,
                      int32_t NewBlobBlockSize, int32_t NewIndexPageSize,
                      const std::string &NewDescription, const TMD5Digest &NewDigest,
                      bool NewEncrypted, uint16_t NewUserMinorVersion);
    void SetFieldDefinitions(int Count, const TFieldDefinition *Definitions);
    void ReadFieldDefinitions();
    bool WriteFieldDefinitions();
    // Position 1..FieldCount, or -1 and -2 for the pseudo-fields.
    TFieldDefinition *GetFieldDefinitionByPos(int Pos);
    TFieldDefinition *GetFieldDefinitionByNumber(int FieldNum);
    TFieldDefinition *GetFieldDefinitionByName(const std::string &Name);
    int GetFieldNumber(const std::string &Name);
    void UpdateFieldDefinitionByPos(int Pos, const TFieldDefinition &Definition);

    void IncRecordCount();
    void DecRecordCount();
    void SetRecordCount(int32_t Value);
    int32_t GetNextFreeRecordNumber() const;
    void SetNextFreeRecordNumber(int32_t Value);
    int32_t GetLastRecordID() const { return FHeader.LastRecordID; }
    void SetLastRecordID(int32_t Value);
    int32_t GetNextRecordID();
    int32_t GetLastAutoIncID() const { return FHeader.LastAutoIncID; }
    void SetLastAutoIncID(int32_t Value);
    int32_t GetLastBlobSignature() const { return FHeader.LastBlobSignature; }
    void SetLastBlobSignature(int32_t Value);
    int32_t GetNextBlobSignature();

    bool LockRecord(int32_t RecordNumber);
    bool UnlockRecord(int32_t RecordNumber);
    bool LockTable();
    bool UnlockTable();
    bool LockSemaphore(int32_t Semaphore);
    bool UnlockSemaphore(int32_t Semaphore);

    const std::string &Description() const { return FHeader.Description; }
    double LastUpdated() const { return FHeader.LastUpdated + LastUpdatedOffset; }
    bool Encrypted() const { return FHeader.Encrypted; }
    int32_t RecordCount() const { return FHeader.RecordCount; }
    int FieldCount() const { return FHeader.FieldCount; }
    int BlobFieldCount() const { return FHeader.BlobFieldCount; }
    int32_t BlobBlockSize() const { return FHeader.BlobBlockSize; }
    int32_t IndexPageSize() const { return FHeader.IndexPageSize; }
    int32_t LocaleID() const { return FHeader.LocaleID; }
    uint16_t UserMajorVersion() const { return FHeader.UserMajorVersion; }
    uint16_t UserMinorVersion() const { return FHeader.UserMinorVersion; }
    uint8_t VersionNum() const { return FHeader.VersionNum; }
    int32_t RecordLength() const { return FHeader.RecordLength; }
    bool HeaderIsDirty() const { return FHeader.IsDirty; }
    bool FieldsAreDirty() const { return FFieldsAreDirty; }

private:
    // Walks the checks of the header and definitions. Without a cursor the
    // first finding raises; with one each finding is logged and, unless
    // VerifyOnly, mended.
    bool VerifyHeader(StorageCursor *Cursor, bool VerifyOnly);
    int64_t MendedRecordLength() const;
    // Whether the records after the definitions are whole records of that
    // length (and, AsCounted, as many as the header counts).
    bool RecordsAlignedOn(int64_t Length, bool AsCounted);
    bool HasUnknownFieldLayout() const;
    bool FieldsFitRecords() const;
    void SetHeaderDirty() { FHeader.IsDirty = true; }
    void ClearDefinitions();

    TDataHeader FHeader;
    bool FFieldsAreDirty = false;
    bool FFieldLayoutSound = true;
    bool FChangeOpen = false;
    std::vector<TFieldDefinition> FFieldDefinitions;
    TFieldDefinition FRecordIDField;
    TFieldDefinition FRecordHashField;
};

} // namespace storage
