/*
 * Checks what a cursor can tell about a table it has not opened, going by the header of the data
 * file on disk. Tables come from the fixture's MakeTable or from WriteOldHeader, which lays out an
 * old header byte by byte; Closed then gives the table's name to a fresh cursor without opening
 * it. Refusals arrive as engine exceptions, which ErrorOf turns into codes to compare. The file
 * has to exist before the cursor is asked, as the missing table in the last test shows.
 */
#include "cursor_fixture.h"

#include "base/little_endian.h"

#include <ctime>
#include <fstream>

namespace storage::testing
{
namespace
{

class CursorPropertiesTest : public CursorTest
{
protected:
    std::unique_ptr<TDataCursor> Closed(const std::string &Name)
    {
        auto Cursor = std::make_unique<TDataCursor>(FDirectory);
        Cursor->SetTableName(Name);
        return Cursor;
    }
    // An old-format data file: the 127-byte header and nothing else.
    void WriteOldHeader(const std::string &Name, uint8_t Version, bool Encrypted, size_t Size = 127)
    {
        // The buffer has at least 127 bytes so that the fixed offsets below stay inside it even
        // when Size is 100. Only Size bytes reach the file, and a larger Size pads the header with
        // zeros.
        std::vector<uint8_t> Bytes(std::max<size_t>(Size, 127));
        base::putI32(&Bytes[4], 1024);
        Bytes[8] = Version;
        base::putI32(&Bytes[13], 4);
        base::putI32(&Bytes[17], 41);
        base::putU16(&Bytes[21], 120);
        base::putU16(&Bytes[23], 3);
        base::putU16(&Bytes[25], 1);
        const std::string Description = "Archivio 1998";
        // The text is stored as a length byte, 13 here, followed by its characters in bytes 36 to
        // 48.
        Bytes[35] = static_cast<uint8_t>(Description.size());
        std::copy(Description.begin(), Description.end(), Bytes.begin() + 36);
        Bytes[86] = Encrypted ? 1 : 0;
        // The locale is split into two 16-bit halves, the low one first, and is expected back as
        // 0x00010410.
        base::putU16(&Bytes[103], 0x0410);
        base::putU16(&Bytes[105], 0x0001);
        base::putU16(&Bytes[107], 2);
        base::putU16(&Bytes[109], 5);
        base::putI32(&Bytes[112], 77);
        // The temporary stream closes at the end of this statement, so the file is written out
        // before a cursor looks at it. Opening it also truncates, which lets one table name serve
        // several cases.
        std::ofstream(Path(Name + ".dat"), std::ios::binary)
            .write(reinterpret_cast<const char *>(Bytes.data()),
                   static_cast<std::streamsize>(Size));
    }
    // Returns 0 when Action raises nothing. Exceptions of other types pass through and fail the
    // test.
    static uint16_t ErrorOf(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const EArcaEngineError &E) {
            return E.ErrorCode();
        }
        return 0;
    }
};

// Local date and time as a day count from 30 December 1899.
double Now()
{
    const std::time_t T = std::time(nullptr);
    std::tm Local{};
    localtime_r(&T, &Local);
    // 25569 is the day number of 1 January 1970 in this count. The offset from UTC, in seconds, is
    // added before the division, so at UTC+1 midnight UTC gives a fraction of 1/24.
    return 25569.0 + double(T + Local.tm_gmtoff) / 86400.0;
}

TEST_F(CursorPropertiesTest, ClosedTablesAnswerFromTheirHeaderOnDisk)
{
    MakeTable("CLIENTI", {Field("ID", ftInteger), Field("NOME", ftString, 20)});
    auto Cursor = Open("CLIENTI");
    Append(*Cursor, 1, "Bianchi");
    EXPECT_EQ(Cursor->GetPhysicalRecordsUsed(), 1);
    // The tolerance is two minutes, as a day has 1440 of them.
    EXPECT_NEAR(Cursor->GetLastUpdated(), Now(), 2.0 / 1440);
    Cursor->CloseCursor(false);

    EXPECT_EQ(Cursor->GetDescription(), "Prova");
    EXPECT_FALSE(Cursor->GetEncrypted());
    EXPECT_EQ(Cursor->GetPassword(), "");
    EXPECT_NEAR(Cursor->GetLastUpdated(), Now(), 2.0 / 1440);
    // The physical counts drop to 0 once the table is closed, though the file still holds the row.
    // Asking must not open the table again.
    EXPECT_EQ(Cursor->GetPhysicalRecordsUsed(), 0);
    EXPECT_EQ(Cursor->GetPhysicalBlocksUsed(), 0);
    EXPECT_FALSE(Cursor->IsOpen());
}

TEST_F(CursorPropertiesTest, AClosedEncryptedTableShowsOnlyAPasswordTheSessionHolds)
{
    MakeTable("RISERVATA", {Field("ID", ftInteger)}, {}, {}, 4096, 0, {}, "segreto");
    // The second session looks at the same folder but has not been given the table's password.
    TDataSession Other(StartedEngine());
    TDataDirectory *Elsewhere =
        Other.OpenDataDirectory("ALTRA", FFolder.string(), false, false, false);
    TDataCursor Stranger(Elsewhere);
    Stranger.SetTableName("RISERVATA");
    EXPECT_TRUE(Stranger.GetEncrypted());
    EXPECT_EQ(Stranger.GetDescription(), "Prova");
    EXPECT_EQ(Stranger.GetPassword(), "");
    TDataHeader Header;
    std::string Password;
    // GetPassword answers the missing right with an empty text, while GetDataHeader raises an
    // error for it.
    EXPECT_EQ(ErrorOf([&] { Stranger.GetDataHeader(Header, Password); }), ARCA_NOTSUFFTABLERIGHTS);

    Other.AddPassword("segreto");
    // The same cursor object must answer as soon as the session holds the password, so an earlier
    // refusal must not stick.
    EXPECT_EQ(Stranger.GetPassword(), "segreto");
    Stranger.GetDataHeader(Header, Password);
    EXPECT_EQ(Password, "segreto");
}

TEST_F(CursorPropertiesTest, OldFormatHeadersBecomeCurrentOnes)
{
    WriteOldHeader("VECCHIA", 4, false);
    TDataHeader Header;
    // Starts non-empty, so that the empty result proves the call overwrote it.
    std::string Password = "x";
    Closed("VECCHIA")->GetDataHeader(Header, Password);
    EXPECT_EQ(Password, "");
    EXPECT_EQ(Header.VersionNum, 4);
    EXPECT_EQ(Header.BlobBlockSize, 1024);
    EXPECT_EQ(Header.LastRecordID, 41);
    // The one number stored at offset 17 has to supply both last IDs.
    EXPECT_EQ(Header.LastAutoIncID, 41);
    EXPECT_EQ(Header.RecordCount, 0);
    EXPECT_EQ(Header.RecordLength, 120);
    EXPECT_EQ(Header.FieldCount, 3);
    EXPECT_EQ(Header.BlobFieldCount, 1);
    EXPECT_EQ(Header.LastBlobSignature, 77);
    EXPECT_EQ(Header.IndexPageSize, 4096);
    EXPECT_EQ(Header.Description, "Archivio 1998");
    EXPECT_EQ(Header.LocaleID, 0x00010410);
    EXPECT_EQ(Header.UserMajorVersion, 2);
    EXPECT_EQ(Header.UserMinorVersion, 5);
    EXPECT_EQ(Closed("VECCHIA")->GetDescription(), "Archivio 1998");

    // Before version 4 the header holds no BLOB signature.
    WriteOldHeader("VECCHIA", 3, false);
    // The file still carries 77 at offset 112; for version 3 it must be ignored.
    EXPECT_EQ(Closed("VECCHIA")->ReadDataHeader().LastBlobSignature, 0);
}

TEST_F(CursorPropertiesTest, HeadersThatCannotBeReadAreRefused)
{
    struct TCase {
        const char *Name;
        uint8_t Version;
        bool Encrypted;
        size_t Size;
        uint16_t Error;
    };
    // The encrypted row has all 127 bytes of its header and gets a code of its own, apart from the
    // damaged ones.
    const TCase Cases[] = {
        {"unknown version", 7, false, 512, ARCA_BADSIGNATURE},
        {"current version, foreign signature", 6, false, 512, ARCA_BADSIGNATURE},
        {"cut header", 2, false, 100, ARCA_BADSIGNATURE},
        {"encrypted old table", 5, true, 127, ARCA_OLDVERSION},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteOldHeader("ROVINATA", Case.Version, Case.Encrypted, Case.Size);
        TDataHeader Header;
        std::string Password;
        EXPECT_EQ(ErrorOf([&] { Closed("ROVINATA")->GetDataHeader(Header, Password); }),
                  Case.Error);
    }
    EXPECT_EQ(ErrorOf([&] { Closed("ASSENTE")->ReadDataHeader(); }), ARCA_OSENOENT);
}

} // namespace
} // namespace storage::testing
