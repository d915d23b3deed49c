/*
 * Holds the character set knowledge for RTF text: symbol font bytes to Unicode, charset numbers to
 * code pages and on to codec names, and tests on raw bytes and decoded characters. The functions
 * share no changing state, so they can be called in any order. A charset goes through
 * charsetCodepage first, and its result feeds codepageName and the double-byte tests.
 */
#include "platform/richtext/rtf_charsets.h"

#include "base/codepages.h"

namespace richtext
{

// Glyph positions that documents use for bullets and signs; Symbol's
// letters are the Greek alphabet in its own order.
char16_t symbolToUnicode(uint8_t byte)
{
    // Indexed by the distance from 'A' or 'a', so each string must keep 26 entries in this order:
    // 'C' takes index 2, the letter chi.
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    if (byte >= 'A' && byte <= 'Z')
        return upper[byte - 'A'];
    if (byte >= 'a' && byte <= 'z')
        return lower[byte - 'a'];
    switch (byte) {
    case 0xB7:
        return u'\u2022';
    case 0xA7:
        return u'\u2663';
    case 0xA8:
        return u'\u2666';
    case 0xA9:
        return u'\u2665';
    case 0xAA:
        return u'\u2660';
    case 0xAE:
        return u'\u2192';
    case 0xAC:
        return u'\u2190';
    case 0xB0:
        return u'\u00B0';
    case 0xB1:
        return u'\u00B1';
    case 0xB4:
        return u'\u00D7';
    case 0xB8:
        return u'\u00F7';
    case 0xA3:
        return u'\u2264';
    case 0xB3:
        return u'\u2265';
    case 0xB9:
        return u'\u2260';
    case 0xA5:
        return u'\u221E';
    case 0xD8:
        return u'\u00AC';
    case 0xE0:
        return u'\u25CA';
    default:
        // Digits, spaces and other bytes without an entry keep their Windows-1252 meaning.
        return base::cp1252ToUnicode(byte);
    }
}

char16_t wingdingsToUnicode(uint8_t byte)
{
    switch (byte) {
    case 0x6C:
        return u'\u25CF';
    case 0x6E:
        return u'\u25A0';
    case 0x71:
        return u'\u2751';
    case 0x75:
        return u'\u25C6';
    case 0x76:
        return u'\u2756';
    case 0xA7:
        return u'\u25AA';
    case 0xD8:
        return u'\u27A2';
    case 0xFC:
        return u'\u2713';
    case 0xFB:
        return u'\u2717';
    case 0xE0:
        return u'\u2192';
    default:
        // A byte without an entry becomes a round bullet, even a digit or a space, so ordinary
        // text passed through here is not preserved.
        return u'\u2022';
    }
}

int charsetCodepage(int charset, int ansiCodepage)
{
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        // Charsets not listed, such as 1 or a negative number for "none given", fall back to the
        // caller's code page.
        return ansiCodepage;
    }
}

const char *codepageName(int codepage)
{
    switch (codepage) {
    case 10000:
        return "macintosh";
    case 932:
        return "Shift_JIS";
    case 949:
        return "EUC-KR";
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 874:
        return "windows-874";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    default:
        // Code page 1252 also ends here, so null does not mean only "unknown": callers must test
        // the result before using it as a string.
        return nullptr;
    }
}

bool isDoubleByteCodepage(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

// Tells whether this byte starts a two-byte character. The ranges differ by code page: 0xB1 is a
// complete character in 932 but starts a pair in 936. Single-byte code pages give false for every
// value.
bool isLeadByte(int codepage, uint8_t byte)
{
    if (codepage == 932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return isDoubleByteCodepage(codepage) && byte >= 0x81 && byte <= 0xFE;
}

// Takes a decoded character, not a raw byte: byte 0x93 in Windows-1252 is a curly quote and stays,
// while U+0093 is dropped. Tab is kept, but carriage return and line feed are not.
bool isDroppedControl(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

// Decodes exactly `size` bytes, one character each, without stopping at a NUL.
QString decodeCp1252(const char *data, int size)
{
    QString text;
    text.reserve(size);
    for (int i = 0; i < size; ++i)
        text.append(QChar(base::cp1252ToUnicode(uint8_t(data[i]))));
    return text;
}

// True only when the sequences check out and at least one is longer than a byte. Plain ASCII and
// empty input give false, since they offer no evidence of UTF-8.
bool isUtf8(const char *data, int size)
{
    bool multiByte = false;
    for (int i = 0; i < size;) {
        const auto c = uint8_t(data[i]);
        int follow = 0;
        // The lead byte sets how many bytes follow. 0xC0 and 0xC1 could only start overlong forms,
        // values above 0xF4 lie past U+10FFFF, and a continuation byte cannot come first.
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // Rejects a sequence cut off by the end: E2 82 with size 2 gives 0 + 2 >= 2. This must
        // precede the loop below, which reads those bytes.
        if (i + follow >= size + (follow ? 0 : 1))
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((uint8_t(data[i + k]) & 0xC0) != 0x80)
                return false;
        }
        multiByte = multiByte || follow > 0;
        i += follow + 1;
    }
    return multiByte;
}

} // namespace richtext
