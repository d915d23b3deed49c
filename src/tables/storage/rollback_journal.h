#pragma once
// TRollbackJournal: what the files of a table held before a write that is
// not finished yet. Before any byte of the data, index or BLOB file is
// overwritten or cut away, its old contents go into the journal, and before
// a file first grows its old size does; the journal is removed once the
// whole change is on disk. A journal found by the next opener is the trace
// of a writer that died half way: putting its contents back gives the
// table as it was before the change began. Between changes the journal is
// kept empty rather than removed, which spares the file system a new file
// for every post; an empty journal holds nothing to put back.
//
// Journal layout: the 8-byte signature, then entries, each
//   part (1 byte: 0 data, 1 index, 2 BLOB), kind (1 byte: 1 size, 2 bytes),
//   position (8 bytes), length (4 bytes), the length's bytes, checksum (4).
// A size entry carries the part's old file size as its position. An entry
// cut short or with a wrong checksum ends the journal: it was being
// written when the writer died, so its region was never touched.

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

    // Queues the old contents of Size bytes at Position of a part's file
    // (Size < 0: from Position to the end, for a cut) where they were not
    // saved yet. The file's position is kept.
    void Protect(int Part, TEngineFile &File, int64_t Position, int64_t Size);
    // Writes what was queued into the journal, and with Sync makes it
    // durable, before the table files are written.
    void Settle(bool Sync);
    // The change is whole on disk: the journal is emptied (and with Sync
    // that reaches the disk too).
    void Finish(bool Sync);
    // The change failed: the journal is kept as it is, to be rolled back.
    void Abandon();
    // Closes the journal of a table that is closed; with Remove an empty
    // journal's file goes too.
    void Close(bool Remove);

    // Puts back what a journal left by a writer that died saved, cuts the
    // files back to their old sizes and empties the journal; FileNames by
    // part. False when there was no journal.
    static bool RollBack(TDataEngine &Engine, const std::string &JournalName,
                         const std::array<std::string, Parts> &FileNames);

private:
    void Begin();
    void QueueEntry(int Part, uint8_t Kind, int64_t Position, const uint8_t *Bytes, int32_t Size);

    TEngineFile FFile;
    bool FActive = false;
    std::array<int64_t, Parts> FOldSizes{};
    std::array<bool, Parts> FSizeSaved{};
    // Saved regions by part: start to end.
    std::array<std::map<int64_t, int64_t>, Parts> FSaved;
    std::vector<uint8_t> FQueue;
};

} // namespace storage
