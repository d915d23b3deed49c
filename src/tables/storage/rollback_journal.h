#pragma once
// TRollbackJournal: what the files of a table held before a write that is
// not finished yet. Before any byte of the data, index or BLOB file is
// overwritten or cut away, its old contents go into the journal, and before
// a file first grows its old size does; the journal is cleared once the
// whole change is on disk. A journal found holding a change by the next
// opener is the trace of a writer that died half way: putting its contents
// back gives the table as it was before the change began.
//
// The file stays between changes, and open: a change is cleared by
// overwriting the journal's signature, which costs the file system far less
// than cutting the file and growing it again at every post. Each change
// carries a mark of its own, repeated in every entry, so that the entries
// of an earlier, longer change still lying behind a shorter one are never
// taken for its own.
//
// Journal layout: the 8-byte signature, the change's mark (8 bytes), then
// entries, each
//   part (1 byte: 0 data, 1 index, 2 BLOB), kind (1 byte: 1 size, 2 bytes),
//   position (8 bytes), length (4 bytes), the mark (8 bytes), the length's
//   bytes, checksum (4: CRC-32C of all before it).
// A size entry carries the part's old file size as its position. An entry
// cut short, of another mark or with a wrong checksum ends the journal: it
// was being written when the writer died, so its region was never touched.
// Journals of the first layout (signature ending in 1, entries without the
// mark and checked with CRC-32, the file cut when cleared) are still put
// back.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tables/storage/engine_file.h"

namespace storage
{

class TDataEngine;

class TRollbackJournal
{
public:
    static constexpr int Parts = 3;
    static constexpr const char *Extension = ".jnl";

    explicit TRollbackJournal(TDataEngine &Engine);
    ~TRollbackJournal();
    TRollbackJournal(const TRollbackJournal &) = delete;
    TRollbackJournal &operator=(const TRollbackJournal &) = delete;

    void SetFileName(const std::string &Value) { FFile.SetFileName(Value); }
    const std::string &FileName() const { return FFile.FileName(); }
    bool Active() const { return FActive; }
    bool FileOpen() const { return FFile.IsOpen(); }

    // Queues the old contents of Size bytes at Position of a part's file
    // (Size < 0: from Position to the end, for a cut) where they were not
    // saved yet. The file's position is kept.
    void Protect(int Part, TEngineFile &File, int64_t Position, int64_t Size);
    // Writes what was queued into the journal, and with Sync makes it
    // durable, before the table files are written.
    void Settle(bool Sync);
    // The change is whole on disk: the journal is cleared (and with Sync
    // that reaches the disk too).
    void Finish(bool Sync);
    // The change failed: the journal is kept as it is, to be rolled back.
    void Abandon();
    // Closes the journal of a table that is closed; with Remove a journal
    // that holds no change goes too.
    void Close(bool Remove);

    // Whether the journal's file holds a change to put back; the file is
    // kept open for the next question.
    bool HoldsChange();
    // Puts back what a journal left by a writer that died saved, cuts the
    // files back to their old sizes and clears the journal; FileNames by
    // part. False when the journal held no change. With StampedData the
    // data file's first four bytes are its header's stamp, which the
    // writer left odd: it stays so while the old contents go back and then
    // moves on to an even value never seen before, so that a reader that
    // read without the lock while the change was being written does not
    // find the stamp it started from again.
    bool RollBack(const std::array<std::string, Parts> &FileNames, bool StampedData = false);

private:
    void Begin();
    void OpenFile();
    // Clears the change the file of Size bytes holds: its signature is
    // overwritten, or a journal grown large is cut.
    void Clear(int64_t Size);
    // Queues an entry's head with room for Size bytes, which the caller
    // puts in; EndEntry then seals it with the Size bytes it got.
    size_t BeginEntry(int Part, uint8_t Kind, int64_t Position, int32_t Size);
    void EndEntry(size_t Start, int32_t Size);

    TEngineFile FFile;
    bool FActive = false;
    uint64_t FMark = 0;
    // Where the next settled entries go, and whether the file holds any.
    int64_t FEnd = 0;
    bool FWritten = false;
    std::array<int64_t, Parts> FOldSizes{};
    std::array<bool, Parts> FSizeSaved{};
    // Saved regions by part: start to end.
    std::array<std::map<int64_t, int64_t>, Parts> FSaved;
    std::vector<uint8_t> FQueue;
};

} // namespace storage
