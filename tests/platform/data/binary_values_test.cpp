// How the binary packet's values come back: wide texts through the fast
// ASCII paths of the reader, and packed decimals with more digits than a
// field keeps.

#include "dataset_fixtures.h"

#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{

// Texts with one non-ASCII character at every place of every length up to
// forty units, so that it falls at each point of the reader's blocks of
// eight and four units and on both sides of the short-text limit.
QStringList textsAroundBlocks()
{
    const QString others[] = {QStringLiteral("è"), QStringLiteral("€"),
                              QString::fromUcs4(U"\U0001F600")};
    QStringList texts;
    for (int length = 0; length <= 40; ++length) {
        const QString ascii = QString(length, QLatin1Char('a'));
        texts << ascii;
        for (const QString &other : others)
            for (int at = 0; at < length; ++at)
                texts << ascii.left(at) + other + ascii.mid(at + 1);
    }
    // Longer than the reader converts in place.
    QString longText;
    for (int k = 0; k < 3000; ++k)
        longText += QLatin1Char(char('a' + k % 26));
    texts << longText << longText + QStringLiteral("ù") << QStringLiteral("ù") + longText;
    return texts;
}

TEST(BinaryValues, WideTextsOfEveryLengthAndPlaceOfAnAccentReadBack)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("TESTO", ftWideString, 60);
    ds.FieldDefs.Add("NOTE", ftWideMemo);
    ds.CreateDataSet();
    const QStringList texts = textsAroundBlocks();
    for (const QString &text : texts) {
        ds.Append();
        if (text.size() <= 60)
            ds.FieldByName("TESTO")->SetAsString(text);
        ds.FieldByName("NOTE")->SetAsString(text);
        ds.Post();
    }
    TClientDataSet loaded;
    loaded.LoadFromBytes(ds.SaveToBytes(dfBinary), QStringLiteral("testi.cds"));
    ASSERT_EQ(loaded.RecordCount(), texts.size());
    int row = 0;
    for (loaded.First(); !loaded.Eof(); loaded.Next(), ++row) {
        const QString &text = texts[row];
        EXPECT_EQ(loaded.FieldByName("NOTE")->AsString(), text) << "row " << row;
        if (text.size() <= 60) {
            EXPECT_EQ(loaded.FieldByName("TESTO")->AsString(), text) << "row " << row;
        }
    }
}

// A one-field decimal packet whose single value is replaced by `bcd`.
QByteArray packetWithDecimal(const std::vector<uint8_t> &bcd)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("IMPORTO", ftBCD, 4);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("IMPORTO")->SetAsDecimalUnits(0);
    ds.Post();
    QByteArray bytes = ds.SaveToBytes(dfBinary);
    const int firstRow = base::getU16(reinterpret_cast<const uint8_t *>(bytes.constData()) + 22);
    // The row: its state, one byte of flags, then the 34 bytes of the value.
    EXPECT_EQ(bytes.size(), firstRow + 2 + 34);
    for (size_t k = 0; k < 34; ++k)
        bytes[firstRow + 2 + qsizetype(k)] = char(k < bcd.size() ? bcd[k] : 0);
    return bytes;
}

struct DecimalCase {
    const char *what;
    std::vector<uint8_t> bcd;    // precision, sign and places, packed digits
    std::optional<qint64> units; // value * 10^4; none when the packet is refused
};

TEST(BinaryValues, PackedDecimalsKeepFourPlacesRoundingHalvesAwayFromZero)
{
    const DecimalCase cases[] = {
        {"two places", {5, 2, 0x12, 0x34, 0x50}, 1234500},
        {"odd precision ignores the last nibble", {3, 0, 0x12, 0x3F}, 1230000},
        {"six places rounded up", {8, 6, 0x12, 0x34, 0x56, 0x78}, 123457},
        {"six places rounded down", {8, 6, 0x12, 0x34, 0x56, 0x49}, 123456},
        {"negative rounds away from zero", {8, 0x80 | 6, 0x12, 0x34, 0x56, 0x78}, -123457},
        {"eighteen digits",
         {18, 4, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78},
         123456789012345678},
        {"twenty digits, six places",
         {20, 6, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x95},
         123456789012345679},
        {"too many digits for the field",
         {20, 0, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99},
         std::nullopt},
        {"not a digit", {4, 0, 0x12, 0xA4}, std::nullopt},
        {"more places than digits", {2, 3, 0x12}, std::nullopt},
    };
    for (const DecimalCase &c : cases) {
        TClientDataSet ds;
        const QByteArray bytes = packetWithDecimal(c.bcd);
        if (!c.units) {
            EXPECT_THROW(ds.LoadFromBytes(bytes, QStringLiteral("importi.cds")), EDatabaseError)
                << c.what;
            continue;
        }
        ds.LoadFromBytes(bytes, QStringLiteral("importi.cds"));
        EXPECT_EQ(ds.FieldByName("IMPORTO")->AsDecimalUnits(), *c.units) << c.what;
    }
}

TEST(BinaryValues, AnUnmergedChangeLogLoadsOnlyTheCurrentVersions)
{
    TClientDataSet empty;
    empty.FieldDefs.Add("A", ftInteger);
    empty.FieldDefs.Add("B", ftWideString, 10);
    empty.CreateDataSet();
    QByteArray bytes = empty.SaveToBytes(dfBinary);
    // Rows as the platform logs them: state, flags (two bits a field: 1 no
    // value, 2 unchanged from the original), then the values given.
    const auto row = [&](uint8_t state, uint8_t flags, int32_t a, const char *b) {
        bytes += char(state);
        bytes += char(flags);
        uint8_t i32[4];
        base::putI32(i32, a);
        bytes.append(reinterpret_cast<const char *>(i32), 4);
        if (b) {
            bytes += char(2 * std::strlen(b));
            for (const char *c = b; *c; ++c)
                bytes.append(c, 1).append('\0');
        }
    };
    row(0x01, 0x00, 1, "x");     // original version of the next row
    row(0x08, 0x08, 2, nullptr); // modified: A changed, B unchanged
    row(0x04, 0x00, 3, "y");     // inserted
    row(0x02, 0x00, 4, "z");     // deleted
    row(0x00, 0x04, 5, nullptr); // unchanged, B null
    base::putU32(reinterpret_cast<uint8_t *>(bytes.data()) + 14, 5);

    TClientDataSet ds;
    ds.LoadFromBytes(bytes, QStringLiteral("log.cds"));
    EXPECT_EQ(columnOf(ds, "A"), QStringList({"2", "3", "5"}));
    EXPECT_EQ(columnOf(ds, "B"), QStringList({"x", "y", ""}));
    ds.Last();
    EXPECT_TRUE(ds.FieldByName("B")->IsNull());
    EXPECT_EQ(ds.ChangeCount(), 0);
}

} // namespace
