/*
 * Builds the data, index and blob files of a small table in memory and writes them out, with the
 * layout chosen by the format version. Fields gives the columns, from which the record length and
 * the offsets in Data are derived. Data and Blob have to agree on how the memos are spread over
 * blocks, since each record stores the reference of its first block; both go through BlockRef for
 * that. The bytes depend only on the version and the Encrypted flag, so a test can compute what it
 * expects.
 */
#pragma once
// Tables as the engine's older format versions wrote them, made byte by
// byte for the upgrade's tests and fuzz target.

#include "tables/storage/file_headers.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace storage::testing
{

using base::putI16;
using base::putI32;
using base::putI64;
using base::putU16;

constexpr int OldBlockSize = 128;

// A table as an old format version wrote it: ID (integer), NOME (string of
// 12), IMPORTO (BCD of 2 decimals), NOTE (memo), a field named RecordHash
// and, from version 4 on, NATO (date, default "date"); three records with
// memos of one or two blocks, a primary index on ID and one on NOME; a
// version 5 table also has an old text index of two pages.
class OldTable
{
public:
    explicit OldTable(uint8_t Version) : FVersion(Version) {}

    // Encrypted reaches only the data file, where it sets one header byte; index and blob bytes
    // are the same either way.
    void Write(const std::string &Folder, const std::string &Name, bool Encrypted = false) const
    {
        WriteBytes(Folder + "/" + Name + ".dat", Data(Encrypted));
        WriteBytes(Folder + "/" + Name + ".idx", Index());
        WriteBytes(Folder + "/" + Name + ".blb", Blob());
    }
    static void WriteBytes(const std::string &Path, const std::vector<uint8_t> &Bytes)
    {
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char *>(Bytes.data()),
                   static_cast<std::streamsize>(Bytes.size()));
    }

    struct TOldField {
        const char *Name;
        uint8_t Type;
        uint8_t SubType;
        uint8_t Length;
        uint8_t Decimals;
        // The size leaves out the flag byte that precedes each value, which is why users of it add
        // 1. For NOME it is 13: 12 characters and a closing zero.
        int Size; // bytes of the value in the old record
        const char *Default;
    };
    std::vector<TOldField> Fields() const
    {
        std::vector<TOldField> fields{{"ID", ftInteger, 0, 0, 0, 4, ""},
                                      {"NOME", ftString, 0, 12, 0, 13, ""},
                                      {"IMPORTO", ftBcd, 0, 0, 2, FVersion <= 4 ? 8 : 34, ""},
                                      {"NOTE", ftBlob, fstMemo, 0, 0, FVersion >= 4 ? 8 : 4, ""},
                                      {"RecordHash", ftInteger, 0, 0, 0, 4, ""}};
        if (FVersion >= 4)
            fields.push_back({"NATO", ftDate, 0, 0, 0, 4, "date"});
        return fields;
    }
    int FieldSize() const { return FVersion <= 2 ? 265 : 768; }
    int RecordLength() const
    {
        // Nine bytes precede the first field. Version 3 gives 9 + 5 + 14 + 9 + 5 + 5 = 47. Data
        // starts its offsets at the same 9, and the two must change together.
        int length = 9;
        for (const TOldField &field : Fields())
            length += field.Size + 1;
        return length;
    }
    // The letter tells the records apart: record 1 has 30 times 'b', record 2 has 150 times 'c'.
    // Only 150 exceeds the 110 data bytes of a block, so only record 2 needs a second one.
    static std::string Note(int Record) { return std::string(Record == 2 ? 150 : 30, 'a' + Record); }
    // The byte offset (before version 5) or number of a block.
    int32_t BlockRef(int32_t Block) const
    {
        // Blocks count from 1 after a 512 byte header, so block 3 is 512 + 2 * 128 = 768 in the
        // older versions and plain 3 in version 5.
        return FVersion < 5 ? 512 + (Block - 1) * OldBlockSize : Block;
    }

    std::vector<uint8_t> Data(bool Encrypted) const
    {
        const std::vector<TOldField> fields = Fields();
        const int records = 3;
        // The file is 127 header bytes, then the field definitions, then the records, with no
        // gaps. The vector starts zeroed, so bytes not set below stay 0.
        std::vector<uint8_t> bytes(127 + fields.size() * static_cast<size_t>(FieldSize()) +
                                   static_cast<size_t>(records * RecordLength()));
        uint8_t *h = bytes.data();
        putI32(h + 4, OldBlockSize);
        h[8] = FVersion;
        putI32(h + 13, records + 1);
        putI32(h + 17, records);
        putU16(h + 21, static_cast<uint16_t>(RecordLength()));
        putU16(h + 23, static_cast<uint16_t>(fields.size()));
        putU16(h + 25, 1);
        PutShortString(h + 35, "Vecchia", 50);
        h[86] = Encrypted ? 1 : 0;
        putI32(h + 112, 3);
        int offset = 9;
        std::vector<int> offsets;
        for (size_t i = 0; i < fields.size(); ++i) {
            uint8_t *p = h + 127 + i * static_cast<size_t>(FieldSize());
            const TOldField &f = fields[i];
            putI16(p, static_cast<int16_t>(i + 1));
            PutShortString(p + 2, f.Name, 30);
            p[84] = f.Type;
            p[85] = f.SubType;
            p[86] = f.Length;
            p[87] = f.Decimals;
            // From version 3 on the decimals are stored a second time at 89, which moves the
            // offset from 88 to 90 and the default from 194 to 196.
            if (FVersion >= 3) {
                p[89] = f.Decimals;
                putU16(p + 90, static_cast<uint16_t>(offset));
                PutShortString(p + 196, f.Default, 50);
            } else {
                putU16(p + 88, static_cast<uint16_t>(offset));
                PutShortString(p + 194, f.Default, 50);
            }
            // Kept for the record loop, so that values land exactly where the field definitions
            // say.
            offsets.push_back(offset);
            offset += f.Size + 1;
        }
        int32_t nextBlock = 1;
        for (int r = 1; r <= records; ++r) {
            uint8_t *rec = h + 127 + fields.size() * static_cast<size_t>(FieldSize()) +
                           static_cast<size_t>((r - 1) * RecordLength());
            putI32(rec + 5, r);
            for (size_t i = 0; i < fields.size(); ++i) {
                uint8_t *slot = rec + offsets[i];
                // The flag byte is set for every field, so no value in these records is marked as
                // missing; the value itself starts at slot + 1.
                slot[0] = 1;
                const std::string name = fields[i].Name;
                if (name == "ID" || name == "RecordHash")
                    putI32(slot + 1, r * (name == "ID" ? 1 : 100));
                else if (name == "NOME")
                    std::memcpy(slot + 1, ("nome" + std::to_string(r)).c_str(), 6);
                else if (name == "IMPORTO" && FVersion <= 4)
                    putI64(slot + 1, (1234 + r) * 10 + 2); // 12.3r, two decimals
                else if (name == "IMPORTO") {
                    // Currency counts ten-thousandths, so record 1 passes 1235 * 100 = 123500,
                    // that is 12.35. It is the same amount that the older versions pack into an
                    // integer as 12352, with the number of decimals as its last digit.
                    TBcd bcd;
                    CurrencyToBcd(2, bcd, (1234 + r) * 100);
                    EncodeBcd(bcd, slot + 1);
                } else if (name == "NOTE") {
                    // The memo field holds the reference of its first block; from version 4 on the
                    // record number follows it, which accounts for the 8 bytes in Fields.
                    putI32(slot + 1, BlockRef(nextBlock));
                    if (FVersion >= 4)
                        putI32(slot + 5, r);
                    // Must match the block counts in Blob: the memos start at blocks 1, 2 and 4.
                    nextBlock += r == 2 ? 2 : 1;
                } else if (name == "NATO")
                    putI32(slot + 1, 730000 + r);
            }
        }
        return bytes;
    }

    std::vector<uint8_t> Index() const
    {
        const size_t header = FVersion <= 2 ? 2560 : 4096;
        // Version 5 adds two pages of 4096 bytes behind the header, for the text index; the
        // earlier versions get the header alone.
        std::vector<uint8_t> bytes(FVersion == 5 ? 4096 * 3 : header);
        const int size = FVersion <= 2 ? 76 : 120;
        bytes[13] = 1;
        for (int pos = 0; pos < 2; ++pos) {
            uint8_t *p = bytes.data() + 14 + pos * size;
            PutShortString(p, pos == 0 ? "" : "PERNOME", 30);
            // Definitions are 76 bytes up to version 2 and 120 after it, and the value after the
            // name grows from one byte to two, so the positions that follow shift.
            if (FVersion <= 2) {
                p[31] = pos == 0 ? 5 : 18;
                p[34] = pos == 0;
                p[35] = 1;
                putI16(p + 36, static_cast<int16_t>(pos + 1));
            } else {
                putU16(p + 31, pos == 0 ? 5 : 18);
                p[35] = pos == 0;
                p[37] = 1;
                putI16(p + 54, static_cast<int16_t>(pos + 1));
            }
        }
        if (FVersion == 5) {
            bytes[3891] = 1;
            putI16(bytes.data() + 3908, 2);
            putI32(bytes.data() + 3950, 1);
            putI32(bytes.data() + 4096 + 7, 2);
        }
        return bytes;
    }

    std::vector<uint8_t> Blob() const
    {
        // Blocks 1 (record 1), 2-3 (record 2), 4 (record 3).
        std::vector<uint8_t> bytes(512 + 4 * OldBlockSize);
        putI32(bytes.data() + 9, 0);
        // Block 5 is the first one past the end: its offset, 512 + 4 * 128 = 1024, equals the
        // file's size.
        putI32(bytes.data() + 13, BlockRef(5));
        // Each block starts with 18 bytes of links, length, signature and total size, leaving 110
        // for data.
        const int data = OldBlockSize - 18;
        int block = 1;
        for (int r = 1; r <= 3; ++r) {
            const std::string note = Note(r);
            const int count = r == 2 ? 2 : 1;
            for (int k = 0; k < count; ++k, ++block) {
                uint8_t *b = bytes.data() + 512 + (block - 1) * OldBlockSize;
                // A link of 0 ends the chain on either side. Blocks 2 and 3 point at each other;
                // blocks 1 and 4 have no neighbours.
                putI32(b, k == 0 ? 0 : BlockRef(block - 1));
                putI32(b + 4, k + 1 < count ? BlockRef(block + 1) : 0);
                // Record 2 gives 110 bytes and then 150 - 110 = 40. The total size below is
                // written in both of its blocks.
                const int length = std::min<int>(data, static_cast<int>(note.size()) - k * data);
                putU16(b + 8, static_cast<uint16_t>(length));
                putI32(b + 10, 77); // a signature the repair puts right
                putI32(b + 14, static_cast<int32_t>(note.size()));
                std::memcpy(b + 18, note.data() + k * data, static_cast<size_t>(length));
            }
        }
        return bytes;
    }

private:
    uint8_t FVersion;
};

} // namespace storage::testing
