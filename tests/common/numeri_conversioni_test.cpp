/*
 * Checks the conversions between text, numbers, dates and variants under Italian conventions, with
 * a decimal comma and day before month. VerificaNumero and VerificaData accept or reject a text as
 * it stands, while tolerantTextToFloat gets a number out of almost anything and falls back to 0.
 * Two tests change state shared by the whole process, the default locale and the clock, and put it
 * back at the end.
 */
#include "common/conversioni.h"
#include "common/formato_italiano.h"
#include "routine_test_print.h"

#include "platform/system/clock.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

namespace
{

TEST(VerificaNumero, ReadsTheDecimalCommaAndOptionallyDropsThousands)
{
    // With the flag set, "1.234,5" is read as "1234,5"; without it a point makes the text invalid.
    // "1,2,3" fails even with the flag, since only points are dropped.
    const struct {
        const char *text;
        bool withoutThousands;
        bool number;
    } cases[] = {
        {"1.234,5", false, false}, {"1.234,5", true, true}, {"12", false, true},
        {"-12,5", false, true},    {" 3,5 ", false, true},  {",5", false, true},
        {"1,5E3", false, true},    {"12.5", false, false},  {"abc", false, false},
        {"", false, false},        {",", false, false},     {"1,2,3", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VerificaNumero(c.text, c.withoutThousands), c.number);
    }
}

TEST(VerificaNumero, IgnoresTheSystemLocale)
{
    // A default-constructed QLocale copies the current default, which is restored below so that
    // later tests do not run under the English one.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(VerificaNumero("12,5", false));
    EXPECT_FALSE(VerificaNumero("12.5", false));
    EXPECT_EQ(ValoreInTesto(1234.5), "1234,5");
    QLocale::setDefault(previous);
}

TEST(TogliZeriFinali, DropsTrailingZerosAndALoneSeparator)
{
    // Zeros are dropped only after a comma, so "100" and "000" stay whole.
    const struct {
        const char *text;
        const char *result;
    } cases[] = {
        {"12,500", "12,5"}, {"12,000", "12"}, {"0,000", "0"}, {"0,500000", "0,5"},
        {"1,000000", "1"},  {"12,5", "12,5"}, {"000", "000"}, {"100", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TogliZeriFinali(c.text), c.result);
    }
}

TEST(VerificaData, AcceptsTheShortDateFormatOnly)
{
    // Dates without a full year depend on today, so the clock is fixed to keep the results the
    // same in any year.
    platform::Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    const struct {
        const char *text;
        bool date;
    } cases[] = {
        {"15/03/2021", true},  {"1/3/1970", true},    {"29/02/2024", true},  {"29/02/2023", false},
        {"31/04/2021", false}, {"15-03-2021", false}, {"2021/03/15", false}, {"abc", false},
        {"", false},           {"15/03", true},       {"15/03/70", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VerificaData(c.text), c.date);
    }

    // A short year falls in the hundred years from fifty years ago.
    QDate date;
    // With today in 2026 the window runs from 1976 to 2075: 76 becomes 1976, but 75 and 70 fall in
    // the next century.
    ASSERT_TRUE(textToDateItalian("15/03/70", date));
    EXPECT_EQ(date, QDate(2070, 3, 15));
    ASSERT_TRUE(textToDateItalian("15/03/76", date));
    EXPECT_EQ(date, QDate(1976, 3, 15));
    ASSERT_TRUE(textToDateItalian("15/03/75", date));
    EXPECT_EQ(date, QDate(2075, 3, 15));
    ASSERT_TRUE(textToDateItalian("1/3", date));
    EXPECT_EQ(date, QDate(2026, 3, 1));
    platform::Clock::reset();
}

TEST(ValoreInTesto, ShortestTextOfTheNumber)
{
    // Zero gives empty text. Other values keep at most 15 significant digits, and very small or
    // very large ones switch to an exponent: 0,00001 is still plain, 1E-6 is not.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, ""},
        {1234.5, "1234,5"},
        {-0.25, "-0,25"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1e20, "1E20"},
        {123456789012345678.0, "1,23456789012346E17"},
        {999999999999999.0, "999999999999999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ValoreInTesto(c.value), c.text);
    }
}

TEST(TolerantConversion, ReadsEitherSeparatorConvention)
{
    // When both separators occur, the later one is the decimal. A lone comma is decimal, but a
    // lone point after digits marks thousands, so "12.5" gives 125.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
        {".5", 0.5},         {"1,234,567", 1234567},
        {"(-12,5)", -12.5},  {"--3", 3},
        {"+ 7", 7},          {" -,5", -0.5},
        {"12,", 12},         {"EUR 1.000,00", 1000},
        {"abc", 0},          {"", 0},
        {"12.5", 125},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(tolerantTextToFloat(c.text), c.value);
    }
}

TEST(Varianti, NullAndKindsOfVariant)
{
    EXPECT_FALSE(VarianteInBooleano(QVariant()));
    EXPECT_TRUE(VarianteInBooleano(true));
    EXPECT_FALSE(VarianteInBooleano(0));
    EXPECT_TRUE(VarianteInBooleano(1));

    EXPECT_EQ(VarianteInTesto(QVariant()), 0);
    // The result is a whole number, cut towards zero: 12.7 gives 12 and -3.9 gives -3. Text is
    // read with Italian separators first.
    EXPECT_EQ(VarianteInTesto(12.7), 12);
    EXPECT_EQ(VarianteInTesto(-3.9), -3);
    EXPECT_EQ(VarianteInTesto(QString("1.234,9")), 1234);
    EXPECT_EQ(VarianteInTesto(42), 42);

    EXPECT_DOUBLE_EQ(VarianteInNumero(2.5), 2.5);
    EXPECT_DOUBLE_EQ(VarianteInNumero(-1234.25), -1234.25);
    // Only a variant that holds a double yields its value; an integer, a text or a null gives 0.
    EXPECT_DOUBLE_EQ(VarianteInNumero(5), 0);
    EXPECT_DOUBLE_EQ(VarianteInNumero(QString("2,5")), 0);
    EXPECT_DOUBLE_EQ(VarianteInNumero(QVariant()), 0);
}

} // namespace
