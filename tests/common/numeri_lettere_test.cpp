/*
 * Checks how amounts are written in Italian words and how they are rounded. Words, formatted
 * figures and Arrotonda have to round alike, because a contract shows the same amount in more than
 * one form. The tests go from groups of three digits to whole amounts, then to rounding on its
 * own, and then compare figure and words for the same value. Shares written as fractions and the
 * greatest common divisor close the set.
 */
#include "common/numeri_lettere.h"

#include "common/formato_italiano.h"

#include "base/decimal_rounding.h"
#include "routine_test_print.h"

#include <gtest/gtest.h>

namespace
{

TEST(CentinaiaInLettere, WritesEveryKindOfGroup)
{
    // Tens lose their final vowel before "uno" and "otto", as in "ventuno" and "ventotto", but
    // "cento" keeps its own, as in "centouno" and "centoottanta". Zero gives no words, so "zero"
    // has to come from ImportoInLettere.
    const struct {
        int n;
        const char *words;
    } cases[] = {
        {0, ""},
        {1, "uno"},
        {11, "undici"},
        {18, "diciotto"},
        {19, "diciannove"},
        {20, "venti"},
        {21, "ventuno"},
        {28, "ventotto"},
        {33, "trentatre"},
        {81, "ottantuno"},
        {88, "ottantotto"},
        {100, "cento"},
        {101, "centouno"},
        {108, "centootto"},
        {118, "centodiciotto"},
        {180, "centoottanta"},
        {201, "duecentouno"},
        {999, "novecentonovantanove"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(CentinaiaInLettere(c.n), QString::fromUtf8(c.words));
    }
}

TEST(ImportoInLettere, JoinedFormWithCentsAsEveryCallerUsesIt)
{
    // One thousand, one million and one billion have their own singular forms. 1234.50 splits into
    // 1, 234 and 50 cents: "mille", "duecentotrentaquattro" and "/50".
    const struct {
        double amount;
        const char *words;
    } cases[] = {
        {0, "zero/00"},
        {0.50, "zero/50"},
        {1, "uno/00"},
        {12.05, "dodici/05"},
        {1000, "mille/00"},
        {1234.50, "milleduecentotrentaquattro/50"},
        {21000, "ventunomila/00"},
        {100000, "centomila/00"},
        {1000000, "unmilione/00"},
        {1000001, "unmilioneuno/00"},
        {1999999.99, "unmilionenovecentonovantanovemilanovecentonovantanove/99"},
        {1000000000, "unmiliardo/00"},
        {2001000000, "duemiliardiunmilione/00"},
        {3000000000.0, "tremiliardi/00"},
        {999999999999.99, "novecentonovantanovemiliardinovecentonovantanovemilioni"
                          "novecentonovantanovemilanovecentonovantanove/99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(ImportoInLettere(true, false, c.amount), QString::fromUtf8(c.words));
    }
}

TEST(ImportoInLettere, ComputedAmountsAreWrittenAsRoundedToTheCent)
{
    // Rounding has to come before the split into units and cents. 1.999 becomes 2.00 and reads
    // "due/00"; split first, it would leave 1 unit and 100 cents. In 999999.995 the carry changes
    // every word.
    EXPECT_EQ(ImportoInLettere(true, false, 2.9999999999), "tre/00");
    EXPECT_EQ(ImportoInLettere(true, false, 1.999), "due/00");
    EXPECT_EQ(ImportoInLettere(true, false, 0.1 + 0.2), "zero/30");
    EXPECT_EQ(ImportoInLettere(true, false, 12.004), "dodici/00");
    EXPECT_EQ(ImportoInLettere(true, false, 999999.995), "unmilione/00");
    EXPECT_EQ(ImportoInLettere(true, false, 0.004), "zero/00");
}

TEST(ImportoInLettere, SpacedFormAndNoCentsFlag)
{
    // Only the ends are trimmed: a blank after a group stays, also before "/".
    EXPECT_EQ(ImportoInLettere(true, true, 1001), "mille uno/00");
    EXPECT_EQ(ImportoInLettere(true, true, 2000003), "due milioni tre/00");
    EXPECT_EQ(ImportoInLettere(true, true, 1000000000), "un miliardo /00");
    EXPECT_EQ(ImportoInLettere(true, true, 5000), "cinquemila /00");
    // With the first flag off, cents are left out only when they are zero: 0.5 still gives
    // "zero/50", and a zero amount gives empty text.
    EXPECT_EQ(ImportoInLettere(false, false, 1000), "mille");
    EXPECT_EQ(ImportoInLettere(false, false, 0.5), "zero/50");
    EXPECT_EQ(ImportoInLettere(false, false, 0), "");
    // With cents nothing is "zero/00", never "(Euro )" in a contract.
    EXPECT_EQ(ImportoInLettere(true, true, 0.001), "zero/00");
}

TEST(Arrotonda, HalvesGoAwayFromZeroAfterAbsorbingRepresentationErrors)
{
    // A double often cannot hold a decimal half exactly: 1.005 is stored slightly below it, and
    // plain rounding would give 1.00 instead of 1.01. Negative decimals round to the left of the
    // point: with -2, 1250 is 12.5 hundreds, which becomes 13 and so 1300.
    const struct {
        int decimals;
        double value;
        double rounded;
    } cases[] = {
        {2, 2.345, 2.35},
        {2, -2.345, -2.35},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {2, 1.005, 1.01},
        {2, 1234.565, 1234.57},
        {2, 2.344, 2.34},
        {0, 2.4999, 2},
        {4, 0.00005, 0.0001},
        {2, 0, 0},
        {0, 7, 7},
        {2, -0.004, 0},
        // Halves the binary representation keeps just below the half.
        {2, 2.675, 2.68},
        {2, -2.675, -2.68},
        {2, 1.115, 1.12},
        {2, 10.075, 10.08},
        {1, 0.45, 0.5},
        {3, 1.0005, 1.001},
        // Large amounts keep their cents; a carry adds a digit.
        {2, 12345678901.235, 12345678901.24},
        {2, 999999999999.995, 1000000000000},
        {0, 9.5, 10},
        {-2, 1250, 1300},
        {-1, -15, -20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.value);
        // The comparison allows four units in the last place, which near 1e12 is still under
        // 0.001, so a result one cent off fails.
        EXPECT_DOUBLE_EQ(Arrotonda(c.decimals, c.value), c.rounded);
    }
}

// A contract prints an amount as a figure and then in words: both must show
// the same cents.
TEST(Arrotonda, FigureAndWordsOfOneAmountAgree)
{
    // 1.0049999999999 is close enough to the half to count as one and gives 1,01, while 1.00499 is
    // clearly below it and gives 1,00.
    const struct {
        double amount;
        const char *figure;
        const char *words;
    } cases[] = {
        {2.675, "2,68", "due/68"},
        {1.005, "1,01", "uno/01"},
        {0.125, "0,13", "zero/13"},
        {1234.565, "1.234,57", "milleduecentotrentaquattro/57"},
        {2.9999999999, "3,00", "tre/00"},
        {0.1 + 0.2, "0,30", "zero/30"},
        {1.0049999999999, "1,01", "uno/01"},
        {1.00499, "1,00", "uno/00"},
        {1000000.005, "1.000.000,01", "unmilione/01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(formatFloatItalian(c.amount, 2, true), QString::fromUtf8(c.figure));
        EXPECT_EQ(ImportoInLettere(true, false, c.amount), QString::fromUtf8(c.words));
    }
}

TEST(Arrotonda, FormattedFiguresRoundTheSameWay)
{
    EXPECT_EQ(formatFloatItalian(-2.675, 2), "-2,68");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(formatFloatItalian(-0.004, 2), "0,00");
    EXPECT_EQ(formatFloatItalian(2.5, 0), "3");
    EXPECT_EQ(formatFloatItalian(1234567.5, 0, true), "1.234.568");
    EXPECT_EQ(formatFloatItalian(0.00005, 4), "0,0001");
    // 1e20 does not fit a 64-bit integer, so the formatting must not go through one.
    EXPECT_EQ(formatFloatItalian(1e20, 2), "100000000000000000000,00");
    EXPECT_EQ(base::roundedDecimal(99.995, 2), "100.00");
    EXPECT_EQ(base::roundedDecimal(-0.5, 0), "-1");
}

TEST(FrazioneInTesto, ExactAndApproximatedShares)
{
    // 0.333333 is exactly 333333/1000000, so "1/3" needs an approximation and not just a
    // reduction. Whole numbers keep a denominator of 1; zero and negative values give "0".
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.5, "1/2"},      {0.125, "1/8"},    {0.1, "1/10"}, {0.3, "3/10"},
        {0.333333, "1/3"}, {0.666667, "2/3"}, {1.25, "5/4"}, {1.5, "3/2"},
        {2, "2/1"},        {0, "0"},          {-0.5, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FrazioneInTesto(c.value), QString::fromUtf8(c.text));
    }
}

TEST(MassimoComuneDivisore, Euclid)
{
    EXPECT_EQ(MassimoComuneDivisore(12, 18), 6);
    EXPECT_EQ(MassimoComuneDivisore(33333300, 100000000), 100);
    // A zero on either side returns the other number.
    EXPECT_EQ(MassimoComuneDivisore(7, 0), 7);
    EXPECT_EQ(MassimoComuneDivisore(0, 100000000), 100000000);
}

} // namespace
