// The data header of a table without opening it, current or of an old
// format version, and the table properties answered from it.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"

#include "base/little_endian.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

using namespace base;

namespace storage
{

namespace
{

constexpr int OldDataHeaderSize = 127;
constexpr uint8_t CurrentVersion = 6;

// A length byte followed by at most Capacity characters.
std::string ShortString(const uint8_t *p, size_t Capacity)
{
    return {reinterpret_cast<const char *>(p + 1), std::min<size_t>(p[0], Capacity)};
}

// Format versions 0 to 5 keep a shorter header; in memory it becomes a
// current one.
TDataHeader ConvertOldDataHeader(const uint8_t *p)
{
    TDataHeader Header;
    Header.UpdateStamp = getI32(p);
    Header.BlobBlockSize = getI32(p + 4);
    Header.VersionNum = p[8];
    Header.FileSignature = GetDataEngine().SignatureDigest();
    Header.NextFreeRecord = getI32(p + 9);
    Header.NextEndingRecord = getI32(p + 13);
    Header.LastRecordID = Header.LastAutoIncID = getI32(p + 17);
    Header.RecordCount = 0;
    Header.RecordLength = getU16(p + 21);
    Header.FieldCount = getU16(p + 23);
    Header.BlobFieldCount = getU16(p + 25);
    Header.LastBlobSignature = Header.VersionNum >= 4 ? getI32(p + 112) : 0;
    Header.IndexPageSize = 4096;
    Header.LastUpdated = getF64(p + 27);
    Header.Description = ShortString(p + 35, 50);
    Header.Encrypted = p[86] != 0;
    Header.LocaleID = static_cast<int32_t>(getU16(p + 103) | (uint32_t(getU16(p + 105)) << 16));
    Header.UserMajorVersion = getU16(p + 107);
    Header.UserMinorVersion = getU16(p + 109);
    return Header;
}

} // namespace

TDataHeader TDataCursor::ReadDataHeader() const
{
    if (FIsOpen)
        return FDataTable->GetDataHeader();
    if (!FDataDirectory)
        GetDataEngine().RaiseError(ARCA_OSENOENT, {}, {}, {}, ProperTableName());
    // An in-memory table has no file to read: its shared table has the
    // header (and is always of the current version).
    if (FDataDirectory->InMemory()) {
        TDataTable *Table = FDataDirectory->OpenDataTable(FTableName, ProperTableName(), false,
                                                          false, false, false, true, false);
        const TDataHeader Header = Table->GetDataHeader();
        FDataDirectory->CloseDataTable(Table, false, false, false, true);
        return Header;
    }
    const TDataEngine &Engine = GetDataEngine();
    const std::string FileName =
        FDataDirectory->Directory() +
        ForceFileExt(FTableName, Engine.DataExtension, Engine.DataExtension);
    std::array<uint8_t, TDataHeader::Size> Bytes{};
    const int File = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (File < 0)
        RaiseError(ARCA_OSENOENT);
    const ssize_t Read = ::pread(File, Bytes.data(), Bytes.size(), 0);
    ::close(File);
    if (Read < OldDataHeaderSize || !TDataEngine::ValidVersion(Bytes[8]))
        RaiseError(ARCA_BADSIGNATURE);
    if (Bytes[8] < CurrentVersion) {
        TDataHeader Header = ConvertOldDataHeader(Bytes.data());
        // The old format scrambles the password and description of an
        // encrypted table in a way we have no constants for: such a table
        // is refused rather than shown with a garbled description.
        if (Header.Encrypted)
            RaiseError(ARCA_OLDVERSION);
        return Header;
    }
    if (Read < TDataHeader::Size)
        RaiseError(ARCA_BADSIGNATURE);
    TDataHeader Header;
    Header.Decode(Bytes.data());
    if (!(Header.FileSignature == Engine.SignatureDigest()) &&
        !(Header.FileSignature == TDataEngine::BuiltInSignatureDigest()))
        RaiseError(ARCA_BADSIGNATURE);
    return Header;
}

void TDataCursor::GetDataHeader(TDataHeader &Header, std::string &Password)
{
    Password.clear();
    Header = ReadDataHeader();
    TDataSession *Session = FDataDirectory ? FDataDirectory->DataSession() : nullptr;
    if (!Session)
        return;
    if (FIsOpen || !Header.Encrypted) {
        if (const TDataPassword *Found = Session->FindPasswordByDigest(Header.Digest))
            Password = Found->Password();
        return;
    }
    for (;;) {
        if (const TDataPassword *Found = Session->FindPasswordByDigest(Header.Digest)) {
            Password = Found->Password();
            return;
        }
        if (!Session->AskForPassword())
            RaiseError(ARCA_NOTSUFFTABLERIGHTS);
    }
}

// ---- Table properties

int32_t TDataCursor::GetPhysicalRecordsUsed() const
{
    return FIsOpen ? FDataTable->PhysicalRecordsUsed() : 0;
}

int32_t TDataCursor::GetPhysicalPagesUsed() const
{
    return FIsOpen ? FDataTable->PhysicalPagesUsed() : 0;
}

int32_t TDataCursor::GetPhysicalBlocksUsed() const
{
    return FIsOpen ? FDataTable->PhysicalBlocksUsed() : 0;
}

std::string TDataCursor::GetDescription() const
{
    return FIsOpen ? FDataTable->Description() : ReadDataHeader().Description;
}

double TDataCursor::GetLastUpdated() const
{
    return ReadDataHeader().LastUpdated + LastUpdatedOffset;
}

bool TDataCursor::GetEncrypted() const
{
    return FIsOpen ? FDataTable->Encrypted() : ReadDataHeader().Encrypted;
}

std::string TDataCursor::GetPassword() const
{
    if (FIsOpen)
        return FDataTable->PasswordText();
    const TDataHeader Header = ReadDataHeader();
    TDataSession *Session = FDataDirectory ? FDataDirectory->DataSession() : nullptr;
    const TDataPassword *Found = Session ? Session->FindPasswordByDigest(Header.Digest) : nullptr;
    return Found ? Found->Password() : std::string();
}

} // namespace storage
