/*
 * Gives the storage tests a running engine, temporary folders, raw file access and a table that
 * drives a data, an index and a BLOB file together. Create and Open first go through Name, which
 * sets paths and exclusivity, and only then touch the disk. The password made by Create, or picked
 * by VerifyDigest, stays in FPassword, which Password() hands out. Close makes no call to Flush,
 * so a test that changes a table calls Flush first.
 */
#include "table_files_fixture.h"

#include "tables/storage/values/number_utils.h"

#include <openssl/evp.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace storage::testing
{

TDataEngine &StartedEngine()
{
    TDataEngine &engine = GetDataEngine();
    if (!engine.Initialized())
        engine.Initialize("arca.lck");
    return engine;
}

ScratchFolder::ScratchFolder()
{
    // The process id keeps parallel test runs apart and the counter keeps the folders of one run
    // apart: process 4242 gets names ending in 4242-0, then 4242-1.
    static std::atomic<int> counter{0};
    FPath = std::filesystem::temp_directory_path() /
            ("lantica-storage-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(FPath);
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overloads report failures without throwing, since an exception leaving a
    // destructor would end the process. Owner rights go back on the folder first, because without
    // write permission its entries could not be removed.
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
}

std::vector<uint8_t> ReadWholeFile(const std::string &Path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string &Path, const std::vector<uint8_t> &Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
}

std::array<uint8_t, 16> ReferenceMD5(const void *Data, size_t Size)
{
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(Data, Size, digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

TFieldDefinition Field(const std::string &Name, uint8_t DataType, uint16_t Length, uint8_t SubType,
                       uint8_t Decimals)
{
    TFieldDefinition field;
    field.FieldName = Name;
    field.DataType = DataType;
    field.Length = Length;
    field.SubType = SubType;
    field.Decimals = Decimals;
    // Both calculations take the whole definition, so they come after the raw members are set.
    // FieldNum and Offset are left to Create.
    CalcFieldDataSize(field);
    CalcFieldDataDecimals(field);
    return field;
}

// The three files are declared before FName and so are built first: when they receive this, the
// name does not exist yet.
TestTable::TestTable(std::string Name)
    : Data(StartedEngine(), this), Index(StartedEngine(), this), Blob(StartedEngine(), this),
      FName(std::move(Name))
{
}

bool TestTable::VerifyDigest(const TMD5Digest &Digest)
{
    // Tries the passwords in order and keeps the first match; a failed search leaves FPassword as
    // it was.
    for (const std::string &text : SessionPasswords) {
        auto candidate = std::make_unique<TDataPassword>(nullptr, StartedEngine());
        candidate->Initialize(text);
        if (candidate->CompareDigest(Digest)) {
            FPassword = std::move(candidate);
            return true;
        }
    }
    return false;
}

void TestTable::Name(const std::string &Folder, bool Exclusive)
{
    TDataEngine &engine = StartedEngine();
    const std::string base = Folder + "/" + FName;
    Data.SetFileName(base + engine.DataExtension);
    Index.SetFileName(base + engine.IndexExtension);
    Blob.SetFileName(base + engine.BlobExtension);
    for (TEngineFile *file : {static_cast<TEngineFile *>(&Data), static_cast<TEngineFile *>(&Index),
                              static_cast<TEngineFile *>(&Blob)})
        file->SetExclusive(Exclusive);
}

void TestTable::Create(const std::string &Folder, const std::vector<TFieldDefinition> &Fields,
                       const std::vector<TIndexDefinition> &Secondaries,
                       const std::string &Password, bool Exclusive, int32_t BlobBlockSize,
                       int32_t IndexPageSize)
{
    Name(Folder, Exclusive);
    TMD5Digest check;
    if (!Password.empty()) {
        FPassword = std::make_unique<TDataPassword>(nullptr, StartedEngine());
        FPassword->Initialize(Password);
        check = FPassword->EncryptedDigest();
    }
    std::vector<TFieldDefinition> fields = Fields;
    // A field takes DataSize + 1 bytes, so after a first field with a DataSize of 4 the second
    // starts 5 bytes further on. Field numbers start at 1.
    int offset = RecordHeaderSize;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i].FieldNum = static_cast<int16_t>(i + 1);
        fields[i].Offset = static_cast<uint16_t>(offset);
        offset += fields[i].DataSize + 1;
    }
    Data.CreateFile();
    Data.UpdateHeader(0, 1, -1, BlobBlockSize, IndexPageSize, "Tabella di prova", check,
                      !Password.empty(), 0);
    Data.SetFieldDefinitions(static_cast<int>(fields.size()), fields.data());
    Index.CreateFile();
    Index.SetIndexDefinition(0, TIndexFile::AutomaticPrimaryIndex());
    for (const TIndexDefinition &definition : Secondaries)
        Index.AddSecondaryIndex(definition);
    TIndexDefinition text;
    text.IndexName = TextIndexName;
    text.KeySize = 68;
    text.KeyCompressionType = kcFull;
    text.NoKeyStatistics = true;
    Index.SetIndexDefinition(TextIndexSlot, text);
    // The data file is asked for its BLOB fields, so this has to follow SetFieldDefinitions.
    if (Data.BlobFieldCount() > 0)
        Blob.CreateFile();
    Flush();
}

void TestTable::Open(const std::string &Folder, bool Exclusive)
{
    Name(Folder, Exclusive);
    // The data file opens first, since its fields decide whether there is a BLOB file to open.
    Data.OpenFile();
    Index.OpenFile();
    if (Data.BlobFieldCount() > 0)
        Blob.OpenFile();
}

void TestTable::Flush()
{
    for (TBufferedFile *file :
         {static_cast<TBufferedFile *>(&Data), static_cast<TBufferedFile *>(&Index),
          static_cast<TBufferedFile *>(&Blob)}) {
        if (!file->IsOpen())
            continue;
        // Buffers go out before the header, because WriteHeader takes the result of the flush.
        const bool flushed = file->FlushBuffers();
        file->WriteHeader(flushed);
    }
    Data.WriteFieldDefinitions();
    if (Index.IsOpen())
        Index.WriteIndexDefinitions(false);
}

void TestTable::Close()
{
    Blob.CloseFile();
    Index.CloseFile();
    Data.CloseFile();
}

} // namespace storage::testing
