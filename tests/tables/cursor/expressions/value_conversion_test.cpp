/*
 * Checks the conversion of a field value from one type to another inside a single buffer. Typed
 * builds a token by converting its text in place; the matrix test then converts the same bytes
 * again and compares them through ValueText. The matrix sets the process-wide decimal separator to
 * a comma before it builds a token, since BCD texts are read with it, and puts the old one back at
 * the end. The other tests cover floats that have no integer value, and assignment, where a
 * failure becomes null.
 */
#include "expression_fixture.h"

#include "base/little_endian.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/value_texts.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace cursor::testing
{
namespace
{

using namespace storage;

// A value of a type written by its text, converted, and read back as text.
struct TConversion {
    uint8_t From;
    const char *Value;
    uint8_t To;
    int32_t ToSize;
    const char *Result; // nullptr: the conversion fails
};

// The text is copied into the token's own buffer and converted there, so the 34 bytes given to a
// non-string type must hold both the text with its closing zero and the converted value. Decimals
// are set last, because the source of that conversion is still a string without any.
TExpTokenPtr Typed(uint8_t Type, const char *Text)
{
    auto Token = std::make_unique<TExpToken>();
    Token->DataType = Type;
    Token->SetDataSize(Type == ftString ? 41 : 34);
    std::strcpy(reinterpret_cast<char *>(Token->Value()), Text);
    if (Type != ftString) {
        EXPECT_TRUE(ConvertFieldValue(ftString, 41, 0, Type, 34, 2, Token->Value())) << Text;
    }
    Token->DataDecimals = Type == ftBcd ? 2 : 0;
    return Token;
}

TEST(ValueConversionTest, TheConversionMatrix)
{
    TLocaleSettings &Settings = ProcessFormatSettings();
    const char Saved = Settings.DecimalSeparator;
    Settings.DecimalSeparator = ',';
    // Integers too wide for a SmallInt wrap: 70000 - 65536 gives 4464, and -70000 gives -4464.
    // Floats drop their fraction toward zero, so -2.7 gives -2, but fail when out of range, as
    // 1E10 does for a 4 byte integer. A string's ToSize counts the closing zero, so size 4 keeps
    // 'abc' of 'abcdef'.
    const TConversion Cases[] = {
        {ftString, "2024-03-05", ftDate, 4, "2024-03-05"},
        {ftString, "2024-13-05", ftDate, 4, nullptr},
        {ftString, "true", ftBoolean, 2, "TRUE"},
        {ftString, "70000", ftSmallInt, 2, "4464"},
        {ftString, "1.5", ftFloat, 8, "1.5"},
        {ftString, "1,5", ftFloat, 8, nullptr},
        {ftString, "1,5", ftBcd, 34, "1.5/2"},
        {ftString, "9223372036854775807", ftLargeInt, 8, "9223372036854775807"},
        {ftString, "abc", ftInteger, 4, nullptr},
        {ftString, "abcdef", ftString, 4, "'abc'"},
        {ftDate, "2024-03-05", ftString, 11, "'2024-03-05'"},
        {ftTimeStamp, "2024-03-05 10:30", ftDate, 4, "2024-03-05"},
        {ftTimeStamp, "2024-03-05 10:30", ftTime, 4, "10:30"},
        {ftDate, "2024-03-05", ftInteger, 4, nullptr},
        {ftInteger, "-70000", ftSmallInt, 2, "-4464"},
        {ftInteger, "7", ftString, 11, "'7'"},
        {ftInteger, "7", ftBcd, 34, "7/2"},
        {ftInteger, "3", ftBoolean, 2, "TRUE"},
        {ftFloat, "-2.7", ftInteger, 4, "-2"},
        {ftFloat, "1E10", ftInteger, 4, nullptr},
        {ftFloat, "1E300", ftLargeInt, 8, nullptr},
        {ftFloat, "-1", ftWord, 2, nullptr},
        {ftFloat, "1E300", ftBcd, 34, nullptr},
        {ftFloat, "0.25", ftString, 21, "'0.25'"},
        {ftBcd, "12,34", ftString, 21, "'12,34'"},
        {ftBcd, "-12,99", ftInteger, 4, "-12"},
        {ftBoolean, "TRUE", ftString, 6, "'True'"},
    };
    for (const TConversion &Case : Cases) {
        TExpTokenPtr Made = Typed(Case.From, Case.Value);
        TExpToken &Value = *Made;
        Value.SetDataSize(Case.From == ftString ? 41 : Value.DataSize());
        const bool Done = ConvertFieldValue(Case.From, Value.DataSize(), Value.DataDecimals,
                                            Case.To, Case.ToSize, 2, Value.Value());
        EXPECT_EQ(Done, Case.Result != nullptr) << Case.Value << " to " << int(Case.To);
        if (!Done) {
            // A failed conversion must leave zeros over the whole target size, not the source
            // bytes or half a result.
            for (int32_t i = 0; i < Case.ToSize; ++i)
                EXPECT_EQ(Value.Value()[i], 0) << Case.Value;
            continue;
        }
        // Type and decimals must follow the converted bytes before ValueText runs, or it would
        // read the new bytes as the old type.
        Value.DataType = Case.To;
        Value.DataDecimals = Case.To == ftBcd ? 2 : 0;
        EXPECT_EQ(ValueText(Value), Case.Result) << Case.Value << " to " << int(Case.To);
    }
    Settings.DecimalSeparator = Saved;
}

TEST(ValueConversionTest, NotANumberNeverBecomesAnInteger)
{
    for (uint8_t To : {ftSmallInt, ftInteger, ftWord, ftLargeInt}) {
        for (double Value :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            uint8_t Buffer[34] = {};
            base::putF64(Buffer, Value);
            EXPECT_FALSE(ConvertFieldValue(ftFloat, 8, 0, To, 8, 0, Buffer));
        }
    }
}

TEST(ValueConversionTest, AssignmentGivesNullForWhatDoesNotConvert)
{
    TExpToken Target;
    Target.DataType = ftInteger;
    Target.SetDataSize(4);
    AssignConvertedValue(Target, *Typed(ftString, "12"));
    EXPECT_FALSE(Target.IsNull);
    EXPECT_EQ(Target.AsInt32(), 12);
    AssignConvertedValue(Target, *Typed(ftString, "dodici"));
    EXPECT_TRUE(Target.IsNull);
    EXPECT_EQ(Target.AsInt32(), 0);
    TExpToken Null;
    Null.IsNull = true;
    // A value other than 0 goes in first, so that the 0 read below shows that assigning null also
    // clears the bytes.
    Target.SetInt32(5);
    AssignConvertedValue(Target, Null);
    EXPECT_TRUE(Target.IsNull);
    EXPECT_EQ(Target.AsInt32(), 0);
}

} // namespace
} // namespace cursor::testing
