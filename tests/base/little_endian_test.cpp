/*
 * Checks that numbers are stored lowest byte first and read back unchanged, negative ones
 * included.
 */
#include "base/little_endian.h"

#include <gtest/gtest.h>

TEST(LittleEndian, WritesLowByteFirstAndReadsBack)
{
    uint8_t buf[8] = {};
    base::putU32(buf, 0x96'19'E0'BDu);
    EXPECT_EQ(buf[0], 0xBD);
    EXPECT_EQ(buf[3], 0x96);
    EXPECT_EQ(base::getU32(buf), 0x9619E0BDu);

    base::putI16(buf, -2);
    EXPECT_EQ(buf[0], 0xFE);
    EXPECT_EQ(buf[1], 0xFF);
    EXPECT_EQ(base::getI16(buf), -2);

    base::putI64(buf, -1234567890123LL);
    EXPECT_EQ(base::getI64(buf), -1234567890123LL);

    base::putF64(buf, 1.5);
    // As a double 1.5 is 0x3FF8000000000000, so its top two bytes end up last.
    EXPECT_EQ(buf[7], 0x3F);
    EXPECT_EQ(buf[6], 0xF8);
    EXPECT_DOUBLE_EQ(base::getF64(buf), 1.5);
}
