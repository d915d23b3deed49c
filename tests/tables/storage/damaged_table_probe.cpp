/*
 * Builds table files in memory from raw bytes, drives the storage engine through opening,
 * checking, repairing, walking and rewriting them, and counts what goes wrong; it also builds a
 * small valid table to serve as input. The bytes travel by file name: PutImage creates the three
 * files under the probe directory, ProbeTable opens the same names, and GetImage reads them back.
 * The probing stages run through Guarded, so one that fails adds to the count and the next still
 * gets its turn. Both entry points delete the three files at the end, because the names are fixed
 * and the engine is shared between calls.
 */
#include "damaged_table_probe.h"

#include "tables/storage/blob_file.h"
#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/index_file.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/crypto/table_password.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace storage::testing
{

namespace
{

constexpr const char *ProbeDirectory = "PROBE\\";

// Initializes the shared engine only if nobody has done so yet, so either entry point may be the
// first to run.
TDataEngine &Engine()
{
    TDataEngine &engine = GetDataEngine();
    if (!engine.Initialized())
        engine.Initialize("arca.lck");
    return engine;
}

class ProbeCursor : public StorageCursor
{
public:
    // No real table lock stands behind this cursor, so an attempt to read-lock is always refused.
    bool TryReadLockTable() override { return false; }
    int32_t GetReadAheadRecordCount(int32_t Count, int) override { return Count; }
    int32_t GetReadAheadBlockCount(int32_t Count) override { return Count; }
    // The message text is dropped and only counted; ProbeTableImages adds the tally to its result,
    // so a problem that is logged instead of thrown still shows.
    void DoLog(const std::string &) override { ++Findings; }
    int Findings = 0;
};

// Joins a data, an index and a BLOB file into one table without a directory or session. Each file
// is handed this object as its table and can ask it for the password and the transaction, change
// and flush settings, which here are fixed answers.
class ProbeTable : public StorageTable
{
public:
    ProbeTable() : Data(Engine(), this), Index(Engine(), this), Blob(Engine(), this)
    {
        for (TBufferedFile *file : Files()) {
            file->SetInMemory(true);
            file->SetExclusive(true);
        }
        // PutImage and GetImage use the same names and the same in-memory setting; if either
        // differed, the table would not find the bytes stored for it.
        Data.SetFileName(std::string(ProbeDirectory) + "T.dat");
        Index.SetFileName(std::string(ProbeDirectory) + "T.idx");
        Blob.SetFileName(std::string(ProbeDirectory) + "T.blb");
    }
    std::vector<TBufferedFile *> Files() { return {&Data, &Index, &Blob}; }

    std::string TableName() const override { return "T"; }
    std::string DatabaseName() const override { return "PROBE"; }
    bool InTransaction() const override { return false; }
    bool WrittenTo() const override { return FWrittenTo; }
    void SetWrittenTo() override { FWrittenTo = true; }
    const TDataPassword *Password() const override { return FPassword.get(); }
    // Accepts a digest only if it matches the one fixed password. The candidate is kept on a match
    // alone, so Password() stays null until then, and a failed attempt leaves an earlier accepted
    // password in place.
    bool VerifyDigest(const TMD5Digest &Digest) override
    {
        auto candidate = std::make_unique<TDataPassword>(nullptr, Engine());
        candidate->Initialize("Prova");
        if (!candidate->CompareDigest(Digest))
            return false;
        FPassword = std::move(candidate);
        return true;
    }
    bool StrictChangeDetection() const override { return false; }
    bool ForceBufferFlush() const override { return false; }
    TDataFile *DataFile() override { return &Data; }

    TDataFile Data;
    TIndexFile Index;
    TBlobFile Blob;

private:
    bool FWrittenTo = false;
    std::unique_ptr<TDataPassword> FPassword;
};

// An empty image still creates the file, so the table then meets an empty file and not a missing
// one.
void PutImage(const std::string &Name, const std::vector<uint8_t> &Bytes)
{
    TEngineFile file(Engine());
    file.SetInMemory(true);
    file.SetFileName(Name);
    file.CreateFile();
    if (!Bytes.empty())
        file.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    file.CloseFile();
}

std::vector<uint8_t> GetImage(const std::string &Name)
{
    TEngineFile file(Engine());
    file.SetInMemory(true);
    file.SetFileName(Name);
    file.OpenFile();
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
    // Seeking to 0 makes the read start at the first byte, wherever opening and sizing left the
    // position.
    file.Seek(0, 0);
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.CloseFile();
    return bytes;
}

// Turns an engine error into 1 and success into 0. The first error ends the whole call, so a walk
// over many blocks adds at most 1. Exceptions of other types are not caught and reach the caller.
template <class TCall> int Guarded(TCall Call)
{
    try {
        Call();
        return 0;
    } catch (const EArcaEngineError &) {
        return 1;
    }
}

// Walks blocks 1..used (at most Limit) of a file at a definition slot.
int WalkBlocks(TBufferedFile &File, ProbeCursor &Cursor, int DefinitionPos, int32_t Limit)
{
    return Guarded([&] {
        // A damaged file may report a huge block count, so Limit bounds the walk: with 1000000
        // reported and a limit of 4096, blocks 1 to 4096 are visited. A zero or negative count
        // visits none.
        const int32_t used = std::min(File.IOBlocksUsed(), Limit);
        for (int32_t number = 1; number <= used; ++number) {
            TBuffer *buffer = nullptr;
            // A false return means there is no buffer to give back, and the walk goes on with the
            // next number; a thrown error ends the walk.
            if (File.GetBuffer(&Cursor, DefinitionPos, buffer, rdForward, true, number))
                File.PutBuffer(buffer);
        }
    });
}

// Follows the next-block links from each of the first 64 blocks at most, not only from chain
// heads. A chain 1, 2, 3 is read from 1, again from 2 and again from 3, so pieces whose head is
// lost are reached too.
int WalkChains(TBlobFile &Blob, ProbeCursor &Cursor)
{
    return Guarded([&] {
        // A negative block size becomes 0 here, since converted to size_t it would ask for an
        // enormous allocation.
        std::vector<uint8_t> piece(static_cast<size_t>(std::max(Blob.BufferSize(), 0)));
        for (int32_t first = 1; first <= std::min(Blob.IOBlocksUsed(), 64); ++first) {
            int32_t number = first;
            // Zero is the normal end of a chain. The step bound ends chains that loop: a block
            // that names itself as next is read 64 times and then left.
            for (int steps = 0; number != 0 && steps < 64; ++steps) {
                if (number < 0 || number > Blob.IOBlocksUsed())
                    break;
                TBuffer *buffer = nullptr;
                if (!Blob.GetBuffer(&Cursor, 0, buffer, rdForward, true, number))
                    break;
                auto *block = static_cast<TBlock *>(buffer);
                block->GetBlockData(0, Blob.BufferSize(), piece.data());
                // The link is read while the block is still held, before PutBuffer gives it back.
                number = block->NextNumber();
                Blob.PutBuffer(block);
            }
        }
    });
}

} // namespace

int ProbeTableImages(const TableImages &Images)
{
    const std::string base = ProbeDirectory;
    PutImage(base + "T.dat", Images.Data);
    PutImage(base + "T.idx", Images.Index);
    PutImage(base + "T.blb", Images.Blob);
    int errors = 0;
    {
        // The inner scope destroys the table and its files before their images are deleted below.
        ProbeTable table;
        ProbeCursor cursor;
        errors += Guarded([&] { table.Data.OpenFile(); });
        if (table.Data.IsOpen()) {
            errors += Guarded([&] { table.Data.CheckHeader(); });
            errors += Guarded([&] { table.Data.RepairHeader(&cursor, true); });
            errors += WalkBlocks(table.Data, cursor, 0, 4096);
            errors += Guarded([&] { table.Index.OpenFile(); });
            if (table.Index.IsOpen()) {
                errors += Guarded([&] { table.Index.CheckHeader(); });
                errors += Guarded([&] { table.Index.RepairHeader(&cursor, true); });
                // The same page numbers are walked once for each slot, so a page is also read
                // under index definitions it was not written for.
                for (int slot = 0; slot < TIndexHeader::SlotCount; ++slot)
                    errors += WalkBlocks(table.Index, cursor, slot, 256);
                errors += Guarded([&] { table.Index.RepairHeader(&cursor, false); });
            }
            errors += Guarded([&] { table.Blob.OpenFile(); });
            if (table.Blob.IsOpen()) {
                errors += Guarded([&] { table.Blob.CheckHeader(); });
                errors += WalkChains(table.Blob, cursor);
                errors += Guarded([&] { table.Blob.RepairHeader(&cursor, false); });
            }
            errors += Guarded([&] { table.Data.RepairHeader(&cursor, false); });
            // Writing back is a single stage: the first failure skips the remaining files and the
            // definitions and adds 1.
            errors += Guarded([&] {
                for (TBufferedFile *file : table.Files()) {
                    if (!file->IsOpen())
                        continue;
                    const bool flushed = file->FlushBuffers();
                    file->WriteHeader(flushed);
                }
                table.Data.WriteFieldDefinitions();
                table.Index.WriteIndexDefinitions(false);
            });
        }
        errors += cursor.Findings;
    }
    TFileOperations operations(Engine());
    for (const char *name : {"T.dat", "T.idx", "T.blb"})
        operations.DeleteFile(base + name, true);
    return errors;
}

TableImages SampleTableImages()
{
    const std::string base = ProbeDirectory;
    TableImages images;
    {
        ProbeTable table;
        ProbeCursor cursor;
        std::vector<TFieldDefinition> fields(4);
        const struct {
            const char *Name;
            uint8_t Type;
            uint16_t Length;
            uint8_t SubType;
        } shapes[] = {{"NUMERO", ftInteger, 0, 0},
                      {"NOME", ftString, 12, 0},
                      {"IMPORTO", ftBcd, 0, 0},
                      {"NOTE", ftBlob, 0, fstMemo}};
        // Each field takes one byte more than its data size, so a first field with 4 data bytes
        // puts the second 5 bytes further on. CalcFieldDataSize must run before the sum, which
        // uses DataSize.
        int offset = RecordHeaderSize;
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i].FieldNum = static_cast<int16_t>(i + 1);
            fields[i].FieldName = shapes[i].Name;
            fields[i].DataType = shapes[i].Type;
            fields[i].Length = shapes[i].Length;
            fields[i].SubType = shapes[i].SubType;
            CalcFieldDataSize(fields[i]);
            fields[i].Offset = static_cast<uint16_t>(offset);
            offset += fields[i].DataSize + 1;
        }
        table.Data.CreateFile();
        table.Data.UpdateHeader(0, 1, 0, 64, 1024, "Campione", {}, false, 0);
        table.Data.SetFieldDefinitions(static_cast<int>(fields.size()), fields.data());
        table.Index.CreateFile();
        table.Index.SetIndexDefinition(0, TIndexFile::AutomaticPrimaryIndex());
        TIndexDefinition byName;
        byName.IndexName = "PerNome";
        byName.KeySize = 13 + 1 + 4;
        byName.KeyCompressionType = kcFull;
        byName.KeyFieldCount = 1;
        // Field numbers start at 1, so 2 is NOME; the text index below uses 4, which is NOTE.
        byName.KeyFields[0] = 2;
        table.Index.AddSecondaryIndex(byName);
        TIndexDefinition text;
        text.IndexName = TextIndexName;
        text.KeySize = 68;
        text.KeyCompressionType = kcFull;
        text.NoKeyStatistics = true;
        text.KeyFields[0] = 4;
        text.KeyFieldCount = 1;
        table.Index.SetIndexDefinition(TextIndexSlot, text);
        table.Blob.CreateFile();
        for (int32_t n = 1; n <= 6; ++n) {
            TBuffer *record = nullptr;
            table.Data.GetBuffer(&cursor, 0, record, rdNone, false, n);
            // Record n carries n in bytes 1 and 26, so the six records differ from one another in
            // the finished image.
            record->Buffer()[1] = static_cast<uint8_t>(n);
            record->Buffer()[25] = 1;
            record->Buffer()[26] = static_cast<uint8_t>(n);
            record->SetIsDirty(true);
            table.Data.PutBuffer(record);
        }
        for (int slot = 0; slot <= 1; ++slot) {
            TBuffer *buffer = nullptr;
            // The number is kept because SetRootPageNumber needs it below; without that call the
            // slot would not lead to this page.
            const int32_t number = table.Index.GetNextFreePageNumber();
            table.Index.GetBuffer(&cursor, slot, buffer, rdNone, false, number);
            auto *page = static_cast<TPage *>(buffer);
            page->SetPageType(ptRootLeaf);
            for (int i = 0; i < 6; ++i) {
                // Keys are zero-filled to the slot's key size and differ only in byte 1, which
                // runs from 'A' to 'F'. They therefore go in already sorted, at positions 0 to 5,
                // and key i points to record i + 1, one of the six made above.
                std::vector<uint8_t> key(static_cast<size_t>(page->KeySize()), 0);
                key[0] = 1;
                key[1] = static_cast<uint8_t>('A' + i);
                int position = i;
                page->InsertKey(key.data(), position);
                page->SetRecordNumber(position, i + 1);
                page->AdjustCompressedSize(position, true, false);
            }
            table.Index.SetRootPageNumber(slot, number);
            table.Index.PutBuffer(page);
        }
        int32_t previous = 0;
        for (int32_t n = 1; n <= 3; ++n) {
            TBuffer *buffer = nullptr;
            table.Blob.GetBuffer(&cursor, 0, buffer, rdNone, false, n);
            auto *block = static_cast<TBlock *>(buffer);
            // The text has 16 characters and the array 17 elements, so the stored 16 bytes leave
            // out the terminator.
            const uint8_t text[] = "testo della nota";
            block->PutBlockData(0, 16, text);
            block->SetPrevNumber(previous);
            // The links come out as 0-1-2, 1-2-3 and 2-3-0 for previous, block and next; zero
            // marks both ends.
            block->SetNextNumber(n < 3 ? n + 1 : 0);
            // Only the first block carries the signature and the length of the whole chain: 3
            // blocks of 16 bytes make 48.
            if (n == 1) {
                block->SetSignature(9);
                block->SetTotalLength(48);
            }
            previous = n;
            table.Blob.PutBuffer(block);
        }
        // Buffers, headers and definitions must be written before the files close, because
        // GetImage sees only what reached them.
        for (TBufferedFile *file : table.Files()) {
            const bool flushed = file->FlushBuffers();
            file->WriteHeader(flushed);
        }
        table.Data.WriteFieldDefinitions();
        table.Index.WriteIndexDefinitions(true);
        for (TBufferedFile *file : table.Files())
            file->CloseFile();
    }
    images.Data = GetImage(base + "T.dat");
    images.Index = GetImage(base + "T.idx");
    images.Blob = GetImage(base + "T.blb");
    TFileOperations operations(Engine());
    for (const char *name : {"T.dat", "T.idx", "T.blb"})
        operations.DeleteFile(base + name, true);
    return images;
}

} // namespace storage::testing
