/*
 * Checks fields that a cursor computes from expressions instead of reading them from the table.
 * The fixture stores two records, parses and verifies three expressions against the stored fields
 * and then maps them behind those. The tests follow the values through reading a record, writing a
 * field in the record buffer, copying the table and making the cached copy of a query result.
 */
#include "cursor_fixture.h"

#include "tables/cursor/expressions/expression_parser.h"
#include "tables/cursor/expressions/expression_verifier.h"

namespace storage::testing
{
namespace
{

// A table of ID, NOME and the memo NOTE shown with three computed fields
// behind them: DOPPIO = ID * 2, MAIUSCOLO = UPPER(NOME) and AVVISO =
// UPPER(NOTE).
class CursorComputedFieldsTest : public CursorTest
{
protected:
    CursorComputedFieldsTest()
    {
        MakeTable("SOGGETTI", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                               Field("NOTE", ftBlob, 0, fstMemo)});
        FCursor = Open("SOGGETTI");
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", 7);
        SetText(*FCursor, record, "NOME", "Verdi");
        const std::string Note = "da richiamare";
        int32_t Size = -1;
        FCursor->OpenBlob(3, record.data(), TDataCursor::bmReadWrite, false, false, Size);
        FCursor->PutBlob(3, record.data(), 0, Note.data(), static_cast<int32_t>(Note.size()),
                         false);
        FCursor->AppendRecord(record.data());
        // Record 8 has neither a name nor a note, so it shows what the expressions give for a null
        // operand and an empty memo.
        Append(*FCursor, 8);
        // The elements of a braced list are evaluated from left to right, so the three calls of
        // Computed number their fields 4, 5 and 6, matching their places in the mapping.
        std::vector<TFieldDefinition> Mapping = {*FCursor->GetFieldDefinitionByPos(1),
                                                 *FCursor->GetFieldDefinitionByPos(2),
                                                 *FCursor->GetFieldDefinitionByPos(3),
                                                 Computed("DOPPIO", ftInteger, 0, "ID * 2"),
                                                 Computed("MAIUSCOLO", ftString, 20, "UPPER(NOME)"),
                                                 Computed("AVVISO", ftString, 30, "UPPER(NOTE)")};
        FCursor->SetFieldMapping(6, Mapping.data());
    }

    // Field nodes name the cursor's fields by their positions.
    static bool FieldByPosition(void *ClientData, cursor::TExpToken &Token)
    {
        auto &Cursor = *static_cast<TDataCursor *>(ClientData);
        // A name the cursor does not know is turned down here, before the lookup below is
        // dereferenced.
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

    // Builds the definition of one computed field: the text is parsed into a tree, and the
    // verifier then fills in the number and type of each field through FieldByPosition. FCursor
    // has no mapping yet at that point, so an expression can name only the stored fields ID, NOME
    // and NOTE.
    TFieldDefinition Computed(const std::string &Name, uint8_t DataType, uint16_t Length,
                              const std::string &Expression)
    {
        TFieldDefinition Definition = Field(Name, DataType, Length);
        Definition.FieldNum = static_cast<int16_t>(4 + FComputed++);
        Definition.ExpressionField = true;
        // The parser hands over sole ownership; it becomes shared here because the definition
        // keeps the tree, and copies of the definition then share it.
        std::shared_ptr<cursor::TExpToken> Tree(
            cursor::ParseFilterText(Expression, "DB", "SOGGETTI").release());
        cursor::VerifyFilterTree(*Tree, "DB", "SOGGETTI", FCursor.get(), FieldByPosition);
        Definition.ExpressionTokens = Tree;
        return Definition;
    }

    std::unique_ptr<TDataCursor> FCursor;
    // Number of computed fields built so far, added to 4 because the stored fields take positions
    // 1 to 3.
    int FComputed = 0;
};

TEST_F(CursorComputedFieldsTest, EveryRecordReadCarriesItsComputedValues)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 14);
    EXPECT_EQ(GetText(*FCursor, record.data(), "MAIUSCOLO"), "VERDI");
    EXPECT_EQ(GetText(*FCursor, record.data(), "AVVISO"), "DA RICHIAMARE");
    // AVVISO is computed from the memo, so reading a record has to open that BLOB; none may stay
    // open afterwards.
    EXPECT_EQ(FCursor->OpenBlobCount(), 0);
    // A null operand gives a null value; an empty memo reads as no text.
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 16);
    bool Blank = false;
    // Position 5 is MAIUSCOLO, whose operand NOME is null in this record.
    FCursor->GetField(5, record.data(), Blank, nullptr);
    EXPECT_TRUE(Blank);
    EXPECT_EQ(GetText(*FCursor, record.data(), "AVVISO"), "");
}

TEST_F(CursorComputedFieldsTest, WritingAFieldEvaluatesThemAgainAndTheyAreNotWrittenDirectly)
{
    std::vector<uint8_t> record(static_cast<size_t>(FCursor->RecordSize()));
    FCursor->SetToBegin();
    ASSERT_EQ(FCursor->GetNextRecord(record.data()), ARCA_NONE);
    const int32_t Id = 21;
    // The new value appears in the record buffer at once, without a post: 21 * 2 is 42.
    FCursor->PutField(1, record.data(), &Id);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 42);
    FCursor->PutField(2, record.data(), "Bianchi");
    EXPECT_EQ(GetText(*FCursor, record.data(), "MAIUSCOLO"), "BIANCHI");

    const int32_t Forced = 5;
    // A plain write to a computed field is ignored without an error, so 42 stays. With the last
    // argument true, as in the second call, the value is taken, and 5 remains although ID is still
    // 21: this write does not evaluate the expression again.
    FCursor->PutField(4, record.data(), &Forced);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 42);
    FCursor->PutField(4, record.data(), &Forced, false, true);
    EXPECT_EQ(GetInt(*FCursor, record.data(), "DOPPIO"), 5);
}

TEST_F(CursorComputedFieldsTest, ACopyStoresTheComputedValuesAsPlainFields)
{
    FCursor->CopyTable({}, "COPIA", true, false, true);
    auto copy = Open("COPIA");
    ASSERT_EQ(copy->FieldCount(), 6);
    const TFieldDefinition &Doubled = *copy->GetFieldDefinitionByName("DOPPIO");
    // The copy holds the results as ordinary columns without their expressions, so what it shows
    // no longer depends on ID or NOTE.
    EXPECT_FALSE(Doubled.ExpressionField);
    std::vector<uint8_t> record(static_cast<size_t>(copy->RecordSize()));
    copy->SetToBegin();
    ASSERT_EQ(copy->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*copy, record.data(), "DOPPIO"), 14);
    EXPECT_EQ(GetText(*copy, record.data(), "AVVISO"), "DA RICHIAMARE");
    // A stored value now: writing ID leaves it as it was.
    const int32_t Id = 1;
    copy->PutField(1, record.data(), &Id);
    EXPECT_EQ(GetInt(*copy, record.data(), "DOPPIO"), 14);
    ASSERT_EQ(copy->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*copy, record.data(), "DOPPIO"), 16);
}

TEST_F(CursorComputedFieldsTest, TheCachedCopyOfAQueryResultShowsItsFields)
{
    FCursor->SetResultSet(true);
    FCursor->SetSourceTable(true);
    // The copy belongs to FCursor, which releases it in FreeCachedUpdatesCursor; the pointer must
    // not be used after that call.
    TDataCursor *copy = FCursor->GetCachedUpdatesCursor();
    ASSERT_EQ(copy->FieldCount(), 6);
    std::vector<uint8_t> record(static_cast<size_t>(copy->RecordSize()));
    copy->SetToBegin();
    ASSERT_EQ(copy->GetNextRecord(record.data()), ARCA_NONE);
    EXPECT_EQ(GetInt(*copy, record.data(), "DOPPIO"), 14);
    EXPECT_EQ(GetText(*copy, record.data(), "MAIUSCOLO"), "VERDI");
    FCursor->FreeCachedUpdatesCursor();
}

} // namespace
} // namespace storage::testing
