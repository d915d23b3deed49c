#pragma once
// The layout of a backup file: a header that names the engine, the moment
// and the tables, followed by one entry per table with its files as copy
// streams. Integers are little-endian; texts are a length byte and at most
// 255 characters.

#include <cstdint>
#include <string>
#include <vector>

#include "tables/storage/values/date_utils.h"
#include "tables/storage/crypto/md5.h"

namespace storage
{

class TEngineFile;

// The engine version a backup records: 4.44 with four decimals.
constexpr int64_t BackupEngineVersion = 44400;

struct TBackupHeader {
    TMD5Digest Signature{};
    int64_t EngineVersion = BackupEngineVersion;
    TDateTime BackupTime = 0;
    std::string Description;
    std::vector<std::string> TableNames;
};

// At the file's position. Reading refuses a signature this engine does not
// accept (12036 naming the file).
void WriteBackupHeader(TEngineFile &File, const TBackupHeader &Header);
TBackupHeader ReadBackupHeader(TEngineFile &File);

// The part of an entry in front of each copy stream: the file name and its
// size (with the BLOB field count between them for the data file).
void WriteInt32(TEngineFile &File, int32_t Value);
void WriteInt64(TEngineFile &File, int64_t Value);
int32_t ReadInt32(TEngineFile &File);
int64_t ReadInt64(TEngineFile &File);

} // namespace storage
