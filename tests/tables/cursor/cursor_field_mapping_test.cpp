/*
 * Checks that a cursor can show its fields in another order, with a computed field added, and then
 * go back to the stored layout. A mapping is built from copies of the cursor's own definitions,
 * renumbered from 1 in their new order, and a faulty one must change nothing.
 */
#include "cursor_fixture.h"

namespace storage::testing
{
namespace
{

using CursorFieldMappingTest = CursorTest;

TEST_F(CursorFieldMappingTest, AMappingReordersFieldsAndPlacesComputedOnesBehindTheRecord)
{
    MakeTable("SOGGETTI", {Field("ID", ftInteger), Field("NOME", ftString, 20)});
    auto Cursor = Open("SOGGETTI");
    Append(*Cursor, 7, "Verdi");
    const int Stored = Cursor->RecordSize();
    const TFieldDefinition Id = *Cursor->GetFieldDefinitionByPos(1);
    const TFieldDefinition Name = *Cursor->GetFieldDefinitionByPos(2);
    EXPECT_EQ(Id.FieldOrigin, "SOGGETTI.ID");
    EXPECT_EQ(Id.OriginFieldNum, 1);

    TFieldDefinition Computed = Field("DOPPIO", ftInteger);
    Computed.FieldNum = 3;
    Computed.ExpressionField = true;
    std::vector<TFieldDefinition> Mapping = {Name, Id, Computed};
    Mapping[0].FieldNum = 1;
    Mapping[1].FieldNum = 2;
    Cursor->SetFieldMapping(3, Mapping.data());

    EXPECT_EQ(Cursor->FieldCount(), 3);
    // The computed field takes its data size plus one byte. Its offset equals the old record size,
    // so it begins right after the stored fields.
    EXPECT_EQ(Cursor->RecordSize(), Stored + Computed.DataSize + 1);
    EXPECT_EQ(Cursor->GetFieldDefinitionByPos(3)->Offset, Stored);
    Cursor->SetToBegin();
    // The buffer is sized after the mapping is set, because records are now longer than Stored.
    std::vector<uint8_t> record(static_cast<size_t>(Cursor->RecordSize()));
    ASSERT_EQ(Cursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetText(*Cursor, record.data(), "NOME"), "Verdi");
    EXPECT_EQ(GetInt(*Cursor, record.data(), "ID"), 7);
    EXPECT_EQ(Cursor->GetFieldDefinitionByName("NOME")->FieldNum, 1);

    Cursor->SetDefaultFieldMapping();
    EXPECT_EQ(Cursor->FieldCount(), 2);
    EXPECT_EQ(Cursor->RecordSize(), Stored);
    EXPECT_EQ(Cursor->GetFieldDefinitionByPos(1)->FieldName, "ID");
}

TEST_F(CursorFieldMappingTest, AFaultyMappingLeavesTheFieldsAsTheyWere)
{
    MakeTable("SOGGETTI", {Field("ID", ftInteger), Field("NOME", ftString, 20)});
    auto Cursor = Open("SOGGETTI");
    TFieldDefinition Twice = *Cursor->GetFieldDefinitionByPos(1);
    // Positions 1 and 2 are numbered properly, so the repeated ID field is the only fault.
    std::vector<TFieldDefinition> Mapping = {Twice, Twice};
    Mapping[1].FieldNum = 2;
    EXPECT_THROW(Cursor->SetFieldMapping(2, Mapping.data()), EArcaEngineError);
    EXPECT_EQ(Cursor->FieldCount(), 2);
    // The count would be 2 under either layout; only the name tells them apart, since the faulty
    // mapping has ID here.
    EXPECT_EQ(Cursor->GetFieldDefinitionByPos(2)->FieldName, "NOME");
}

} // namespace
} // namespace storage::testing
