// Verification and repair of a closed table: its headers, text-index
// parameters, record IDs and hashes, BLOB chains, the keys and page trees of
// every index, the text index and the counters, in one pass over the
// physical records. Verification only reports; repair mends and logs each
// fix; both log their start and end.

#include "tables/cursor/blob_slots.h"
#include "tables/cursor/data_cursor.h"
#include "tables/cursor/filter_keys.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"

#include <algorithm>
#include <cstring>

namespace storage
{

namespace
{

// Record IDs and auto-increment values are signed 32-bit counters. One that stands at this value
// has nothing left to give out, so the checks near the end of RepairTable treat it as invalid.
// RecordsInFile caps its count here too, so that its narrowing cast cannot overflow.
constexpr int32_t MaxCounter = 2147483647;

std::string NowText()
{
    const TLocaleSettings &Settings = ProcessFormatSettings();
    return FormatDateTime(Settings.ShortDateFormat + " " + Settings.LongTimeFormat, Now());
}

// The whole records the data file really holds. Verification leaves a
// header that claims more as it is, and must not read past the file's end.
int32_t RecordsInFile(TDataTable &Table)
{
    // Whole records only: 1050 bytes after the header at 100 bytes each give 10, and the last 50
    // are left out. A file no longer than its header gives 0, and the same test keeps a record
    // size of 0 out of the division.
    TDataFile &File = *Table.DataFile();
    const int64_t Bytes = File.GetSize() - File.HeaderSize();
    if (Bytes <= 0 || Table.RecordSize() <= 0)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(Bytes / Table.RecordSize(), MaxCounter));
}

bool IsAutoInc(const TFieldDefinition &Field)
{
    return Field.DataType == ftInteger && Field.SubType == fstAutoInc;
}

// One key with its record number, as a 64-bit FNV-1a hash. The records'
// keys of an index and the index's own entries are summed alike: equal sums
// and counts say the index holds exactly the records' keys, without a
// descent per key.
uint64_t KeyHash(const uint8_t *Key, int Size, int32_t RecordNumber)
{
    // The sums of these hashes wrap in unsigned 64-bit arithmetic and do not depend on order. That
    // lets RepairTable add them up in record order on one side and in key order on the other and
    // still compare them.
    uint64_t Hash = 14695981039346656037ull;
    const auto Mix = [&](uint8_t Byte) {
        Hash ^= Byte;
        Hash *= 1099511628211ull;
    };
    for (int i = 0; i < Size; ++i)
        Mix(Key[i]);
    // With the record number mixed in, an entry that has the right key but points to another
    // record changes the sum. Its four bytes go in lowest first, from the unsigned value, so that
    // the sign plays no part in the shift.
    for (int Shift = 0; Shift < 32; Shift += 8)
        Mix(static_cast<uint8_t>(static_cast<uint32_t>(RecordNumber) >> Shift));
    return Hash;
}

} // namespace

// What one run knows and the words its messages share.
struct TDataCursor::TRepairRun {
    bool VerifyOnly = true;
    // Per index position: the sum of the records' key hashes.
    std::vector<uint64_t> KeySums;
    // The IDs met so far, kept sorted without duplicates: FindRecordID searches them by halving,
    // and each insertion goes to the place it gives.
    std::vector<int32_t> IDs;
    // One bit per BLOB block, set once a value's chain or the free chain has claimed it. A block
    // met a second time is therefore shared or part of a loop.
    TDataBitmap Blocks;
    int32_t NextIDCopy = 0;
    bool Result = true;

    // The closing words of a finding: ")" or "), error fixed".
    std::string Close() const { return VerifyOnly ? ")" : "), error fixed"; }
    // Ends with Close(), so record 12 with ID 40 reads "12 (logical record ID of 40)" in a
    // verification and "12 (logical record ID of 40), error fixed" in a repair.
    std::string Record(int32_t Number, int32_t ID) const
    {
        return std::to_string(Number) + " (logical record ID of " + std::to_string(ID) + Close();
    }
};

// Index is set whether or not the ID is found: it is the place where the ID stands or where it
// must be inserted to keep the list sorted. With 3, 7 and 9 in the list, 8 gives false and Index
// 2. FRepairRun must exist.
bool TDataCursor::FindRecordID(int32_t ID, int32_t &Index) const
{
    const auto &IDs = FRepairRun->IDs;
    const auto At = std::lower_bound(IDs.begin(), IDs.end(), ID);
    Index = static_cast<int32_t>(At - IDs.begin());
    return At != IDs.end() && *At == ID;
}

// Turns one error only, a corrupt block, into a null result that the chain checks can report and
// mend; other errors go on to the caller. A block that is returned must be given back with
// PutBlock.
TBlock *TDataCursor::FetchReadableBlock(int32_t Number)
{
    try {
        return FetchBlock(Number, 1);
    } catch (const EArcaEngineError &E) {
        if (E.ErrorCode() != ARCA_MEMOCORRUPT)
            throw;
        return nullptr;
    }
}

// Follows one value's chain from FirstBlock, claims its blocks in Run.Blocks and checks their
// lengths and links. FirstBlock must not lie past the used blocks, since it indexes the bitmap;
// RepairRecordBlobs sees to that. In a repair it comes back as 0 when the reference has to be
// dropped, and the caller then writes that into the record. True means that nothing was found; a
// value of 0 is no chain and passes.
bool TDataCursor::VerifyBlobChain(bool VerifyOnly, int32_t &FirstBlock, bool FixBlobSignatures,
                                  int32_t RecordID, int32_t PhysicalRecordNumber, int32_t Signature)
{
    if (FirstBlock == 0)
        return true;
    TRepairRun &Run = *FRepairRun;
    const std::string Which = Run.Record(PhysicalRecordNumber, RecordID);
    const int32_t Used = FDataTable->PhysicalBlocksUsed();
    const auto Fail = [&](const std::string &What, bool DropReference) {
        DoLog(What + " in BLOB file for physical record # " + Which);
        if (DropReference && !VerifyOnly)
            FirstBlock = 0;
        return false;
    };
    TBlock *First = FetchReadableBlock(FirstBlock);
    if (!First)
        return Fail("Invalid BLOB offset", true);
    // Gives the block back on every way out, exceptions included. It refers to the caller's
    // pointer rather than copying it, so setting that pointer to null ends its duty, and moving it
    // along the chain moves the duty to the new block.
    struct THold {
        TDataCursor &Cursor;
        TBlock *&Block;
        ~THold()
        {
            if (Block)
                Cursor.FDataTable->PutBlock(Block);
        }
    } HoldFirst{*this, First};
    if (First->Signature() != Signature) {
        if (!FixBlobSignatures)
            return Fail("Invalid BLOB offset", true);
        First->SetSignature(Signature);
    }
    if (!VerifyOnly && First->PrevNumber() != 0)
        First->SetPrevNumber(0);
    // The first record to claim a block keeps it, and a later one loses its reference. The bit is
    // set only after this test, since otherwise the chain would collide with itself.
    if (Run.Blocks.BitSet(FirstBlock))
        return Fail("Invalid BLOB offset", true);
    Run.Blocks.SetBit(FirstBlock);

    const int64_t Total = First->TotalLength();
    const int32_t PerBlock = FDataTable->BlobBlockBufferSize();
    int64_t Sum = 0;
    bool Sound = true;
    int32_t CurrentNumber = FirstBlock;
    TBlock *Current = First;
    // From here on HoldCurrent answers for the block. Without clearing First, both holders would
    // give the same block back.
    First = nullptr;
    THold HoldCurrent{*this, Current};
    for (;;) {
        if (Sum < Total) {
            // Every block but the last must be full. With 500 bytes per block and a total of 1200,
            // the blocks are expected to hold 500, 500 and 200. Once Sum has reached the total,
            // further blocks are still followed and claimed, but their lengths are no longer
            // checked or added.
            const auto Expected = static_cast<int32_t>(std::min<int64_t>(PerBlock, Total - Sum));
            if (Current->Length() != Expected) {
                DoLog("Invalid block size in BLOB file for physical record # " + Which);
                if (!VerifyOnly)
                    Current->SetLength(Expected);
                Sound = false;
            }
        }
        const int32_t Next = Current->NextNumber();
        if (Next == 0)
            break;
        // The range is tested first because the number then indexes the bitmap. A set bit means
        // that the chain runs back into itself or into blocks claimed earlier; following it could
        // go on forever. A repair cuts the chain here and keeps the blocks before it.
        if (Next > Used || Next <= 0 || Run.Blocks.BitSet(Next)) {
            DoLog((Next > Used || Next <= 0 ? "Invalid intra-block pointer"
                                            : "Recursive intra-block pointer") +
                  std::string(" in BLOB file for physical record # ") + Which);
            if (!VerifyOnly)
                Current->SetNextNumber(0);
            Sound = false;
            break;
        }
        // A block that cannot be read (its header is damaged) ends the
        // chain like a pointer out of the file: the part before it is kept.
        TBlock *Following = FetchReadableBlock(Next);
        if (!Following) {
            DoLog("Invalid intra-block pointer in BLOB file for physical record # " + Which);
            if (!VerifyOnly)
                Current->SetNextNumber(0);
            Sound = false;
            break;
        }
        Run.Blocks.SetBit(Next);
        // Added only now, after a wrong length was set right above in a repair, so that Sum counts
        // the mended length. The last block does not get this far and is added after the loop.
        if (Sum < Total)
            Sum += Current->Length();
        if (!VerifyOnly && Following->PrevNumber() != CurrentNumber)
            Following->SetPrevNumber(CurrentNumber);
        // The current block is held until the next one has been read, because a next block that
        // proves unreadable means cutting the link in this one.
        FDataTable->PutBlock(Current);
        Current = Following;
        CurrentNumber = Next;
    }
    if (Sum < Total)
        Sum += Current->Length();
    FDataTable->PutBlock(Current);
    Current = nullptr;
    // The chain ended before it held the stated total. If the blocks should hold 500, 500 and 200
    // but the link after the second is cut, Sum is 1000, and a repair makes 1000 the total,
    // keeping the part that can still be read.
    if (Sum != Total) {
        DoLog("BLOB size mismatch in BLOB file for physical record # " + Which);
        if (!VerifyOnly) {
            // The first block is fetched anew, as it may have been given back while the loop moved
            // along the chain.
            TBlock *Head = FetchBlock(FirstBlock, 1);
            Head->SetTotalLength(static_cast<int32_t>(Sum));
            FDataTable->PutBlock(Head);
        }
        Sound = false;
    }
    return Sound;
}

// Must run after all records have claimed their blocks in Run.Blocks, because a free block that
// also belongs to a value is recognized only by its bit.
void TDataCursor::RepairFreeBlockChain()
{
    TRepairRun &Run = *FRepairRun;
    const int32_t Used = FDataTable->PhysicalBlocksUsed();
    int32_t Previous = 0;
    // A head outside the file is the header check's finding.
    int32_t Next = FDataTable->BlobFile().GetHeader().NextFreeBlock;
    if (Next < 0 || Next > Used)
        return;
    while (Next != 0) {
        // A block ends the sound part of the chain when its number is out of range, when it is
        // claimed already or when it cannot be read. If values hold blocks 1 to 4 and the free
        // chain runs 6, 3, then 3 is refused and a repair makes 6 the last free block.
        TBlock *Block = Next > 0 && Next <= Used && !Run.Blocks.BitSet(Next)
                            ? FetchReadableBlock(Next)
                            : nullptr;
        if (!Block) {
            DoLog("Invalid free BLOB block chain in BLOB file" +
                  std::string(Run.VerifyOnly ? "" : ", error fixed"));
            Run.Result = false;
            if (Run.VerifyOnly)
                return;
            // With no sound block before the bad one, the head itself is wrong and the free chain
            // becomes empty. Otherwise the last sound block is made its end.
            if (Previous == 0) {
                FDataTable->SetNextFreeBlockNumber(0);
            } else {
                TBlock *Last = FetchBlock(Previous, 1);
                Last->SetNextNumber(0);
                FDataTable->PutBlock(Last);
            }
            return;
        }
        Run.Blocks.SetBit(Next);
        Previous = Next;
        Next = Block->NextNumber();
        FDataTable->PutBlock(Block);
    }
}

// Checks the BLOB fields of one record, in use or deleted, on the caller's copy. Changed is set
// but never cleared here, so what the caller has already noted stays; writing the record back is
// the caller's task. The byte at the field's offset tells whether the field has a value.
void TDataCursor::RepairRecordBlobs(uint8_t *Record, int32_t Number, bool &Changed,
                                    bool FixBlobSignatures)
{
    TRepairRun &Run = *FRepairRun;
    const int32_t ID = GetRecordID(Record);
    const int32_t Used = FDataTable->PhysicalBlocksUsed();
    for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
        const TFieldDefinition &Field = PhysicalField(Pos);
        if (Field.DataType != ftBlob)
            continue;
        int32_t First = BlockReference(Field, Record);
        const bool HasValue = Record[Field.Offset] != 0;
        bool Sound = true;
        // A number outside the file is sorted out before VerifyBlobChain, which uses it as an
        // index into the block bitmap.
        if (First > Used || First < 0) {
            DoLog("Invalid BLOB offset into BLOB file for physical record # " +
                  std::to_string(Number) +
                  (Run.VerifyOnly
                       ? " (logical record ID of " + std::to_string(ID) + ")"
                       : "(logical record ID of " + std::to_string(ID) + "), " + "error fixed"));
            First = 0;
            Sound = false;
        } else if (First > 0) {
            Sound = VerifyBlobChain(Run.VerifyOnly, First, FixBlobSignatures, ID, Number,
                                    BlobSignature(Field, Record));
        } else if (HasValue) {
            DoLog("Invalid BLOB offset into BLOB file for physical record # " +
                  Run.Record(Number, ID));
            Sound = false;
        }
        if (!Sound)
            Run.Result = false;
        if (Run.VerifyOnly)
            continue;
        // The reference is written only if the checks gave another one, or if the field claims a
        // value without having a block. In both cases a reference of 0 also clears the value byte,
        // so the field reads as empty instead of pointing nowhere.
        if (First != BlockReference(Field, Record) || (First == 0 && HasValue)) {
            PutBlockReference(Field, Record, First);
            if (First == 0)
                Record[Field.Offset] = 0;
            Changed = true;
        }
    }
}

// Checks the headers first, then visits each record once for its ID, hash, BLOBs and keys, then
// the free blocks, the index trees and last the counters, which need the totals of all the steps
// before. The result is true only if nothing was reported: a repair that mended everything it
// found still returns false. The two unnamed parameters have no effect.
bool TDataCursor::RepairTable(bool VerifyOnly, bool FixBlobSignatures, bool, bool,
                              bool ForceIndexRebuild, bool RecoverDeletedRecords)
{
    CheckTransaction();
    CheckNotOpen();
    CheckExclusive();
    if (!VerifyOnly)
        CheckNotReadOnly();
    // Both flags are set before the cursor is opened and cleared only after it is closed, so
    // opening and closing run with them on. End is built before OpenCursor, so a failed open
    // clears them as well.
    FRepairing = true;
    FRepairMends = !VerifyOnly;
    struct TEnd {
        TDataCursor &Cursor;
        ~TEnd()
        {
            // Run refers to this object, so nothing may use it from here on. The return value has
            // been copied out of it by then, as a return expression is evaluated before local
            // objects are destroyed.
            Cursor.FRepairRun.reset();
            try {
                Cursor.CloseCursor(false);
            } catch (...) {
                // The run's own failure is the one that counts.
            }
            Cursor.FRepairing = false;
            Cursor.FRepairMends = false;
        }
    } End{*this};
    OpenCursor();
    FRepairRun = std::make_shared<TRepairRun>();
    TRepairRun &Run = *FRepairRun;
    Run.VerifyOnly = VerifyOnly;
    const std::string Kind = VerifyOnly ? "Verification" : "Repair";
    const std::string Fixed = VerifyOnly ? "" : ", error fixed";
    const std::string Doing = VerifyOnly ? "Verifying" : "Repairing";
    DoLog(Kind + " of table " + FTableName + " " + "started at " + NowText());

    DoSteppedProgress(Doing + " headers", 0);
    // What the open took in place of damaged files (a repair writes it, a
    // verification only reads through it): without a BLOB file the
    // records' references are emptied one by one below; a header taken
    // with a signature that did not read leads to blocks that each chain
    // check reads, and to indexes that are rebuilt.
    if (FDataTable->BlobFileMissing()) {
        DoLog("Missing or damaged BLOB file" + Fixed);
        Run.Result = false;
    } else if (FDataTable->BlobSignatureMended()) {
        DoLog("Invalid BLOB file version or signature" + Fixed);
        Run.Result = false;
    }
    const bool IndexFileMended = FDataTable->IndexSignatureMended();
    if (IndexFileMended) {
        DoLog("Invalid index file version or signature" + Fixed);
        Run.Result = false;
    }
    bool DataValid = true;
    bool IndexValid = true;
    bool BlobValid = true;
    FDataTable->RepairHeaders(this, VerifyOnly, DataValid, IndexValid, BlobValid);
    if (!(DataValid && IndexValid && BlobValid))
        Run.Result = false;
    const std::string Completed = Kind + " of table " + FTableName + " " + "completed at ";
    // Records are read field by field at the offsets of the header: a
    // field outside the record would be read past its end.
    if (!FDataTable->DataFile()->FieldLayoutSound()) {
        DoLog("Field definitions in table header do not fit the physical record length, "
              "records not " +
              std::string(VerifyOnly ? "verified" : "repaired"));
        // The completion line is logged on this early way out too, so a log that shows a start
        // shows its end.
        DoLog(Completed + NowText());
        return false;
    }
    // A mended record length takes the cursor opened again: its record
    // buffers have the length it was opened with.
    if (FDataTable->RecordSize() != FRecordSize) {
        FlushBuffers({.ForceFlush = true,
                      .ForceDataHeader = true,
                      .ForceIndexHeader = true,
                      .ForceBlobHeader = FDataTable->HasBlobs()});
        // The callbacks are carried over the closing and opening by hand; the rest of the run
        // would otherwise depend on their surviving it to report anything.
        const auto Log = std::pair(FLogClientData, FLogCallback);
        const auto Stepped = std::pair(FSteppedProgressClientData, FSteppedProgressCallback);
        CloseCursor(false);
        OpenCursor();
        SetLogCallback(Log.first, Log.second);
        SetSteppedProgressCallback(Stepped.first, Stepped.second);
    }
    // Once this is false, no keys are summed and no trees are walked, as the outcome is settled:
    // verification reports the indexes and repair rebuilds them.
    bool IndexesValid = !IndexFileMended;
    try {
        ReadTextIndexParams();
        FTextParamsRead = true;
    } catch (...) {
        DoLog("Invalid or corrupt text indexing parameters in index" + Fixed);
        // Parameters that cannot be read are replaced by the engine's defaults, and IndexesValid
        // is cleared below, so that the text index is rebuilt with the parameters now in force.
        if (!VerifyOnly) {
            std::vector<std::string> Words;
            TCharSet Space;
            TCharSet Include;
            TDataEngine::GetDefaultTextIndexParams(Words, Space, Include);
            SetTextIndexParams(&Words, Space, Include);
        }
        IndexesValid = false;
        Run.Result = false;
    }
    DoSteppedProgress(Doing + " headers", 100);

    SwitchIndex(PhysicalOrderPos);
    // A record brought back needs its keys in every index, so the indexes are built anew instead
    // of being compared with the records.
    if (RecoverDeletedRecords)
        ForceIndexRebuild = true;
    // Kept from before the loop, because GetNextRecordID may move the table's counter while bad
    // IDs are replaced, and the check at the end asks whether it had already run out at the start.
    const int32_t StartLastID = FDataTable->GetLastRecordID();
    Run.NextIDCopy = StartLastID;
    int32_t LargestID = 0;
    int32_t LargestAutoInc = 0;
    int32_t Live = 0;
    Run.IDs.reserve(static_cast<size_t>(FDataTable->PhysicalRecordsUsed()));
    // Index positions run from 0 to IndexCount() inclusive, hence the one extra sum.
    Run.KeySums.assign(static_cast<size_t>(IndexCount() + 1), 0);
    // Blocks are numbered from 1, so the highest number needs one bit more than there are blocks;
    // bit 0 stays unused.
    Run.Blocks.SetBitCount(FDataTable->PhysicalBlocksUsed() + 1);
    Run.Blocks.ClearBits();
    // Repair links every deleted record again, into a chain started afresh.
    if (!VerifyOnly)
        FDataTable->SetNextFreeRecordNumber(0);

    TProgressPacer RecordPacer(ProgressPercent(), [&](uint16_t Percent) {
        DoSteppedProgress(Doing + " record, index, and BLOB data", Percent);
    });
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    TKeyBuffer Key{};
    const int32_t Held = RecordsInFile(*FDataTable);
    // Evaluated on each pass, so a changed record count is followed, but never past the file: a
    // header that claims 120 records over a file that holds 100 gives 100.
    const auto RecordsToVisit = [&] { return std::min(FDataTable->PhysicalRecordsUsed(), Held); };
    for (int32_t Number = 1; Number <= RecordsToVisit(); ++Number) {
        TRecord *Stored = FetchRecord(Number);
        // The checks work on this copy, and the stored record is given back at once, so it is not
        // held while index pages and BLOB blocks are read. Changes reach the table only through
        // the write at the end of the pass.
        std::memcpy(Record.data(), Stored->Buffer(), Record.size());
        PutRecord(Stored);
        // A record in use is known by its physical number, as every read
        // of the cursor gives it.
        if (GetRecordStatus(Record.data()) != rsFree)
            PutRecordNo(Number, Record.data());
        int32_t ID = GetRecordID(Record.data());
        bool Changed = false;
        try {
            int32_t Place = 0;
            // An ID of 0 skips the search and leaves Place at 0, which is why the place is looked
            // up again below once the new ID is known. With 3, 7 and 9 seen, a second 7 that
            // becomes 10 gets place 3, the end of the list.
            if (ID == 0 || FindRecordID(ID, Place)) {
                DoLog("Record ID " + std::to_string(ID) + " for physical record # " +
                      std::to_string(Number) + " is invalid" + Fixed);
                if (VerifyOnly) {
                    Run.NextIDCopy = Run.NextIDCopy == MaxCounter ? 1 : Run.NextIDCopy + 1;
                    ID = Run.NextIDCopy;
                } else {
                    ID = FDataTable->GetNextRecordID();
                    Changed = true;
                }
                PutRecordID(ID, Record.data());
                FindRecordID(ID, Place);
                Run.Result = false;
            }
            Run.IDs.insert(Run.IDs.begin() + Place, ID);
            LargestID = std::max(LargestID, ID);
            if (GetRecordStatus(Record.data()) == rsFree && RecoverDeletedRecords) {
                PutRecordStatus(rsActive, Record.data());
                Changed = true;
            }
            // A deleted record has its BLOB references checked too, so its blocks are claimed, but
            // it adds nothing to Live, to the key sums or to the largest auto-increment value.
            if (GetRecordStatus(Record.data()) == rsFree) {
                if (FDataTable->HasBlobs())
                    RepairRecordBlobs(Record.data(), Number, Changed, FixBlobSignatures);
            } else {
                const TMD5Digest Hash = CalcRecordHash(Record.data());
                if (!(Hash == GetRecordHash(Record.data()))) {
                    DoLog("Checksum for physical record # " + std::to_string(Number) +
                          " (logical record ID of " + std::to_string(ID) + ") is invalid and " +
                          "the data is most likely corrupted" + Fixed);
                    if (!VerifyOnly) {
                        PutRecordHash(Hash, Record.data());
                        Changed = true;
                    }
                    Run.Result = false;
                }
                ++Live;
                if (!ForceIndexRebuild && IndexesValid) {
                    try {
                        // Collects one side of the later comparison: each record in use adds its
                        // key hash to the sum of every index. A key that cannot be built marks all
                        // the indexes as invalid, and later records then skip this step.
                        for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
                            SwitchIndex(static_cast<uint8_t>(Pos));
                            GetKeyValues(Record.data(), Key.data());
                            Run.KeySums[static_cast<size_t>(Pos)] +=
                                KeyHash(Key.data(), FKeySize, Number);
                        }
                    } catch (...) {
                        IndexesValid = false;
                    }
                    SwitchIndex(PhysicalOrderPos);
                }
                for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
                    const TFieldDefinition &Field = PhysicalField(Pos);
                    // The value follows the byte that tells whether the field has one, hence the
                    // offset plus 1. Fields without a value are left out.
                    if (IsAutoInc(Field) && Record[Field.Offset] != 0)
                        LargestAutoInc = std::max(LargestAutoInc,
                                                  base::getI32(Record.data() + Field.Offset + 1));
                }
                if (FDataTable->HasBlobs())
                    RepairRecordBlobs(Record.data(), Number, Changed, FixBlobSignatures);
                if (!ForceIndexRebuild && IndexesValid && HasTextIndex()) {
                    try {
                        IndexesValid = VerifyTextIndexWords(Record.data());
                    } catch (...) {
                        IndexesValid = false;
                    }
                }
            }
        } catch (const EAbort &) {
            // An abort ends the whole run, while other standard exceptions cost only the rest of
            // this record's checks. This handler must stand before the general one.
            throw;
        } catch (const std::exception &E) {
            DoLog("Unexpected error '" + std::string(E.what()) + "'" + " during " +
                  (VerifyOnly ? "verification" : "repair") + " for physical record # " +
                  std::to_string(Number) + " (logical record ID of " + std::to_string(ID) + "), " +
                  (VerifyOnly ? "continuing with verification" : "continuing with repair"));
            Run.Result = false;
        }
        SwitchIndex(PhysicalOrderPos);
        // In a repair, deleted records are written even when unchanged, because the free chain was
        // emptied before the loop and each of them has to be linked again. The copy goes in before
        // the link, as it would otherwise overwrite what the link stores in the record.
        if (!VerifyOnly && (Changed || GetRecordStatus(Record.data()) == rsFree)) {
            Stored = FetchRecord(Number);
            Stored->CopyBuffer(Record.data());
            if (GetRecordStatus(Record.data()) == rsFree)
                AddToFreeRecordChain(Stored);
            PutRecord(Stored);
        }
        RecordPacer.Done(Number, RecordsToVisit());
    }
    RecordPacer.Finish();
    if (FDataTable->HasBlobs() && FDataTable->BlobFile().IsOpen())
        RepairFreeBlockChain();

    // First the pages of each tree are checked, then its keys are walked and compared with the
    // sums from the records. The first index that fails ends the loop, since one bad index is
    // enough to have them all rebuilt.
    if (IndexesValid && !ForceIndexRebuild) {
        TProgressPacer TreePacer(ProgressPercent(), [&](uint16_t Percent) {
            DoSteppedProgress(Doing + " index data", Percent);
        });
        for (int Pos = 0; Pos <= IndexCount() && IndexesValid; ++Pos) {
            try {
                SwitchIndex(static_cast<uint8_t>(Pos));
                const int32_t Root = GetRootPageNumber();
                // Without live records an index must hold no key at all,
                // as when the records it points to were lost.
                IndexesValid = Live == 0 || (Root != 0 && VerifyIndexPage(Root, nullptr, Live));
                uint64_t Sum = 0;
                int64_t Entries = 0;
                if (IndexesValid && Root != 0)
                    WalkKeys(nullptr, [&](const uint8_t *Entry, int32_t Number) {
                        Sum += KeyHash(Entry, FKeySize, Number);
                        // Gives false as soon as there are more entries than records, so a damaged
                        // tree cannot keep the walk going: with 3 live records, the fourth entry
                        // is the last one looked at.
                        return ++Entries <= Live;
                    });
                IndexesValid =
                    IndexesValid && Entries == Live && Sum == Run.KeySums[static_cast<size_t>(Pos)];
            } catch (...) {
                IndexesValid = false;
            }
            // A table with position 0 alone has an IndexCount() of 0, which is no total to measure
            // progress against.
            if (IndexCount() > 0)
                TreePacer.Done(Pos, IndexCount());
        }
        TreePacer.Finish();
        SwitchIndex(PhysicalOrderPos);
    }

    if (ForceIndexRebuild || !IndexesValid) {
        if (VerifyOnly) {
            DoLog("Indexes do not match record data and are invalid");
        } else {
            if (!ForceIndexRebuild)
                DoLog("Indexes do not match record data and are invalid, starting to fix indexes");
            // Live is passed by reference and drops for every record the rebuild has to delete, so
            // this must come before the record count is checked.
            RebuildIndexesForRepair(Live, ForceIndexRebuild);
            if (!ForceIndexRebuild)
                DoLog("Invalid indexes fixed");
        }
        Run.Result = false;
    }

    if (VerifyOnly) {
        // Verification judges its own copy, which has moved on by one for each bad ID: a counter
        // of 50 and two bad records give 52 here.
        if (Run.NextIDCopy < LargestID || Run.NextIDCopy == MaxCounter) {
            DoLog("Invalid next available record ID of " + std::to_string(Run.NextIDCopy));
            Run.Result = false;
        }
    } else if (FDataTable->GetLastRecordID() < LargestID || StartLastID == MaxCounter) {
        // Reached when the counter lies below an ID in use, so that it would give out that ID
        // again, or when it had run out before the run. It is set to the largest ID found, and the
        // next one follows from there.
        DoLog("Invalid next available record ID of " +
              std::to_string(FDataTable->GetLastRecordID()) + ", error fixed");
        FDataTable->SetLastRecordID(LargestID);
        Run.Result = false;
    }
    const int32_t LastAutoInc = FDataTable->GetLastAutoIncID();
    if (LastAutoInc < LargestAutoInc || LastAutoInc == MaxCounter) {
        DoLog("Invalid next available auto-increment value of " + std::to_string(LastAutoInc) +
              Fixed);
        if (!VerifyOnly)
            FDataTable->SetLastAutoIncID(LargestAutoInc);
        Run.Result = false;
    }
    if (FDataTable->RecordCount() != Live) {
        if (RecoverDeletedRecords)
            DoLog("Record count adjusted to reflect undeleted records");
        else
            DoLog("Invalid total record count of " + std::to_string(FDataTable->RecordCount()) +
                  Fixed);
        if (!VerifyOnly || RecoverDeletedRecords)
            FDataTable->SetRecordCount(Live);
        Run.Result = false;
    }
    if (!VerifyOnly)
        FlushBuffers({.ForceFlush = true,
                      .ForceDataHeader = true,
                      .ForceIndexHeader = true,
                      .ForceBlobHeader = FDataTable->HasBlobs()});
    DoLog(Completed + NowText());
    return Run.Result;
}

// Empties all indexes and adds the keys of each record in use again, in order of physical number.
// Of two records with the same unique key, the one with the lower number therefore stays and the
// later one is deleted. Live is lowered by one for each deletion.
void TDataCursor::RebuildIndexesForRepair(int32_t &Live, bool Forced)
{
    TRepairRun &Run = *FRepairRun;
    // The text index parameters are read from the index, so they are marked to be written again
    // before it is emptied.
    FTextParamsDirty = true;
    FDataTable->EmptyIndex();
    TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
        DoSteppedProgress(Forced ? "Rebuilding indexes" : "Repairing indexes", Percent);
    });
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    TKeyBuffer Key{};
    const int32_t Used = FDataTable->PhysicalRecordsUsed();
    for (int32_t Number = 1; Number <= Used; ++Number) {
        TRecord *Stored = FetchRecord(Number);
        std::memcpy(Record.data(), Stored->Buffer(), Record.size());
        PutRecord(Stored);
        // A record in use is known by its physical number, as every read
        // of the cursor gives it.
        if (GetRecordStatus(Record.data()) != rsFree)
            PutRecordNo(Number, Record.data());
        if (GetRecordStatus(Record.data()) == rsFree)
            continue;
        const std::string Which = std::to_string(Number) + " (logical record ID of " +
                                  std::to_string(GetRecordID(Record.data())) + "), ";
        try {
            AddRecordToIndexes(Record.data(), Key.data(), Number);
        } catch (const EArcaEngineError &E) {
            // Only a key violation is mended by deleting the record. Other engine errors leave the
            // function here, since a rethrow is not caught by the next handler of the same try;
            // other standard exceptions are logged there and the rebuild goes on.
            if (E.ErrorCode() != ARCA_KEYVIOL)
                throw;
            DoLog("Error rebuilding index keys for physical record # " + Which +
                  "error fixed but physical record deleted");
            // The failed call left the cursor on the index that refused the key, so physical order
            // is taken up again before the record is purged.
            SwitchIndex(PhysicalOrderPos);
            PurgeRecord(Number, 0);
            --Live;
            Run.Result = false;
        } catch (const std::exception &E) {
            DoLog("Unexpected error '" + std::string(E.what()) + "'" +
                  " during rebuild of index keys for physical record # " + Which +
                  "continuing with repair");
            Run.Result = false;
        }
        SwitchIndex(PhysicalOrderPos);
        Pacer.Done(Number, Used);
    }
    Pacer.Finish();
}

// Adds up whole blocks, those of the values and those in the free chain, because a partly filled
// block takes its full size in the file. Without BLOB fields or an open table the answer is 0.
int64_t TDataCursor::GetBlobSpaceUsed()
{
    if (!FDataTable || !FDataTable->HasBlobs())
        return 0;
    TCursorReadAccess Access(*this);
    const int64_t BlockSize = FDataTable->BlobBlockSize();
    const int64_t PerBlock = FDataTable->BlobBlockBufferSize();
    int64_t Bytes = 0;
    const int32_t Used = FDataTable->PhysicalRecordsUsed();
    for (int32_t Number = 1; Number <= Used; ++Number) {
        TRecord *Stored = FetchRecord(Number);
        std::vector<uint8_t> Record(Stored->Buffer(), Stored->Buffer() + FRecordSize);
        PutRecord(Stored);
        for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
            const TFieldDefinition &Field = PhysicalField(Pos);
            if (Field.DataType != ftBlob || Record[Field.Offset] == 0)
                continue;
            const int32_t First = BlockReference(Field, Record.data());
            // References outside the file are passed over, so a damaged record does not stop the
            // count.
            if (First <= 0 || First > FDataTable->PhysicalBlocksUsed())
                continue;
            TBlock *Block = FetchBlock(First, 1);
            const int64_t Total = Block->TotalLength();
            FDataTable->PutBlock(Block);
            // Rounds up to whole blocks: with 500 usable bytes in blocks of 512, a value of 1200
            // bytes takes (1200 + 499) / 500 = 3 blocks, or 1536 bytes.
            Bytes += (Total + PerBlock - 1) / PerBlock * BlockSize;
        }
    }
    const int32_t Blocks = FDataTable->PhysicalBlocksUsed();
    int32_t Next = FDataTable->GetNextFreeBlockNumber();
    // A damaged chain must not loop: it can hold each block once.
    for (int32_t Steps = 0;
         Next != 0 && Next != Blocks + 1 && Next > 0 && Next <= Blocks && Steps < Blocks; ++Steps) {
        Bytes += BlockSize;
        TBlock *Block = FetchBlock(Next, 1);
        Next = Block->NextNumber();
        FDataTable->PutBlock(Block);
    }
    return Bytes;
}

void TDataCursor::AddRecordToIndexes(uint8_t *Record, uint8_t *Key, int32_t Number)
{
    // All unique indexes are asked before any key is added. A duplicate thus raises its error
    // while none of this record's keys are in an index, and RebuildIndexesForRepair can delete the
    // record without leaving entries behind. The cursor stays on the last index used, so callers
    // switch back themselves.
    for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
        if (!FDataTable->GetIndexDefinition(Pos).KeyUnique)
            continue;
        SwitchIndex(static_cast<uint8_t>(Pos));
        GetKeyValues(Record, Key);
        if (KeyExists(Key))
            RaiseDuplicateKey();
    }
    for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
        SwitchIndex(static_cast<uint8_t>(Pos));
        GetKeyValues(Record, Key);
        AddKey(Key, Number);
    }
    if (HasTextIndex())
        AddTextIndexWords(Record);
}

} // namespace storage
