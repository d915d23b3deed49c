/*
 * Writes UTF-16 text as RTF source made of ASCII bytes only. Each unit is escaped by itself and
 * nothing is carried over to the next, so the string function is a plain loop over the single-unit
 * one.
 */
#include "platform/richtext/rtf_escape.h"

#include "base/codepages.h"

namespace richtext
{

namespace
{

void appendHexByte(QByteArray &out, uint8_t b)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\'");
    out.append(digits[b >> 4]);
    out.append(digits[b & 15]);
}

} // namespace

void appendEscapedChar(QByteArray &out, char16_t c)
{
    switch (c) {
    case u'\\':
        out.append("\\\\");
        return;
    case u'{':
        out.append("\\{");
        return;
    case u'}':
        out.append("\\}");
        return;
    case u'\t':
        out.append("\\tab ");
        return;
    case u'\n':
        out.append("\\par ");
        return;
    // Dropped, so that a carriage return and line feed give one \par.
    case u'\r':
        return;
    case u'\u2028':
        out.append("\\line ");
        return;
    case u'\u00A0':
        out.append("\\~");
        return;
    case u'\u00AD':
        out.append("\\-");
        return;
    case u'\u2011':
        out.append("\\_");
        return;
    default:
        break;
    }
    if (c < 0x20)
        return;
    if (c < 0x80) {
        out.append(char(c));
        return;
    }
    // \u takes a signed 16-bit value; surrogate halves go out one by one.
    out.append("\\u");
    // The cast wraps from 0x8000 up: U+FFFD, 65533, goes out as -3.
    out.append(QByteArray::number(int(int16_t(c))));
    uint8_t fallback = 0;
    // A surrogate half has no byte, so each half of a pair gets its own question mark.
    if (c < 0xD800 || c > 0xDFFF) {
        if (base::unicodeToCp1252(c, fallback) && fallback >= 0x80) {
            appendHexByte(out, fallback);
            return;
        }
    }
    out.append('?');
}

QByteArray escapeRtfText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (QChar c : text)
        appendEscapedChar(out, c.unicode());
    return out;
}

} // namespace richtext
