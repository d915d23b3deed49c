/*
 * Builds the record used by the evaluator tests and carries an expression from text to printed
 * result. Value sends the text through parser, verifier and evaluator, and ValueText prints what
 * the root node then holds. The Fields map is the state they share: Known takes types and sizes
 * from it while verifying, Read takes values from it while evaluating. Verification comes first,
 * because it gives the field nodes the types under which they are evaluated.
 */
#include "expression_fixture.h"

#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/expressions/expression_parser.h"
#include "tables/cursor/expressions/expression_verifier.h"
#include "tables/cursor/expressions/value_writers.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/value_texts.h"

#include <cstring>

namespace cursor::testing
{

using namespace storage;

namespace
{

TExpTokenPtr Field(uint8_t DataType, uint8_t SubType = 0)
{
    auto Token = std::make_unique<TExpToken>();
    Token->DataType = DataType;
    Token->SubType = SubType;
    return Token;
}

// A null Value makes a NULL field. The 21 bytes leave room for 20 characters and the terminating
// zero.
TExpTokenPtr Text(const char *Value)
{
    auto Token = Field(ftString);
    Token->SetDataSize(21);
    if (Value)
        std::strcpy(reinterpret_cast<char *>(Token->Value()), Value);
    Token->IsNull = !Value;
    return Token;
}

TExpTokenPtr Moment(uint8_t DataType, const char *Value)
{
    auto Token = Field(DataType);
    // The conversion gets 8 bytes whatever the type; the size is then cut to 4 for dates and
    // times, which are read back as 32-bit integers.
    Token->SetDataSize(8);
    StrToNativeDateTime(Value, DataType, Token->Value());
    Token->SetDataSize(DataType == ftTimeStamp ? 8 : 4);
    return Token;
}

// Answers the verifier's question about a column. It fills in the type, size and decimals but no
// value, and returns false for a name the record does not have.
bool Known(void *ClientData, TExpToken &FieldToken)
{
    auto &Fields = *static_cast<std::map<std::string, TExpTokenPtr> *>(ClientData);
    const auto Found = Fields.find(FieldToken.FieldName);
    if (Found == Fields.end())
        return false;
    FieldToken.DataType = Found->second->DataType;
    FieldToken.SubType = Found->second->SubType;
    FieldToken.SetDataSize(Found->second->DataSize());
    FieldToken.DataDecimals = Found->second->DataDecimals;
    return true;
}

void Read(void *ClientData, void *, TExpToken &FieldToken)
{
    auto &Fields = *static_cast<std::map<std::string, TExpTokenPtr> *>(ClientData);
    // The at call throws for a missing name, but a column that passed Known is in the map.
    FieldToken.CopyValue(*Fields.at(FieldToken.FieldName));
}

} // namespace

TRecordFixture::TRecordFixture()
{
    Fields["I"] = Field(ftInteger);
    Fields["I"]->SetInt32(7);
    Fields["N"] = Field(ftInteger);
    Fields["N"]->SetInt32(0);
    Fields["N"]->IsNull = true;
    Fields["S"] = Text("abc");
    Fields["E"] = Text(nullptr);
    Fields["F"] = Field(ftFloat);
    Fields["F"]->SetFloat(2.5);
    Fields["M"] = Field(ftFloat, fstMoney);
    Fields["M"]->SetFloat(10);
    Fields["D"] = Moment(ftDate, "2024-03-01");
    Fields["D2"] = Moment(ftDate, "2024-02-01");
    Fields["T"] = Moment(ftTime, "10:00");
    Fields["TS"] = Moment(ftTimeStamp, "2024-03-01 12:00");
    Fields["B"] = Field(ftBoolean);
    Fields["B"]->SetInt16(0);
    Fields["B"]->IsNull = true;
    Fields["Y"] = Field(ftBoolean);
    Fields["Y"]->SetInt16(1);
    Fields["L"] = Field(ftLargeInt);
    Fields["L"]->SetInt64(int64_t{1} << 40);
    Fields["W"] = Field(ftWord);
    // All 16 bits set, which a WORD reads as 65535.
    Fields["W"]->SetInt16(-1);
    Fields["Q"] = Field(ftSmallInt);
    Fields["Q"]->SetInt16(2);
    Fields["C"] = Field(ftBcd);
    TBcd Bcd;
    // The amount is scaled by 10000, so 123400 stands for 12.34.
    CurrencyToBcd(2, Bcd, 123400);
    Fields["C"]->SetDataSize(34);
    std::memcpy(Fields["C"]->Value(), &Bcd, sizeof Bcd);
    Fields["C"]->DataDecimals = 2;
}

// Parses and verifies under the filter settings, so errors carry ARCA_INVALIDFILTER and the table
// CLIENTI. The verifier works on the tree in place, and the caller receives that same tree.
TExpTokenPtr TRecordFixture::Verified(const std::string &Text, bool TransformBooleans)
{
    TExpTokenPtr Tree = ParseFilterText(Text, "PRATICHE", "CLIENTI");
    TExpressionVerifier Verifier;
    Verifier.ErrorCode = ARCA_INVALIDFILTER;
    Verifier.ErrorTableName = "CLIENTI";
    Verifier.ErrorContext = "filter expression";
    Verifier.SetFieldCallback(&Fields, Known);
    Verifier.VerifyExpression(*Tree, TransformBooleans, true);
    return Tree;
}

std::string TRecordFixture::Value(const std::string &Text, bool TransformBooleans)
{
    TExpTokenPtr Tree = Verified(Text, TransformBooleans);
    EvaluateExpression(*Tree, nullptr, &Fields, Read, 0);
    // The evaluator leaves the result in the root node, so the tree is also the value to print.
    return ValueText(*Tree);
}

std::string ValueText(const TExpToken &Token)
{
    // Tested before the type, since a NULL token still has a data type and a buffer.
    if (Token.IsNull)
        return "NULL";
    switch (Token.DataType) {
    case ftString:
    case ftBlob:
        return "'" + Token.AsString() + "'";
    case ftBoolean:
        return Token.AsInt16() ? "TRUE" : "FALSE";
    case ftSmallInt:
        return std::to_string(Token.AsInt16());
    case ftWord:
        // AsInt16 is signed and would print 65535 as -1 without the cast.
        return std::to_string(static_cast<uint16_t>(Token.AsInt16()));
    case ftInteger:
        return std::to_string(Token.AsInt32());
    case ftLargeInt:
        return std::to_string(Token.AsInt64());
    case ftFloat:
        return FloatToAnsiStr(Token.AsFloat());
    case ftBcd: {
        TBcd Bcd;
        std::memcpy(&Bcd, Token.Value(), sizeof Bcd);
        return CurrToAnsiStr(BcdToCurrency(Bcd)) + "/" + std::to_string(Token.DataDecimals);
    }
    // Stored day numbers start from another day than those DateToAnsiStr takes; DateDelta is the
    // distance between the two.
    case ftDate:
        return DateToAnsiStr(Token.AsInt32() - DateDelta);
    // Times are milliseconds since midnight, turned into a fraction of a day: 10:00 is 36000000 /
    // 86400000, about 0.4167.
    case ftTime:
        return TimeToAnsiStr(Token.AsInt32() / 86400000.0, true);
    case ftTimeStamp:
        return std::to_string(static_cast<int64_t>(Token.AsFloat())) + "ms";
    default:
        return "type" + std::to_string(Token.DataType);
    }
}

} // namespace cursor::testing
