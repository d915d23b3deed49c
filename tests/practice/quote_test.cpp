/*
 * Checks the arithmetic and text rules behind ownership shares. LeggiQuote turns tab-separated
 * lines into party, fraction and right, SommaQuote adds fractions exactly, and TotaliQuote sums
 * them by right to decide whether they make up the whole. DirittoQuota settles which right a row
 * carries under the right of its property. The tests pass literal values straight in and share no
 * state, so they can run in any order.
 */
#include "practice/shares/quote.h"

#include "quote_fixture.h"

#include <gtest/gtest.h>

namespace
{

TEST(LeggiQuote, ReadsTheLinesEveryReaderSees)
{
    // Besides the kinds named below, 6 with -1/2 is skipped for its negative dividend and x
    // because its party is not a number. The fifth piece of the last line is ignored, and that
    // line counts although no line break closes it.
    const auto righe = LeggiQuote(QStringLiteral(
        "12\t1\t2\tPIENA PROPRIETA'\r\n\r\n7\t1\t4\r\n9\t\t3\t8\tUSUFRUTTO\t\r\n5\t1\r\n"
        "4\t1,5\t2\tUSUFRUTTO\r\n3\t1\t0\r\nx\t1\t2\r\n6\t-1\t2\r\n8\t2\t3\tSUPERFICIE\textra"));
    struct Expected {
        int party, dividend, divisor;
        const char *right;
        bool hasRight;
    };
    // An empty piece is dropped before the pieces are counted (9: party 9,
    // 3/8); short lines, numbers that are not whole and divisor 0 are skipped.
    const Expected expected[] = {{12, 1, 2, "PIENA PROPRIETA'", true},
                                 {7, 1, 4, "", false},
                                 {9, 3, 8, "USUFRUTTO", true},
                                 {8, 2, 3, "SUPERFICIE", true}};
    // A wrong size must stop the test: the loop runs to righe.size() and indexes expected, so an
    // extra row would read past the array.
    ASSERT_EQ(righe.size(), std::size(expected));
    for (size_t i = 0; i < righe.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(righe[i].nIDSoggetto, expected[i].party);
        EXPECT_EQ(righe[i].nDivendo, expected[i].dividend);
        EXPECT_EQ(righe[i].nDivore, expected[i].divisor);
        EXPECT_EQ(righe[i].cDiritto, QString::fromUtf8(expected[i].right));
        EXPECT_EQ(righe[i].lDiritto, expected[i].hasRight);
    }
    EXPECT_TRUE(LeggiQuote(QString()).empty());
}

TEST(SommaQuote, AddsExactlyAndReduces)
{
    SommaQuote decimi;
    for (int i = 0; i < 10; ++i)
        decimi.aggiungi(1, 10);
    // Ten additions of the double 0.1 give 0.9999999999999999; the fractions give 1/1, so no
    // tolerance is needed.
    EXPECT_TRUE(decimi.uguale(1));
    EXPECT_EQ(decimi.testo(), "1/1");

    SommaQuote s;
    EXPECT_FALSE(s.vista());
    EXPECT_TRUE(s.zero());
    EXPECT_EQ(s.testo(), "0");
    s.aggiungi(1, 3);
    s.aggiungi(1, 7);
    EXPECT_TRUE(s.vista());
    // 7/21 + 3/21 = 10/21, already in lowest terms.
    EXPECT_EQ(s.testo(), "10/21");
    EXPECT_FALSE(s.uguale(1));

    // Large coprime divisors: the exact sum leaves 64 bits, the value stays.
    SommaQuote grande;
    // The product of two of these divisors is about 4.6e18, still below 2^63; a third factor of
    // about 2.1e9 takes the common divisor out of range. The total is near 1.86e-9, which
    // uguale(0) must not round away.
    for (int d : {2147483647, 2147483629, 2147483587, 2147483579})
        grande.aggiungi(1, d);
    EXPECT_FALSE(grande.esatta());
    EXPECT_FALSE(grande.uguale(0));
    EXPECT_NEAR(grande.valore(), 4.0 / 2147483600.0, 1e-15);
}

TEST(TotaliQuote, WholeCheckOfEveryRight)
{
    struct Share {
        int n, d;
        const char *right;
    };
    struct Case {
        const char *property;
        std::vector<Share> shares;
        // For a PIENA PROPRIETA' property, full plus bare ownership and full ownership plus
        // usufruct must both reach 1. With 1/2 of each of the three rights, both pairs do.
        bool accepted;
        // Holds here when the rows are all full ownership and equal in value: 1/2 matches 2/4, but
        // an added 0/1 breaks it. No rows, or a single 0/1, count as equal although refused; equal
        // halves of SUPERFICIE do not.
        bool equal;
        // A blank line comes before the first sum, and a right whose sum is zero is left out, so
        // the 0/1 case lists nothing.
        const char *message; // the sums the refusal lists
    };
    const Case cases[] = {
        {"PIENA PROPRIETA'", {{1, 3, ""}, {1, 3, ""}, {1, 3, ""}}, true, true, ""},
        {"PIENA PROPRIETA'", {{1, 2, ""}, {2, 4, "PIENA PROPRIETA'"}}, true, true, ""},
        {"PIENA PROPRIETA'", {{1, 3, ""}, {2, 3, ""}}, true, false, ""},
        {"PIENA PROPRIETA'", {{1, 2, ""}, {1, 2, ""}, {0, 1, ""}}, true, false, ""},
        {"PIENA PROPRIETA'", {{1, 1, "NUDA PROPRIETA'"}, {1, 1, "USUFRUTTO"}}, true, false, ""},
        {"PIENA PROPRIETA'",
         {{1, 2, ""}, {1, 2, "NUDA PROPRIETA'"}, {1, 2, "USUFRUTTO"}},
         true,
         false,
         ""},
        {"PIENA PROPRIETA'",
         {{1, 2, ""}, {1, 3, "NUDA PROPRIETA'"}},
         false,
         false,
         "\r\n\r\nPiena proprietà = 1/2\r\nNuda proprietà = 1/3"},
        {"SUPERFICIE", {{1, 2, "SUPERFICIE"}, {1, 2, "SUPERFICIE"}}, true, false, ""},
        {"SUPERFICIE", {{1, 2, "SUPERFICIE"}}, false, false, "\r\n\r\nSuperficie = 1/2"},
        {"USUFRUTTO", {{1, 4, "USUFRUTTO"}, {3, 4, "USUFRUTTO"}}, true, false, ""},
        {"PIENA PROPRIETA'", {{0, 1, ""}}, false, true, ""},
        {"PIENA PROPRIETA'", {}, false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.shares.size());
        TotaliQuote t(QString::fromUtf8(c.property));
        for (const Share &s : c.shares)
            t.aggiungi(s.n, s.d, QString::fromUtf8(s.right));
        EXPECT_EQ(t.accettate(), c.accepted);
        EXPECT_EQ(t.partiUguali(), c.equal);
        if (!c.accepted) {
            EXPECT_EQ(t.messaggio(),
                      QStringLiteral("Le quote inserite non corrispondono all'intero:") +
                          QString::fromUtf8(c.message));
        }
    }
}

TEST(TotaliQuote, TenTenthsMakeExactlyTheWhole)
{
    for (const char *right : {"NUDA PROPRIETA'", "USUFRUTTO", "SUPERFICIE"}) {
        SCOPED_TRACE(right);
        TotaliQuote t(QString::fromUtf8(right));
        for (int i = 0; i < 10; ++i)
            t.aggiungi(1, 10, QString::fromUtf8(right));
        EXPECT_TRUE(t.accettate());
    }
    // Nine tenths are refused with their exact sum.
    TotaliQuote nove{QStringLiteral("NUDA PROPRIETA'")};
    for (int i = 0; i < 9; ++i)
        nove.aggiungi(1, 10, QStringLiteral("NUDA PROPRIETA'"));
    EXPECT_FALSE(nove.accettate());
    EXPECT_TRUE(nove.messaggio().endsWith("\r\n\r\nNuda proprietà = 9/10"));
    // A seventh that no 2000-denominator fraction rounds to is still exact.
    TotaliQuote settimi{QStringLiteral("USUFRUTTO")};
    // 7919 and 7907 are prime, so nothing cancels: (7907 + 7919) / (7919 * 7907) = 15826/62615533.
    settimi.aggiungi(1, 7919, QStringLiteral("USUFRUTTO"));
    settimi.aggiungi(1, 7907, QStringLiteral("USUFRUTTO"));
    EXPECT_TRUE(settimi.messaggio().endsWith("Usufrutto = 15826/62615533"));
}

TEST(DirittoQuota, RowsTakeThePropertysRight)
{
    struct Case {
        const char *row, *property, *result;
    };
    // Under PIENA PROPRIETA' a row may keep USUFRUTTO or NUDA PROPRIETA'; an empty right or
    // SUPERFICIE falls back to the property's. Under NUDA PROPRIETA' the property's right wins
    // even over a row's USUFRUTTO.
    const Case cases[] = {
        {"", "PIENA PROPRIETA'", "PIENA PROPRIETA'"},
        {"USUFRUTTO", "PIENA PROPRIETA'", "USUFRUTTO"},
        {"NUDA PROPRIETA'", "PIENA PROPRIETA'", "NUDA PROPRIETA'"},
        {"SUPERFICIE", "PIENA PROPRIETA'", "PIENA PROPRIETA'"},
        {"USUFRUTTO", "NUDA PROPRIETA'", "NUDA PROPRIETA'"},
        {"", "SUPERFICIE", "SUPERFICIE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DirittoQuota(QString::fromUtf8(c.row), QString::fromUtf8(c.property)),
                  QString::fromUtf8(c.result))
            << c.row << " / " << c.property;
    EXPECT_EQ(FineDiritto(QStringLiteral("USO/ABITAZIONE")), " uso/abitazione");
}

} // namespace
