// Conversions of field values: Italian texts, exact decimals rounded halves
// away from zero, dates and the Windows date serial.

#include "dataset_fixtures.h"

#include "platform/data/value_convert.h"

#include <gtest/gtest.h>

namespace
{

// Decimal fields hold an exact count of units, rounded to the field's own decimals when the value
// is set. AsDecimalUnits reads it in ten-thousandths even for IMPORTO, which keeps only two
// decimals.
TEST(DecimalFields, StoreRoundedToTheirDecimalsHalvesAwayFromZero)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("IMPORTO", ftBCD, 2);
    ds.FieldDefs.Add("ALIQUOTA", ftBCD, 4);
    ds.CreateDataSet();
    ds.Append();
    TField *importo = ds.FieldByName("IMPORTO");
    // As doubles, 2.675 and 1.005 lie slightly below the half, so rounding the raw binary value
    // would give 2,67 and 1,00. The field has to take them as halves. Trailing zeros are not
    // written, and -0.004 becomes a plain 0 without its sign.
    const struct {
        double in;
        const char *out;
    } cases[] = {{2.675, "2,68"},
                 {-2.675, "-2,68"},
                 {1.005, "1,01"},
                 {0.125, "0,13"},
                 {1234567.894, "1234567,89"},
                 {-0.004, "0"},
                 {10, "10"},
                 // A computed value that stands for a half rounds as Arrotonda does.
                 {1.0049999999999, "1,01"},
                 {1.00499, "1"}};
    for (const auto &c : cases) {
        importo->SetAsFloat(c.in);
        EXPECT_EQ(importo->AsString(), QString::fromLatin1(c.out)) << c.in;
    }
    // The point groups thousands and the comma starts the decimals: 1234.565 rounds to 1234.57,
    // which is 12345700 units.
    importo->SetAsString("1.234,565");
    EXPECT_EQ(importo->AsDecimalUnits(), 12345700);
    importo->SetAsCurrency(0.1 + 0.2);
    EXPECT_EQ(importo->AsDecimalUnits(), 3000);
    // The fifth decimal is the half here: 0,00035 rounds up in the fourth place.
    ds.FieldByName("ALIQUOTA")->SetAsString("0,00035");
    EXPECT_EQ(ds.FieldByName("ALIQUOTA")->AsString(), QStringLiteral("0,0004"));
    // A text that is not a number throws and leaves the record open, so the Post below still
    // works.
    EXPECT_THROW(importo->SetAsString("dodici"), EDatabaseError);
    ds.Post();
}

TEST(FieldConversions, TextsNumbersAndDatesInItalian)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("N", ftFloat);
    ds.FieldDefs.Add("I", ftInteger);
    ds.FieldDefs.Add("D", ftDate);
    ds.FieldDefs.Add("T", ftDateTime);
    ds.FieldDefs.Add("B", ftBoolean);
    ds.FieldDefs.Add("S", ftString, 5);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("N")->SetAsString("1.234,5");
    EXPECT_DOUBLE_EQ(ds.FieldByName("N")->AsFloat(), 1234.5);
    EXPECT_EQ(ds.FieldByName("N")->AsString(), QStringLiteral("1234,5"));
    // With no comma in the text, a single point is read as the decimal separator, whereas in
    // 1.234,5 it groups thousands.
    ds.FieldByName("N")->SetAsString("2.5");
    EXPECT_DOUBLE_EQ(ds.FieldByName("N")->AsFloat(), 2.5);
    // An integer field refuses a text with a fraction but rounds a double, and 2.5 gives 3 where
    // rounding to even would give 2.
    EXPECT_THROW(ds.FieldByName("I")->SetAsString("3,5"), EDatabaseError);
    ds.FieldByName("I")->SetAsFloat(2.5);
    EXPECT_EQ(ds.FieldByName("I")->AsInteger(), 3);
    ds.FieldByName("D")->SetAsString("05/03/1850");
    EXPECT_EQ(ds.FieldByName("D")->AsDate(), QDate(1850, 3, 5));
    EXPECT_EQ(ds.FieldByName("D")->AsString(), QStringLiteral("05/03/1850"));
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so .5
    // is noon.
    ds.FieldByName("T")->SetAsFloat(45000.5);
    EXPECT_EQ(ds.FieldByName("T")->AsDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_EQ(ds.FieldByName("T")->AsString(), QStringLiteral("15/03/2023 12:00:00"));
    ds.FieldByName("B")->SetAsString("True");
    EXPECT_TRUE(ds.FieldByName("B")->AsBoolean());
    EXPECT_EQ(ds.FieldByName("B")->AsString(), QStringLiteral("True"));
    // S was declared with five characters; a longer text is cut without an exception.
    ds.FieldByName("S")->SetAsString("abcdefgh");
    EXPECT_EQ(ds.FieldByName("S")->AsString(), QStringLiteral("abcde"));
    ds.FieldByName("S")->Clear();
    EXPECT_TRUE(ds.FieldByName("S")->IsNull());
    EXPECT_EQ(ds.FieldByName("I")->AsVariant(), QVariant(3));
    // An invalid QVariant empties the field, as Clear does.
    ds.FieldByName("D")->SetAsVariant(QVariant());
    EXPECT_TRUE(ds.FieldByName("D")->IsNull());
    ds.Post();
}

TEST(FieldConversions, DateSerialAroundTheEpoch)
{
    // Before the epoch the whole part counts days backwards while the fraction still runs forward
    // from midnight: -1.25 is the 29th at 06:00, not the 28th at 18:00 as plain arithmetic would
    // have it.
    const struct {
        QDateTime when;
        double serial;
    } cases[] = {{QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
                 {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
                 {QDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75},
                 {QDateTime(QDate(1800, 1, 1), QTime(0, 0)), -36522}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(data::msToSerial(data::dateTimeToMs(c.when)), c.serial);
        EXPECT_EQ(data::msToDateTime(data::serialToMs(c.serial)), c.when);
    }
}

} // namespace
