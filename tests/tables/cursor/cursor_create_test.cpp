/*
 * Exercises creating, renaming and deleting a table through TDataCursor. Sound() supplies
 * definitions that CreateTable accepts, a case spoils some part of them, and Create() passes the
 * result to an exclusive cursor of its own. A refused create is judged by its error code and by
 * the absence of NUOVA.dat, an accepted one by reopening the table, appending to it and walking
 * it. CreateTable writes computed values back into the definitions it gets, so each attempt starts
 * from a fresh set.
 */
#include "cursor_fixture.h"

#include "tables/storage/values/number_utils.h"

#include <filesystem>

namespace storage::testing
{
namespace
{

struct TDefinitions {
    std::vector<TFieldDefinition> Fields;
    // CreateTable gets only a pointer to these, so every slot has to exist, even one that
    // Secondaries does not count: the "text key" case fills TextIndexSlot and leaves the count at
    // 1.
    std::vector<TIndexDefinition> Indexes = std::vector<TIndexDefinition>(TIndexHeader::SlotCount);
    uint8_t Secondaries = 0;
    bool Encrypted = false;
    std::string Password;
    int32_t Locale = 0;
    int32_t PageSize = 4096;
    int32_t BlockSize = 512;
};

TDefinitions Sound()
{
    TDefinitions d;
    d.Fields = {Field("ID", ftInteger), Field("NOME", ftString, 20),
                Field("NOTE", ftBlob, 0, fstMemo)};
    // Field numbers start at 1 while the vector starts at 0, so the key field 2 set below is
    // Fields[1], NOME.
    for (size_t i = 0; i < d.Fields.size(); ++i)
        d.Fields[i].FieldNum = static_cast<int16_t>(i + 1);
    d.Indexes[1].IndexName = "PERNOME";
    d.Indexes[1].KeyFields[0] = 2;
    d.Secondaries = 1;
    return d;
}

class CursorCreateTest : public CursorTest
{
protected:
    void Create(TDefinitions &D, const std::string &Name = "NUOVA", bool LeaveOpen = false,
                bool Overwrite = false)
    {
        TDataCursor cursor(FDirectory);
        cursor.SetTableName(Name);
        // Without this the create is refused with ARCA_NEEDEXCLACCESS, as the end of the first
        // test shows.
        cursor.SetExclusive(true);
        cursor.CreateTable(D.Locale, 1, 0, D.Encrypted, D.Password, "Prova", D.PageSize,
                           D.BlockSize, 0, nullptr, TCharSet{}, TCharSet{}, Overwrite,
                           static_cast<uint16_t>(D.Fields.size()), D.Fields.data(), D.Secondaries,
                           D.Indexes.data(), LeaveOpen);
        EXPECT_EQ(cursor.IsOpen(), LeaveOpen);
    }
};

TEST_F(CursorCreateTest, DefinitionsAreCheckedInOrderBeforeAnyFileIsMade)
{
    const struct {
        const char *Case;
        std::function<void(TDefinitions &)> Spoil;
        uint16_t Code;
    } cases[] = {
        {"password",
         [](TDefinitions &d) {
             // Two blanks count as no password, so a table marked encrypted is refused.
             d.Encrypted = true;
             d.Password = "  ";
         },
         ARCA_INVALIDPASSWORD},
        {"locale", [](TDefinitions &d) { d.Locale = 987654; }, ARCA_CANNOTLOADLDDRV},
        {"no fields", [](TDefinitions &d) { d.Fields.clear(); }, ARCA_FLDLIMIT},
        {"page size", [](TDefinitions &d) { d.PageSize = 512; }, ARCA_INDEXLIMIT},
        {"block size", [](TDefinitions &d) { d.BlockSize = 32; }, ARCA_BLOBLIMIT},
        {"empty name", [](TDefinitions &d) { d.Fields[1].FieldName = " "; }, ARCA_INVALIDFIELDNAME},
        {"reserved name", [](TDefinitions &d) { d.Fields[1].FieldName = "recordid"; },
         ARCA_INVALIDFIELDNAME},
        {"twin name", [](TDefinitions &d) { d.Fields[1].FieldName = " id "; },
         ARCA_INVALIDFIELDNAME},
        {"digit first", [](TDefinitions &d) { d.Fields[1].FieldName = "1NOME"; },
         ARCA_INVALIDFIELDNAME},
        {"twin number", [](TDefinitions &d) { d.Fields[1].FieldNum = 1; }, ARCA_INVALIDFLDTYPE},
        {"no type", [](TDefinitions &d) { d.Fields[1].DataType = 0; }, ARCA_INVALIDFLDTYPE},
        {"long text", [](TDefinitions &d) { d.Fields[1].Length = 513; }, ARCA_INVALIDFLDTYPE},
        {"default", [](TDefinitions &d) { d.Fields[0].Default = "dodici"; },
         ARCA_INVALIDVCHKSTRUCT},
        {"compression", [](TDefinitions &d) { d.Fields[1].Compression = 5; }, ARCA_INVALIDFLDTYPE},
        {"index name", [](TDefinitions &d) { d.Indexes[1].IndexName = ""; }, ARCA_INVALIDINDEXNAME},
        {"twin index",
         [](TDefinitions &d) {
             // The copy differs only in letter case, which does not make a new index name. The
             // count goes up to 2 so that slot 2 is one of the declared secondaries.
             d.Indexes[2] = d.Indexes[1];
             d.Indexes[2].IndexName = "pernome";
             d.Secondaries = 2;
         },
         ARCA_INDEXEXISTS},
        {"key field", [](TDefinitions &d) { d.Indexes[1].KeyFields[0] = 9; }, ARCA_INVALIDIDXDESC},
        {"blob key", [](TDefinitions &d) { d.Indexes[1].KeyFields[0] = 3; }, ARCA_SEARCHCOLREQD},
        {"key size",
         [](TDefinitions &d) {
             // A page of 1024 is itself accepted and so is a text length of 400; the fault lies in
             // a key on that field being too big for the page.
             d.PageSize = 1024;
             d.Fields[1].Length = 400;
         },
         ARCA_INVALIDKEY},
        {"text key", [](TDefinitions &d) { d.Indexes[TextIndexSlot].KeyFields[0] = 1; },
         ARCA_SEARCHCOLREQD},
    };
    // Each round spoils a new Sound(), so faults do not add up. The file check also guards the
    // next round, which would otherwise meet a table that exists.
    for (const auto &c : cases) {
        TDefinitions d = Sound();
        c.Spoil(d);
        EXPECT_EQ(ErrorCodeOf([&] { Create(d); }), c.Code) << c.Case;
        EXPECT_FALSE(std::filesystem::exists(Path("NUOVA.dat"))) << c.Case;
    }
    // The definitions are sound here, so the missing SetExclusive is the one reason left to
    // refuse.
    TDataCursor shared(FDirectory);
    shared.SetTableName("NUOVA");
    TDefinitions d = Sound();
    EXPECT_EQ(ErrorCodeOf([&] {
                  shared.CreateTable(0, 1, 0, false, {}, {}, 4096, 512, 0, nullptr, {}, {}, false,
                                     3, d.Fields.data(), 1, d.Indexes.data(), false);
              }),
              ARCA_NEEDEXCLACCESS);
}

TEST_F(CursorCreateTest, ACreatedTableHasItsIndexesAndTheDefaultTextParameters)
{
    TDefinitions d = Sound();
    Create(d, "NUOVA", true);
    // These values were filled in by the create: Create() takes the definitions by reference, and
    // Sound() sets neither an offset nor a key size.
    EXPECT_EQ(d.Fields[1].Offset, 30);
    EXPECT_EQ(d.Indexes[1].KeySize, 22 + 4);
    EXPECT_EQ(d.Indexes[0].KeyFields[0], -1);
    TDefinitions again = Sound();
    EXPECT_EQ(ErrorCodeOf([&] { Create(again); }), ARCA_TABLEEXISTS);
    auto cursor = Open("NUOVA");
    cursor->SetIndexName("PERNOME");
    EXPECT_EQ(cursor->TextStopWords().Count(), 22);
    Append(*cursor, 1, "Rossi");
    EXPECT_EQ(Walk(*cursor), std::vector<int32_t>{1});
    EXPECT_EQ(cursor->GetMaxPageSize(3, d.Fields.data(), 1, d.Indexes.data()), 4096);
    d.Fields[1].Length = 300;
    // The data size depends on Length, so it is worked out again after the change; the longer key
    // on NOME then raises the suggested page from 4096 to 8192.
    CalcFieldDataSize(d.Fields[1]);
    EXPECT_EQ(cursor->GetMaxPageSize(3, d.Fields.data(), 1, d.Indexes.data()), 8192);
}

TEST_F(CursorCreateTest, TablesAreRenamedAndDeletedOnlyWhileClosed)
{
    TDefinitions d = Sound();
    Create(d);
    auto open = Open("NUOVA");
    TDataCursor cursor(FDirectory);
    cursor.SetTableName("NUOVA");
    EXPECT_EQ(ErrorCodeOf([&] { cursor.DeleteTable(); }), ARCA_OSEACCES);
    // The other cursor has to let go of the table first; while it was open the delete failed with
    // ARCA_OSEACCES.
    open.reset();
    cursor.RenameTable("VECCHIA");
    EXPECT_FALSE(std::filesystem::exists(Path("NUOVA.dat")));
    EXPECT_TRUE(std::filesystem::exists(Path("VECCHIA.dat")));
    cursor.SetTableName("VECCHIA");
    cursor.DeleteTable();
    EXPECT_FALSE(std::filesystem::exists(Path("VECCHIA.dat")));
    cursor.SetTableName("NESSUNA");
    EXPECT_NE(ErrorCodeOf([&] { cursor.DeleteTable(); }), 0);
}

} // namespace
} // namespace storage::testing
