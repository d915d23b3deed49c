// The IBAN of the F24's debit authorisation, from an IBAN as typed or from
// the Italian account's ABI, CAB and number.

#include "common/iban.h"

#include <gtest/gtest.h>

TEST(IbanTest, FromTheAccountOrItsItalianParts)
{
    const struct {
        const char *conto, *abi, *cab, *iban;
    } casi[] = {
        // The Italian banks' published example: CIN X, check digits 60.
        {"123456", "05428", "11101", "IT60X0542811101000000123456"},
        {"000000123456", " 05428", "11101 ", "IT60X0542811101000000123456"},
        // An IBAN typed in the account's box, with blanks and small letters.
        {"it60 x054 2811 1010 0000 0123 456", "", "", "IT60X0542811101000000123456"},
        {"DE89370400440532013000", "03069", "01600", "DE89370400440532013000"},
        // Nothing is made of an account the parts do not describe.
        {"1000/123", "03069", "01601", ""},
        {"1234567890123", "03069", "01601", ""},
        {"123456", "3069", "01601", ""},
        {"123456", "03069", "", ""},
        {"", "03069", "01601", ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.conto);
        EXPECT_EQ(IbanDelConto(QLatin1String(c.conto), QLatin1String(c.abi), QLatin1String(c.cab)),
                  QLatin1String(c.iban));
    }
}
