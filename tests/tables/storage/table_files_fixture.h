#pragma once
// A small world for the table-file tests: the process-wide engine started
// once, a scratch folder per test, and stand-ins for the shared table and
// the cursor that own and drive the three files.

#include "tables/storage/blob_file.h"
#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/index_file.h"
#include "tables/storage/crypto/table_password.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace storage::testing
{

TDataEngine &StartedEngine();

// A scratch folder removed after the test.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(const std::string &Name) const { return (FPath / Name).string(); }
    const std::filesystem::path &Root() const { return FPath; }

private:
    std::filesystem::path FPath;
};

std::vector<uint8_t> ReadWholeFile(const std::string &Path);
void WriteWholeFile(const std::string &Path, const std::vector<uint8_t> &Bytes);

// A field definition as the table's creation gives it: sizes derived.
TFieldDefinition Field(const std::string &Name, uint8_t DataType, uint16_t Length = 0,
                       uint8_t SubType = 0, uint8_t Decimals = 0);

class TestCursor : public StorageCursor
{
public:
    bool TryReadLockTable() override
    {
        ++ReadLocks;
        return ChangedOnReadLock;
    }
    int32_t GetReadAheadRecordCount(int32_t Count, int) override
    {
        return RecordsAhead < 0 ? Count : std::min(Count, RecordsAhead);
    }
    int32_t GetReadAheadBlockCount(int32_t Count) override { return std::min(Count, BlocksAhead); }
    void DoLog(const std::string &Message) override { Log.push_back(Message); }

    int ReadLocks = 0;
    bool ChangedOnReadLock = false;
    int32_t RecordsAhead = -1;
    int32_t BlocksAhead = 1;
    std::vector<std::string> Log;
};

class TestTable : public StorageTable
{
public:
    explicit TestTable(std::string Name = "CLIENTI");

    std::string TableName() const override { return FName; }
    std::string DatabaseName() const override { return "PRATICHE"; }
    bool InTransaction() const override { return false; }
    bool WrittenTo() const override { return FWrittenTo; }
    void SetWrittenTo() override { FWrittenTo = true; }
    const TDataPassword *Password() const override { return FPassword.get(); }
    bool VerifyDigest(const TMD5Digest &Digest) override;
    bool StrictChangeDetection() const override { return false; }
    bool ForceBufferFlush() const override { return false; }
    TDataFile *DataFile() override { return &Data; }

    // Creates the three files in Folder (the BLOB file when a field needs
    // it), flushed to disk; Password empty for a plain table.
    void Create(const std::string &Folder, const std::vector<TFieldDefinition> &Fields,
                const std::vector<TIndexDefinition> &Secondaries = {},
                const std::string &Password = {}, bool Exclusive = true,
                int32_t BlobBlockSize = 512, int32_t IndexPageSize = 4096);
    // Opens the files of a table created before.
    void Open(const std::string &Folder, bool Exclusive = true);
    void Flush();
    void Close();

    // Passwords the session would offer, in order.
    std::vector<std::string> SessionPasswords;

    TDataFile Data;
    TIndexFile Index;
    TBlobFile Blob;

private:
    void Name(const std::string &Folder, bool Exclusive);

    std::string FName;
    bool FWrittenTo = false;
    std::unique_ptr<TDataPassword> FPassword;
};

// MD5 computed by OpenSSL, independent of the engine's own.
std::array<uint8_t, 16> ReferenceMD5(const void *Data, size_t Size);

// Code of the engine error a call raises, 0 when it raises none.
template <class TCall> uint16_t ErrorCodeOf(TCall Call)
{
    try {
        Call();
    } catch (const EArcaEngineError &error) {
        return error.ErrorCode();
    }
    return 0;
}

} // namespace storage::testing
