#pragma once
// Files that appear on disk only complete, and names that are taken only
// when nobody holds them yet. The lock file, the temporary tables, the
// restored tables and the backup file are made through these, so another
// process never reads a half-written file and no name is ever followed
// through a link planted in its place.

#include <cstdint>
#include <string>
#include <vector>

namespace storage
{

// Creates EngineName as an empty regular file that did not exist before
// (never through a link); false with errno set otherwise.
bool ReserveNewDiskFile(const std::string &EngineName);

// Writes Bytes to a fresh file beside EngineName, forces it to disk and links
// it into place under EngineName; the temporary name is removed in every
// case. 0 on success, else the errno of the failure (EEXIST when the name
// was taken meanwhile: somebody else created it first).
int CreateCompleteDiskFile(const std::string &EngineName, const std::vector<uint8_t> &Bytes);

// A free name beside EngineName for a file that is being completed, taken
// with ReserveNewDiskFile; empty when no name could be reserved.
std::string ReserveSiblingDiskFile(const std::string &EngineName);

// Holds a file open exclusively outside the engine's list of open files:
// while the hold lasts nobody - another process or another session of this
// one - can open the file, so it can be deleted, renamed or replaced without
// pulling it from under a user.
class TExclusiveDiskHold
{
public:
    TExclusiveDiskHold() = default;
    // Held() tells whether it worked; errno is set when it did not.
    explicit TExclusiveDiskHold(const std::string &EngineName);
    ~TExclusiveDiskHold();
    TExclusiveDiskHold(TExclusiveDiskHold &&Other) noexcept;
    TExclusiveDiskHold &operator=(TExclusiveDiskHold &&Other) noexcept;
    bool Held() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

// Puts From in the place of To in one step (the old To, if any, goes);
// false with errno set otherwise.
bool ReplaceDiskFile(const std::string &From, const std::string &To);

} // namespace storage
