/*
 * Moves one pointer forward over the input and hands out a token per call, until End, which then
 * repeats. Text and Binary tokens point into the input, which must outlive them; a word's letters
 * are copied. After a \bin word the caller must take the data with binary() before calling next(),
 * which would read it as markup.
 */
#include "platform/richtext/rtf_lexer.h"

#include <algorithm>
#include <limits>

namespace richtext
{

namespace
{

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfLexer::next()
{
    RtfToken t;
    // Line ends carry no meaning in RTF; writers break long lines anywhere.
    while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
        ++m_pos;
    if (m_pos >= m_end)
        return t;
    const char c = *m_pos;
    if (c == '{' || c == '}') {
        ++m_pos;
        t.kind = c == '{' ? RtfToken::GroupOpen : RtfToken::GroupClose;
        return t;
    }
    if (c != '\\') {
        const char *start = m_pos;
        while (m_pos < m_end && *m_pos != '\\' && *m_pos != '{' && *m_pos != '}' &&
               *m_pos != '\r' && *m_pos != '\n')
            ++m_pos;
        t.kind = RtfToken::Text;
        t.data = start;
        t.size = int(m_pos - start);
        return t;
    }
    ++m_pos;
    if (m_pos >= m_end) {
        // A lone backslash at the very end: keep it as text.
        t.kind = RtfToken::Text;
        t.data = m_pos - 1;
        t.size = 1;
        return t;
    }
    if (isLetter(*m_pos)) {
        const char *start = m_pos;
        // Letters past the 32nd are left for the next token, as text.
        while (m_pos < m_end && isLetter(*m_pos) && m_pos - start < 32)
            ++m_pos;
        t.kind = RtfToken::Word;
        t.word = QByteArray(start, int(m_pos - start));
        bool negative = false;
        // A minus counts only before a digit: \li-720 gives -720, but in \b-x it stays text.
        if (m_pos < m_end && *m_pos == '-' && m_pos + 1 < m_end && isDigit(m_pos[1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_end && isDigit(*m_pos)) {
            int64_t value = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                // Held at the maximum after each digit, so a long number cannot overflow.
                value =
                    std::min<int64_t>(value * 10 + (*m_pos - '0'), std::numeric_limits<int>::max());
                ++m_pos;
            }
            t.hasParam = true;
            t.param = int(negative ? -value : value);
        }
        // One blank ends the word and is dropped; a second one is text.
        if (m_pos < m_end && *m_pos == ' ')
            ++m_pos;
        return t;
    }
    const char s = *m_pos++;
    if (s == '\'') {
        // \'e9 gives 14 * 16 + 9 = 233; without two digits, only the backslash and quote become
        // text.
        const int hi = m_pos < m_end ? hexValue(*m_pos) : -1;
        const int lo = m_pos + 1 < m_end ? hexValue(m_pos[1]) : -1;
        if (hi >= 0 && lo >= 0) {
            m_pos += 2;
            t.kind = RtfToken::HexByte;
            t.param = hi * 16 + lo;
            return t;
        }
        t.kind = RtfToken::Text;
        t.data = m_pos - 2;
        t.size = 2;
        return t;
    }
    t.kind = RtfToken::Symbol;
    t.symbol = s;
    return t;
}

RtfToken RtfLexer::binary(int64_t count)
{
    RtfToken t;
    t.kind = RtfToken::Binary;
    t.data = m_pos;
    // A negative count takes nothing, one past the end takes what is left.
    t.size = int(std::clamp<int64_t>(count, 0, m_end - m_pos));
    m_pos += t.size;
    return t;
}

} // namespace richtext
