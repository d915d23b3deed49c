/*
 * Turns a PDF font dictionary into lookup tables when it is constructed; the const methods
 * afterwards only read them. The constructor settles the name and the one- or two-byte split
 * first, since the encoding and width readers depend on them, and measures the blank last, from
 * the finished tables. Text comes from the /ToUnicode CMap where it maps the code and, for
 * single-byte fonts, otherwise from the encoding with its /Differences. Widths come from the
 * dictionary, or from built-in Helvetica and Courier figures when a simple font has none. A caller
 * splits a string with glyphs() and passes each code to text() and width().
 */
#include "platform/pdf/pdf_font.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace pdf
{

namespace
{

// Advance widths of Helvetica (and so of Arial) for 0x20..0x7E, used for
// the standard fonts that carry no widths of their own.
const short kHelveticaWidths[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

// Appends each 16-bit unit as it is, so a surrogate pair stays a pair and a ligature's <00660069>
// becomes "fi". An odd last byte is dropped.
QString fromUtf16Be(const std::string &bytes)
{
    QString out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1])));
    return out;
}

// Big-endian, and blind to length: <41> and <0041> both give 0x41, the same key that glyphs()
// produces for a one- or two-byte code.
unsigned bytesToCode(const std::string &bytes)
{
    unsigned code = 0;
    for (unsigned char c : bytes)
        code = (code << 8) | c;
    return code;
}

// A small reader of the tokens of a CMap: hex strings, brackets and words.
class CMapTokens
{
public:
    explicit CMapTokens(const std::string &text) : fText(text) {}

    enum Kind { End, Hex, Open, Close, Word };
    // Leaves in value the decoded bytes of a hex string or the letters of a word; for brackets and
    // the end it is empty.
    Kind next(std::string &value)
    {
        value.clear();
        while (fPos < fText.size()) {
            const char c = fText[fPos];
            if (c == '%') {
                while (fPos < fText.size() && fText[fPos] != '\n' && fText[fPos] != '\r')
                    ++fPos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++fPos;
            } else {
                break;
            }
        }
        if (fPos >= fText.size())
            return End;
        const char c = fText[fPos++];
        if (c == '[')
            return Open;
        if (c == ']')
            return Close;
        if (c == '<') {
            std::string hex;
            while (fPos < fText.size() && fText[fPos] != '>')
                hex += fText[fPos++];
            // Steps over the '>'. In an unterminated string this moves fPos past the end, which
            // the >= test of the next call still takes as the end.
            ++fPos;
            std::string digits;
            for (char h : hex)
                if (std::isxdigit(static_cast<unsigned char>(h)))
                    digits += h;
            // PDF reads a missing last hex digit as 0, so <041> becomes the bytes 04 10.
            if (digits.size() % 2)
                digits += '0';
            for (size_t i = 0; i < digits.size(); i += 2)
                value += char(std::stoi(digits.substr(i, 2), nullptr, 16));
            return Hex;
        }
        // The first character is taken whatever it is, so a stray '>' or the '/' of a name still
        // moves the reader on and the loop in readToUnicode ends.
        value += c;
        while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])) &&
               !std::strchr("[]<>%/", fText[fPos]))
            value += fText[fPos++];
        return Word;
    }

private:
    // Only a reference: the text must outlive the reader.
    const std::string &fText;
    size_t fPos = 0;
};

} // namespace

PdfFont::PdfFont(QPDFObjectHandle font)
{
    // A font that is no dictionary keeps the member defaults: no text, width 0 for each code and a
    // blank of 300.
    if (!font.isDictionary())
        return;
    std::string base = font.getKey("/BaseFont").isName() ? font.getKey("/BaseFont").getName() : "";
    if (!base.empty() && base[0] == '/')
        base.erase(0, 1);
    if (base.size() > 7 && base[6] == '+')
        base.erase(0, 7);
    fName = QString::fromStdString(base);
    fTwoByte = font.getKey("/Subtype").isNameAndEquals("/Type0");
    // Needs fName, by which builtInEncoding recognises the standard fonts. It also runs for
    // two-byte fonts, where text() never looks at fSimple.
    readSimpleEncoding(font);
    if (font.getKey("/ToUnicode").isStream())
        readToUnicode(font.getKey("/ToUnicode"));
    readWidths(font);
    // Subset fonts give their blank whatever code they like: it is found by
    // its text.
    unsigned blank = 32;
    for (const auto &[code, unicode] : fToUnicode)
        if (unicode == QLatin1String(" ") && (blank == 32 || code < blank))
            blank = code;
    // Code 32 remains the candidate when /ToUnicode names no blank, so its text is checked here.
    // If it is something else, or its width is 0, the default 300 stays.
    if (text(blank) == QLatin1String(" ") && width(blank) > 0)
        fBlankWidth = width(blank);
}

namespace
{

// A font of the standard 14 that viewers carry (Helvetica, Times, Courier),
// under its name or the name of its Windows counterpart ("Arial,Bold",
// "TimesNewRomanPSMT").
bool isStandardLatinFont(const QString &name)
{
    static const QStringList families = {
        QStringLiteral("Helvetica"),         QStringLiteral("Arial"),
        QStringLiteral("ArialMT"),           QStringLiteral("Times"),
        QStringLiteral("TimesNewRoman"),     QStringLiteral("TimesNewRomanPS"),
        QStringLiteral("TimesNewRomanPSMT"), QStringLiteral("Courier"),
        QStringLiteral("CourierNew"),        QStringLiteral("CourierNewPS"),
        QStringLiteral("CourierNewPSMT")};
    // Cuts the style off at the first comma or hyphen: "Arial,Bold" gives "Arial" and
    // "Times-Roman" gives "Times".
    return families.contains(name.section(QRegularExpression(QStringLiteral("[,-]")), 0, 0));
}

// The encoding a simple font has without an /Encoding of its own, or under
// a /Differences array without a /BaseEncoding: the one its embedded Type 1
// program declares; the standard encoding for a standard font the file
// does not embed; Windows' for any other TrueType font, whose writers mean
// it; the standard encoding for the rest.
CodeTable builtInEncoding(QPDFObjectHandle font, const QString &name)
{
    const bool trueType = font.getKey("/Subtype").isNameAndEquals("/TrueType");
    auto descriptor = font.getKey("/FontDescriptor");
    const auto embedded = [&](const char *key) {
        // Null when the font has no descriptor, as is usual for standard fonts, so the isStream()
        // tests below simply fail.
        return descriptor.isDictionary() ? descriptor.getKey(key) : QPDFObjectHandle::newNull();
    };
    auto program = embedded("/FontFile");
    if (program.isStream()) {
        // Decoding the stream can throw; the font then goes on to the choice by type below instead
        // of being lost.
        try {
            const auto data = program.getStreamData(qpdf_dl_generalized);
            CodeTable table;
            if (readType1Encoding(
                    std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()),
                    table))
                return table;
        } catch (const std::exception &) {
        }
    }
    const bool anyProgram = program.isStream() || embedded("/FontFile2").isStream() ||
                            embedded("/FontFile3").isStream();
    // A TrueType "Arial" without a program falls through to the standard encoding; the same font
    // embedded, or a "Verdana" either way, gets Windows'.
    if (trueType && (anyProgram || !isStandardLatinFont(name)))
        return winAnsiEncoding();
    return standardEncoding();
}

} // namespace

void PdfFont::readSimpleEncoding(QPDFObjectHandle font)
{
    auto encoding = font.getKey("/Encoding");
    auto baseName = encoding.isName()         ? encoding
                    : encoding.isDictionary() ? encoding.getKey("/BaseEncoding")
                                              : QPDFObjectHandle::newNull();
    // An encoding name that is not one of the known tables, such as a Type 0 font's /Identity-H,
    // gives null and so leads to the built-in encoding.
    const CodeTable *named = baseName.isName() ? encodingNamed(baseName.getName()) : nullptr;
    const CodeTable base = named ? *named : builtInEncoding(font, fName);
    for (size_t c = 0; c < 256; ++c)
        fSimple[c] = base[c] ? QString(QChar(base[c])) : QString();
    if (!encoding.isDictionary())
        return;
    auto differences = encoding.getKey("/Differences");
    if (!differences.isArray())
        return;
    // A number sets the code and each name after it takes the next one: [39 /quotesingle 96 /grave
    // /a] sets 39, 96 and 97.
    int code = 0;
    for (int i = 0; i < differences.getArrayNItems(); ++i) {
        auto item = differences.getArrayItem(i);
        if (item.isInteger()) {
            code = item.getIntValueAsInt();
        } else if (item.isName()) {
            // Keeps the index inside fSimple. An unknown glyph name stores an empty string, which
            // replaces the base encoding's character.
            if (code >= 0 && code < 256)
                fSimple[code] = glyphNameToUnicode(item.getName().substr(1));
            ++code;
        }
    }
}

void PdfFont::readToUnicode(QPDFObjectHandle stream)
{
    std::string text;
    try {
        const auto data = stream.getStreamData(qpdf_dl_generalized);
        text.assign(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    } catch (const std::exception &) {
        // With no map read, text() falls back on fSimple, or on an empty string for a two-byte
        // font.
        return;
    }
    CMapTokens tokens(text);
    std::string value;
    // Hex strings count only inside the bfchar and bfrange sections; those of codespace ranges and
    // the CMap's dictionaries are skipped while this is None.
    enum { None, Char, Range } section = None;
    std::vector<std::string> pending;
    for (auto kind = tokens.next(value); kind != CMapTokens::End; kind = tokens.next(value)) {
        if (kind == CMapTokens::Word) {
            if (value == "beginbfchar")
                section = Char;
            else if (value == "beginbfrange")
                section = Range;
            else if (value == "endbfchar" || value == "endbfrange")
                section = None;
            // Any word ends an incomplete entry, so leftover strings of one section cannot shift
            // the pairs or triples of the next.
            pending.clear();
            continue;
        }
        if (section == Char && kind == CMapTokens::Hex) {
            pending.push_back(value);
            if (pending.size() == 2) {
                fToUnicode[bytesToCode(pending[0])] = fromUtf16Be(pending[1]);
                pending.clear();
            }
        } else if (section == Range && kind == CMapTokens::Hex) {
            pending.push_back(value);
            if (pending.size() == 3) {
                const unsigned lo = bytesToCode(pending[0]), hi = bytesToCode(pending[1]);
                QString dst = fromUtf16Be(pending[2]);
                // The 65536 limit bounds a range with absurd ends, and also ends the loop when hi
                // is the largest unsigned, where c <= hi would always hold. The empty test
                // protects the access to the last character below.
                for (unsigned c = lo; c <= hi && c - lo < 65536 && !dst.isEmpty(); ++c) {
                    fToUnicode[c] = dst;
                    // Only the last unit counts up: <20> <22> <0041> maps 0x20 to "A", 0x21 to "B"
                    // and 0x22 to "C".
                    dst[dst.size() - 1] = QChar(char16_t(dst.back().unicode() + 1));
                }
                pending.clear();
            }
        } else if (section == Range && kind == CMapTokens::Open && pending.size() == 2) {
            unsigned c = bytesToCode(pending[0]);
            const unsigned hi = bytesToCode(pending[1]);
            // The array form gives each code its own text, from lo upwards. The loop also consumes
            // the closing bracket; strings beyond hi are read but not stored.
            for (kind = tokens.next(value); kind == CMapTokens::Hex; kind = tokens.next(value))
                if (c <= hi)
                    fToUnicode[c++] = fromUtf16Be(value);
            pending.clear();
        }
    }
}

void PdfFont::readWidths(QPDFObjectHandle font)
{
    if (fTwoByte) {
        auto descendants = font.getKey("/DescendantFonts");
        auto cid = descendants.isArray() && descendants.getArrayNItems() > 0
                       ? descendants.getArrayItem(0)
                       : QPDFObjectHandle::newNull();
        if (!cid.isDictionary())
            return;
        // 1000 is the default PDF prescribes for a missing /DW.
        fDefaultWidth = cid.getKey("/DW").isNumber() ? cid.getKey("/DW").getNumericValue() : 1000;
        auto w = cid.getKey("/W");
        if (!w.isArray())
            return;
        const int n = w.getArrayNItems();
        // Entries come in two shapes, "c [w...]" and "first last w": [3 [250 333] 10 20 500] gives
        // 3 the width 250, 4 the width 333 and 10 to 20 the width 500.
        for (int i = 0; i < n;) {
            auto first = w.getArrayItem(i);
            if (!first.isNumber())
                break;
            const unsigned c0 = unsigned(first.getNumericValue());
            auto second = i + 1 < n ? w.getArrayItem(i + 1) : QPDFObjectHandle::newNull();
            if (second.isArray()) {
                for (int k = 0; k < second.getArrayNItems(); ++k)
                    if (second.getArrayItem(k).isNumber())
                        fWidths[c0 + unsigned(k)] = second.getArrayItem(k).getNumericValue();
                i += 2;
            } else if (i + 2 < n && second.isNumber() && w.getArrayItem(i + 2).isNumber()) {
                const unsigned c1 = unsigned(second.getNumericValue());
                const double width = w.getArrayItem(i + 2).getNumericValue();
                for (unsigned c = c0; c <= c1 && c - c0 < 65536; ++c)
                    fWidths[c] = width;
                i += 3;
            } else {
                // Neither shape fits, so there is no telling where the next entry starts; the
                // widths read so far are kept.
                break;
            }
        }
        return;
    }
    auto widths = font.getKey("/Widths");
    if (widths.isArray()) {
        // Entry i belongs to code /FirstChar + i. Entries that are not numbers leave their code to
        // the default width.
        const int first = font.getKey("/FirstChar").isInteger()
                              ? font.getKey("/FirstChar").getIntValueAsInt()
                              : 0;
        for (int i = 0; i < widths.getArrayNItems(); ++i)
            if (widths.getArrayItem(i).isNumber())
                fWidths[unsigned(first + i)] = widths.getArrayItem(i).getNumericValue();
        auto descriptor = font.getKey("/FontDescriptor");
        if (descriptor.isDictionary() && descriptor.getKey("/MissingWidth").isNumber())
            fDefaultWidth = descriptor.getKey("/MissingWidth").getNumericValue();
        return;
    }
    // A standard font without widths.
    if (fName.startsWith(QLatin1String("Courier"))) {
        // Courier is monospaced, so the default alone serves each code and fWidths stays empty.
        fDefaultWidth = 600;
    } else if (fName.startsWith(QLatin1String("Helvetica")) ||
               fName.startsWith(QLatin1String("Arial"))) {
        // The table starts at the blank: "A", 0x41, is entry 33 and gets 667. Codes outside it
        // take the default set below.
        for (size_t i = 0; i < std::size(kHelveticaWidths); ++i)
            fWidths[unsigned(0x20 + i)] = kHelveticaWidths[i];
        fDefaultWidth = 556;
    } else {
        fDefaultWidth = 500;
    }
}

std::vector<PdfFont::Glyph> PdfFont::glyphs(const std::string &bytes) const
{
    std::vector<Glyph> out;
    // An odd last byte is dropped. isSpace stays false even for code 32, because PDF applies word
    // spacing to single-byte codes only.
    if (fTwoByte) {
        out.reserve(bytes.size() / 2);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back({unsigned((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1])), false});
    } else {
        out.reserve(bytes.size());
        for (unsigned char c : bytes)
            out.push_back({c, c == 32});
    }
    return out;
}

QString PdfFont::text(unsigned code) const
{
    // /ToUnicode wins over the encoding, since subset fonts often number their glyphs freely.
    if (const auto it = fToUnicode.find(code); it != fToUnicode.end())
        return it->second;
    if (!fTwoByte && code < 256)
        return fSimple[code];
    return QString();
}

double PdfFont::width(unsigned code) const
{
    const auto it = fWidths.find(code);
    return it != fWidths.end() ? it->second : fDefaultWidth;
}

} // namespace pdf
