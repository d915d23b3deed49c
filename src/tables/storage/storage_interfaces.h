#pragma once
// What the table files expect of the two objects above them: the cursor
// that asks for blocks (read locks, read-ahead counts, the log of header
// checks) and the shared open table that owns the three files (names for
// errors, transaction and write state, the password, the session's flush
// and change-detection settings). The cursor and the table implement these.

#include <cstdint>
#include <string>

#include "tables/storage/crypto/md5.h"

namespace storage
{

class TBufferedFile;
class TDataFile;
class TDataPassword;

enum TReadDirection : int { rdNone = 0, rdForward = 1, rdBackward = 2 };

class StorageCursor
{
public:
    virtual ~StorageCursor() = default;

    // Read-locks the table and runs its change detection; true when another
    // process changed the table (its buffers have been dropped), so the
    // caller must start again. False at once for an exclusive or read-only
    // table and when the lock is not obtained.
    virtual bool TryReadLockTable() = 0;
    // Records to read in one run from the cursor's position (at most Count).
    virtual int32_t GetReadAheadRecordCount(int32_t Count, int Direction) = 0;
    // BLOB blocks still needed for the value being read (at most Count).
    virtual int32_t GetReadAheadBlockCount(int32_t Count) = 0;
    // One finding of a header check or repair.
    virtual void DoLog(const std::string &Message) = 0;
};

class StorageTable
{
public:
    virtual ~StorageTable() = default;

    virtual std::string TableName() const = 0;
    virtual std::string DatabaseName() const = 0;
    virtual bool InTransaction() const = 0;
    // Set by every transfer to the table's files.
    virtual bool WrittenTo() const = 0;
    virtual void SetWrittenTo() = 0;
    // The password that opened an encrypted table; nullptr otherwise.
    virtual const TDataPassword *Password() const = 0;
    // Finds the password whose check value matches Digest (asking the
    // session's password callback) and takes it; false when none fits.
    virtual bool VerifyDigest(const TMD5Digest &Digest) = 0;
    virtual bool StrictChangeDetection() const = 0;
    virtual bool ForceBufferFlush() const = 0;
    // The table's data file, for the settings the other files take from it.
    virtual TDataFile *DataFile() = 0;
    // Called before Size bytes at Position of one of the table's files
    // (to its end when Size is negative) are overwritten or cut away.
    virtual void BeforeWrite(TBufferedFile &File, int64_t Position, int64_t Size)
    {
        (void)File;
        (void)Position;
        (void)Size;
    }
    // Called when such a write failed.
    virtual void WriteFailed() {}
    // Whether BeforeWrite saves the old contents of what is overwritten: the
    // files then keep the images of the blocks they read and write, so that
    // those old contents need not be read back.
    virtual bool SavesOldContents() const { return false; }
};

} // namespace storage
