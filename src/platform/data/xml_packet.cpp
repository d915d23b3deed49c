// The XML data packet: DATAPACKET / METADATA (FIELDS, PARAMS) / ROWDATA.

#include "platform/data/data_packet.h"
#include "platform/data/packet_types.h"
#include "platform/data/value_convert.h"
#include "platform/data/xml_field_list.h"

#include "base/codepages.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <span>
#include <sstream>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace data
{

namespace
{

// The parser's reason in Italian; its own texts are English.
QString xmlParseReason(pugi::xml_parse_status status)
{
    // File errors and the parser's internal ones have no case here and get the general text of the
    // default.
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("memoria insufficiente");
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return QStringLiteral("elemento non valido");
    case pugi::status_bad_pi:
        return QStringLiteral("dichiarazione XML non valida");
    case pugi::status_bad_comment:
        return QStringLiteral("commento non valido");
    case pugi::status_bad_cdata:
        return QStringLiteral("sezione CDATA non valida");
    case pugi::status_bad_doctype:
        return QStringLiteral("dichiarazione del tipo di documento non valida");
    case pugi::status_bad_pcdata:
        return QStringLiteral("testo non valido");
    case pugi::status_bad_attribute:
        return QStringLiteral("attributo non valido");
    case pugi::status_bad_end_element:
        return QStringLiteral("chiusura di elemento non valida");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("elementi aperti e chiusi non corrispondenti");
    case pugi::status_no_document_element:
        return QStringLiteral("nessun elemento nel documento");
    default:
        return QStringLiteral("file non leggibile");
    }
}

// Accepts a text whose lead bytes are each followed by the right number of continuation bytes; an
// empty text passes. readXmlPacket asks this for a packet that declares no encoding: a false
// answer makes it read the bytes as Windows-1252.
bool isValidUtf8(const char *p, size_t n)
{
    size_t k = 0;
    while (k < n) {
#if defined(__SSE2__)
        // Plain ASCII, nearly all of a packet, 64 bytes at a time.
        if (n - k >= 64) {
            const auto *at = reinterpret_cast<const __m128i *>(p + k);
            const __m128i any =
                _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                             _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
            // movemask gathers the top bit of each byte, so zero after the OR means that all 64
            // bytes are below 0x80.
            if (_mm_movemask_epi8(any) == 0) {
                k += 64;
                continue;
            }
        }
#endif
        // A stretch that holds a multi-byte character, byte by byte; the
        // last character may end past it.
        const size_t stretchEnd = std::min(n, k + 64);
        // Going back to the block test after at most 64 bytes lets one accented letter slow down
        // its own stretch and not the rest of the packet.
        while (k < stretchEnd) {
            const unsigned char c = uint8_t(p[k]);
            if (c < 0x80) {
                ++k;
                continue;
            }
            int extra;
            // 0x80 to 0xBF continue a character and cannot start one; 0xC0 and 0xC1 could only
            // encode ASCII in two bytes, and nothing above 0xF4 is within Unicode.
            if (c >= 0xC2 && c <= 0xDF)
                extra = 1;
            else if (c >= 0xE0 && c <= 0xEF)
                extra = 2;
            else if (c >= 0xF0 && c <= 0xF4)
                extra = 3;
            else
                return false;
            // The test against n, not stretchEnd, lets a character cross the stretch but refuses
            // one cut off by the end of the text.
            for (int e = 1; e <= extra; ++e)
                if (k + e >= n || (uint8_t(p[k + e]) & 0xC0) != 0x80)
                    return false;
            k += size_t(extra) + 1;
        }
    }
    return true;
}

// The encoding named by the XML declaration, lower case; empty when none.
std::string declaredEncoding(const QByteArray &bytes)
{
    // A UTF-16 packet does not start with these plain bytes and so gives an empty name;
    // readXmlPacket knows it by its first byte instead.
    const int end = bytes.indexOf("?>");
    if (!bytes.startsWith("<?xml") || end < 0)
        return {};
    // Searching the declaration alone keeps a later "encoding" in the field list or the rows from
    // being taken for it.
    const QByteArray decl = bytes.left(end);
    const int at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // 8 is the length of "encoding"; blanks around the '=' are passed over together with it.
    int q = at + 8;
    while (q < decl.size() && (decl[q] == ' ' || decl[q] == '='))
        ++q;
    if (q >= decl.size())
        return {};
    // Whatever character stands here is taken as the quote, so 'UTF-8' and "UTF-8" both give
    // utf-8.
    const char quote = decl[q];
    const int close = decl.indexOf(quote, q + 1);
    if (close < 0)
        return {};
    return decl.mid(q + 1, close - q - 1).toLower().toStdString();
}

// What reading the rows needs to know of a field, worked out once so that nothing is looked up
// again for each value. readXmlPacket keeps these in the order of packet.fields: one index serves
// both and the row's values.
struct ReadField {
    ReadField(TFieldType t, std::string name)
        : type(t), cls(valueClassOf(t)), xmlName(std::move(name))
    {
        // A name over 16 bytes is cut off here; startsWithName uses the block for names under 16
        // bytes and compares longer ones in full.
        std::memcpy(head.data(), xmlName.data(), std::min(xmlName.size(), head.size()));
    }
    // Needed beside the class because a boolean is an Integer by class but is written in its own
    // way.
    TFieldType type;
    ValueClass cls;
    std::string xmlName;
    // The name's first bytes, the rest zeros: one block compares a short name.
    std::array<char, 16> head{};
};

// Names are short: a plain loop beats a call to memcmp.
inline bool sameName(std::string_view a, std::string_view b)
{
    // The lengths go first: they tell most different names apart, and the loop below relies on
    // their being equal.
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// The first field in [from, to) called `name`, or `to`. Names of another
// length cost one comparison each.
size_t fieldNamed(const std::vector<ReadField> &fields, size_t from, size_t to,
                  std::string_view name)
{
    // `from` may lie past `to`, as when the row has already named the last field: the loop then
    // does not run and the answer is `to`.
    for (size_t k = from; k < to; ++k)
        if (sameName(name, fields[k].xmlName))
            return k;
    return to;
}

// Reads exactly `count` digits and leaves `p` after them, or on the character that is none. There
// is no end pointer: the non-digit that follows every value stops it, so callers must pass text
// ended that way.
bool parseDigits(const char *&p, int count, int &out)
{
    out = 0;
    for (int k = 0; k < count; ++k, ++p) {
        if (*p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

// "hh:nn:ss" followed by optional milliseconds "mmm".
bool parseTime(const char *&p, int64_t &ms)
{
    // "08:30:15250" gives h 8, n 30, s 15 and milli 250, thus ((8 * 60 + 30) * 60 + 15) * 1000 +
    // 250 = 30615250.
    int h, n, s, milli = 0;
    // The order matters: each part is read only when the one before it matched, so a short text
    // stops at its terminating character and nothing behind it is looked at.
    if (!parseDigits(p, 2, h) || *p++ != ':' || !parseDigits(p, 2, n) || *p++ != ':' ||
        !parseDigits(p, 2, s))
        return false;
    // Milliseconds follow the seconds directly or after a point, and need all three digits:
    // "08:30:15.5" is refused.
    if (*p >= '0' && *p <= '9') {
        if (!parseDigits(p, 3, milli))
            return false;
    } else if (*p == '.') {
        ++p;
        if (!parseDigits(p, 3, milli))
            return false;
    }
    // parseDigits checks the form, not the range; 24:00:00 and a 60th second are refused here.
    if (h > 23 || n > 59 || s > 59)
        return false;
    ms = ((int64_t(h) * 60 + n) * 60 + s) * 1000 + milli;
    return true;
}

// Each dash is optional, so "20240131" and "2024-01-31" give the same day. Digits in the right
// places are not enough: the answer of civilToDay decides whether they make a date. `p` is left
// after the day, where a DateTime goes on with its time.
bool parseDate(const char *&p, int64_t &day)
{
    int y, m, d;
    if (!parseDigits(p, 4, y))
        return false;
    if (*p == '-')
        ++p;
    if (!parseDigits(p, 2, m))
        return false;
    if (*p == '-')
        ++p;
    return parseDigits(p, 2, d) && civilToDay(y, m, d, day);
}

// A plain decimal ("1250", "-4.5") of at most 15 digits and no exponent, as
// nearly every float of a packet is: its digits make an integer that a
// double holds exactly, and one division by an exact power of ten rounds
// it as the full conversion does. False for anything else.
bool parsePlainFloat(const char *text, const char *end, double &out)
{
    // Indexed by the number of decimals, which the 15 digit limit keeps within the table.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // A long run of digits may wrap this unsigned number around, which does no harm: with more
    // than 15 digits the result is dropped.
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    const char *integerStart = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10 + uint64_t(*p - '0');
    // ".5" has no digit before the point and is left to the general conversion, as is "5." below.
    if (p == integerStart)
        return false;
    if (p < end && *p == '.') {
        const char *fractionStart = ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
            mantissa = mantissa * 10 + uint64_t(*p - '0');
        decimals = int(p - fractionStart);
        if (decimals == 0)
            return false;
    }
    // Stopping before the end means an exponent, a blank or some other character. The digit count
    // must be checked before the division, since it also bounds the index into `powers`.
    if (p != end || digits > 15)
        return false;
    // "-4.50" has mantissa 450 and 2 decimals: 450 / 100 is 4.5, and the sign is put on last.
    // Negating the double and not the integer keeps "-0" a negative zero.
    const double value = decimals ? double(mantissa) / powers[decimals] : double(mantissa);
    out = negative ? -value : value;
    return true;
}

// An integer of at most 18 digits, which cannot overflow, as the general
// conversion reads it. False for anything else.
inline bool parsePlainInteger(const char *text, const char *end, int64_t &out)
{
    const char *p = text;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Refuses an empty text and a lone '-'. Eighteen digits stay below 10^18, well within 64 bits;
    // a longer number goes to from_chars, which notices an overflow.
    if (p == end || end - p > 18)
        return false;
    int64_t value = 0;
    for (; p < end; ++p) {
        // A character below '0' wraps around to a huge unsigned number, so one comparison refuses
        // both sides of the digit range.
        const unsigned digit = unsigned(*p - '0');
        if (digit > 9)
            return false;
        value = value * 10 + int64_t(digit);
    }
    out = negative ? -value : value;
    return true;
}

// `text` is followed by a terminating character that is not a digit.
[[gnu::always_inline]] inline bool parseValue(const ReadField &f, const char *text, size_t len,
                                              FieldValue &v, TextArena *arena)
{
    // An attribute that is present makes the value not null, even when its text is empty. On a
    // false answer `v` may be half filled; readXmlPacket then raises an error and does not use it.
    v.null = false;
    const char *end = text + len;
    switch (f.cls) {
    case ValueClass::Text:
        v.s.assign(text, len, arena);
        return true;
    case ValueClass::Bytes: {
        // fromRawData wraps the text without copying it. With its default options fromBase64 skips
        // characters outside its alphabet, so this case does not fail.
        const QByteArray decoded =
            QByteArray::fromBase64(QByteArray::fromRawData(text, qsizetype(len)));
        v.s.assign(decoded.constData(), size_t(decoded.size()), arena);
        return true;
    }
    case ValueClass::Integer: {
        // The accepted spellings are all upper case, all lower case, and 0 or 1; "True" is
        // refused. The length is checked first, so that strncmp compares whole words.
        if (f.type == ftBoolean) {
            if (len == 4 &&
                (std::strncmp(text, "TRUE", 4) == 0 || std::strncmp(text, "true", 4) == 0))
                v.i = 1;
            else if (len == 5 &&
                     (std::strncmp(text, "FALSE", 5) == 0 || std::strncmp(text, "false", 5) == 0))
                v.i = 0;
            else if (len == 1 && (*text == '0' || *text == '1'))
                v.i = *text - '0';
            else
                return false;
            return true;
        }
        if (parsePlainInteger(text, end, v.i))
            return true;
        // Takes what the quick way left, such as 19 digits. A number too large for the field's
        // integer is an error and is not cut to the limit, and the whole text must be used up.
        auto r = std::from_chars(text, end, v.i);
        return r.ec == std::errc() && r.ptr == end;
    }
    case ValueClass::Float: {
        if (parsePlainFloat(text, end, v.f))
            return true;
        // Takes exponents and longer numbers, and also the "inf" and "nan" that to_chars writes
        // for such values.
        auto r = std::from_chars(text, end, v.f);
        return r.ec == std::errc() && r.ptr == end;
    }
    case ValueClass::Decimal:
        // The scale is the same for each decimal field, whatever its DECIMALS says.
        return decimalFromText(std::string_view(text, len), v.i, kDecimalScale);
    case ValueClass::Date: {
        const char *p = text;
        // Reaching `end` matters: parseDate stops after the day and would let "20240131x" pass.
        return parseDate(p, v.i) && p == end;
    }
    case ValueClass::Time: {
        const char *p = text;
        return parseTime(p, v.i) && p == end;
    }
    case ValueClass::DateTime: {
        const char *p = text;
        // `ms` stays 0 when no time follows the date, which is how appendValue writes midnight.
        int64_t day, ms = 0;
        if (!parseDate(p, day))
            return false;
        if (*p == 'T' || *p == ' ') {
            ++p;
            if (!parseTime(p, ms))
                return false;
        }
        // Days before day 0 are negative while `ms` still counts forward from midnight, the split
        // that appendValue makes again when writing.
        v.i = day * kMsPerDay + ms;
        return p == end;
    }
    }
    return false;
}

// Sorts the attributes of PARAMS into typed parameters of the packet. A value's kind is judged by
// its text, as the packet does not state it: LCID="1040" becomes the Integer 1040,
// DEFAULT_ORDER="1 2" the list 1, 2, and anything not made of numbers stays text.
void readParams(const XmlFieldList::Element &params, DataPacket &packet)
{
    for (const auto &[name, value] : std::span(params.begin, params.end)) {
        PacketParam p;
        p.name = name;
        if (p.name == "AUTOINCVALUE") {
            // The counter has its own place in the packet and is left out of `params`, or
            // appendParams could write it twice. storesAutoInc records that the attribute was
            // there, whatever its number.
            packet.nextAutoInc = xmlAttributeInteger(value, INT64_MIN, INT64_MAX);
            packet.storesAutoInc = true;
            continue;
        }
        // Left out of `params`: readXmlPacket builds the changes from the rows and their RowState.
        if (p.name == "CHANGE_LOG")
            continue;
        // Numbers, or lists of numbers (DEFAULT_ORDER="1 2"), else text.
        std::vector<int64_t> numbers;
        const char *s = value.data(), *e = s + value.size();
        // An empty value is text, not an empty list.
        bool numeric = s != e;
        while (s < e && numeric) {
            int64_t n;
            auto r = std::from_chars(s, e, n);
            // from_chars fails at a character that starts no number and also on one too large for
            // 64 bits; either makes the whole value text.
            numeric = r.ec == std::errc();
            if (numeric)
                numbers.push_back(n);
            s = r.ptr;
            while (s < e && *s == ' ')
                ++s;
        }
        // These two are lists by meaning, so a single number stays a list of one:
        // DEFAULT_ORDER="1" gives the list 1, not the Integer 1.
        if (numeric && numbers.size() == 1 && p.name != "DEFAULT_ORDER" &&
            p.name != "PRIMARY_KEY") {
            p.kind = PacketParam::Integer;
            p.value = numbers[0];
        } else if (numeric) {
            p.kind = PacketParam::IntegerList;
            p.list = std::move(numbers);
        } else {
            p.kind = PacketParam::Text;
            p.text = value;
        }
        packet.params.push_back(std::move(p));
    }
}

// Reads <ROWDATA> ... </ROWDATA></DATAPACKET>: ROW elements with their
// attributes, entities decoded and white space normalised in place, as an
// XML parser does for attribute values. Anything else is a damaged packet.
class RowScanner
{
public:
    // `start` must be where "<ROWDATA" begins in `buffer`. The scanner keeps pointers into the
    // buffer and gives out views of it, so the buffer must stay alive and unchanged while either
    // is used.
    RowScanner(const QByteArray &buffer, qsizetype start, const QString &source)
        : fAt(buffer.constData() + start), fEnd(buffer.constData() + buffer.size()),
          fBegin(buffer.constData()), fSource(source)
    {
        expect("<ROWDATA");
        skipSpace();
        // An empty ROWDATA closed at once has no rows; the end of the packet is still checked, and
        // nextRow then answers false from its first call.
        if (take("/>")) {
            fDone = true;
            finish();
            return;
        }
        expect(">");
    }

    // Stops just behind "<ROW". The caller must then call nextAttribute until it answers false,
    // since that call passes the end of the row; the next nextRow expects to stand between rows.
    bool nextRow()
    {
        if (fDone)
            return false;
        skipSpace();
        if (take("</ROWDATA>")) {
            fDone = true;
            finish();
            return false;
        }
        expect("<ROW");
        // The name must end here, or a longer one such as "<ROWS" would pass for a row.
        if (fAt >= fEnd || !(isSpace(*fAt) || *fAt == '/' || *fAt == '>'))
            fail();
        fInRow = true;
        return true;
    }

    // `likely` is the field the next attribute most probably names (the next
    // one): when it is there, its characters are not looked at one by one and
    // `isLikely` says so.
    // Inlined into the loop over the rows, its one caller: a call for each
    // attribute was a tenth of a load's instructions.
    [[gnu::always_inline]] bool nextAttribute(std::string_view &name, std::string_view &value,
                                              const ReadField *likely, bool &isLikely)
    {
        // The row's end was already passed; further calls answer false until nextRow opens
        // another.
        if (!fInRow)
            return false;
        // Attributes are nearly always apart by one blank.
        if (fAt < fEnd && *fAt == ' ')
            ++fAt;
        skipSpace();
        // A row ends as "/>" or as ">" and "</ROW>" with at most white space between them, so text
        // or elements inside a row are damage.
        if (fAt < fEnd && (*fAt == '/' || *fAt == '>')) {
            if (take("/>")) {
                fInRow = false;
                return false;
            }
            ++fAt;
            skipSpace();
            expect("</ROW>");
            fInRow = false;
            return false;
        }
        // One table lookup per character: 1 ends a name, 2 ends a plain value.
        static const auto kinds = [] {
            // The kinds are bits, so a character can have both: '<' ends a name and a value and
            // has 3. The table is static and filled on the first call.
            std::array<uint8_t, 256> t{};
            for (unsigned char c : {' ', '\n', '\r', '\t', '=', '/', '>', '<'})
                t[c] |= 1;
            for (unsigned char c : {'&', '<', '\r', '\n', '\t', '"', '\''})
                t[c] |= 2;
            return t;
        }();
        const char *at = fAt;
        const char *start = at;
        // `likely` is null once the row has named the last field. startsWithName also checks the
        // character behind the name, so skipping the name's length lands on its end, as the loop
        // would.
        isLikely = likely && startsWithName(at, *likely, kinds);
        if (isLikely)
            at += likely->xmlName.size();
        else
            while (at < fEnd && !(kinds[uint8_t(*at)] & 1))
                ++at;
        if (at == start) {
            // fail() reports the position of fAt, so it is moved to the faulty character first.
            fAt = at;
            fail();
        }
        name = std::string_view(start, size_t(at - start));
        char quote;
        if (fEnd - at >= 2 && at[0] == '=' && (at[1] == '"' || at[1] == '\'')) {
            // name="value", as every writer puts it.
            quote = at[1];
            fAt = at + 2;
        } else {
            // The slower way allows white space around the '=', which XML permits.
            fAt = at;
            skipSpace();
            if (fAt >= fEnd || *fAt != '=')
                fail();
            ++fAt;
            skipSpace();
            if (fAt >= fEnd || (*fAt != '"' && *fAt != '\''))
                fail();
            quote = *fAt++;
        }
        at = plainRunEnd(fAt, kinds);
        // The run may stop at something else than the closing quote: an apostrophe within double
        // quotes, a '#', an entity. fAt still stands at the value's start, so the decoding below
        // begins there afresh.
        if (at < fEnd && *at == quote) {
            // Almost every value: nothing to decode, read it where it lies.
            value = std::string_view(fAt, size_t(at - fAt));
            fAt = at + 1;
            return true;
        }
        // A value with entities or line ends is decoded into a scratch text.
        fScratch.clear();
        // On failure fAt has been moved to the damaged place, which is the position the error
        // names.
        if (!appendXmlAttributeValue(fAt, fEnd, quote, fScratch))
            fail();
        // This view holds until the next value that needs decoding overwrites the scratch text;
        // the caller must use each value before asking for the next attribute.
        value = fScratch;
        return true;
    }

private:
    // Whether the attribute at `at` is named as `field`: its name, then a
    // character that ends a name.
    bool startsWithName(const char *at, const ReadField &field,
                        const std::array<uint8_t, 256> &kinds) const
    {
        const size_t n = field.xmlName.size();
        // Requires one character more than the name. Testing that it ends a name keeps the field
        // "CODE" from matching the attribute "CODE2", and refuses most other names before any
        // comparison.
        if (size_t(fEnd - at) <= n || !(kinds[uint8_t(at[n])] & 1))
            return false;
#if defined(__SSE2__)
        // The load takes 16 bytes whatever the name's length, so that many must be left in the
        // buffer; near its end the plain comparison takes over.
        if (n < field.head.size() && fEnd - at >= 16) {
            const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            const __m128i name =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(field.head.data()));
            const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(text, name)));
            // One bit for each byte of the name: with n = 4 it is 0xF, so that what follows the
            // name in the buffer is not compared with the zeros of `head`.
            const unsigned wanted = (1u << n) - 1;
            return (same & wanted) == wanted;
        }
#endif
        return sameName(std::string_view(at, n), field.xmlName);
    }

    static bool isSpace(char c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }

    // The first character from `at` on that may end a plain value: any that
    // kind 2 marks stops it. Sixteen at a time where the processor can, the
    // blocks stopping also at any control character and at '#', which the
    // decoding loop then takes as they are.
    const char *plainRunEnd(const char *at, const std::array<uint8_t, 256> &kinds) const
    {
#if defined(__SSE2__)
        while (fEnd - at >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            // '"', '#', '&' and '\'' are the bytes that OR 5 makes 0x27.
            __m128i hits =
                _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(5)), _mm_set1_epi8(0x27));
            // '<' is not among the bytes that the OR finds and needs a comparison of its own.
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('<')));
            // A byte equals its minimum with 0x1F when it is at most 0x1F. The minimum is
            // unsigned, so the bytes of multi-byte characters, 0x80 and above, are not taken for
            // control characters.
            const __m128i control = _mm_set1_epi8(0x1F);
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(block, control), block));
            // The lowest set bit is the first hit: a mask of 0x48 has bits 3 and 6, and gives at +
            // 3.
            if (const int mask = _mm_movemask_epi8(hits))
                return at + __builtin_ctz(unsigned(mask));
            at += 16;
        }
#endif
        // Handles the last bytes, fewer than 16, or all of them without SSE2. It returns fEnd when
        // nothing stops the run, which nextAttribute must test before it reads there.
        while (at < fEnd && !(kinds[uint8_t(*at)] & 2))
            ++at;
        return at;
    }
    void skipSpace()
    {
        while (fAt < fEnd && isSpace(*fAt))
            ++fAt;
    }
    // Moves on only when the whole text is there; otherwise fAt stays, so that callers can try one
    // form after another.
    bool take(const char *text)
    {
        const size_t n = std::strlen(text);
        if (size_t(fEnd - fAt) < n || std::memcmp(fAt, text, n) != 0)
            return false;
        fAt += n;
        return true;
    }
    void expect(const char *text)
    {
        if (!take(text))
            fail();
    }
    // Only white space may follow the closing tag, such as the line end that writeXmlPacket adds;
    // further bytes make the packet damaged.
    void finish()
    {
        skipSpace();
        expect("</DATAPACKET>");
        skipSpace();
        if (fAt != fEnd)
            fail();
    }
    // The position counts bytes in the UTF-8 buffer, which for a converted packet can differ from
    // the position in the file. raisePacketError must not return here.
    [[noreturn]] void fail() const
    {
        raisePacketError(fSource, QStringLiteral("righe non valide o incomplete alla posizione %1")
                                      .arg(qlonglong(fAt - fBegin)));
    }

    // The next character to read. It stays between fBegin and fEnd, which the subtractions from
    // fEnd rely on.
    const char *fAt;
    const char *fEnd;
    const char *fBegin;
    // Cleared and filled again for each decoded value, so its memory is reused from row to row.
    std::string fScratch;
    QString fSource;
    // fDone is set when ROWDATA has ended; fInRow holds from "<ROW" until nextAttribute passes the
    // row's end.
    bool fDone = false;
    bool fInRow = false;
};

} // namespace

namespace
{

// The texts are copied into the list because the document they lie in ends with parsedFieldList. A
// null node, such as a missing PARAMS, has no attributes and adds nothing.
void addAttributes(const pugi::xml_node &node, XmlFieldList &list)
{
    for (const pugi::xml_attribute &a : node.attributes())
        list.attributes.push_back({list.keep(a.name()), list.keep(a.value())});
}

// The field list of a packet that the scanner does not take, read by the
// XML parser; a damaged one raises the packet error with the parser's reason.
XmlFieldList parsedFieldList(const QByteArray &buffer, qsizetype rowData, const QString &sourceName)
{
    // Cutting the packet before its rows and closing the root again gives the parser a complete
    // small document. Without ROWDATA the whole buffer is parsed, so that damage gets the parser's
    // reason before the missing part is reported.
    QByteArray head = rowData < 0 ? buffer : buffer.left(rowData) + "</DATAPACKET>";
    pugi::xml_document doc;
    // These options make the attribute values come out as the scanner gives them: entities
    // decoded, tabs and line ends as blanks.
    const unsigned options = pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
    // The parser works within the bytes of `head` and the document points into them. The non-const
    // data() gives `head` its own copy first, so `buffer` stays as it is for the row scanner.
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(head.data(), size_t(head.size()), options, pugi::encoding_utf8);
    if (!parsed)
        raisePacketError(sourceName, QStringLiteral("XML non valido alla posizione %1: %2")
                                         .arg(qlonglong(parsed.offset))
                                         .arg(xmlParseReason(parsed.status)));
    const pugi::xml_node root = doc.child("DATAPACKET");
    const pugi::xml_node metadata = root.child("METADATA");
    // A child of a null node is null again, so one test after both steps is enough. It also
    // refuses a missing ROWDATA, so readXmlPacket can count on a valid position once this function
    // returns.
    if (!root || !metadata || rowData < 0)
        raisePacketError(sourceName, QStringLiteral("manca DATAPACKET/METADATA/ROWDATA"));
    XmlFieldList list;
    // Takes the direct children only; the FIELD elements of a nested field are not gone into.
    for (const pugi::xml_node &node : metadata.child("FIELDS").children("FIELD")) {
        addAttributes(node, list);
        // Two fields with 3 and 4 attributes give the ends 3 and 7, and the PARAMS begin at 7.
        list.fieldEnds.push_back(list.attributes.size());
    }
    list.paramsBegin = list.attributes.size();
    addAttributes(metadata.child("PARAMS"), list);
    return list;
}

} // namespace

// Brings the packet to UTF-8, reads the field list, then the rows in one pass, and raises a packet
// error at the first thing it cannot accept. `buffer` must live to the end: the list and the
// scanner both point into it.
DataPacket readXmlPacket(const QByteArray &bytes, const QString &sourceName)
{
    QByteArray buffer = bytes;
    const std::string encoding = declaredEncoding(bytes);
    pugi::xml_encoding xmlEncoding = pugi::encoding_utf8;
    // 0xFF or 0xFE as the first byte begins a UTF-16 byte order mark. The search at position 0 is
    // a prefix test, so "utf-16le" counts too.
    if (encoding.rfind("utf-16", 0) == 0 ||
        (bytes.size() >= 2 && (uint8_t(bytes[0]) == 0xFF || uint8_t(bytes[0]) == 0xFE))) {
        xmlEncoding = pugi::encoding_auto;
    } else if (encoding == "windows-1252" || encoding == "iso-8859-1" || encoding == "latin1" ||
               encoding == "cp1252" ||
               (encoding.empty() && !isValidUtf8(bytes.constData(), size_t(bytes.size())))) {
        // The Windows program writes packets without a declaration in its
        // ANSI code page.
        const std::string utf8 =
            base::cp1252ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
        buffer = QByteArray(utf8.data(), qsizetype(utf8.size()));
    }
    if (xmlEncoding != pugi::encoding_utf8) {
        // Other encodings are rare: let the parser convert the whole file.
        pugi::xml_document whole;
        if (!whole.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default,
                               xmlEncoding))
            raisePacketError(sourceName, QStringLiteral("XML non valido"));
        std::ostringstream utf8;
        // Saved without indentation and as UTF-8, the text can go through the same two scanners as
        // any other packet.
        whole.save(utf8, "", pugi::format_raw, pugi::encoding_utf8);
        buffer = QByteArray::fromStdString(utf8.str());
    }
    // The field list is read by a scanner of its own when it has the form
    // every writer gives it, else by the XML parser, which names what is
    // wrong in a damaged one; the rows, which are almost all of the file, by
    // the scanner below, in one pass.
    const qsizetype rowData = buffer.indexOf("<ROWDATA");
    XmlFieldList list;
    // Without ROWDATA the scanner is not tried, as there is no end to give it. After a false
    // answer the list is replaced as a whole, so nothing half read remains.
    if (rowData < 0 || !scanXmlFieldList(buffer.constData(), buffer.constData() + rowData, list))
        list = parsedFieldList(buffer, rowData, sourceName);

    DataPacket packet;
    // Grows together with packet.fields, one entry each, so an index found here is valid there.
    std::vector<ReadField> fields;
    for (size_t f = 0; f < list.fieldCount(); ++f) {
        const XmlFieldList::Element attributes = list.field(f);
        // An attribute that is not there reads as an empty text; where the difference matters, as
        // for WIDTH, `attributes.find` is asked directly.
        auto text = [&attributes](std::string_view name) {
            const std::string_view *value = attributes.find(name);
            return value ? *value : std::string_view();
        };
        auto number = [&text](std::string_view name) {
            return int(xmlAttributeInteger(text(name), INT_MIN, INT_MAX));
        };
        TFieldDef def;
        // attrname is the name in the rows, made fit for XML ("State_Prov");
        // fieldname, when present, is the field's real name ("State/Prov").
        const std::string_view name = text("attrname");
        if (name.empty())
            raisePacketError(sourceName, QStringLiteral("campo senza nome"));
        const std::string_view realName = text("fieldname");
        const std::string_view shownName = realName.empty() ? name : realName;
        def.Name = QString::fromUtf8(shownName.data(), qsizetype(shownName.size()));
        const std::string_view typeName = text("fieldtype");
        def.FromPacket = true;
        def.PacketSubtype = std::string(text("SUBTYPE"));
        // Type name and subtype decide together, so the subtype is filled in first.
        def.DataType = fieldTypeFromPacket(typeName, def.PacketSubtype);
        if (def.DataType == ftUnknown)
            raisePacketError(
                sourceName,
                QStringLiteral("tipo di campo '%1' non gestito per '%2'")
                    .arg(QString::fromUtf8(typeName.data(), qsizetype(typeName.size())), def.Name));
        const int width = number("WIDTH");
        // Left at its default when the packet gives no WIDTH, so that a missing width is not
        // mistaken for a given one.
        if (attributes.find("WIDTH"))
            def.PacketWidth = width;
        // A wide string's WIDTH counts bytes, two for each character: 40 gives a Size of 20, which
        // appendFieldType doubles again when writing.
        if (def.DataType == ftString)
            def.Size = width;
        else if (def.DataType == ftWideString)
            def.Size = width / 2;
        else if (def.DataType == ftBCD) {
            // More decimals than kDecimalScale could not be held by the stored value. A missing or
            // zero WIDTH means a precision of 32, the figure the writer uses too.
            def.Size = std::clamp(number("DECIMALS"), 0, kDecimalScale);
            def.Precision = width > 0 ? width : 32;
        }
        def.Required = xmlAttributeFlag(text("required"));
        // Packets mark an auto-increment field read-only as part of its type, as appendFieldType
        // does; taking that for the field's own setting would confuse the two.
        def.ReadOnly = def.DataType != ftAutoInc && xmlAttributeFlag(text("readonly"));
        def.Hidden = xmlAttributeFlag(text("hidden"));
        // The rows use attrname, so that is the name to look for, even when fieldname gives the
        // field another one.
        fields.emplace_back(def.DataType, std::string(name));
        packet.fields.push_back(std::move(def));
    }
    if (fields.empty())
        raisePacketError(sourceName, QStringLiteral("nessun campo"));
    readParams(list.params(), packet);

    // `rowData` is not negative here: either the scanner took the list, or parsedFieldList would
    // have raised an error.
    RowScanner scanner(buffer, rowData, sourceName);
    ChangeLogReader log(packet);
    // Used again for each row and filled only for a modified one; for other rows it still holds
    // what an earlier row left.
    std::vector<bool> given(fields.size());
    int rowNumber = 0;
    std::string_view name, value;
    while (scanner.nextRow()) {
        ++rowNumber;
        // New for each row because the log takes the old one over by move; its values start as
        // null.
        std::vector<FieldValue> values(fields.size());
        unsigned state = 0;
        // The field after the last one matched. With fields A, B, C, D and a row of A and D: A
        // matches at 0, then D is not B, is searched from C on and found at 3; `expected` becomes
        // 4 and the next call has no likely field.
        size_t expected = 0;
        bool isLikely;
        while (scanner.nextAttribute(
            name, value, expected < fields.size() ? &fields[expected] : nullptr, isLikely)) {
            size_t k = expected;
            if (!isLikely) {
                // A row leaves its null fields out: the name is most often
                // a field further on; else the row state, else an earlier
                // field (a writer that keeps no order) or none.
                k = fieldNamed(fields, expected + 1, fields.size(), name);
                if (k == fields.size()) {
                    if (name == "RowState") {
                        // strtoul needs a terminated text, which a view into the buffer is not,
                        // hence the copy. A text without a number gives state 0.
                        state = unsigned(std::strtoul(std::string(value).c_str(), nullptr, 10));
                        continue;
                    }
                    // Keeps the range within the fields when `expected` already stands past the
                    // last one. An attribute that names no field is passed over without an error.
                    const size_t before = std::min(expected + 1, fields.size());
                    k = fieldNamed(fields, 0, before, name);
                    if (k == before)
                        continue;
                }
            }
            expected = k + 1;
            // The character parseValue needs behind the text is there in both cases: the closing
            // quote in the buffer, or the zero that ends the scratch string. The error quotes at
            // most 40 bytes of the value.
            if (!parseValue(fields[k], value.data(), value.size(), values[k], packet.arena.get()))
                raisePacketError(
                    sourceName,
                    QStringLiteral("valore '%1' non valido nel campo '%2' della riga %3")
                        .arg(QString::fromUtf8(value.data(),
                                               qsizetype(std::min<size_t>(value.size(), 40))),
                             packet.fields[k].Name)
                        .arg(rowNumber));
        }
        // Only the change log asks which fields a row carried: those it
        // left out are still null.
        if (state & rsModified)
            for (size_t k = 0; k < fields.size(); ++k)
                given[k] = !values[k].null;
        log.add(state, std::move(values), given);
    }
    log.finish();
    return packet;
}

namespace
{

// Escapes both kinds of quote, so the result fits an attribute whichever one encloses it. Bytes
// from 0x80 up pass as they are, being UTF-8 already.
void appendEscaped(std::string &out, const char *p, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        const unsigned char c = uint8_t(p[k]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // A reader turns a raw tab or line end in an attribute into a blank; written as a
            // number, such as "&#10;" for a line end, it comes back unchanged.
            if (c < 0x20) {
                out += "&#";
                out += std::to_string(c);
                out += ';';
            } else {
                out += char(c);
            }
        }
    }
}

void appendEscaped(std::string &out, std::string_view s)
{
    appendEscaped(out, s.data(), s.size());
}

// Field names become XML names: characters that a name cannot hold are
// written as '_', as the platform does ("State/Prov" is "State_Prov").
std::string xmlName(const QString &name)
{
    std::string s = name.toStdString();
    for (size_t k = 0; k < s.size(); ++k) {
        const unsigned char c = uint8_t(s[k]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Digits, '-' and '.' may stand in a name but not begin it: "2nd" becomes "_nd", while
        // "A2" stays. Two names can become equal this way, which writeXmlPacket settles.
        if (!(letter || (k > 0 && other)))
            s[k] = '_';
    }
    return s;
}

void appendNumber(std::string &out, int64_t v)
{
    // The longest 64-bit number has 20 characters with its sign, so to_chars cannot run out of
    // room and its error is not checked.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Fills from the right with leading zeros: 7 with width 2 gives "07". `v` must not be negative and
// `width` at most 8; digits beyond the width are dropped.
void appendDigits(std::string &out, int v, int width)
{
    char buf[8];
    for (int k = width - 1; k >= 0; --k, v /= 10)
        buf[k] = char('0' + v % 10);
    out.append(buf, size_t(width));
}

// Writes the form without dashes, "20240131", which parseDate reads as well.
void appendDate(std::string &out, int64_t day)
{
    int y, m, d;
    dayToCivil(day, y, m, d);
    appendDigits(out, y, 4);
    appendDigits(out, m, 2);
    appendDigits(out, d, 2);
}

// `ms` must lie within one day. 30615250 gives "08:30:15250": the milliseconds follow the seconds
// without a point, as parseTime expects them.
void appendTime(std::string &out, int64_t ms)
{
    appendDigits(out, int(ms / 3600000), 2);
    out += ':';
    appendDigits(out, int(ms / 60000 % 60), 2);
    out += ':';
    appendDigits(out, int(ms / 1000 % 60), 2);
    appendDigits(out, int(ms % 1000), 3);
}

// Writes the form that parseValue reads back, without the quotes. Nulls do not get here:
// writeXmlPacket leaves them out.
void appendValue(std::string &out, const TFieldDef &def, const FieldValue &v)
{
    switch (valueClassOf(def.DataType)) {
    case ValueClass::Integer:
        if (def.DataType == ftBoolean)
            out += v.i ? "TRUE" : "FALSE";
        else
            appendNumber(out, v.i);
        break;
    case ValueClass::Float: {
        char buf[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, with a point whatever the locale; 32 characters are enough for that.
        auto r = std::to_chars(buf, buf + sizeof buf, v.f);
        out.append(buf, r.ptr);
        break;
    }
    case ValueClass::Decimal:
        out += decimalToText(v.i, 0, '.');
        break;
    case ValueClass::Date:
        appendDate(out, v.i);
        break;
    case ValueClass::Time:
        appendTime(out, v.i);
        break;
    case ValueClass::DateTime: {
        // The day is rounded down also before day 0, where plain division would round towards it.
        // For -1 the day is -((1 + kMsPerDay - 1) / kMsPerDay) = -1 and `ms` is kMsPerDay - 1, the
        // last millisecond of that day.
        const int64_t day = v.i >= 0 ? v.i / kMsPerDay : -((-v.i + kMsPerDay - 1) / kMsPerDay);
        const int64_t ms = v.i - day * kMsPerDay;
        appendDate(out, day);
        // Midnight is written as the bare date, which is read back with a time of 0.
        if (ms != 0) {
            out += 'T';
            appendTime(out, ms);
        }
        break;
    }
    case ValueClass::Text:
        appendEscaped(out, v.s);
        break;
    case ValueClass::Bytes: {
        const QByteArray b64 =
            QByteArray::fromRawData(v.s.data(), qsizetype(v.s.size())).toBase64();
        // Base64 has no character that needs escaping in an attribute.
        out.append(b64.constData(), size_t(b64.size()));
        break;
    }
    }
}

// Writes the attributes that describe the type, starting without a blank, which the caller has put
// there. For an auto-increment field readonly belongs to the type; the caller leaves its own out
// then, as XML forbids the same attribute twice.
void appendFieldType(std::string &out, const TFieldDef &def)
{
    const PacketFieldType t = packetFieldType(def, -1);
    out += "fieldtype=\"";
    out += t.name;
    out += '"';
    if (def.DataType == ftAutoInc)
        out += " readonly=\"true\"";
    if (!t.subtype.empty()) {
        out += " SUBTYPE=\"";
        appendEscaped(out, t.subtype);
        out += '"';
    }
    auto attribute = [&out](const char *name, int64_t value) {
        out += ' ';
        out += name;
        out += "=\"";
        appendNumber(out, value);
        out += '"';
    };
    // A string of no size is given a WIDTH of at least one character. A negative blobWidth means
    // that the type has no WIDTH to write.
    if (def.DataType == ftString)
        attribute("WIDTH", std::max(def.Size, 1));
    else if (def.DataType == ftWideString)
        attribute("WIDTH", 2 * std::max(def.Size, 1));
    else if (def.DataType == ftBCD) {
        attribute("DECIMALS", def.Size);
        attribute("WIDTH", def.Precision > 0 ? def.Precision : 32);
    } else if (t.blobWidth >= 0)
        attribute("WIDTH", t.blobWidth);
}

// Writes the stored parameters in their order, then the two that have rules of their own: the
// auto-increment counter, and a default LCID when the parameters hold none. `source.params` may be
// null.
void appendParams(std::string &out, const PacketSource &source)
{
    out += "<PARAMS";
    bool lcid = false;
    if (source.params)
        for (const PacketParam &p : *source.params) {
            out += ' ';
            out += p.name;
            out += "=\"";
            lcid = lcid || p.name == "LCID";
            switch (p.kind) {
            case PacketParam::Integer:
                appendNumber(out, p.value);
                break;
            case PacketParam::IntegerList:
                // Numbers one blank apart, the form that readParams takes for a list.
                for (size_t k = 0; k < p.list.size(); ++k) {
                    if (k)
                        out += ' ';
                    appendNumber(out, p.list[k]);
                }
                break;
            case PacketParam::Text:
                appendEscaped(out, p.text);
                break;
            }
            out += '"';
        }
    if (writesAutoIncValue(source)) {
        out += " AUTOINCVALUE=\"";
        appendNumber(out, source.nextAutoInc);
        out += '"';
    }
    if (!lcid)
        out += " LCID=\"1040\"";
    out += "/>";
}

} // namespace

// Writes the whole packet as one line after the declaration. The fields, `names` and the values of
// each row share one index, so each row must hold a value for every field.
QByteArray writeXmlPacket(const PacketSource &source)
{
    const std::vector<TFieldDef> &fields = *source.fields;
    // Each field's attribute in the rows, unique even where two names differ
    // only in characters that XML names cannot hold ("A/B" and "A_B").
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    for (const TFieldDef &f : fields) {
        const std::string base = xmlName(f.Name);
        std::string unique = base;
        // Inserting both tests and reserves the name. With "A/B" and "A_B", the first takes "A_B";
        // the second finds it taken and becomes "A_B_2".
        for (int n = 2; !taken.insert(unique).second; ++n)
            unique = base + '_' + std::to_string(n);
        // Kept with the blank before and the opening quote behind, so that the loop over the rows
        // appends one ready text for each value.
        names.push_back(' ' + unique + "=\"");
    }
    std::string out;
    // A rough guess of 16 bytes for each value, to spare most of the copying while the text grows;
    // a wrong guess does no harm.
    out.reserve(256 + source.rows.size() * fields.size() * 16);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (size_t k = 0; k < fields.size(); ++k) {
        // Takes off the blank in front and the two characters behind: of the six characters around
        // A_B, three remain.
        const std::string_view attrName = std::string_view(names[k]).substr(1, names[k].size() - 3);
        out += "<FIELD attrname=\"";
        out += attrName;
        out += '"';
        const std::string realName = fields[k].Name.toStdString();
        // The real name is added only when it differs from the name in the rows; the reader falls
        // back to attrname without it.
        if (realName != attrName) {
            out += " fieldname=\"";
            appendEscaped(out, realName);
            out += '"';
        }
        out += ' ';
        appendFieldType(out, fields[k]);
        if (fields[k].Required)
            out += " required=\"true\"";
        if (fields[k].ReadOnly && fields[k].DataType != ftAutoInc)
            out += " readonly=\"true\"";
        if (fields[k].Hidden)
            out += " hidden=\"true\"";
        out += "/>";
    }
    out += "</FIELDS>";
    appendParams(out, source);
    out += "</METADATA><ROWDATA>";
    for (const FieldValue *row : source.rows) {
        out += "<ROW";
        for (size_t k = 0; k < fields.size(); ++k) {
            // Leaving the attribute out is what marks a null; an empty text is written as an empty
            // attribute and so stays different from it.
            if (row[k].null)
                continue;
            out += names[k];
            appendValue(out, fields[k], row[k]);
            out += '"';
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace data
