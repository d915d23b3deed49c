// Upgrade of tables written by the engine's earlier format versions (0 to
// 5) to the current one: the three files are rewritten beside the old ones
// and swapped in together only when all are complete, the old files kept
// under the upgrade extensions; a repair then rebuilds the indexes and the
// counters. Old layouts are checked against their files like current ones.
// Tables of the in-memory database are upgraded in the same way: every file
// is reached through the engine's file operations.

#include "tables/cursor/blob_slots.h"
#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/value_writers.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_file.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/index_file.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/value_texts.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstring>

using namespace base;

namespace storage
{

namespace
{

// The field definitions of an old data file start right behind these bytes.
constexpr int OldDataHeaderSize = 127;
constexpr int OldBlobHeaderSize = 512;
constexpr int OldPageSize = 4096;
// The same as the old page size, which lets the pages of an old text index be copied whole.
constexpr int NewPageSize = 4096;

// Uses the process-wide format settings, so the look of the time in the log depends on what is set
// at that moment.
std::string NowText()
{
    const TLocaleSettings &Settings = ProcessFormatSettings();
    return FormatDateTime(Settings.ShortDateFormat + " " + Settings.LongTimeFormat, Now());
}

std::string CurrentVersionText()
{
    return TDataEngine::VersionToStr(CurrentVersionNum);
}

// The files of the table's database, on disk or in memory.
class TUpgradeFiles
{
public:
    // Keeps a reference, so the engine must outlive this object. InMemory is handed to each file
    // operation, which lets the upgrade treat both kinds of database alike.
    TUpgradeFiles(TDataEngine &Engine, bool InMemory) : FEngine(Engine), FInMemory(InMemory) {}

    bool Exists(const std::string &Name) const
    {
        return TFileOperations(FEngine).FileExists(Name, FInMemory, false);
    }
    // The whole file, read with the file held exclusively.
    std::vector<uint8_t> Read(const std::string &Name) const
    {
        TEngineFile File(FEngine);
        Place(File, Name);
        File.SetExclusive(true);
        File.OpenFile();
        std::vector<uint8_t> Bytes;
        try {
            Bytes.resize(static_cast<size_t>(File.GetSize()));
            File.Seek(0, 0);
            // The file calls take a 32-bit length, so large files go in pieces: 2.5 GiB takes two
            // of 1 GiB and one of half that.
            for (size_t Done = 0; Done < Bytes.size();) {
                const auto Piece = static_cast<int32_t>(std::min<size_t>(Bytes.size() - Done, Chunk));
                File.Read(Bytes.data() + Done, Piece);
                Done += static_cast<size_t>(Piece);
            }
        } catch (...) {
            // The file was opened exclusively; left open, it would block the renames and a later
            // attempt.
            File.CloseFile();
            throw;
        }
        File.CloseFile();
        return Bytes;
    }
    // A new file of that name holding Bytes.
    void Write(const std::string &Name, const std::vector<uint8_t> &Bytes) const
    {
        TEngineFile File(FEngine);
        Place(File, Name);
        File.CreateFile();
        try {
            for (size_t Done = 0; Done < Bytes.size();) {
                const auto Piece = static_cast<int32_t>(std::min<size_t>(Bytes.size() - Done, Chunk));
                File.Write(Bytes.data() + Done, Piece);
                Done += static_cast<size_t>(Piece);
            }
            // Flushed before the close, because the swap relies on these files being complete.
            File.Flush();
        } catch (...) {
            File.CloseFile();
            throw;
        }
        File.CloseFile();
    }
    // 0, or the engine error of the failure negated.
    int32_t Rename(const std::string &From, const std::string &To) const
    {
        return TFileOperations(FEngine).RenameFile(From, FInMemory, To);
    }
    // A file that is not there, or will not go, is left as it is.
    void Remove(const std::string &Name) const
    {
        if (Exists(Name))
            TFileOperations(FEngine).DeleteFile(Name, FInMemory);
    }

private:
    // The largest power of two that fits a signed 32-bit length.
    static constexpr size_t Chunk = size_t(1) << 30;
    // The name and the kind of storage must be set before the file is opened or created.
    void Place(TEngineFile &File, const std::string &Name) const
    {
        File.SetFileName(Name);
        File.SetInMemory(FInMemory);
    }
    TDataEngine &FEngine;
    bool FInMemory;
};

// The files of one old table and their new versions, written beside them.
struct TFileSwap {
    // The name the table uses; it holds the old file until the swap and the new one after it.
    std::string Current;
    // The same table name under the upgrade extension, where the old file is kept.
    std::string Backup;
    // The new file is built under this name, so the old one stays untouched until the swap.
    std::string Temporary;
    // True once both renames of this file have succeeded; the undoing of the swap goes by it.
    bool Swapped = false;
};

// Old byte offsets into a BLOB file become block numbers.
int32_t OffsetToBlock(int64_t Offset, int32_t OldBlockSize)
{
    // Zero and below mean "no block" and stay 0, which no real block has, as numbering starts at
    // 1.
    if (Offset <= 0)
        return 0;
    // Blocks follow a 512-byte header. With blocks of 512 bytes, offset 512 is block 1 and offset
    // 1024 is block 2.
    return static_cast<int32_t>((Offset - OldBlobHeaderSize) / OldBlockSize + 1);
}

// The layout facts of an old format version.
struct TOldLayout {
    uint8_t Version;
    // Sizes of the definition entries and of the index header, which grew with version 3. Two
    // fields of version 2 end at 127 + 2 * 265 = 657 in the data file.
    int FieldSize() const { return Version <= 2 ? 265 : 768; }
    int IndexSize() const { return Version <= 2 ? 76 : 120; }
    int IndexHeaderSize() const { return Version <= 2 ? 2560 : 4096; }
};

void Put(std::vector<uint8_t> &Out, const void *Bytes, size_t Size)
{
    const auto *From = static_cast<const uint8_t *>(Bytes);
    Out.insert(Out.end(), From, From + Size);
}

} // namespace

// Rewrites a minimum, maximum or default from locale notation to the ANSI form. The format
// settings in force decide how the text is read, so they have to suit the table before the call.
// Other field types keep their text.
std::string TDataCursor::UpgradeConstraintText(const std::string &Text, uint8_t DataType)
{
    if (Text.empty())
        return Text;
    const TLocaleSettings &Settings = ProcessFormatSettings();
    // The trimmed upper-case copy serves only to recognise the keywords; values are parsed from
    // the text as given.
    std::string Upper = TrimText(Text);
    LocaleUpperCase(0, Upper);
    switch (DataType) {
    case ftDate:
        if (Upper == "DATE")
            return "CURRENT_DATE";
        // A text that is neither the keyword nor a date of this locale is kept as it stands.
        if (IsLocaleDateStr(Text))
            return cursor::DateToAnsiStr(StrToDateFmt(Text, Settings.ShortDateFormat));
        return Text;
    case ftFloat:
        return cursor::FloatToAnsiStr(StrToFloatSep(Text, Settings.DecimalSeparator));
    case ftBcd:
        return cursor::CurrToAnsiStr(StrToCurrSep(Text, Settings.DecimalSeparator));
    case ftTime:
        if (Upper == "TIME")
            return "CURRENT_TIME";
        if (IsLocaleTimeStr(Text))
            return cursor::TimeToAnsiStr(StrToTimeFmt(Text, Settings.LongTimeFormat), true);
        return Text;
    case ftTimeStamp:
        if (Upper == "NOW")
            return "CURRENT_TIMESTAMP";
        if (Upper == "DATE")
            return "CURRENT_DATE";
        if (Upper == "TIME")
            return "CURRENT_TIME";
        // The full form is tried first, then a date alone, then a time alone, so that neither half
        // of a timestamp is dropped.
        if (IsLocaleDateTimeStr(Text))
            return cursor::DateTimeToAnsiStr(
                StrToDateTimeFmt(Text, Settings.ShortDateFormat, Settings.LongTimeFormat), true);
        if (IsLocaleDateStr(Text))
            return cursor::DateToAnsiStr(StrToDateFmt(Text, Settings.ShortDateFormat));
        if (IsLocaleTimeStr(Text))
            return cursor::TimeToAnsiStr(StrToTimeFmt(Text, Settings.LongTimeFormat), true);
        return Text;
    default:
        return Text;
    }
}

// Hashes a record through an image holding just the fields that count. HashImage must have
// RecordLength bytes; its former contents are lost.
TMD5Digest TDataCursor::CalcUpgradeRecordHash(const uint8_t *Record, uint8_t *HashImage,
                                              const std::vector<TFieldDefinition> &Fields,
                                              int32_t RecordLength)
{
    // Fields left out and the padding at the end read as zeros, so the hash does not depend on an
    // earlier record in the same buffer.
    std::memset(HashImage, 0, static_cast<size_t>(RecordLength));
    for (const TFieldDefinition &Field : Fields) {
        // Blob fields hold only a reference and a signature in the record, not the contents.
        if (Field.DataType == ftBlob || Field.Hidden)
            continue;
        // One byte more than the data, for the null flag in front of it.
        std::memcpy(HashImage + Field.Offset, Record + Field.Offset, Field.DataSize + 1u);
    }
    // The record header is left out; PutRecordHash writes the result into the record only after
    // this.
    return MD5DigestOfBuffer(HashImage + RecordHeaderSize,
                             static_cast<size_t>(RecordLength - RecordHeaderSize));
}

void TDataCursor::UpgradeTable(bool, bool)
{
    // These conditions are checked before any file is read, as the upgrade replaces the table's
    // files under their own names.
    CheckTransaction();
    CheckNotOpen();
    CheckExclusive();
    CheckNotReadOnly();
    TDataEngine &Engine = GetDataEngine();
    const std::string Base = FDataDirectory->Directory();
    const auto FileOf = [&](const std::string &Extension) {
        return Base + Engine.TableFileName(FTableName, Extension);
    };
    const TUpgradeFiles Files(Engine, FDataDirectory->InMemory());
    if (!Files.Exists(FileOf(Engine.DataExtension)))
        RaiseError(ARCA_OSENOENT);
    // The whole file is held in memory, and the sizes read from it are checked below before they
    // are used as positions.
    const std::vector<uint8_t> Data = Files.Read(FileOf(Engine.DataExtension));
    if (Data.size() < OldDataHeaderSize)
        RaiseError(ARCA_HEADERCORRUPT);
    const uint8_t Version = Data[8];
    // Being current is not an error: the method logs it and returns without touching a file. A
    // higher version ends the same way.
    if (Version == CurrentVersionNum) {
        DoLog(FTableName + " is already at the highest " + "table version of " +
              CurrentVersionText() + ", upgrade aborted");
        return;
    }
    if (Version > CurrentVersionNum) {
        DoLog(FTableName + " is already at a higher " +
              "table version then the current engine version" + ", upgrade aborted");
        return;
    }
    DoLog("Upgrade of table " + FTableName + " to version " + CurrentVersionText() +
          " started at " + NowText());
    // The scramble of the old formats is not known to this engine: an old
    // encrypted table is refused before anything is written.
    if (Data[86] != 0)
        RaiseError(ARCA_OLDVERSION);
    const TOldLayout Old{Version};

    // ---- The old data header, checked against its file
    const int32_t OldBlockSize = getI32(&Data[4]);
    const int32_t NextEndingRecord = getI32(&Data[13]);
    const uint16_t OldRecordLength = getU16(&Data[21]);
    const uint16_t FieldCount = getU16(&Data[23]);
    const uint16_t BlobFieldCount = getU16(&Data[25]);
    // These limits make the reads below sound. NextEndingRecord is one past the last record, so 1
    // means an empty table. The block size counts only where there are blob fields; its minimum of
    // 64 leaves room for the two links converted in each block.
    if (FieldCount < 1 || FieldCount > MaxFieldCount || OldRecordLength < RecordHeaderSize ||
        NextEndingRecord < 1 || BlobFieldCount > FieldCount ||
        (BlobFieldCount > 0 && (OldBlockSize < 64 || OldBlockSize > 65536)))
        RaiseError(ARCA_HEADERCORRUPT);
    // Calculated in 64 bits, since count times length can pass 32. Three fields of version 4 end
    // at 127 + 3 * 768 = 2431; ten records of 100 bytes then end at 3431.
    const int64_t DefinitionsEnd =
        OldDataHeaderSize + static_cast<int64_t>(FieldCount) * Old.FieldSize();
    const int64_t RecordsEnd =
        DefinitionsEnd + static_cast<int64_t>(NextEndingRecord - 1) * OldRecordLength;
    // Only a file that is too short is refused; bytes behind the last record are ignored.
    if (static_cast<int64_t>(Data.size()) < RecordsEnd)
        RaiseError(ARCA_FILECORRUPT);

    TDataHeader Header;
    Header.UpdateStamp = getI32(&Data[0]);
    Header.VersionNum = CurrentVersionNum;
    Header.FileSignature = Engine.SignatureDigest();
    Header.NextFreeRecord = getI32(&Data[9]);
    Header.NextEndingRecord = NextEndingRecord;
    Header.LastRecordID = getI32(&Data[17]);
    // The old header has one counter for both, so record IDs and auto-increment values go on from
    // the same number.
    Header.LastAutoIncID = getI32(&Data[17]);
    // Left at zero for the repair at the end to count.
    Header.RecordCount = 0;
    Header.FieldCount = FieldCount;
    Header.BlobFieldCount = BlobFieldCount;
    // Blocks grow to a multiple of 8, for instance from 100 to 104 bytes. A table without blob
    // fields gets 512.
    Header.BlobBlockSize = RoundUpToMultiple(BlobFieldCount > 0 ? OldBlockSize : 512, 8);
    // Files before version 4 store no signatures, so they are numbered here: two blob fields and
    // ten records use 1 to 20. The record loop below gives the last blob of the last record the
    // same number.
    Header.LastBlobSignature = Version >= 4 ? getI32(&Data[112])
                                            : BlobFieldCount * (NextEndingRecord - 1);
    Header.IndexPageSize = NewPageSize;
    Header.LastUpdated = getF64(&Data[27]);
    Header.Description = GetShortString(&Data[35], 50);
    Header.Encrypted = false;
    // The locale is stored as two 16-bit halves, the low one first.
    Header.LocaleID = static_cast<int32_t>(getU16(&Data[103]) | (uint32_t(getU16(&Data[105])) << 16));
    Header.UserMajorVersion = getU16(&Data[107]);
    Header.UserMinorVersion = getU16(&Data[109]);
    // A free-record link that points outside the file is dropped, which empties the free list
    // instead of leading to a record that does not exist.
    if (Header.NextFreeRecord < 0 || Header.NextFreeRecord >= NextEndingRecord)
        Header.NextFreeRecord = 0;

    // ---- Field definitions, under the table locale's format settings
    std::vector<TFieldDefinition> Fields(FieldCount);
    // Runs parallel to Fields: where each value starts in an old record, while Field.Offset tells
    // where it goes in the new one.
    std::vector<uint16_t> OldOffsets(FieldCount);
    {
        // Locked before the settings are read, so that what is saved is also what gets restored.
        Engine.LockLocaleSettings();
        TLocaleSettings Saved;
        Engine.GetLocaleSettings(Saved);
        // Puts the settings back and only then unlocks, also when a damaged definition raises an
        // error in the loop.
        struct TRestore {
            TDataEngine &Engine;
            TLocaleSettings &Saved;
            ~TRestore()
            {
                Engine.SetLocaleSettings(Saved);
                Engine.UnlockLocaleSettings();
            }
        } Restore{Engine, Saved};
        TLocaleSettings Defaults;
        Engine.GetDefaultLocaleSettings(Header.LocaleID, Defaults);
        Engine.SetLocaleSettings(Defaults);
        TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
            DoSteppedProgress("Upgrading field definitions for " + FTableName, Percent);
        });
        // New fields are packed one behind the other after the record header; the old offsets are
        // not carried over.
        int Offset = RecordHeaderSize;
        int BlobFields = 0;
        for (uint16_t i = 0; i < FieldCount; ++i) {
            const uint8_t *P = &Data[OldDataHeaderSize + static_cast<size_t>(i) * Old.FieldSize()];
            TFieldDefinition &Field = Fields[i];
            Field.FieldNum = getI16(P);
            Field.FieldName = GetShortString(P + 2, 30);
            Field.Description = GetShortString(P + 33, 50);
            Field.DataType = P[84];
            Field.SubType = P[85];
            Field.Length = P[86];
            Field.Decimals = P[87];
            // From version 3 the number of decimals sits at byte 89, and what follows lies two
            // bytes later than before. The value taken from byte 87 is then replaced.
            if (Old.Version >= 3) {
                Field.Decimals = P[89];
                OldOffsets[i] = getU16(P + 90);
                Field.Required = P[92] != 0;
                Field.CharCase = Old.Version >= 4 ? P[93] : 0;
                Field.Minimum = GetShortString(P + 94, 50);
                Field.Maximum = GetShortString(P + 145, 50);
                Field.Default = GetShortString(P + 196, 50);
            } else {
                OldOffsets[i] = getU16(P + 88);
                Field.Required = P[90] != 0;
                Field.Minimum = GetShortString(P + 92, 50);
                Field.Maximum = GetShortString(P + 143, 50);
                Field.Default = GetShortString(P + 194, 50);
            }
            // A maximum size of 0 marks an unknown data type. Blob fields are the exception and
            // pass.
            if (GetMaxDataSize(Field.DataType, Field.SubType) == 0 && Field.DataType != ftBlob)
                RaiseError(ARCA_HEADERCORRUPT);
            if (Field.DataType == ftBlob) {
                ++BlobFields;
                // Other blob subtypes are reduced to a plain blob rather than refused.
                if (Field.SubType != 0 && Field.SubType != fstMemo && Field.SubType != fstGraphic)
                    Field.SubType = 0;
            }
            // Texts of version 5 are taken over unchanged.
            if (Old.Version <= 4)
                for (std::string *Text : {&Field.Minimum, &Field.Maximum, &Field.Default})
                    *Text = UpgradeConstraintText(*Text, Field.DataType);
            // These two names are reserved, so a user's field gets an underscore in front and the
            // change is logged.
            if (CompareTableName(Field.FieldName, "RecordID") == 0 ||
                CompareTableName(Field.FieldName, "RecordHash") == 0) {
                const std::string Renamed = ("_" + Field.FieldName).substr(0, 60);
                DoLog("Field name '" + Field.FieldName + "'" +
                      " is a reserved field name and has been changed to " + "'" + Renamed + "'");
                Field.FieldName = Renamed;
            }
            Field.Compression = 0;
            // DataSize has to be known before the old size is checked and the next offset worked
            // out.
            CalcFieldDataSize(Field);
            CalcFieldDataDecimals(Field);
            // The old value of the field must lie inside the old record.
            const int OldSize = Field.DataType == ftBlob                     ? (Old.Version >= 4 ? 8 : 4)
                                : Field.DataType == ftBcd && Old.Version <= 4 ? 8
                                                                              : Field.DataSize;
            // Nine header bytes come first, and a flag byte stands before the data. In a record of
            // 100 bytes, a value of 20 can start at 79 at the latest, as 79 + 1 + 20 = 100. The
            // record loop reads without further checks because of this.
            if (OldOffsets[i] < 9 || OldOffsets[i] + 1 + OldSize > OldRecordLength)
                RaiseError(ARCA_HEADERCORRUPT);
            Field.Offset = static_cast<uint16_t>(Offset);
            Offset += Field.DataSize + 1;
            Pacer.Done(i + 1, FieldCount);
        }
        // The count in the header has to agree, since signatures are numbered with it and the blob
        // file is converted only when it is above zero.
        if (BlobFields != BlobFieldCount)
            RaiseError(ARCA_HEADERCORRUPT);
        Pacer.Finish();
        // Rounded up to a multiple of 8: fields that end at 61 give a record of 64 bytes.
        Header.RecordLength = static_cast<uint16_t>(RoundUpToMultiple(Offset, 8));
    }

    std::vector<TFileSwap> Swaps;
    // Enters the file into Swaps before it is written, so that a half-written one is cleaned up as
    // well. The name is returned as a copy, as a later push_back may move the entries.
    const auto Temp = [&](const std::string &Extension, const std::string &UpgradeExtension) {
        const std::string Current = FileOf(Extension);
        Swaps.push_back({Current, FileOf(UpgradeExtension), Current + ".new", false});
        return Swaps.back().Temporary;
    };
    // Removes the temporary files on any exit before Done is set, be it damage found later, a
    // failed write or a failed swap.
    struct TCleanup {
        const TUpgradeFiles &Files;
        std::vector<TFileSwap> &Swaps;
        bool Done = false;
        ~TCleanup()
        {
            if (Done)
                return;
            for (const TFileSwap &Swap : Swaps)
                Files.Remove(Swap.Temporary);
        }
    } Cleanup{Files, Swaps};

    // ---- The new data file
    {
        const std::string OutName = Temp(Engine.DataExtension, Engine.DataUpgradeExtension);
        std::vector<uint8_t> Out;
        std::vector<uint8_t> Bytes(TDataHeader::Size, 0);
        Header.Encode(Bytes.data());
        Put(Out, Bytes.data(), TDataHeader::Size);
        Bytes.assign(TFieldDefinition::Size, 0);
        for (const TFieldDefinition &Field : Fields) {
            // Cleared for each definition, so that bytes which Encode leaves alone do not carry
            // over from the field before.
            std::fill(Bytes.begin(), Bytes.end(), 0);
            Field.Encode(Bytes.data());
            Put(Out, Bytes.data(), TFieldDefinition::Size);
        }
        DoLog("Field definitions of " + FTableName + " upgraded to " + "latest table version " +
              CurrentVersionText());
        TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
            DoSteppedProgress("Upgrading records for " + FTableName, Percent);
        });
        std::vector<uint8_t> Record(Header.RecordLength);
        std::vector<uint8_t> Image(Header.RecordLength);
        const int32_t Records = NextEndingRecord - 1;
        // Runs over each record slot in the file, so record numbers stay the same and links
        // between records still hold.
        for (int32_t n = 1; n <= Records; ++n) {
            const uint8_t *From = &Data[static_cast<size_t>(DefinitionsEnd) +
                                        static_cast<size_t>(n - 1) * OldRecordLength];
            std::fill(Record.begin(), Record.end(), 0);
            // The nine header bytes keep their layout; the rest of the new, longer header stays
            // zero until the hash is written.
            std::memcpy(Record.data(), From, 9);
            // Counts blob fields from 1 within the record, for the signatures of old files without
            // them.
            int BlobRank = 0;
            for (size_t i = 0; i < Fields.size(); ++i) {
                const TFieldDefinition &Field = Fields[i];
                const uint8_t *Value = From + OldOffsets[i];
                uint8_t *Slot = Record.data() + Field.Offset;
                // The value is read from the old position itself, not one byte behind it, and the
                // new flag is set to 1.
                if (Field.DataType == ftInteger && Field.SubType == fstAutoInc) {
                    Slot[0] = 1;
                    std::memcpy(Slot + 1, Value, Field.DataSize);
                } else if (Field.DataType == ftBcd && Old.Version <= 4) {
                    Slot[0] = Value[0];
                    TBcd Bcd;
                    CurrencyToBcd(Field.Decimals, Bcd, ScaledIntToCurrency(getI64(Value + 1)));
                    EncodeBcd(Bcd, Slot + 1);
                } else if (Field.DataType == ftBlob) {
                    ++BlobRank;
                    Slot[0] = Value[0];
                    const int32_t Reference = getI32(Value + 1);
                    // Before version 5 the reference is a byte offset into the blob file. With
                    // blocks of 512 bytes, 1536 becomes block 3.
                    PutBlockReference(Field, Record.data(),
                                      Old.Version < 5 ? OffsetToBlock(Reference, OldBlockSize)
                                                      : Reference);
                    // Up to version 3 the number is worked out: with two blob fields, record 3
                    // gets 5 and 6, so none is used twice. Later versions store it behind the
                    // reference.
                    PutBlobSignature(Field, Record.data(),
                                     Old.Version <= 3 ? (n - 1) * BlobFieldCount + BlobRank
                                                      : getI32(Value + 5));
                } else {
                    Slot[0] = Value[0];
                    std::memcpy(Slot + 1, Value + 1, Field.DataSize);
                }
            }
            // Comes after the last field, because the hash covers the finished values in the new
            // layout.
            PutRecordHash(CalcUpgradeRecordHash(Record.data(), Image.data(), Fields,
                                                Header.RecordLength),
                          Record.data());
            Put(Out, Record.data(), Record.size());
            Pacer.Done(n, Records);
        }
        Pacer.Finish();
        Files.Write(OutName, Out);
        DoLog(std::to_string(Records) + " records of " + FTableName + " upgraded to " +
              "latest table version " + CurrentVersionText());
    }

    // ---- The new index file
    const std::string OldIndexName = FileOf(Engine.IndexExtension);
    // A table without an index file is valid; this part then adds nothing to the swap.
    if (Files.Exists(OldIndexName)) {
        const std::vector<uint8_t> Index = Files.Read(OldIndexName);
        // The fixed positions read below lie inside this header: 33 entries of 76 bytes from byte
        // 14 end at 2522 of 2560, and 32 of 120 bytes end at 3854 of 4096.
        if (Index.size() < static_cast<size_t>(Old.IndexHeaderSize()))
            RaiseError(ARCA_HEADERCORRUPT);
        TIndexHeader NewHeader;
        NewHeader.UpdateStamp = getI32(&Index[0]);
        NewHeader.VersionNum = CurrentVersionNum;
        NewHeader.FileSignature = Engine.SignatureDigest();
        // No pages of the ordinary indexes are taken over, so allocation starts again at page 1.
        // The repair builds those indexes from their definitions.
        NewHeader.NextFreePage = 0;
        NewHeader.NextEndingPage = 1;
        NewHeader.IndexCount = Index[13];
        const int Slots = Old.Version <= 2 ? 33 : 32;
        // The entries number one more than IndexCount, because position 0 comes in addition. They
        // must stay below the slot of the text index.
        if (NewHeader.IndexCount >= TextIndexSlot || NewHeader.IndexCount + 1 > Slots)
            RaiseError(ARCA_HEADERCORRUPT);
        std::vector<TIndexDefinition> Indexes(TIndexHeader::SlotCount);
        TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
            DoSteppedProgress("Upgrading index definitions for " + FTableName, Percent);
        });
        for (int Pos = 0; Pos <= NewHeader.IndexCount; ++Pos) {
            const uint8_t *P = &Index[14 + static_cast<size_t>(Pos) * Old.IndexSize()];
            TIndexDefinition &Definition = Indexes[static_cast<size_t>(Pos)];
            Definition.IndexName = GetShortString(P, 30);
            const int Key = Old.Version <= 2 ? 36 : 54;
            // The key size is one byte up to version 2 and two bytes after it, which shifts the
            // flags behind it by one.
            Definition.KeySize = Old.Version <= 2 ? P[31] : getU16(P + 31);
            const int Flags = Old.Version <= 2 ? 32 : 33;
            Definition.KeyDescending = P[Flags] != 0;
            Definition.KeyCaseInsensitive = P[Flags + 1] != 0;
            Definition.KeyUnique = P[Flags + 2] != 0;
            Definition.KeyCompressionType = Old.Version <= 2 ? 0 : P[36];
            Definition.KeyFieldCount = Old.Version <= 2 ? P[35] : P[37];
            if (Definition.KeyFieldCount > 16 || Definition.KeySize > MaxKeyLength + 4)
                RaiseError(ARCA_HEADERCORRUPT);
            for (int k = 0; k < 16; ++k) {
                Definition.KeyFields[static_cast<size_t>(k)] = getI16(P + Key + 2 * k);
                // A key field beyond the last field would make the repair build an index on
                // nothing, so it is treated as damage.
                if (Definition.KeyFields[static_cast<size_t>(k)] > FieldCount)
                    RaiseError(ARCA_HEADERCORRUPT);
            }
            // The old format knows one direction for the whole index, so it is given to each key
            // field.
            Definition.KeyDescendingFields.fill(Definition.KeyDescending);
            Pacer.Done(Pos + 1, NewHeader.IndexCount + 1);
        }
        Pacer.Finish();
        if (Old.Version >= 3 && Index.size() > 3978 && Index[3978] != 0)
            Indexes[0] = TIndexFile::AutomaticPrimaryIndex();
        TIndexDefinition &Text = Indexes[TextIndexSlot];
        Text.IndexName = TextIndexName;
        // The same length as the keys of the text index: 64 bytes up to the record ID and 4 for
        // the ID.
        Text.KeySize = 68;
        Text.KeyCompressionType = kcFull;
        Text.NoKeyStatistics = true;
        std::vector<int32_t> TextPages;
        // Only version 5 has its text index definition and pages read. For older files the slot
        // gets its fixed settings but no fields.
        if (Old.Version == 5) {
            Text.KeyFieldCount = std::min<uint8_t>(Index[3891], 16);
            for (int k = 0; k < Text.KeyFieldCount; ++k)
                Text.KeyFields[static_cast<size_t>(k)] = getI16(&Index[3908 + 2 * k]);
            // The old text index is copied page by page along its chain; a
            // chain that leaves the file or circles is damage.
            const auto PageCount = static_cast<int32_t>((Index.size() - OldPageSize) / OldPageSize);
            for (int32_t Page = getI32(&Index[3950]); Page != 0;) {
                // More steps than the file has pages means that one was met twice.
                if (Page < 1 || Page > PageCount ||
                    static_cast<int32_t>(TextPages.size()) >= PageCount)
                    RaiseError(ARCA_FILECORRUPT);
                TextPages.push_back(Page);
                // Page n starts at n times 4096, since the header takes the place of page 0; the
                // number of the following page is at byte 7.
                Page = getI32(&Index[static_cast<size_t>(Page) * OldPageSize + 7]);
            }
        }
        if (!TextPages.empty()) {
            NewHeader.DataRootPages[TextIndexSlot] = 1;
            // One past the last page written: three copied pages are 1 to 3, so the next new one
            // is 4.
            NewHeader.NextEndingPage = static_cast<int32_t>(TextPages.size()) + 1;
        }
        const std::string OutName = Temp(Engine.IndexExtension, Engine.IndexUpgradeExtension);
        std::vector<uint8_t> Out;
        std::vector<uint8_t> Bytes(IndexFileHeaderSize, 0);
        NewHeader.Encode(Bytes.data());
        // Unused slots are encoded too, so that each definition sits at a fixed place behind the
        // header.
        for (int Pos = 0; Pos < TIndexHeader::SlotCount; ++Pos)
            Indexes[static_cast<size_t>(Pos)].Encode(
                Bytes.data() + TIndexHeader::Size + static_cast<size_t>(Pos) * TIndexDefinition::Size);
        Put(Out, Bytes.data(), Bytes.size());
        for (int32_t Page : TextPages)
            Put(Out, &Index[static_cast<size_t>(Page) * OldPageSize], OldPageSize);
        Files.Write(OutName, Out);
        DoLog("Index definitions of " + FTableName + " upgraded to " + "latest table version " +
              CurrentVersionText());
    }

    // ---- The new BLOB file
    if (BlobFieldCount > 0) {
        const std::vector<uint8_t> Blob = Files.Read(FileOf(Engine.BlobExtension));
        if (Blob.size() < OldBlobHeaderSize)
            RaiseError(ARCA_HEADERCORRUPT);
        const auto Convert = [&](int32_t Value) {
            return Old.Version < 5 ? OffsetToBlock(Value, OldBlockSize) : Value;
        };
        TBlobHeader NewHeader;
        NewHeader.UpdateStamp = getI32(&Blob[0]);
        NewHeader.VersionNum = CurrentVersionNum;
        NewHeader.FileSignature = Engine.SignatureDigest();
        NewHeader.NextFreeBlock = Convert(getI32(&Blob[9]));
        NewHeader.NextEndingBlock = Old.Version < 5 ? OffsetToBlock(getI32(&Blob[13]), OldBlockSize)
                                                    : getI32(&Blob[13]);
        const int64_t Blocks = NewHeader.NextEndingBlock - 1;
        // A file cut short is refused. In version 4 with blocks of 512, an ending offset of 2048
        // becomes block 4, so three blocks must be there, and 512 + 3 * 512 = 2048 bytes are
        // needed.
        if (Blocks < 0 || OldBlobHeaderSize + Blocks * OldBlockSize > static_cast<int64_t>(Blob.size()))
            RaiseError(ARCA_FILECORRUPT);
        const std::string OutName = Temp(Engine.BlobExtension, Engine.BlobUpgradeExtension);
        std::vector<uint8_t> Out;
        std::vector<uint8_t> Bytes(TBlobHeader::Size, 0);
        NewHeader.Encode(Bytes.data());
        Put(Out, Bytes.data(), TBlobHeader::Size);
        DoLog("BLOB header of " + FTableName + " upgraded to " + "latest table version " +
              CurrentVersionText());
        TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
            DoSteppedProgress("Upgrading BLOB blocks for " + FTableName, Percent);
        });
        // Has the new, rounded size. A block of 100 bytes is copied to the front of 104 and the
        // last four stay zero.
        std::vector<uint8_t> Block(static_cast<size_t>(Header.BlobBlockSize));
        for (int64_t n = 1; n <= Blocks; ++n) {
            std::fill(Block.begin(), Block.end(), 0);
            std::memcpy(Block.data(), &Blob[OldBlobHeaderSize + static_cast<size_t>(n - 1) * OldBlockSize],
                        static_cast<size_t>(OldBlockSize));
            // The first two numbers of a block are links to other blocks, stored as byte offsets
            // before version 5. The rest of the block is copied as it is.
            if (Old.Version < 5) {
                putI32(Block.data(), Convert(getI32(Block.data())));
                putI32(Block.data() + 4, Convert(getI32(Block.data() + 4)));
            }
            Put(Out, Block.data(), Block.size());
            Pacer.Done(n, Blocks);
        }
        Pacer.Finish();
        Files.Write(OutName, Out);
        DoLog(std::to_string(Blocks) + " BLOB blocks of " + FTableName + " upgraded to " +
              "latest table version " + CurrentVersionText());
    }

    // ---- All three complete: the swap, undone whole when one step fails
    int32_t Failed = 0;
    // Takes the files in the order in which they were written and stops at the first failure. A
    // file that was not converted has no entry here and keeps its name.
    for (TFileSwap &Swap : Swaps) {
        // A backup left by an earlier upgrade would stand in the way of the rename.
        Files.Remove(Swap.Backup);
        if ((Failed = Files.Rename(Swap.Current, Swap.Backup)) != 0)
            break;
        if ((Failed = Files.Rename(Swap.Temporary, Swap.Current)) != 0) {
            // This file is only half swapped and not marked, so the loop below passes it over; its
            // old version is put back here.
            Files.Rename(Swap.Backup, Swap.Current);
            break;
        }
        Swap.Swapped = true;
    }
    if (Failed != 0) {
        // Undone in reverse order. Each new file returns to its temporary name, which frees the
        // table's name for the old one and lets Cleanup remove the new one.
        for (auto Swap = Swaps.rbegin(); Swap != Swaps.rend(); ++Swap) {
            if (!Swap->Swapped)
                continue;
            Files.Rename(Swap->Current, Swap->Temporary);
            Files.Rename(Swap->Backup, Swap->Current);
        }
        // Rename returns the error negated, so the sign is turned again. Done is still false, and
        // the temporary files go as the error passes.
        RaiseError(static_cast<uint16_t>(-Failed));
    }
    // The new files now bear the table's own names, so there is nothing left to clean up. From
    // here on an error in the repair no longer brings the old files back; they remain under the
    // upgrade extensions.
    Cleanup.Done = true;

    // The repair's close clears the callbacks; the closing line still goes
    // to the caller's log.
    const auto Log = std::pair{FLogCallback, FLogClientData};
    const auto Stepped = std::pair{FSteppedProgressCallback, FSteppedProgressClientData};
    RepairTable(false, true, false, false, false, false);
    // The setters take the client data first and the function second, the reverse of the order in
    // the pair.
    SetLogCallback(Log.second, Log.first);
    SetSteppedProgressCallback(Stepped.second, Stepped.first);
    DoLog("Upgrade of table " + FTableName + " to version " + CurrentVersionText() +
          " completed at " + NowText());
    // Cleared after the last log line, so that the cursor does not go on calling into the caller
    // once the upgrade is over.
    SetSteppedProgressCallback(nullptr, nullptr);
    SetLogCallback(nullptr, nullptr);
}

} // namespace storage
