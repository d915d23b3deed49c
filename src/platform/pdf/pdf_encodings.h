#pragma once
// The single-byte encodings of PDF simple fonts and the glyph names that
// `Differences` arrays and Type 1 font programs use.

#include <QString>

#include <array>
#include <string>

namespace pdf
{

// Unicode of each code; 0 where the encoding leaves the code undefined.
using CodeTable = std::array<char16_t, 256>;

const CodeTable &winAnsiEncoding();
const CodeTable &macRomanEncoding();
const CodeTable &standardEncoding();

// The table of an encoding's name ("/WinAnsiEncoding"...); null for a name
// that is none of them.
const CodeTable *encodingNamed(const std::string &name);

// Unicode of a glyph name of the Latin sets, of "uniXXXX" or "uXXXX";
// empty when unknown.
QString glyphNameToUnicode(const std::string &name);

// The encoding a Type 1 font program declares in its clear-text part:
// "/Encoding StandardEncoding def" or an array filled by "dup code /name
// put". False when the program declares none.
bool readType1Encoding(const std::string &program, CodeTable &table);

} // namespace pdf
