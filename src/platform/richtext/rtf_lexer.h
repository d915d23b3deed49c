#pragma once
// Splits RTF bytes into groups, control words, control symbols and text.
// The lexer never fails: whatever it cannot make sense of comes out as text,
// so a damaged file still shows what it holds.

#include <QByteArray>

#include <cstdint>

namespace richtext
{

struct RtfToken {
    enum Kind { GroupOpen, GroupClose, Word, Symbol, HexByte, Text, Binary, End };
    Kind kind = End;
    QByteArray word;            // Word: the control word's letters
    bool hasParam = false;      // Word: a numeric parameter followed
    int param = 0;              // Word: the parameter; HexByte: the byte
    char symbol = 0;            // Symbol: the character after the backslash
    const char *data = nullptr; // Text, Binary: the bytes inside the input
    int size = 0;
};

class RtfLexer
{
public:
    explicit RtfLexer(const QByteArray &input)
        : m_begin(input.constData()), m_end(m_begin + input.size()), m_pos(m_begin)
    {
    }

    RtfToken next();
    // Takes the next `count` bytes raw (the data of \binN), fewer at the end.
    RtfToken binary(int64_t count);
    // Bytes read so far.
    int64_t offset() const { return m_pos - m_begin; }

private:
    const char *m_begin;
    const char *m_end;
    const char *m_pos;
};

} // namespace richtext
