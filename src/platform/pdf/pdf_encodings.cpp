/*
 * Maps the byte codes of PDF and Type 1 fonts to UTF-16 characters, and glyph names to text. Three
 * fixed encodings are built on first use and then shared by reference; a lookup by PDF name hands
 * out pointers to them. Glyph names go through one dictionary, which also supplies the characters
 * of the standard encoding and of the array a Type 1 program defines for itself. In the tables a
 * zero entry means that the code has no character. The dictionary depends on none of the
 * encodings, so building one inside the other cannot recurse.
 */
#include "platform/pdf/pdf_encodings.h"

#include "base/codepages.h"

#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pdf
{

namespace
{

// Glyph names of the printable ASCII range, from 0x20.
const char *const kAsciiNames[] = {"space",       "exclam",
                                   "quotedbl",    "numbersign",
                                   "dollar",      "percent",
                                   "ampersand",   "quotesingle",
                                   "parenleft",   "parenright",
                                   "asterisk",    "plus",
                                   "comma",       "hyphen",
                                   "period",      "slash",
                                   "zero",        "one",
                                   "two",         "three",
                                   "four",        "five",
                                   "six",         "seven",
                                   "eight",       "nine",
                                   "colon",       "semicolon",
                                   "less",        "equal",
                                   "greater",     "question",
                                   "at",          "A",
                                   "B",           "C",
                                   "D",           "E",
                                   "F",           "G",
                                   "H",           "I",
                                   "J",           "K",
                                   "L",           "M",
                                   "N",           "O",
                                   "P",           "Q",
                                   "R",           "S",
                                   "T",           "U",
                                   "V",           "W",
                                   "X",           "Y",
                                   "Z",           "bracketleft",
                                   "backslash",   "bracketright",
                                   "asciicircum", "underscore",
                                   "grave",       "a",
                                   "b",           "c",
                                   "d",           "e",
                                   "f",           "g",
                                   "h",           "i",
                                   "j",           "k",
                                   "l",           "m",
                                   "n",           "o",
                                   "p",           "q",
                                   "r",           "s",
                                   "t",           "u",
                                   "v",           "w",
                                   "x",           "y",
                                   "z",           "braceleft",
                                   "bar",         "braceright",
                                   "asciitilde"};

// Glyph names of Latin-1 from 0xA0.
const char *const kLatin1Names[] = {"nbspace",
                                    "exclamdown",
                                    "cent",
                                    "sterling",
                                    "currency",
                                    "yen",
                                    "brokenbar",
                                    "section",
                                    "dieresis",
                                    "copyright",
                                    "ordfeminine",
                                    "guillemotleft",
                                    "logicalnot",
                                    "sfthyphen",
                                    "registered",
                                    "macron",
                                    "degree",
                                    "plusminus",
                                    "twosuperior",
                                    "threesuperior",
                                    "acute",
                                    "mu",
                                    "paragraph",
                                    "periodcentered",
                                    "cedilla",
                                    "onesuperior",
                                    "ordmasculine",
                                    "guillemotright",
                                    "onequarter",
                                    "onehalf",
                                    "threequarters",
                                    "questiondown",
                                    "Agrave",
                                    "Aacute",
                                    "Acircumflex",
                                    "Atilde",
                                    "Adieresis",
                                    "Aring",
                                    "AE",
                                    "Ccedilla",
                                    "Egrave",
                                    "Eacute",
                                    "Ecircumflex",
                                    "Edieresis",
                                    "Igrave",
                                    "Iacute",
                                    "Icircumflex",
                                    "Idieresis",
                                    "Eth",
                                    "Ntilde",
                                    "Ograve",
                                    "Oacute",
                                    "Ocircumflex",
                                    "Otilde",
                                    "Odieresis",
                                    "multiply",
                                    "Oslash",
                                    "Ugrave",
                                    "Uacute",
                                    "Ucircumflex",
                                    "Udieresis",
                                    "Yacute",
                                    "Thorn",
                                    "germandbls",
                                    "agrave",
                                    "aacute",
                                    "acircumflex",
                                    "atilde",
                                    "adieresis",
                                    "aring",
                                    "ae",
                                    "ccedilla",
                                    "egrave",
                                    "eacute",
                                    "ecircumflex",
                                    "edieresis",
                                    "igrave",
                                    "iacute",
                                    "icircumflex",
                                    "idieresis",
                                    "eth",
                                    "ntilde",
                                    "ograve",
                                    "oacute",
                                    "ocircumflex",
                                    "otilde",
                                    "odieresis",
                                    "divide",
                                    "oslash",
                                    "ugrave",
                                    "uacute",
                                    "ucircumflex",
                                    "udieresis",
                                    "yacute",
                                    "thorn",
                                    "ydieresis"};

// The number has two meanings: in kOtherNames it is the character's code point, but in
// kStandardHigh it is the byte code of the encoding, and the character is then looked up by name.
// An entry moved from one list to the other needs its number changed.
struct NamedChar {
    const char *name;
    char16_t unicode;
};

// The other names of the Windows, Mac and standard Latin sets.
const NamedChar kOtherNames[] = {
    {"Euro", 0x20AC},
    {"quotesinglbase", 0x201A},
    {"florin", 0x0192},
    {"quotedblbase", 0x201E},
    {"ellipsis", 0x2026},
    {"dagger", 0x2020},
    {"daggerdbl", 0x2021},
    {"circumflex", 0x02C6},
    {"perthousand", 0x2030},
    {"Scaron", 0x0160},
    {"guilsinglleft", 0x2039},
    {"OE", 0x0152},
    {"Zcaron", 0x017D},
    {"quoteleft", 0x2018},
    {"quoteright", 0x2019},
    {"quotedblleft", 0x201C},
    {"quotedblright", 0x201D},
    {"bullet", 0x2022},
    {"endash", 0x2013},
    {"emdash", 0x2014},
    {"tilde", 0x02DC},
    {"trademark", 0x2122},
    {"scaron", 0x0161},
    {"guilsinglright", 0x203A},
    {"oe", 0x0153},
    {"zcaron", 0x017E},
    {"Ydieresis", 0x0178},
    {"minus", 0x2212},
    {"fi", 0xFB01},
    {"fl", 0xFB02},
    {"ff", 0xFB00},
    {"ffi", 0xFB03},
    {"ffl", 0xFB04},
    {"dotlessi", 0x0131},
    {"fraction", 0x2044},
    {"breve", 0x02D8},
    {"dotaccent", 0x02D9},
    {"ring", 0x02DA},
    {"hungarumlaut", 0x02DD},
    {"ogonek", 0x02DB},
    {"caron", 0x02C7},
    {"Lslash", 0x0141},
    {"lslash", 0x0142},
    {"notequal", 0x2260},
    {"infinity", 0x221E},
    {"lessequal", 0x2264},
    {"greaterequal", 0x2265},
    {"partialdiff", 0x2202},
    {"summation", 0x2211},
    {"product", 0x220F},
    {"pi", 0x03C0},
    {"integral", 0x222B},
    {"Omega", 0x2126},
    {"radical", 0x221A},
    {"approxequal", 0x2248},
    {"Delta", 0x2206},
    {"lozenge", 0x25CA},
    {"apple", 0xF8FF},
    {"middot", 0x00B7},
    {"quotereversed", 0x201B},
};

// Dictionary from glyph name to character, case-sensitive ("Agrave" and "agrave" differ). Several
// names may share a character: "periodcentered" and "middot" both give U+00B7. Being a local
// static, it is built once, even when several threads ask for it first.
const std::unordered_map<std::string, char16_t> &namedChars()
{
    static const auto table = [] {
        // emplace keeps the entry already there, so if a name stood in two of the lists the
        // earlier list would win, in the order ASCII, Latin-1, others.
        std::unordered_map<std::string, char16_t> t;
        // The position in the list is the code: "A" is at index 33, and 0x20 + 33 = 0x41. A name
        // inserted or dropped would shift every character after it.
        for (size_t i = 0; i < std::size(kAsciiNames); ++i)
            t.emplace(kAsciiNames[i], char16_t(0x20 + i));
        // Again by position: "Agrave" is at index 32, giving 0xA0 + 32 = 0xC0. The list therefore
        // has to stay free of gaps up to 0xFF.
        for (size_t i = 0; i < std::size(kLatin1Names); ++i)
            t.emplace(kLatin1Names[i], char16_t(0xA0 + i));
        for (const auto &n : kOtherNames)
            t.emplace(n.name, n.unicode);
        return t;
    }();
    return table;
}

// Common base of the Mac and standard encodings, returned by value so that each can overwrite its
// own copy. Control codes, 0x7F and the upper half stay zero.
CodeTable asciiTable()
{
    CodeTable t{};
    for (int c = 0x20; c < 0x7F; ++c)
        t[size_t(c)] = char16_t(c);
    return t;
}

// Mac OS Roman from 0x80, as PDF's MacRomanEncoding reads it (0xDB is the
// currency sign there, where later Macs put the euro).
const char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x2126, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Adobe's standard encoding where it differs from ASCII.
const NamedChar kStandardHigh[] = {
    {"quoteright", 0x27},
    {"quoteleft", 0x60},
    {"exclamdown", 0xA1},
    {"cent", 0xA2},
    {"sterling", 0xA3},
    {"fraction", 0xA4},
    {"yen", 0xA5},
    {"florin", 0xA6},
    {"section", 0xA7},
    {"currency", 0xA8},
    {"quotesingle", 0xA9},
    {"quotedblleft", 0xAA},
    {"guillemotleft", 0xAB},
    {"guilsinglleft", 0xAC},
    {"guilsinglright", 0xAD},
    {"fi", 0xAE},
    {"fl", 0xAF},
    {"endash", 0xB1},
    {"dagger", 0xB2},
    {"daggerdbl", 0xB3},
    {"periodcentered", 0xB4},
    {"paragraph", 0xB6},
    {"bullet", 0xB7},
    {"quotesinglbase", 0xB8},
    {"quotedblbase", 0xB9},
    {"quotedblright", 0xBA},
    {"guillemotright", 0xBB},
    {"ellipsis", 0xBC},
    {"perthousand", 0xBD},
    {"questiondown", 0xBF},
    {"grave", 0xC1},
    {"acute", 0xC2},
    {"circumflex", 0xC3},
    {"tilde", 0xC4},
    {"macron", 0xC5},
    {"breve", 0xC6},
    {"dotaccent", 0xC7},
    {"dieresis", 0xC8},
    {"ring", 0xCA},
    {"cedilla", 0xCB},
    {"hungarumlaut", 0xCD},
    {"ogonek", 0xCE},
    {"caron", 0xCF},
    {"emdash", 0xD0},
    {"AE", 0xE1},
    {"ordfeminine", 0xE3},
    {"Lslash", 0xE8},
    {"Oslash", 0xE9},
    {"OE", 0xEA},
    {"ordmasculine", 0xEB},
    {"ae", 0xF1},
    {"dotlessi", 0xF5},
    {"lslash", 0xF8},
    {"oslash", 0xF9},
    {"oe", 0xFA},
    {"germandbls", 0xFB},
};

} // namespace

// The table is shared and lives until the program ends; a caller who wants to change entries has
// to copy it first.
const CodeTable &winAnsiEncoding()
{
    static const CodeTable table = [] {
        CodeTable t{};
        // Starts at 0x20, so the control codes keep their zero. The corrections below have to come
        // after this loop, which would otherwise write over them.
        for (int c = 0x20; c < 256; ++c)
            t[size_t(c)] = base::cp1252ToUnicode(uint8_t(c));
        // Where Windows-1252 has no character the PDF encoding draws a
        // bullet; its no-break space and soft hyphen are plain ones.
        for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
            t[size_t(c)] = u'\u2022';
        // The width and drawing of these two codes are those of the space and hyphen, so text read
        // through this table holds U+0020 and U+002D, not U+00A0 and U+00AD.
        t[0xA0] = u' ';
        t[0xAD] = u'-';
        return t;
    }();
    return table;
}

// Unlike the Windows table, this one keeps the no-break space as it is: code 0xCA reads as U+00A0.
const CodeTable &macRomanEncoding()
{
    static const CodeTable table = [] {
        CodeTable t = asciiTable();
        // The upper half is indexed from zero: code 0xDB is entry 0x5B, the currency sign U+00A4.
        for (int c = 0; c < 128; ++c)
            t[size_t(0x80 + c)] = kMacRomanHigh[c];
        return t;
    }();
    return table;
}

// Differs from ASCII even below 0x80: codes 0x27 and 0x60 are the curly quotes U+2019 and U+2018,
// while the straight quote and the grave accent move up to 0xA9 and 0xC1.
const CodeTable &standardEncoding()
{
    static const CodeTable table = [] {
        // ASCII has to be filled in first, since the list replaces two of its entries. Upper codes
        // that the list leaves out, such as 0xB0, stay zero.
        CodeTable t = asciiTable();
        // Here n.unicode is the byte code. at() throws std::out_of_range for a name the dictionary
        // lacks, so a name added to kStandardHigh must also be in one of the name lists.
        for (const auto &n : kStandardHigh)
            t[size_t(n.unicode)] = namedChars().at(n.name);
        return t;
    }();
    return table;
}

// Expects the name with its leading slash, as PDF name objects are written; "WinAnsiEncoding"
// without it finds nothing. The pointer refers to a shared static table and must not be deleted.
const CodeTable *encodingNamed(const std::string &name)
{
    if (name == "/WinAnsiEncoding")
        return &winAnsiEncoding();
    if (name == "/MacRomanEncoding")
        return &macRomanEncoding();
    if (name == "/StandardEncoding")
        return &standardEncoding();
    // Any other name, the empty one included, gives null, which the caller has to test before
    // using the table.
    return nullptr;
}

// Tries the dictionary first, then the hexadecimal forms, and returns an empty string when neither
// fits. For ".notdef" the part before the dot is empty, so it yields no text.
QString glyphNameToUnicode(const std::string &name)
{
    // A suffix (".sc", ".alt") names a variant of the same character.
    const std::string stem = name.substr(0, name.find('.'));
    const auto &table = namedChars();
    // Must precede the hexadecimal forms: "ugrave" and "uacute" have six letters and begin with u,
    // so they would be taken for hex digits there and come out empty.
    if (const auto it = table.find(stem); it != table.end())
        return QString(QChar(it->second));
    // Reads the digits as one code point; a character that is not a hex digit gives an empty
    // string. Code points above U+FFFF become a surrogate pair, so the result can be two QChars
    // long.
    const auto hexValue = [&](size_t from, size_t digits) -> QString {
        bool ok = false;
        const uint u = QString::fromStdString(stem.substr(from, digits)).toUInt(&ok, 16);
        return ok ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&u), 1) : QString();
    };
    // Exactly four digits: "uni20AC" gives U+20AC. A longer name that strings several characters
    // together, such as "uni00410042", matches neither form and gives an empty string.
    if (stem.size() == 7 && stem.rfind("uni", 0) == 0)
        return hexValue(3, 4);
    // Four or five digits after the u: "u20AC" gives U+20AC, "u1D400" gives U+1D400.
    if ((stem.size() == 5 || stem.size() == 6) && stem[0] == 'u')
        return hexValue(1, stem.size() - 1);
    return QString();
}

// Fills the table from the font program's own encoding and returns whether it found one. On false
// the table is either untouched, when there is no /Encoding, or all zero, when the array had no
// usable entry; a caller with a fallback has to set it afterwards.
bool readType1Encoding(const std::string &program, CodeTable &table)
{
    // The encoding is in the clear-text part, before the encrypted one.
    const std::string clear = program.substr(0, program.find("eexec"));
    const size_t at = clear.find("/Encoding");
    if (at == std::string::npos)
        return false;
    // 9 is the length of "/Encoding", so the rest begins right behind the key.
    const std::string rest = clear.substr(at + 9);
    // Equal positions mean that StandardEncoding is the first word after the key. A mention
    // further on, behind an array, does not count.
    if (rest.find_first_not_of(" \t\r\n") == rest.find("StandardEncoding")) {
        table = standardEncoding();
        return true;
    }
    // The array defines the whole encoding, so what the caller had in the table is dropped and
    // codes without an entry read as zero.
    table = CodeTable{};
    // The blank in " def" keeps the search from stopping inside "/.notdef". With neither ending
    // present the position is npos and the text is read to its end.
    const size_t end = rest.find("readonly def") != std::string::npos ? rest.find("readonly def")
                                                                      : rest.find(" def");
    // The words of the array's definition; a name starts a word of its own
    // even where no blank comes before it ("dup 32/space put").
    std::vector<std::string> words;
    for (char c : std::string_view(rest).substr(0, end)) {
        // An empty last word stands for one about to begin, so a run of blanks adds only one.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!words.empty() && !words.back().empty())
                words.emplace_back();
        } else {
            // A slash right after a blank fills the waiting empty word instead of adding another;
            // an empty word in between would break the four-word pattern below. "dup 32/space put"
            // becomes dup, 32, /space, put.
            if (words.empty() || (c == '/' && !words.back().empty()))
                words.emplace_back();
            words.back() += c;
        }
    }
    bool any = false;
    // Looks at four words at a time, moving on by one, for "dup code /name put". Writing i + 3 on
    // the left avoids size() - 3, which would wrap round with fewer than three words.
    for (size_t i = 0; i + 3 < words.size(); ++i) {
        const std::string &code = words[i + 1], &name = words[i + 2];
        // Anything else is passed over, such as the loop that first sets all codes to .notdef. At
        // most three decimal digits are let through, so stoi can neither throw nor overflow; a
        // code in another radix ("8#101") is skipped.
        if (words[i] != "dup" || words[i + 3] != "put" || code.empty() || code.size() > 3 ||
            code.find_first_not_of("0123456789") != std::string::npos || name.size() < 2 ||
            name[0] != '/')
            continue;
        const int value = std::stoi(code);
        const QString text = glyphNameToUnicode(name.substr(1));
        // Three digits still reach 999, hence the bound before indexing. Unknown names and .notdef
        // give no text and leave the code as it was; "dup 65 /A put" sets entry 65 to U+0041. If a
        // code is given twice, the later usable name wins.
        if (value < 256 && !text.isEmpty()) {
            table[size_t(value)] = text.at(0).unicode();
            any = true;
        }
    }
    return any;
}

} // namespace pdf
