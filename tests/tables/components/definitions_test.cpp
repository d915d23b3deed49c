// Field and index definitions of engine tables.

#include "components_fixture.h"

#include "tables/storage/file_headers.h"

namespace components_testing
{
namespace
{

// Checks definition lists built in memory, and the conversion of the engine's stored field
// definitions into field types and sizes. Adding to a list validates the entry first and throws
// without changing the list, while setters work on an entry already in it and may change related
// properties as well. Lookups by name ignore letter case. No table is opened here, so the tests do
// without the fixture class.
TEST(FieldDefinitions, SizesByTypeAndTheSizeRule)
{
    TArcaFieldDefs defs;
    EXPECT_EQ(defs.Add("PROG", ftAutoInc, 0).Size(), 0);
    EXPECT_EQ(defs.Add("COMUNE", ftString, 100).Size(), 100);
    EXPECT_EQ(defs.Add("RENDITA", ftBCD, 2).Size(), 2);

    TArcaFieldDef &item = defs.AddFieldDef();
    // Setting the type also sets that type's default size, replacing whatever size was there: 20,
    // then 38, then 16.
    item.SetDataType(ftString);
    EXPECT_EQ(item.Size(), 20);
    item.SetSize(0); // no check for a zero size
    EXPECT_EQ(item.Size(), 0);
    item.SetDataType(ftGuid);
    EXPECT_EQ(item.Size(), 38);
    item.SetDataType(ftVarBytes);
    EXPECT_EQ(item.Size(), 16);

    // The constructor applies the full size rule. Strings take 1 to 512 and BCD at most 32,
    // integers accept nothing but 0, and byte fields may go past 16 bits (0x10001 is 65537). A
    // zero string size fails here although SetSize lets it pass.
    const struct {
        TFieldType type;
        int size;
        bool accepted;
    } cases[] = {
        {ftString, 0, false}, {ftString, 512, true},  {ftString, 513, false},
        {ftBCD, 32, true},    {ftBCD, 33, false},     {ftInteger, 4, false},
        {ftInteger, 0, true}, {ftFixedChar, 1, true}, {ftBytes, 0x10001, true},
    };
    for (const auto &c : cases) {
        const QString message =
            MessageOf([&] { TArcaFieldDef(nullptr, "X", c.type, c.size, false); });
        EXPECT_EQ(message, c.accepted ? QString() : QString("Invalid field size"))
            << fieldTypeName(c.type) << " " << c.size;
    }
    // A size set on its own stays stored when its check fails.
    EXPECT_EQ(MessageOf([&] { defs.Find("COMUNE").SetSize(600); }), "Invalid field size");
    EXPECT_EQ(defs.Find("comune").Size(), 600);
}

TEST(FieldDefinitions, NamesAndFailuresLeaveTheListAsItWas)
{
    TArcaFieldDefs defs;
    defs.Add("NOME", ftString, 30, true, "x", "", "", "Il nome");
    EXPECT_EQ(MessageOf([&] { defs.Add("", ftInteger); }), "Field name missing");
    EXPECT_EQ(MessageOf([&] { defs.Add("nome", ftInteger); }),
              "Duplicate name 'nome' in TArcaFieldDefs");
    EXPECT_EQ(MessageOf([&] { defs.Add("ETA", ftInteger, 4); }), "Invalid field size");
    // The empty name, the duplicate in another case and the bad size were all refused before
    // anything was added.
    EXPECT_EQ(defs.Count(), 1);
    EXPECT_EQ(MessageOf([&] { defs.Find("ETA"); }), "Field 'ETA' not found");
    const TArcaFieldDef &nome = defs.Find("NOME");
    EXPECT_TRUE(nome.Required());
    EXPECT_EQ(nome.Description, "Il nome");
    const TFieldDef plain = nome.AssignTo();
    EXPECT_EQ(plain.Name, "NOME");
    EXPECT_EQ(plain.Size, 30);
    EXPECT_TRUE(plain.Required);
    // A definition made without a type can carry a name, but cannot be turned into a plain field
    // definition.
    TArcaFieldDef unknown(nullptr);
    unknown.SetName("STRANO");
    EXPECT_EQ(MessageOf([&] { unknown.AssignTo(); }), "Field 'STRANO' is of an unknown type");
    defs.Insert(0, "ID", ftAutoInc);
    EXPECT_EQ(defs[0].Name(), "ID");
    EXPECT_FALSE(defs[0].AssignTo().Required);
}

TEST(IndexDefinitions, PrimaryDescendingAndDuplicates)
{
    TArcaIndexDefs defs;
    defs.Add("", "PROG", ixPrimary | ixUnique);
    defs.Add("CatastoIndex", "CATASTO;COMUNE;PROG", ixUnique);
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_EQ(defs[0].DisplayName(), "<Primary>");
    EXPECT_EQ(defs[1].DisplayName(), "CatastoIndex");
    // The primary index is the one with the empty name, so a second unnamed index collides with
    // it.
    EXPECT_EQ(MessageOf([&] { defs.Add("", "COMUNE"); }), "Duplicate index name ''");
    EXPECT_EQ(MessageOf([&] { defs.Find("Altro"); }), "Index 'Altro' not found");

    TArcaIndexDef &byDate = defs.Add("PerData", "DATA;ORA", 0, "ORA");
    // Naming a descending field sets the option, though 0 was passed for the options.
    EXPECT_TRUE(byDate.Options() & ixDescending);
    TArcaIndexDef &all = defs.Add("Tutto", "A;B");
    // Set without a list of descending fields, the option applies to the whole key, "A;B".
    all.SetOptions(ixDescending);
    EXPECT_EQ(all.DescFields(), "A;B");
    // An index has either an expression or fields: setting the option empties the fields, and
    // setting fields clears the option.
    all.SetOptions(ixExpression);
    EXPECT_TRUE(all.Fields().isEmpty());
    all.SetFields("A");
    EXPECT_FALSE(all.Options() & ixExpression);
}

TEST(IndexDefinitions, IndexesForFields)
{
    TArcaIndexDefs defs;
    defs.Add("", "PROG", ixPrimary | ixUnique);
    defs.Add("CatastoIndex", "CATASTO;COMUNE;PROG", ixUnique);
    defs.Add("PerNome", "NOME", ixCaseInsensitive);
    // An index serves fields that lead its key. "CATASTO" is the first field of the second index,
    // but "CATASTO;COM" matches only as text, not as whole field names.
    EXPECT_EQ(defs.GetIndexForFields("catasto", false), &defs[1]);
    EXPECT_EQ(defs.GetIndexForFields("CATASTO;COMUNE;PROG", false), &defs[1]);
    EXPECT_EQ(defs.GetIndexForFields("CATASTO;COM", false), nullptr);
    // The last argument asks for case insensitivity; the primary index leads with PROG but lacks
    // that option.
    EXPECT_EQ(defs.GetIndexForFields("PROG", true), nullptr);
    EXPECT_EQ(defs.GetIndexForFields("NOME", true), &defs[2]);
    // COMUNE is only the second field of an index, so it does not count. FindIndexForFields throws
    // where GetIndexForFields returns null.
    EXPECT_EQ(MessageOf([&] { defs.FindIndexForFields("COMUNE"); }),
              "No index for fields 'COMUNE'");
}

TEST(StoredDefinitions, TypesAndSizesReadBack)
{
    const struct {
        uint8_t type, subType;
        uint16_t length;
        uint8_t decimals;
        TFieldType expected;
        int size;
    } cases[] = {
        {storage::ftString, 0, 40, 0, ftString, 40},
        {storage::ftString, storage::fstFixedChar, 4, 0, ftFixedChar, 4},
        {storage::ftString, storage::fstGuid, 38, 0, ftGuid, 38},
        {storage::ftFloat, storage::fstMoney, 0, 0, ftCurrency, 0},
        {storage::ftFloat, 0, 0, 0, ftFloat, 0},
        {storage::ftBlob, storage::fstGraphic, 0, 0, ftGraphic, 0},
        {storage::ftBlob, storage::fstMemo, 0, 0, ftMemo, 0},
        {storage::ftBlob, 7, 0, 0, ftBlob, 0},
        {storage::ftInteger, storage::fstAutoInc, 0, 0, ftAutoInc, 0},
        {storage::ftBcd, 0, 20, 2, ftBCD, 2},
        {storage::ftTimeStamp, 0, 0, 0, ftDateTime, 0},
        {storage::ftBytes, 0, 8, 0, ftBytes, 8},
        {storage::ftVarBytes, 0, 10, 0, ftVarBytes, 10},
        {storage::ftLargeInt, 0, 0, 0, ftLargeint, 0},
        {13, 0, 0, 0, ftInteger, 0},
        {19, 0, 0, 0, ftLargeint, 0},
        {20, 0, 0, 0, ftUnknown, 0},
        {23, 0, 0, 0, ftUnknown, 0},
        {0, 0, 0, 0, ftUnknown, 0},
    };
    // The subtype refines the base type, and an unlisted one such as blob subtype 7 falls back to
    // the plain type. The size comes from the length for strings and bytes but from the decimals
    // for BCD: length 20 with 2 decimals gives 2. Type numbers without a counterpart give
    // ftUnknown instead of an error.
    for (const auto &c : cases) {
        storage::TFieldDefinition def;
        def.FieldNum = 3;
        // The engine holds names in a single-byte code page, where 0xC0 is one letter; the
        // converted name must have it as a proper Unicode character.
        def.FieldName = "CITT\xC0";
        def.DataType = c.type;
        def.SubType = c.subType;
        def.Length = c.length;
        def.Decimals = c.decimals;
        def.Required = true;
        def.CharCase = 2;
        const TConvertedFieldDefinition converted = ConvertFieldDefinition(def);
        EXPECT_EQ(converted.DataType, c.expected) << int(c.type) << "/" << int(c.subType);
        EXPECT_EQ(converted.Size, c.size) << int(c.type) << "/" << int(c.subType);
        EXPECT_EQ(converted.Name, QString::fromUtf8("CITTÀ"));
        EXPECT_EQ(converted.FieldNo, 3);
        EXPECT_EQ(converted.CharCase, fcUpperCase);
    }
}

} // namespace
} // namespace components_testing
