#pragma once
// The character sets of RTF text: which code page a font's charset or the
// document names, double-byte lead bytes, the Symbol and Wingdings glyph
// orders, and the characters that are not text.

#include <QString>

#include <cstdint>

namespace richtext
{

// A character of the Symbol font, and of Wingdings, as Unicode.
char16_t symbolToUnicode(uint8_t byte);
char16_t wingdingsToUnicode(uint8_t byte);

// The code page of a font's \fcharset (0 is Windows-1252); the document's
// own for a charset that names none.
int charsetCodepage(int charset, int ansiCodepage);
// The decoder's name for a code page, or null for Windows-1252 and the
// ones we do not know.
const char *codepageName(int codepage);

bool isDoubleByteCodepage(int codepage);
bool isLeadByte(int codepage, uint8_t byte);

// Characters that no writer means as text: C0 and C1 controls (the tab
// aside). They come from \u0, \u1 or bytes the code page leaves undefined,
// and would not survive being written and read again.
bool isDroppedControl(char16_t c);

QString decodeCp1252(const char *data, int size);

// True when every byte from 0x80 up belongs to a well-formed UTF-8
// sequence, and there is one.
bool isUtf8(const char *data, int size);

} // namespace richtext
