/*
 * Checks, as a table of cases, the caption built from a base text followed by the share, the value
 * and the balancing amount where they apply.
 */
#include "practice/texts/descrizione_lotto.h"

#include <gtest/gtest.h>

namespace {

TEST(DescrizioneValoreLotto, TextsOfTheNodeKinds)
{
    // The balancing amount is value minus reference: 1000 - 1500 gives -500,00. With value 0 the
    // value words go but their line break stays, so three breaks precede Conguaglio. A zero
    // denominator gives no share.
    const struct {
        const char *base;
        int num, den;
        double value, reference;
        int style;
        const char *text;
    } cases[] = {
        // The share only when it is not the whole.
        {"LOTTO 1", 1, 1, 0, 0, 1, "LOTTO 1"},
        {"LOTTO 1", 1, 2, 0, 0, 1, "LOTTO 1, quota 1/2"},
        {"LOTTO 1", 1, 0, 0, 0, 1, "LOTTO 1"},
        {"LOTTO 1", 0, 0, 1234.5, 0, 1, "LOTTO 1\r\n\r\nValore: €\u00A01.234,50"},
        {"Foglio 3", 0, 0, 80000, 0, 2, "Foglio 3\r\n€\u00A080.000,00"},
        {"Cantina", 0, 0, 500, 0, 3, "Cantina\r\n\r\n€\u00A0500,00"},
        // A co-owner: value and balancing amount, or the balance alone.
        {"ROSSI", 0, 0, 1000, 1500, 0, "ROSSI\r\n\r\nValore: €\u00A01.000,00\r\nConguaglio: €\u00A0-500,00"},
        {"ROSSI", 0, 0, 0, 250, 0, "ROSSI\r\n\r\n\r\nConguaglio: €\u00A0-250,00"},
        {"ROSSI", 0, 0, 0, 0, 0, "ROSSI"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DescrizioneValoreLotto(QString::fromUtf8(c.base), c.num, c.den, c.value, c.reference, c.style),
                  QString::fromUtf8(c.text))
            << c.base << " " << c.style;
}

} // namespace
