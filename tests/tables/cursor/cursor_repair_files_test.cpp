// Repair of a table whose files were damaged byte by byte: it never reads
// past a record, mends what the records still tell, and leaves alone what
// it cannot mend.

#include "cursor_fixture.h"

#include "tables/storage/blob_file.h"
#include "tables/storage/file_headers.h"

#include "base/little_endian.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace storage::testing
{
namespace
{

// Field positions count from 1, so this is the third field that SetUp declares.
constexpr uint16_t NoteField = 3;
// The sizes and offsets here repeat the layout of the files by hand, because the damage goes
// straight into the bytes on disk. If the layout changes they must change with it, or a case would
// hit other bytes than its name says.
constexpr size_t DataHeaderSize = 512;
constexpr size_t DefinitionSize = 768;
constexpr size_t BlockSize = 512;
// In the data header and in a field definition.
constexpr size_t RecordLengthAt = 45;
constexpr size_t FieldCountAt = 47;
// This offset and the two after it count from the start of one field definition and go through
// FieldAt. The two above count from the start of the data file and are used as they stand.
constexpr size_t TypeAt = 164;
constexpr size_t LengthAt = 166;
constexpr size_t OffsetAt = 172;
// In the BLOB file's header and in a BLOB block's header.
constexpr size_t NextFreeBlockAt = 25;
// Counts from the start of a block and goes through BlockAt, while the free-block offset above
// counts from the start of the BLOB file.
constexpr size_t BlockLengthAt = 8;

// Four records with a memo each; the memo of record 2 takes four blocks.
class CursorRepairFilesTest : public CursorTest
{
protected:
    // Builds the same table each time it runs. The tests also call it themselves, once for each
    // case, so it must leave nothing that depends on an earlier run.
    void SetUp() override
    {
        MakeTable("ATTI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {{"PERNOME", {2}}}, {1});
        auto cursor = Open("ATTI");
        for (int32_t id = 1; id <= 4; ++id) {
            std::vector<uint8_t> record = Blank(*cursor);
            SetInt(*cursor, record, "ID", id);
            // The names run against the IDs: record 1 is nome4 and record 4 is nome1. The two
            // indexes therefore give opposite orders, and a secondary index that merely followed
            // the primary one would be noticed.
            SetText(*cursor, record, "NOME", "nome" + std::to_string(5 - id));
            const std::string note(NoteLength(id), 'a');
            int32_t size = 0;
            // The memo is opened and written against the record buffer before the append, so the
            // record goes into the table with its BLOB reference already in place.
            cursor->OpenBlob(NoteField, record.data(), TDataCursor::bmReadWrite, false, false,
                             size);
            cursor->PutBlob(NoteField, record.data(), 0, note.data(),
                            static_cast<int32_t>(note.size()), false);
            cursor->AppendRecord(record.data());
        }
        // Record length and memo offset are taken from the cursor while the definitions are still
        // sound. The helpers below rely on them after the header has been damaged.
        FRecordLength = static_cast<size_t>(cursor->RecordSize());
        FNoteAt = static_cast<size_t>(cursor->GetFieldDefinitionByPos(NoteField)->Offset);
    }
    // Gives 40, 1500, 120 and 160 bytes. At 494 bytes of data a block, 1500 needs three full
    // blocks and 18 bytes in a fourth, which gives record 2 a chain with a middle to damage.
    static size_t NoteLength(int32_t Id) { return Id == 2 ? 1500 : 40 * static_cast<size_t>(Id); }
    std::string File(const char *Extension) const { return Path(std::string("ATTI.") + Extension); }

    // Where things lie in the files as they were written.
    static size_t FieldAt(int Position, size_t At)
    {
        // Position counts from 1. The offset of NOME, field 2, is thus at 512 + 768 + 172 = 1452.
        return DataHeaderSize + DefinitionSize * static_cast<size_t>(Position - 1) + At;
    }
    size_t RecordAt(int32_t Number) const
    {
        // The 3 is the number of fields in SetUp, so record 1 starts at 512 + 3 * 768 = 2816. A
        // field added there must be counted here too.
        return DataHeaderSize + 3 * DefinitionSize + static_cast<size_t>(Number - 1) * FRecordLength;
    }
    int32_t FirstBlockOf(int32_t Number) const
    {
        // Reads the reference from the file itself, not through a cursor, so it still works when
        // the BLOB file is damaged. The value starts one byte after the field's offset, hence the
        // + 1.
        return base::getI32(ReadWholeFile(File("dat")).data() + RecordAt(Number) + FNoteAt + 1);
    }
    static size_t BlockAt(int32_t Number, size_t At)
    {
        // Blocks count from 1 and follow the header without a gap, so block 1 starts right at
        // TBlobHeader::Size.
        return TBlobHeader::Size + static_cast<size_t>(Number - 1) * BlockSize + At;
    }
    static void Put16(const std::string &Name, size_t At, uint16_t Value)
    {
        // The whole file is read, changed and written back. Two changes to one file must therefore
        // follow each other; a copy read before the first change would undo it when written.
        std::vector<uint8_t> bytes = ReadWholeFile(Name);
        base::putU16(bytes.data() + At, Value);
        WriteWholeFile(Name, bytes);
    }
    static void Put8(const std::string &Name, size_t At, uint8_t Value)
    {
        std::vector<uint8_t> bytes = ReadWholeFile(Name);
        bytes[At] = Value;
        WriteWholeFile(Name, bytes);
    }
    static void Flip(const std::string &Name, size_t At)
    {
        // Turning over the lowest bit always gives a different byte, whatever the file held
        // before, so the signature is sure to be damaged.
        Put8(Name, At, ReadWholeFile(Name)[At] ^ 1);
    }
    // The three files as they are on the disk, a missing one as none.
    std::vector<std::optional<std::vector<uint8_t>>> Files() const
    {
        // A missing file is kept apart from an empty one. Comparing two of these lists thus also
        // shows a verification that creates the BLOB file it did not find.
        std::vector<std::optional<std::vector<uint8_t>>> files;
        for (const char *extension : {"dat", "idx", "blb"})
            files.push_back(std::filesystem::exists(File(extension))
                                ? std::optional(ReadWholeFile(File(extension)))
                                : std::nullopt);
        return files;
    }

    // Returns the result of the run together with its log lines in the order they came. The tests
    // compare both.
    std::pair<bool, std::vector<std::string>> Run(bool VerifyOnly)
    {
        return RepairRun("ATTI", VerifyOnly);
    }
    // Each row as its ID and the length of its memo, in the order of the
    // index.
    std::vector<std::pair<int32_t, size_t>> Rows(const char *Index)
    {
        // Opens the table anew, so the rows come from what the repair left in the files. An empty
        // index name stands for the primary index.
        auto cursor = Open("ATTI");
        cursor->SetIndexName(Index);
        std::vector<std::pair<int32_t, size_t>> rows;
        std::vector<uint8_t> record = Blank(*cursor);
        cursor->SetToBegin();
        while (cursor->GetNextRecord(record.data()) == ARCA_NONE) {
            int32_t size = 0;
            // The memo's length comes back through size when it is opened, so its data need not be
            // read. It is freed again before the next record is fetched into the same buffer.
            cursor->OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false, size);
            cursor->FreeBlob(NoteField, record.data(), false, false);
            rows.emplace_back(GetInt(*cursor, record.data(), "ID"), static_cast<size_t>(size));
        }
        return rows;
    }

    size_t FRecordLength = 0;
    size_t FNoteAt = 0;
};

using TRows = std::vector<std::pair<int32_t, size_t>>;

TEST_F(CursorRepairFilesTest, DamageTheRecordsStillTellIsFoundMendedAndTheRestEmptied)
{
    const std::string invalidOffset = "Invalid BLOB offset into BLOB file for physical record # ";
    // The log is compared to the letter. The line for a repaired reference differs from this one
    // in its spacing as well as its ending, so neither can be made from the other by adding a
    // suffix.
    const auto unread = [&](int32_t Number) {
        return invalidOffset + std::to_string(Number) + " (logical record ID of " +
               std::to_string(Number) + ")";
    };
    const auto emptied = [&](int32_t Number) {
        return invalidOffset + std::to_string(Number) + "(logical record ID of " +
               std::to_string(Number) + "), error fixed";
    };
    // Every record has a memo, so losing the BLOB file brings one line for each of the four.
    const std::vector<std::string> noBlobFile{"Missing or damaged BLOB file", unread(1), unread(2),
                                              unread(3), unread(4)};
    const std::vector<std::string> blobFileRemade{"Missing or damaged BLOB file, error fixed",
                                                  emptied(1), emptied(2), emptied(3), emptied(4)};
    // Expected only from verification in this test. The repair puts the definitions right first
    // and can then go on to the records, so the line is absent from the Fixed lists.
    const std::string notVerified = "Field definitions in table header do not fit the physical "
                                    "record length, records not verified";
    // Verification reads the chains through the header as it stands, whose
    // block count is gone: it cannot tell which memos the repair keeps.
    const std::vector<std::string> blobHeaderOfZeros{"Invalid BLOB file version or signature",
                                                     "Physical BLOB block count not correct",
                                                     unread(1),
                                                     unread(2),
                                                     unread(3),
                                                     unread(4)};
    struct TCase {
        const char *What;
        // Runs after the files have been built anew for its case, so calls such as FirstBlockOf
        // inside it read the files it is about to damage.
        std::function<void()> Damage;
        std::vector<std::string> Found;
        std::vector<std::string> Fixed;
        TRows Rows; // by the primary index
    };
    const TRows sound{{1, 40}, {2, 1500}, {3, 120}, {4, 160}};
    // Found may be longer than Fixed, because mending one value can settle another. With the
    // record length set to 8 the record count looks wrong too, but once the length is restored the
    // count fits and the repair has nothing to say about it.
    const std::vector<TCase> cases{
        {"a record length that no record has",
         [&] { Put16(File("dat"), RecordLengthAt, 8); },
         {"Invalid physical record length in table header", "Physical record count not correct",
          notVerified},
         {"Invalid physical record length in table header, error fixed"},
         sound},
        {"a field offset beyond the record",
         [&] { Put16(File("dat"), FieldAt(2, OffsetAt), 2000); },
         {"Invalid field offset for field NOME in table header", notVerified},
         {"Invalid field offset for field NOME in table header, error fixed"},
         sound},
        {"a block length beyond its block, in the middle of a chain",
         [&] { Put16(File("blb"), BlockAt(FirstBlockOf(2) + 2, BlockLengthAt), 5000); },
         {"Invalid intra-block pointer in BLOB file for physical record # 2 (logical record ID "
          "of 2)",
          "BLOB size mismatch in BLOB file for physical record # 2 (logical record ID of 2)"},
         {"Invalid intra-block pointer in BLOB file for physical record # 2 (logical record ID "
          "of 2), error fixed",
          "BLOB size mismatch in BLOB file for physical record # 2 (logical record ID of 2), "
          "error fixed"},
         // The two blocks before it are kept.
         {{1, 40}, {2, 2 * 494}, {3, 120}, {4, 160}}},
        {"a block length beyond its block, in a chain's first block",
         [&] { Put16(File("blb"), BlockAt(FirstBlockOf(3), BlockLengthAt), 5000); },
         {"Invalid BLOB offset in BLOB file for physical record # 3 (logical record ID of 3)"},
         {"Invalid BLOB offset in BLOB file for physical record # 3 (logical record ID of 3), "
          "error fixed"},
         {{1, 40}, {2, 1500}, {3, 0}, {4, 160}}},
        {"a BLOB file of no bytes",
         [&] { WriteWholeFile(File("blb"), {}); },
         noBlobFile,
         blobFileRemade,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"a BLOB file that is gone",
         [&] { std::filesystem::remove(File("blb")); },
         noBlobFile,
         blobFileRemade,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"a byte of the BLOB file's signature",
         [&] { Flip(File("blb"), 12); },
         {"Invalid BLOB file version or signature"},
         {"Invalid BLOB file version or signature, error fixed"},
         sound},
        {"a BLOB file header of zeros",
         [&] {
             std::vector<uint8_t> bytes = ReadWholeFile(File("blb"));
             // Only the header is cleared. The blocks behind it and the references in the records
             // stay whole, which is why the repair is expected to bring back all four memos.
             std::fill_n(bytes.begin(), TBlobHeader::Size, 0);
             WriteWholeFile(File("blb"), bytes);
         },
         blobHeaderOfZeros,
         {"Invalid BLOB file version or signature, error fixed",
          "Physical BLOB block count not correct, error fixed"},
         sound},
        {"a BLOB file header of zeros and a chain's first block that does not read",
         [&] {
             // The block length is damaged before the file is read for clearing the header. The
             // other way round, writing the older copy back would wipe out this change. With both
             // in place only memo 3 is lost.
             Put16(File("blb"), BlockAt(FirstBlockOf(3), BlockLengthAt), 5000);
             std::vector<uint8_t> bytes = ReadWholeFile(File("blb"));
             std::fill_n(bytes.begin(), TBlobHeader::Size, 0);
             WriteWholeFile(File("blb"), bytes);
         },
         blobHeaderOfZeros,
         {"Invalid BLOB file version or signature, error fixed",
          "Physical BLOB block count not correct, error fixed",
          "Invalid BLOB offset in BLOB file for physical record # 3 (logical record ID of 3), "
          "error fixed"},
         {{1, 40}, {2, 1500}, {3, 0}, {4, 160}}},
        {"a free-block chain that leads into a memo",
         [&] {
             std::vector<uint8_t> bytes = ReadWholeFile(File("blb"));
             // Points the free chain at the second block of record 2's memo. No block is altered,
             // so the repair must drop the chain and leave the 1500 bytes as they are.
             base::putI32(bytes.data() + NextFreeBlockAt, FirstBlockOf(2) + 1);
             WriteWholeFile(File("blb"), bytes);
         },
         {"Invalid free BLOB block chain in BLOB file"},
         {"Invalid free BLOB block chain in BLOB file, error fixed"},
         sound},
        {"a byte of the index file's signature",
         [&] { Flip(File("idx"), 12); },
         {"Invalid index file version or signature",
          "Indexes do not match record data and are invalid"},
         {"Invalid index file version or signature, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed"},
         sound},
        {"the index file's version",
         [&] { Put8(File("idx"), 8, 5); },
         {"Invalid index file version or signature",
          "Indexes do not match record data and are invalid"},
         {"Invalid index file version or signature, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed"},
         sound},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // The framework has already run SetUp once, so the table that stands is taken down first.
        // The one built for the last case is left for the framework's own TearDown.
        TearDown();
        SetUp();
        c.Damage();
        const auto damaged = Files();
        // Verification has to come before the repair, which would remove what it is meant to find.
        const auto [verified, found] = Run(true);
        EXPECT_FALSE(verified);
        EXPECT_EQ(found, c.Found);
        EXPECT_EQ(Files(), damaged) << "verification writes nothing";
        const auto [repaired, fixed] = Run(false);
        // A repair that found something to mend returns false even when it mended all of it. Only
        // the verification after it tells that the table is sound.
        EXPECT_FALSE(repaired);
        EXPECT_EQ(fixed, c.Fixed);
        const auto [clean, after] = Run(true);
        EXPECT_TRUE(clean);
        // Each line left over becomes a failure of its own, so the output shows all that the
        // repair missed and not just that something was left.
        for (const std::string &line : after)
            ADD_FAILURE() << line;
        EXPECT_EQ(Rows(""), c.Rows);
        // Name order is ID order turned round, so the expected rows are reversed. In the case that
        // cuts memo 2, for instance, they begin with ID 4 and 160 bytes and end with ID 1 and 40.
        TRows byName(c.Rows.rbegin(), c.Rows.rend());
        EXPECT_EQ(Rows("PERNOME"), byName) << "the secondary index is kept";
        auto cursor = Open("ATTI");
        std::vector<uint8_t> twice = Blank(*cursor);
        // ID 3 is in the table in all cases, even where its memo was emptied. The name is new, so
        // the ID is the only value that can clash.
        SetInt(*cursor, twice, "ID", 3);
        SetText(*cursor, twice, "NOME", "altro");
        EXPECT_EQ(ErrorCodeOf([&] { cursor->AppendRecord(twice.data()); }), ARCA_KEYVIOL)
            << "the primary index stays unique";
    }
}

// Here a length, a type or the field count is changed, and the places of the later fields depend
// on these. The repair cannot lay the record out anew from them, unlike the single wrong offset in
// the test above, so it must refuse before it writes.
TEST_F(CursorRepairFilesTest, FieldDefinitionsTheRecordsContradictAreReportedAndNothingWritten)
{
    struct TCase {
        const char *What;
        std::function<void()> Damage;
        std::vector<std::string> Fixed;
    };
    const std::string refused =
        "Field definitions in table header do not match the physical records, error cannot be "
        "fixed";
    const std::string notRepaired = "Field definitions in table header do not fit the physical "
                                    "record length, records not repaired";
    // One changed byte or word shows in several lines. With NOME at 5000 characters, NOTE no
    // longer lies where the definitions put it and the key of PERNOME grows to 5002. The primary
    // index has no name, so its line ends in a blank. With the field count at 2 no index is named,
    // since both use only fields 1 and 2.
    const std::vector<TCase> cases{
        {"a text length beyond the limit",
         [&] { Put16(File("dat"), FieldAt(2, LengthAt), 5000); },
         {"Invalid field length for field NOME in table header (5000)",
          "Invalid field offset for field NOTE in table header",
          "Invalid physical record length in table header", refused,
          "Invalid key size of 5002 for index PERNOME", notRepaired}},
        {"a type code that does not exist",
         [&] { Put8(File("dat"), FieldAt(1, TypeAt), 200); },
         {"Invalid field data type (Unknown) for field ID in table header",
          "Invalid field offset for field NOME in table header",
          "Invalid field offset for field NOTE in table header", refused,
          "Invalid key size of 5 for index ", notRepaired}},
        {"a text field made a BLOB",
         [&] { Put8(File("dat"), FieldAt(2, TypeAt), ftBlob); },
         {"Invalid field length for field NOME in table header",
          "Invalid field offset for field NOTE in table header",
          "Invalid physical record length in table header",
          "Invalid BLOB field count in table header", refused,
          "Invalid field number 2 in index PERNOME", "Invalid key size of 26 for index PERNOME",
          notRepaired}},
        {"a field count one short",
         [&] { Put16(File("dat"), FieldCountAt, 2); },
         {"Invalid physical record length in table header", "Physical record count not correct",
          "Invalid BLOB field count in table header", refused, notRepaired}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        c.Damage();
        // Taken after the damage and compared once after both runs, so neither the verification
        // nor the refused repair may have changed a byte.
        std::vector<std::vector<uint8_t>> files;
        for (const char *extension : {"dat", "idx", "blb"})
            files.push_back(ReadWholeFile(File(extension)));
        const auto [verified, found] = Run(true);
        EXPECT_FALSE(verified);
        const auto [repaired, fixed] = Run(false);
        EXPECT_FALSE(repaired);
        EXPECT_EQ(fixed, c.Fixed);
        size_t at = 0;
        for (const char *extension : {"dat", "idx", "blb"})
            EXPECT_EQ(ReadWholeFile(File(extension)), files[at++]) << extension;
        // The damage is still there, so opening the table must go on failing with a corrupt
        // header.
        EXPECT_EQ(ErrorCodeOf([&] { Open("ATTI"); }), ARCA_HEADERCORRUPT);
    }
}

} // namespace
} // namespace storage::testing
