#pragma once
// The 8-bit code pages of other programs' files: Windows-1252 (table-engine
// strings, sibling products' files, RTF bytes) and CP850 (ZIP entry names
// written by Windows archivers). Text inside the program is Unicode; these
// tables convert at the boundary.

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

char16_t cp1252ToUnicode(uint8_t byte);
bool unicodeToCp1252(char32_t c, uint8_t &out);

char16_t cp850ToUnicode(uint8_t byte);
bool unicodeToCp850(char32_t c, uint8_t &out);

std::string cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 byte become `replacement`.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

std::string cp850ToUtf8(std::string_view bytes);
// False, and `out` unspecified, when some character has no CP850 byte.
bool utf8ToCp850(std::string_view utf8, std::string &out);

// Case pairs of Windows-1252, as the Windows character routines map them
// (ß, µ and ÿ's upper case outside the page stay as they are).
uint8_t cp1252ToUpper(uint8_t byte);
uint8_t cp1252ToLower(uint8_t byte);

// UTF-8 decoding shared by the converters: reads one code point at `pos` and
// advances it; malformed sequences give U+FFFD and skip one byte.
char32_t nextUtf8(std::string_view utf8, size_t &pos);
void appendUtf8(std::string &out, char32_t c);

} // namespace base
