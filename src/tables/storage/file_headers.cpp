/*
 * Converts the headers and definitions of the table files between structs and their fixed byte
 * layouts. Each Decode or Encode wraps the caller's buffer in a codec and passes it with the
 * struct to one layout template, which names every column with its offset. The codec alone decides
 * the direction, so a column is added or moved in a single place. Nothing here checks a buffer's
 * length or a header's content; the caller must supply enough bytes and judge the values.
 */
#include "tables/storage/file_headers.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstring>

using namespace base;

namespace storage
{

namespace
{

// Each record's layout is written once, as a list of columns at their
// offsets, and walked by one of these two codecs: reading and writing can
// then never disagree about where a column lives.
struct TDecoder {
    const uint8_t *p;

    void I16(int At, int16_t &Value) const { Value = getI16(p + At); }
    void U16(int At, uint16_t &Value) const { Value = getU16(p + At); }
    void I32(int At, int32_t &Value) const { Value = getI32(p + At); }
    void F64(int At, double &Value) const { Value = getF64(p + At); }
    void U8(int At, uint8_t &Value) const { Value = p[At]; }
    // Any nonzero byte reads as true, whereas TEncoder writes exactly 1, so decoding and encoding
    // again can change such a byte.
    void Flag(int At, bool &Value) const { Value = p[At] != 0; }
    void Digest(int At, TMD5Digest &Value) const
    {
        std::memcpy(Value.Bytes.data(), p + At, Value.Bytes.size());
    }
    void Text(int At, std::string &Value, int MaxLength) const
    {
        Value = GetShortString(p + At, MaxLength);
    }
};

// Offers the method names of TDecoder with the data flowing the other way. Its parameters are
// values or const references, which lets the layouts run on the const object of an Encode call.
struct TEncoder {
    uint8_t *p;

    void I16(int At, int16_t Value) const { putI16(p + At, Value); }
    void U16(int At, uint16_t Value) const { putU16(p + At, Value); }
    void I32(int At, int32_t Value) const { putI32(p + At, Value); }
    void F64(int At, double Value) const { putF64(p + At, Value); }
    void U8(int At, uint8_t Value) const { p[At] = Value; }
    void Flag(int At, bool Value) const { p[At] = Value ? 1 : 0; }
    void Digest(int At, const TMD5Digest &Value) const
    {
        std::memcpy(p + At, Value.Bytes.data(), Value.Bytes.size());
    }
    void Text(int At, const std::string &Value, int MaxLength) const
    {
        PutShortString(p + At, Value, MaxLength);
    }
};

// The opening of the three file headers: the update stamp, the version, the
// engine signature, the head of the free chain and the block after the end.
template <class Codec, class Stamp, class Version, class Signature, class Chain>
void StampedPrefix(const Codec &C, Stamp &UpdateStamp, Version &VersionNum,
                   Signature &FileSignature, Chain &NextFree, Chain &NextEnding)
{
    // Bytes 4 to 7 belong to no column. The 16-byte signature fills 9 to 24, the two chain numbers
    // end at 32, and each header's own columns start at 33.
    C.I32(0, UpdateStamp);
    C.U8(8, VersionNum);
    C.Digest(9, FileSignature);
    C.I32(25, NextFree);
    C.I32(29, NextEnding);
}

// A text column takes one length byte more than its maximum: Description starts at 71, covers 101
// bytes and ends at 171, so Encrypted follows at 172. Changing an offset or a maximum makes
// existing files unreadable.
template <class Codec, class Header> void DataHeaderLayout(const Codec &C, Header &H)
{
    StampedPrefix(C, H.UpdateStamp, H.VersionNum, H.FileSignature, H.NextFreeRecord,
                  H.NextEndingRecord);
    C.I32(33, H.LastRecordID);
    C.I32(37, H.LastAutoIncID);
    C.I32(41, H.RecordCount);
    C.U16(45, H.RecordLength);
    C.U16(47, H.FieldCount);
    C.U16(49, H.BlobFieldCount);
    C.I32(51, H.BlobBlockSize);
    C.I32(55, H.LastBlobSignature);
    C.I32(59, H.IndexPageSize);
    C.F64(63, H.LastUpdated);
    C.Text(71, H.Description, 100);
    C.Flag(172, H.Encrypted);
    C.Digest(173, H.Digest);
    C.I32(189, H.LocaleID);
    C.U16(193, H.UserMajorVersion);
    C.U16(195, H.UserMinorVersion);
    C.Flag(197, H.IsDirty);
}

// Offsets count from the start of one definition, not of the file. Bytes 480 to 484 have no
// column, so Decode ignores them and Encode leaves them zero.
template <class Codec, class Definition> void FieldDefinitionLayout(const Codec &C, Definition &D)
{
    C.I16(0, D.FieldNum);
    C.Text(2, D.FieldName, 60);
    C.Text(63, D.Description, 100);
    C.U8(164, D.DataType);
    C.U8(165, D.SubType);
    C.U16(166, D.Length);
    C.U8(168, D.Decimals);
    C.U16(169, D.DataSize);
    C.U8(171, D.DataDecimals);
    C.U16(172, D.Offset);
    C.Flag(174, D.Required);
    C.U8(175, D.CharCase);
    C.Text(176, D.Minimum, 100);
    C.Text(277, D.Maximum, 100);
    C.Text(378, D.Default, 100);
    C.U8(479, D.Compression);
    C.Flag(485, D.Hidden);
}

template <class Codec, class Header> void IndexHeaderLayout(const Codec &C, Header &H)
{
    StampedPrefix(C, H.UpdateStamp, H.VersionNum, H.FileSignature, H.NextFreePage,
                  H.NextEndingPage);
    C.U8(33, H.IndexCount);
    // Two parallel arrays stored one after the other: slot 3 has its root page at 46 and its data
    // root page at 174. The distance between them leaves room for 32 slots, and a larger SlotCount
    // would make the arrays overlap.
    for (int i = 0; i < TIndexHeader::SlotCount; ++i) {
        C.I32(34 + 4 * i, H.RootPages[i]);
        C.I32(162 + 4 * i, H.DataRootPages[i]);
    }
    C.Flag(290, H.IsDirty);
}

template <class Codec, class Definition> void IndexDefinitionLayout(const Codec &C, Definition &D)
{
    C.Text(0, D.IndexName, 60);
    C.U16(61, D.KeySize);
    C.U8(63, D.KeyForeign);
    C.U8(64, D.KeyForeignRule);
    C.Text(65, D.KeyForeignTable, 60);
    C.Flag(126, D.KeyDescending);
    C.Flag(127, D.KeyCaseInsensitive);
    C.Flag(128, D.KeyUnique);
    C.U8(129, D.KeyCompressionType);
    C.U8(130, D.KeyFieldCount);
    // All the flags come first, then all the field numbers: key field 2 has its flag at 133 and
    // its number at 263. The offsets hold at most 128 key fields before they run into the columns
    // at 515. Every slot is converted, whatever KeyFieldCount says.
    for (int i = 0; i < TIndexDefinition::MaxKeyFields; ++i) {
        C.Flag(131 + i, D.KeyDescendingFields[i]);
        C.I16(259 + 2 * i, D.KeyFields[i]);
    }
    C.Flag(515, D.NoKeyStatistics);
    C.Flag(516, D.IndexChanged);
    C.Flag(517, D.RemoveIndex);
}

template <class Codec, class Header> void BlobHeaderLayout(const Codec &C, Header &H)
{
    StampedPrefix(C, H.UpdateStamp, H.VersionNum, H.FileSignature, H.NextFreeBlock,
                  H.NextEndingBlock);
    C.Flag(33, H.IsDirty);
}

// The columns are packed without alignment gaps into 13 bytes, so the struct cannot simply be
// copied over them.
template <class Codec, class Header> void PageHeaderLayout(const Codec &C, Header &H)
{
    C.U8(0, H.PageType);
    C.U16(1, H.NumberOfKeys);
    C.I32(3, H.LeftNumber);
    C.I32(7, H.RightNumber);
    C.U16(11, H.CompressedSize);
}

template <class Codec, class Header> void BlockHeaderLayout(const Codec &C, Header &H)
{
    C.I32(0, H.PrevNumber);
    C.I32(4, H.NextNumber);
    C.U16(8, H.Length);
    C.I32(10, H.Signature);
    C.I32(14, H.TotalLength);
}

} // namespace

// The first byte holds the length and is capped at MaxLength, so a damaged value of 200 in a
// column of 60 yields 60 bytes and does not reach into the next column.
std::string GetShortString(const uint8_t *p, int MaxLength)
{
    const int length = std::min<int>(p[0], MaxLength);
    return std::string(reinterpret_cast<const char *>(p + 1), static_cast<size_t>(length));
}

// Cuts silently and counts bytes, not characters: 150 bytes for a column of 100 are stored as
// length 100 and the first 100 bytes. MaxLength must not exceed 255, the most a length byte can
// hold.
void PutShortString(uint8_t *p, const std::string &Value, int MaxLength)
{
    const size_t length = std::min(Value.size(), static_cast<size_t>(MaxLength));
    // Clears the whole column, so a shorter text leaves no remains of a longer one behind it.
    std::memset(p, 0, static_cast<size_t>(MaxLength) + 1);
    p[0] = static_cast<uint8_t>(length);
    std::memcpy(p + 1, Value.data(), length);
}

// The records of the file heads are zeroed first, so their unused bytes
// are written as zero; page and block headers sit in front of data that is
// already in place and only write their own columns.
void TDataHeader::Decode(const uint8_t *p)
{
    DataHeaderLayout(TDecoder{p}, *this);
}

void TDataHeader::Encode(uint8_t *p) const
{
    // Must precede the layout, which would otherwise be wiped; p needs room for Size bytes.
    std::memset(p, 0, Size);
    DataHeaderLayout(TEncoder{p}, *this);
}

void TFieldDefinition::Decode(const uint8_t *p)
{
    FieldDefinitionLayout(TDecoder{p}, *this);
}

void TFieldDefinition::Encode(uint8_t *p) const
{
    std::memset(p, 0, Size);
    FieldDefinitionLayout(TEncoder{p}, *this);
}

void TIndexHeader::Decode(const uint8_t *p)
{
    IndexHeaderLayout(TDecoder{p}, *this);
}

void TIndexHeader::Encode(uint8_t *p) const
{
    std::memset(p, 0, Size);
    IndexHeaderLayout(TEncoder{p}, *this);
}

void TIndexDefinition::Decode(const uint8_t *p)
{
    IndexDefinitionLayout(TDecoder{p}, *this);
}

void TIndexDefinition::Encode(uint8_t *p) const
{
    std::memset(p, 0, Size);
    IndexDefinitionLayout(TEncoder{p}, *this);
}

void TBlobHeader::Decode(const uint8_t *p)
{
    BlobHeaderLayout(TDecoder{p}, *this);
}

void TBlobHeader::Encode(uint8_t *p) const
{
    std::memset(p, 0, Size);
    BlobHeaderLayout(TEncoder{p}, *this);
}

void TPageHeader::Decode(const uint8_t *p)
{
    PageHeaderLayout(TDecoder{p}, *this);
}

// Touches only the 13 header bytes, so it can be called on a page whose keys are already filled
// in.
void TPageHeader::Encode(uint8_t *p) const
{
    PageHeaderLayout(TEncoder{p}, *this);
}

void TBlockHeader::Decode(const uint8_t *p)
{
    BlockHeaderLayout(TDecoder{p}, *this);
}

// Writes 18 bytes at p and leaves the block's data after them alone.
void TBlockHeader::Encode(uint8_t *p) const
{
    BlockHeaderLayout(TEncoder{p}, *this);
}

} // namespace storage
