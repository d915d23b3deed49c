// Damages a table that the cursor itself made (a unique, a compressed
// non-unique and a descending index over records some of which were
// deleted, or a memo and a compressed BLOB under a text index; plain or
// encrypted) and reads it whole through a cursor: every index both ways,
// physical order and every BLOB. Damage must end as an engine error, never
// as a crash, an overrun or a hang.
//
// Input: one byte choosing the table (bit 0: encrypted, bit 3: the one with
// BLOBs) and the file (bits 1-2: 0 data, 1 index, 2 or 3 BLOBs), four bytes
// giving the length the file is cut to (little-endian; beyond its size: not
// cut), then three-byte patches: a 16-bit offset and a byte xor-ed in there.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{

using namespace storage;

// The same word is given to the session in World and to CreateDataTable for the encrypted samples;
// the two must match for those tables to open.
const char *const Password = "segreto";

// Images of the files of one undamaged table: .dat, .idx and .blb. Blobs stays empty for a table
// without BLOB fields.
struct TSample {
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Index;
    std::vector<uint8_t> Blobs;
};

std::vector<uint8_t> ReadAll(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    // A file that can't be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string &Path, const std::vector<uint8_t> &Bytes)
{
    // Truncation matters because DANNO is written again for each input: without it a shorter image
    // would keep the tail of the longer one before it.
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
}

TFieldDefinition Field(const char *Name, uint8_t Type, uint16_t Length, int16_t Number,
                       uint16_t Offset)
{
    TFieldDefinition field;
    field.FieldName = Name;
    field.DataType = Type;
    field.Length = Length;
    field.FieldNum = Number;
    field.Offset = Offset;
    // Runs last because the size follows from the type and length set above. The offsets the
    // callers pass must agree with it: an integer takes 5 bytes (25 to 30), a 12-character string
    // 14 (30 to 44), a BLOB 9 (44 to 53).
    CalcFieldDataSize(field);
    return field;
}

// Describes an index on a single field. KeySize is the caller's to work out: the field's stored
// size, plus 4 bytes in the non-unique indexes made here, so 14 + 4 for NOME and 5 + 4 for CODICE.
TIndexDefinition Index(const char *Name, int16_t FieldNum, uint16_t KeySize, bool Unique,
                       bool Descending, uint8_t Compression)
{
    TIndexDefinition index;
    index.IndexName = Name;
    index.KeyFieldCount = 1;
    index.KeyFields[0] = FieldNum;
    index.KeySize = KeySize;
    index.KeyUnique = Unique;
    index.KeyDescending = Descending;
    index.KeyCompressionType = Compression;
    return index;
}

// What lasts from one input to the next. Directory is obtained from Session, so the session has to
// stay alive as long as cursors are opened on it. Samples is ordered by two bits: 1 for encrypted,
// 2 for BLOBs.
struct TWorld {
    std::string Folder;
    std::unique_ptr<TDataSession> Session;
    TDataDirectory *Directory = nullptr;
    TSample Samples[4];
};

TSample MakeSample(TWorld &World, const std::string &Name, bool Encrypted)
{
    std::vector<TFieldDefinition> fields = {Field("ID", ftInteger, 0, 1, 25),
                                            Field("NOME", ftString, 12, 2, 30),
                                            Field("CODICE", ftInteger, 0, 3, 44)};
    // One entry for each slot of the index header, used or not. Slot 0 takes the automatic primary
    // index, the named ones follow from 1, and the text index has its own fixed slot.
    std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
    indexes[0] = TIndexFile::AutomaticPrimaryIndex();
    indexes[1] = Index("PERID", 1, 5, true, false, 0);
    indexes[2] = Index("PERNOME", 2, 14 + 4, false, false, kcFull);
    indexes[3] = Index("DISCENDENTE", 3, 5 + 4, false, true, 0);
    indexes[TextIndexSlot].IndexName = TextIndexName;
    indexes[TextIndexSlot].KeySize = 68;
    indexes[TextIndexSlot].KeyCompressionType = kcFull;
    indexes[TextIndexSlot].NoKeyStatistics = true;
    // The counts are 3 fields and 3 indexes: the latter covers only slots 1 to 3, not the primary
    // or the text index. MakeBlobSample passes 1 for the same reason.
    TDataTable *table = World.Directory->CreateDataTable(
        Name, 0, 1, 0, Encrypted, Encrypted ? Password : "", "Campione", 1024, 512, 0, 3,
        fields.data(), 3, indexes.data(), false, false, false);
    World.Directory->CloseDataTable(table, false, false, false, false);
    {
        // The cursor lives in this block so that it is gone before the files are read back below.
        TDataCursor cursor(World.Directory);
        cursor.SetTableName(Name);
        cursor.OpenCursor();
        std::vector<uint8_t> record(static_cast<size_t>(cursor.RecordSize()));
        for (int32_t id = 1; id <= 120; ++id) {
            cursor.InitRecord(record.data());
            uint8_t number[4];
            // 37 and 120 have no common factor, so the 120 records get the values 0 to 119 once
            // each, out of order: 37, 74, 111, 28 and so on. The unique index PERID would refuse a
            // repeated value.
            base::putI32(number, id * 37 % 120);
            cursor.PutField(1, record.data(), number);
            // Names repeat after 85 records (17 by 5), which gives the non-unique index duplicates
            // and shared prefixes to compress. The longest, such as "n16xxxx", has 7 characters
            // and fits the field's 12.
            const std::string text = "n" + std::to_string(id % 17) + std::string(id % 5, 'x');
            cursor.PutField(2, record.data(), text.c_str());
            // Only nine values, 0 to 8, so the descending index holds long runs of equal keys.
            base::putI32(number, id % 9);
            cursor.PutField(3, record.data(), number);
            cursor.AppendRecord(record.data());
        }
        // Every seventh record goes, leaving a free chain and emptier leaves.
        cursor.SetToBegin();
        for (int n = 1; cursor.GetNextRecord(record.data()) == ARCA_NONE; ++n)
            if (n % 7 == 0)
                cursor.DeleteRecord(record.data());
    }
    const std::string base = World.Folder + "/" + Name;
    return {ReadAll(base + ".dat"), ReadAll(base + ".idx"), {}};
}

// Memos of a few words, some long enough for several blocks, and a
// compressed BLOB; every fifth record is deleted and its slot reused.
TSample MakeBlobSample(TWorld &World, const std::string &Name, bool Encrypted)
{
    TFieldDefinition note = Field("NOTE", ftBlob, 0, 3, 44);
    note.SubType = fstMemo;
    TFieldDefinition data = Field("DATI", ftBlob, 0, 4, 53);
    data.Compression = 6;
    std::vector<TFieldDefinition> fields = {Field("ID", ftInteger, 0, 1, 25),
                                            Field("NOME", ftString, 12, 2, 30), note, data};
    std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
    indexes[0] = TIndexFile::AutomaticPrimaryIndex();
    indexes[1] = Index("PERID", 1, 5, true, false, 0);
    indexes[TextIndexSlot].IndexName = TextIndexName;
    indexes[TextIndexSlot].KeySize = 68;
    indexes[TextIndexSlot].KeyCompressionType = kcFull;
    indexes[TextIndexSlot].NoKeyStatistics = true;
    // The text index covers fields 2 and 3, NOME and the memo NOTE, so checking its words also
    // means reading BLOBs.
    indexes[TextIndexSlot].KeyFields[0] = 2;
    indexes[TextIndexSlot].KeyFields[1] = 3;
    TDataTable *table = World.Directory->CreateDataTable(
        Name, 0, 1, 0, Encrypted, Encrypted ? Password : "", "Allegati", 1024, 128, 0, 4,
        fields.data(), 1, indexes.data(), false, false, false);
    World.Directory->CloseDataTable(table, false, false, false, false);
    {
        TDataCursor cursor(World.Directory);
        cursor.SetTableName(Name);
        cursor.OpenCursor();
        std::vector<uint8_t> record(static_cast<size_t>(cursor.RecordSize()));
        for (int32_t id = 1; id <= 40; ++id) {
            cursor.InitRecord(record.data());
            uint8_t number[4];
            base::putI32(number, id);
            cursor.PutField(1, record.data(), number);
            const std::string name = "casa" + std::to_string(id % 7);
            cursor.PutField(2, record.data(), name.c_str());
            std::string memo = "Nota sulla pratica " + std::to_string(id);
            // The memo grows with id % 6: id 6 adds nothing, id 11 adds five pieces of 39
            // characters to the first 21, 216 in all.
            for (int i = 0; i < id % 6; ++i)
                memo += " con allegati e planimetrie del lotto " + std::to_string(i);
            // A run of one letter, 13 to 520 bytes long, which compresses well.
            std::string bytes(static_cast<size_t>(id * 13), static_cast<char>('a' + id % 26));
            int32_t size = 0;
            for (const auto &[fieldNum, value] : {std::pair{3, &memo}, std::pair{4, &bytes}}) {
                const auto pos = static_cast<uint16_t>(fieldNum);
                // Each BLOB is opened on the record buffer before it is written. Both are still
                // open when the record is appended, and are released only after that.
                cursor.OpenBlob(pos, record.data(), TDataCursor::bmReadWrite, false, false, size);
                cursor.PutBlob(pos, record.data(), 0, value->data(),
                               static_cast<int32_t>(value->size()), false);
            }
            cursor.AppendRecord(record.data());
            cursor.FreeAllBlobs(true);
            if (id % 5 == 0) {
                // The deletion works on the cursor's own copy of the record just appended, not on
                // the buffer it was built from. Eight of the 40 records go this way, and deleting
                // at once leaves a free slot for the next append.
                std::copy_n(cursor.CurrentRecordBuffer(), record.size(), record.begin());
                cursor.DeleteRecord(record.data());
            }
        }
    }
    const std::string base = World.Folder + "/" + Name;
    return {ReadAll(base + ".dat"), ReadAll(base + ".idx"), ReadAll(base + ".blb")};
}

// Builds the samples on the first call and returns the same object afterwards, so later inputs pay
// only for their own damage. The object is not deleted, which leaves no order of destruction to
// respect at exit.
TWorld &World()
{
    static TWorld *world = [] {
        auto *made = new TWorld;
        // A writable array, because mkdtemp replaces the six X in place.
        char folder[] = "/tmp/lantica-cursor-fuzz-XXXXXX";
        made->Folder = ::mkdtemp(folder);
        TDataEngine &engine = GetDataEngine();
        if (!engine.Initialized())
            engine.Initialize("arca.lck");
        made->Session = std::make_unique<TDataSession>(engine);
        // The password has to be known to the session before an encrypted table is opened, which
        // MakeSample already does.
        made->Session->AddPassword(Password);
        made->Directory =
            made->Session->OpenDataDirectory("FUZZ", made->Folder, false, false, false);
        // The order must match the choice in LLVMFuzzerTestOneInput: plain, encrypted, plain with
        // BLOBs, encrypted with BLOBs.
        made->Samples[0] = MakeSample(*made, "CHIARA", false);
        made->Samples[1] = MakeSample(*made, "CIFRATA", true);
        made->Samples[2] = MakeBlobSample(*made, "ALLEGATI", false);
        made->Samples[3] = MakeBlobSample(*made, "ALLEGATICIFRATI", true);
        return made;
    }();
    return *world;
}

// Reads every order of the table both ways, with a bound on the steps.
void ReadWhole(TDataCursor &Cursor)
{
    std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()));
    const int last = Cursor.IndexCount();
    // Position -1 stands for the physical order, 0 for the primary index, then the others up to
    // and including IndexCount.
    for (int pos = -1; pos <= last; ++pos) {
        Cursor.SetIndexPos(pos < 0 ? PhysicalOrderPos : static_cast<uint8_t>(pos));
        Cursor.SetToBegin();
        // A damaged page can link back to an earlier one and make the walk endless. The samples
        // hold at most 120 records, so 1000 steps are ample for a sound table and still end a
        // loop.
        for (int steps = 0; steps < 1000 && Cursor.GetNextRecord(record.data()) == ARCA_NONE;
             ++steps) {
        }
        Cursor.SetToEnd();
        for (int steps = 0; steps < 1000 && Cursor.GetPriorRecord(record.data()) == ARCA_NONE;
             ++steps) {
        }
        // The physical order has no index pages, and a root page number of zero or less leaves
        // nothing to verify.
        if (pos >= 0 && Cursor.GetRootPageNumber() > 0)
            Cursor.VerifyIndexPage(Cursor.GetRootPageNumber(), nullptr, Cursor.RecordCount());
    }
    Cursor.SetIndexPos(PhysicalOrderPos);
    Cursor.SetToBegin();
    std::vector<uint8_t> contents;
    for (int steps = 0; steps < 1000 && Cursor.GetNextRecord(record.data()) == ARCA_NONE; ++steps) {
        // Field positions count from 1. Count and types come from the opened table, not from the
        // sample's definitions, so they follow the damage too.
        for (int pos = 1; pos <= Cursor.FieldCount(); ++pos) {
            if (Cursor.GetFieldDefinitionByPos(pos)->DataType != ftBlob)
                continue;
            const auto field = static_cast<uint16_t>(pos);
            int32_t size = 0;
            // OpenBlob reports the length in size, and the buffer takes that length before GetBlob
            // fills it. The BLOB is freed before the next one is opened.
            Cursor.OpenBlob(field, record.data(), TDataCursor::bmRead, false, false, size);
            contents.resize(static_cast<size_t>(size));
            int32_t got = 0;
            Cursor.GetBlob(field, record.data(), 0, contents.data(), size, got, false);
            Cursor.FreeBlob(field, record.data(), false, false);
        }
        if (Cursor.HasTextIndex())
            Cursor.VerifyTextIndexWords(record.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // Fewer than five bytes can't hold the choice and the length. The return comes before World,
    // so such an input doesn't build the samples.
    if (Size < 5)
        return 0;
    TWorld &world = World();
    const bool encrypted = Data[0] & 1;
    const bool withBlobs = Data[0] & 8;
    // A copy, so the damage does not reach the next input. A first byte of 0x0B, for example, has
    // bits 0 and 3 set and 1 in bits 1-2: sample 3, encrypted with BLOBs, damaged in its index.
    TSample damaged = world.Samples[(withBlobs ? 2 : 0) + (encrypted ? 1 : 0)];
    const int file = (Data[0] >> 1) & 3;
    // For a table without BLOBs the choices 2 and 3 fall back to the index.
    std::vector<uint8_t> &bytes = file == 0   ? damaged.Data
                                  : file == 1 ? damaged.Index
                                  : withBlobs ? damaged.Blobs
                                              : damaged.Index;
    const uint32_t cut = uint32_t(Data[1]) | uint32_t(Data[2]) << 8 | uint32_t(Data[3]) << 16 |
                         uint32_t(Data[4]) << 24;
    if (cut < bytes.size())
        bytes.resize(cut);
    // One or two bytes left over at the end are ignored. The modulo keeps the offset inside the
    // file, so offset 1024 in a file cut to 1000 bytes hits byte 24; the test for an empty file
    // prevents a division by zero.
    for (size_t at = 5; at + 3 <= Size && !bytes.empty(); at += 3) {
        const size_t offset = (size_t(Data[at]) | size_t(Data[at + 1]) << 8) % bytes.size();
        bytes[offset] ^= Data[at + 2];
    }
    const std::string base = world.Folder + "/DANNO";
    WriteAll(base + ".dat", damaged.Data);
    WriteAll(base + ".idx", damaged.Index);
    // The previous input may have left a BLOB file here, and a table without BLOBs must not find
    // it. Nothing happens if there is none.
    std::filesystem::remove(base + ".blb");
    if (withBlobs)
        WriteAll(base + ".blb", damaged.Blobs);
    try {
        // Declared inside the try so that it is destroyed on an error too, before the next input
        // rewrites the files. An exception of a type not caught below leaves the function and
        // counts as a crash.
        TDataCursor cursor(world.Directory);
        cursor.SetTableName("DANNO");
        cursor.OpenCursor();
        ReadWhole(cursor);
    } catch (const EArcaEngineError &) {
        // Damage reported as it should be.
    } catch (const EConvertError &) {
    }
    return 0;
}
