/*
 * Converts text between UTF-8 and two 8-bit code pages, each described by a table of its upper 128
 * bytes; lower bytes are ASCII in both. Decoding indexes the table, encoding searches it
 * backwards. The string converters walk their input through nextUtf8 or build their output through
 * appendUtf8, so malformed input is dealt with in one place. Case mapping works directly on
 * Windows-1252 bytes and needs no table.
 */
#include "base/codepages.h"

#include <array>

namespace base {
namespace {

// Bytes 0x80..0xFF. The five bytes Windows-1252 leaves undefined map to the
// code point of the same value, as the Windows conversion does.
constexpr std::array<char16_t, 128> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Indexed like the table above, by byte minus 0x80: an entry's position is its meaning, so none
// may be moved or dropped.
constexpr std::array<char16_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Reverse lookup by linear scan. `out` is written only on success, so callers must test the result
// before using it.
bool fromUnicode(const std::array<char16_t, 128> &high, char32_t c, uint8_t &out)
{
    if (c < 0x80) {
        out = static_cast<uint8_t>(c);
        return true;
    }
    for (size_t i = 0; i < high.size(); ++i) {
        // The position gives the byte: U+20AC is entry 0 of the Windows-1252 table, hence 0x80.
        // The comparison is made at full width, so a code point above U+FFFF matches nothing
        // instead of being cut to 16 bits.
        if (high[i] == c) {
            out = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string toUtf8(const std::array<char16_t, 128> &high, std::string_view bytes)
{
    std::string out;
    // One byte may become two or three in UTF-8; the extra eighth is only a guess that spares
    // reallocations, and the string still grows past it.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes)
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(high[b - 0x80]));
    return out;
}

} // namespace

char16_t cp1252ToUnicode(uint8_t byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp1252High[byte - 0x80];
}

bool unicodeToCp1252(char32_t c, uint8_t &out)
{
    return fromUnicode(kCp1252High, c, out);
}

char16_t cp850ToUnicode(uint8_t byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp850High[byte - 0x80];
}

bool unicodeToCp850(char32_t c, uint8_t &out)
{
    return fromUnicode(kCp850High, c, out);
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    return toUtf8(kCp1252High, bytes);
}

// Yields one output byte for each code point read. Malformed input arrives as U+FFFD, which the
// page lacks, so each skipped byte also becomes `replacement`.
std::string utf8ToCp1252(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint8_t b;
        out.push_back(unicodeToCp1252(nextUtf8(utf8, pos), b) ? char(b) : replacement);
    }
    return out;
}

std::string cp850ToUtf8(std::string_view bytes)
{
    return toUtf8(kCp850High, bytes);
}

// Unlike the Windows-1252 converter it substitutes nothing: the first character outside the page,
// or the first malformed byte, ends the conversion. Empty input succeeds with an empty `out`.
bool utf8ToCp850(std::string_view utf8, std::string &out)
{
    out.clear();
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint8_t b;
        if (!unicodeToCp850(nextUtf8(utf8, pos), b))
            return false;
        out.push_back(char(b));
    }
    return true;
}

uint8_t cp1252ToUpper(uint8_t b)
{
    if (b >= 'a' && b <= 'z')
        return b - 32;
    // These pairs lie outside the regular block where the two cases are 32 apart, so they are
    // mapped one by one.
    switch (b) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: break;
    }
    // 0xE0 to 0xFE are the accented small letters, for example 0xE9 (é) to 0xC9 (É). 0xF7 is the
    // division sign, which sits among them and has no case.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return b - 32;
    return b;
}

uint8_t cp1252ToLower(uint8_t b)
{
    if (b >= 'A' && b <= 'Z')
        return b + 32;
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: break;
    }
    // The mirror range: 0xD7 is the multiplication sign, and stopping at 0xDE leaves ß (0xDF)
    // alone.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return b + 32;
    return b;
}

// `pos` must be inside the string on entry. Each path advances it by at least one byte, which is
// what ends the callers' loops.
char32_t nextUtf8(std::string_view s, size_t &pos)
{
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byteAt(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t c;
    char32_t min;
    // The lead byte gives the number of continuation bytes, its own payload bits and the smallest
    // value that length may encode. A stray continuation byte or 0xF8 and above falls to the last
    // branch.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the string. Only the lead byte is skipped, so in E2 41 the
    // letter A is still read next.
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byteAt(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC, the euro
        // sign.
        c = (c << 6) | (b & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0, below 0x80), values past the Unicode range
    // and UTF-16 surrogates.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return c;
}

// Picks the shortest form: 0xE9 gives C3 A9. The value is not checked, so it must already be a
// valid code point.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace base
