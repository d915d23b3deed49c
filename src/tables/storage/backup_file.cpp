/*
 * Writes and reads a backup file's header field by field at the engine file's current position.
 * Nothing here seeks, so the reader has to take the fields in exactly the order and width the
 * writer gives them: signature, version, time, description, table count, names. Numbers pass
 * through small byte arrays, which makes the layout independent of the machine's own byte order.
 */
#include "tables/storage/backup_file.h"

#include "base/little_endian.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_file.h"

namespace storage
{

void WriteInt32(TEngineFile &File, int32_t Value)
{
    uint8_t Bytes[4];
    base::putI32(Bytes, Value);
    File.Write(Bytes, 4);
}

void WriteInt64(TEngineFile &File, int64_t Value)
{
    uint8_t Bytes[8];
    base::putI64(Bytes, Value);
    File.Write(Bytes, 8);
}

int32_t ReadInt32(TEngineFile &File)
{
    uint8_t Bytes[4];
    File.Read(Bytes, 4);
    return base::getI32(Bytes);
}

int64_t ReadInt64(TEngineFile &File)
{
    uint8_t Bytes[8];
    File.Read(Bytes, 8);
    return base::getI64(Bytes);
}

void WriteBackupHeader(TEngineFile &File, const TBackupHeader &Header)
{
    File.Write(Header.Signature.Bytes.data(), static_cast<int32_t>(Header.Signature.Bytes.size()));
    WriteInt64(File, Header.EngineVersion);
    uint8_t Time[8];
    base::putF64(Time, Header.BackupTime);
    File.Write(Time, 8);
    File.WriteString(Header.Description);
    // The count goes first because nothing marks the end of the list: two tables are written as 2
    // followed by two strings.
    WriteInt32(File, static_cast<int32_t>(Header.TableNames.size()));
    for (const std::string &Name : Header.TableNames)
        File.WriteString(Name);
}

TBackupHeader ReadBackupHeader(TEngineFile &File)
{
    TBackupHeader Header;
    File.Read(Header.Signature.Bytes.data(), static_cast<int32_t>(Header.Signature.Bytes.size()));
    // Checked before the other fields are read, so that bytes of a foreign file are not
    // interpreted as a version, a time or a count.
    if (!File.DataEngine().IsAcceptedSignature(Header.Signature))
        File.RaiseError(ARCA_BADSIGNATURE);
    Header.EngineVersion = ReadInt64(File);
    uint8_t Time[8];
    File.Read(Time, 8);
    Header.BackupTime = base::getF64(Time);
    File.ReadString(Header.Description);
    const int32_t Count = ReadInt32(File);
    // Each name takes at least its length byte: a count beyond the file
    // is damage, not a reason to reserve memory.
    if (Count < 0 || Count > File.GetSize())
        File.RaiseError(ARCA_BADSIGNATURE);
    for (int32_t i = 0; i < Count; ++i) {
        std::string Name;
        File.ReadString(Name);
        Header.TableNames.push_back(Name);
    }
    return Header;
}

} // namespace storage
