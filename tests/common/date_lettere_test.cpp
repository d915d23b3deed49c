/*
 * Turns month numbers and dates into Italian text: the month's name, the date in words, and two
 * compact forms, of which the one for file names puts the year first so that names sort by date.
 */
#include "common/date_lettere.h"
#include "routine_test_print.h"

#include <gtest/gtest.h>

namespace
{

TEST(NomeMese, NamesTheTwelveMonthsAndLeavesTheTextForOthers)
{
    const char *const names[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                 "maggio",    "giugno",   "luglio",   "agosto",
                                 "settembre", "ottobre",  "novembre", "dicembre"};
    for (int m = 1; m <= 12; ++m) {
        QString text;
        NomeMese(m, text);
        EXPECT_EQ(text, names[m - 1]);
    }
    for (int m : {0, 13, -1}) {
        // The text is set beforehand, since a month out of range must leave the caller's string as
        // it was.
        QString text = "invariato";
        NomeMese(m, text);
        EXPECT_EQ(text, "invariato");
    }
}

TEST(DateInLettere, WordsAndCompactForms)
{
    // The first of the month is written 1°, the other days as plain numbers. Around the zero day
    // the forms differ: words are empty for 30 December 1899 alone, so 1 December still has them,
    // while the compact forms are empty for the earlier day as well. An invalid date gives empty
    // text in all three.
    const struct {
        QDate date;
        const char *words;
        const char *compact;
        const char *forFileName;
    } cases[] = {
        {QDate(2021, 3, 1), "1° marzo 2021", "01032021", "2021.03.01"},
        {QDate(2021, 3, 2), "2 marzo 2021", "02032021", "2021.03.02"},
        {QDate(2021, 3, 15), "15 marzo 2021", "15032021", "2021.03.15"},
        {QDate(2021, 1, 5), "5 gennaio 2021", "05012021", "2021.01.05"},
        {QDate(2020, 12, 31), "31 dicembre 2020", "31122020", "2020.12.31"},
        // The day that counts as 0 and the days before it.
        {QDate(1899, 12, 30), "", "", ""},
        {QDate(1899, 12, 1), "1° dicembre 1899", "", ""},
        {QDate(1899, 12, 31), "31 dicembre 1899", "31121899", "1899.12.31"},
        {QDate(), "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DataInLettere(c.date), QString::fromUtf8(c.words));
        EXPECT_EQ(DataInTesto(c.date), QString::fromUtf8(c.compact));
        EXPECT_EQ(DataPerNomeFile(c.date), QString::fromUtf8(c.forFileName));
    }
}

} // namespace
