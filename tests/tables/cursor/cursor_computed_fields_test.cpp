#include "cursor_fixture.h"

#include "tables/cursor/expressions/expression_parser.h"
#include "tables/cursor/expressions/expression_verifier.h"

namespace storage::testing
{
namespace
{

// A table of ID and NOME shown with two computed fields behind them: DOPPIO
// = ID * 2 and MAIUSCOLO = UPPER(NOME).
class CursorComputedFieldsTest : public CursorTest
{
protected:
    CursorComputedFieldsTest()
    {
        MakeTable("SOGGETTI", {Field("ID", ftInteger), Field("NOME", ftString, 20)});
        FCursor = Open("SOGGETTI");
        Append(*FCursor, 7, "Verdi");
        Append(*FCursor, 8);
        std::vector<TFieldDefinition> Mapping = {
            *FCursor->GetFieldDefinitionByPos(1), *FCursor->GetFieldDefinitionByPos(2),
            Computed("DOPPIO", ftInteger, 0, "ID * 2"),
            Computed("MAIUSCOLO", ftString, 20, "UPPER(NOME)")};
        FCursor->SetFieldMapping(4, Mapping.data());
    }

    // Field nodes name the cursor's fields by their positions.
    static bool FieldByPosition(void *ClientData, cursor::TExpToken &Token)
    {
        auto &Cursor = *static_cast<TDataCursor *>(ClientData);
        if (!Cursor.FieldExists(Token.FieldName))
            return false;
        const TFieldDefinition &Field = *Cursor.GetFieldDefinitionByName(Token.FieldName);
        Token.FieldNumber = static_cast<uint16_t>(Field.FieldNum);
        Token.DataType = Field.DataType;
        Token.SubType = Field.SubType;
        Token.SetDataSize(Field.DataSize);
        Token.DataDecimals = Field.DataDecimals;
        return true;
    }

    TFieldDefinition Computed(const std::string &Name, uint8_t DataType, uint16_t Length,
                              const std::string &Expression)
    {
        TFieldDefinition Definition = Field(Name, DataType, Length);
        Definition.FieldNum = static_cast<int16_t>(3 + FComputed++);
        Definition.ExpressionField = true;
        std::shared_ptr<cursor::TExpToken> Tree(
            cursor::ParseFilterText(Expression, "DB", "SOGGETTI").release());
        cursor::VerifyFilterTree(*Tree, "DB", "SOGGETTI", FCursor.get(), FieldByPosition);
        Definition.ExpressionTokens = Tree;
        return Definition;
    }

    std::unique_ptr<TDataCursor> FCursor;
    int FComputed = 0;
};

TEST_F(CursorComputedFieldsTest, EveryRecordReadCarriesItsComputedValues)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 14);
    EXPECT_EQ(GetText(*FCursor, record.data(), "MAIUSCOLO"), "VERDI");
    // A null operand gives a null value.
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 16);
    bool Blank = false;
    FCursor->GetField(4, record.data(), Blank, nullptr);
    EXPECT_TRUE(Blank);
}

TEST_F(CursorComputedFieldsTest, WritingAFieldEvaluatesThemAgainAndTheyAreNotWrittenDirectly)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    const int32_t Id = 21;
    FCursor->PutField(1, record.data(), &Id);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 42);
    FCursor->PutField(2, record.data(), "Bianchi");
    EXPECT_EQ(GetText(*FCursor, record.data(), "MAIUSCOLO"), "BIANCHI");

    const int32_t Forced = 5;
    FCursor->PutField(3, record.data(), &Forced);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 42);
    FCursor->PutField(3, record.data(), &Forced, false, true);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 5);
}

} // namespace
} // namespace storage::testing
