// A scanner for the field list of XML data packets: on a small packet,
// building a document for it cost as much as reading the rows.

#include "platform/data/xml_field_list.h"

#include "base/codepages.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace data
{

// Names match by exact case, and the first of two equal names wins. The pointer leads into the
// list's attributes, so it lasts as long as they stay in place; nullptr means absent, which
// differs from an empty value.
const std::string_view *XmlFieldList::Element::find(std::string_view name) const
{
    for (const Attribute *a = begin; a != end; ++a)
        if (a->name == name)
            return &a->value;
    return nullptr;
}

// The attributes of all fields lie in one array, and fieldEnds holds where each field stops.
// Fields with 3 and 2 attributes give ends 3 and 5, so field 1 covers 3 up to 5. k must be below
// the number of fields.
XmlFieldList::Element XmlFieldList::field(size_t k) const
{
    return {attributes.data() + (k ? fieldEnds[k - 1] : 0), attributes.data() + fieldEnds[k]};
}

// PARAMS is read last, so its attributes run to the end of the array. Without any, the range is
// empty.
XmlFieldList::Element XmlFieldList::params() const
{
    return {attributes.data() + paramsBegin, attributes.data() + attributes.size()};
}

// Each text gets its own allocation, so the views handed out stay valid when the vector grows or
// the list is moved. Strings stored in the vector itself could move their characters.
std::string_view XmlFieldList::keep(std::string text)
{
    decoded.push_back(std::make_unique<std::string>(std::move(text)));
    return *decoded.back();
}

namespace
{

// Decodes the entity at `at` ("&amp;", "&#233;", "&#xE8;") into `out` as
// UTF-8 and moves past it; false when there is none that XML knows.
bool appendXmlEntity(const char *&at, const char *end, std::string &out)
{
    // The semicolon is looked for within 12 bytes, enough for the longest code point,
    // "&#x10FFFF;", so a stray ampersand does not search the rest of the packet.
    const char *semi = static_cast<const char *>(
        std::memchr(at, ';', size_t(std::min<std::ptrdiff_t>(end - at, 12))));
    if (!semi)
        return false;
    const std::string_view entity(at + 1, size_t(semi - at - 1));
    static const std::pair<const char *, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &[n, c] : named)
        if (entity == n) {
            out += c;
            at = semi + 1;
            return true;
        }
    if (entity.size() < 2 || entity[0] != '#')
        return false;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const char *digits = entity.data() + (hex ? 2 : 1);
    const char *last = entity.data() + entity.size();
    uint32_t code = 0;
    auto r = std::from_chars(digits, last, code, hex ? 16 : 10);
    // The digits must fill the entity up to the semicolon, which refuses "&#12a;". For "&#xE8;"
    // the code is 232, written as the two bytes C3 A8.
    if (r.ec != std::errc() || r.ptr != last || digits == last || code > 0x10FFFF)
        return false;
    base::appendUtf8(out, char32_t(code));
    at = semi + 1;
    return true;
}

} // namespace

// Starts just after the opening quote and leaves `at` just past the closing one. Text is added to
// what `out` already holds. On false, `at` and `out` may have advanced part of the way, so the
// caller has to give up on both.
bool appendXmlAttributeValue(const char *&at, const char *end, char quote, std::string &out)
{
    for (;;) {
        if (at >= end || *at == '<')
            return false;
        const char c = *at;
        if (c == quote) {
            ++at;
            return true;
        }
        if (c == '&') {
            // A decoded character is added as it is, so "&#10;" stays a line feed while a line end
            // typed in the value turns into a blank.
            if (!appendXmlEntity(at, end, out))
                return false;
        } else if (c == '\r') {
            // A line end in a value is one blank; CR LF counts once.
            out += ' ';
            ++at;
            if (at < end && *at == '\n')
                ++at;
        } else {
            out += (c == '\n' || c == '\t') ? ' ' : c;
            ++at;
        }
    }
}

// Reads a leading integer, decimal or 0x hex, and ignores what follows it: "12.5" gives 12, and
// text without digits gives 0. Values out of range are held at the nearer limit. Both limits must
// lie at least as far from zero as the largest digit, 9 or 15 in hex, because limit - digit is
// unsigned.
int64_t xmlAttributeInteger(std::string_view text, int64_t lowest, int64_t highest)
{
    size_t k = 0;
    while (k < text.size() &&
           (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n'))
        ++k;
    const bool negative = k < text.size() && text[k] == '-';
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        ++k;
    const bool hex = k + 1 < text.size() && text[k] == '0' && (text[k + 1] | ' ') == 'x';
    if (hex)
        k += 2;
    // The magnitude is built unsigned and signed at the end, so the lowest int64_t can be reached.
    const uint64_t limit = negative ? uint64_t(0) - uint64_t(lowest) : uint64_t(highest);
    uint64_t value = 0;
    bool over = false;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
            digit = unsigned((c | ' ') - 'a' + 10);
        else
            break;
        const unsigned base = hex ? 16 : 10;
        // Tests before multiplying. With a highest of 127, "200" has value 20 at its last digit,
        // above 127 / 10 = 12, so the result is 127. Once set, the flag holds whatever digits
        // follow.
        if (value > (limit - digit) / base)
            over = true;
        else
            value = value * base + digit;
    }
    if (over)
        return negative ? lowest : highest;
    return negative ? int64_t(uint64_t(0) - value) : int64_t(value);
}

// Judged by the first character alone, so "TRUE", "yes" and "1" are true. Empty text and a leading
// blank give false.
bool xmlAttributeFlag(std::string_view text)
{
    return !text.empty() &&
           (text[0] == '1' || text[0] == 't' || text[0] == 'T' || text[0] == 'y' || text[0] == 'Y');
}

namespace
{

// Walks the plain form of the field list; every method answers false at
// the first thing it does not expect.
class FieldListScanner
{
public:
    FieldListScanner(const char *begin, const char *end) : fAt(begin), fEnd(end) {}

    // The input must end after </METADATA>, blanks aside, so the caller passes the packet without
    // its rows. On false, the list may be partly filled.
    bool read(XmlFieldList &list)
    {
        if (!declaration())
            return false;
        skipSpace();
        // A self-closed DATAPACKET has no metadata inside, so it is refused.
        if (!openTag("DATAPACKET", list) || fClosed)
            return false;
        // The first field is taken to start at index 0, so the packet's attributes must be gone
        // before any FIELD is read.
        list.attributes.clear(); // its own attributes are not wanted
        skipSpace();
        if (!take("<METADATA>"))
            return false;
        skipSpace();
        if (take("<FIELDS/>")) {
        } else {
            if (!take("<FIELDS>"))
                return false;
            for (;;) {
                skipSpace();
                if (take("</FIELDS>"))
                    break;
                // A FIELD must close itself. One with elements nested inside ends the scan with
                // false.
                if (!openTag("FIELD", list) || !fClosed)
                    return false;
                list.fieldEnds.push_back(list.attributes.size());
            }
        }
        skipSpace();
        // Set even when there is no PARAMS element, so that params() then gives an empty range.
        list.paramsBegin = list.attributes.size();
        if (startsWith("<PARAMS") && (!openTag("PARAMS", list) || !fClosed))
            return false;
        skipSpace();
        if (!take("</METADATA>"))
            return false;
        skipSpace();
        return fAt == fEnd;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool nameStart(char c)
    {
        // Bytes from 0x80 up are accepted without decoding, so names may hold any non-ASCII
        // character.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
               uint8_t(c) >= 0x80;
    }
    static bool nameChar(char c)
    {
        return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    void skipSpace()
    {
        while (fAt < fEnd && isSpace(*fAt))
            ++fAt;
    }
    bool startsWith(std::string_view text) const
    {
        // The length is compared first, so memcmp does not read past the end.
        return size_t(fEnd - fAt) >= text.size() && std::memcmp(fAt, text.data(), text.size()) == 0;
    }
    // Moves on only when the text matches, so a failed attempt leaves the position for the next
    // one.
    bool take(std::string_view text)
    {
        if (!startsWith(text))
            return false;
        fAt += text.size();
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, with nothing
    // in it but its attributes.
    bool declaration()
    {
        skipSpace();
        // The declaration is optional: without it the scan goes on from the same place.
        if (!take("<?xml"))
            return true;
        XmlFieldList ignored;
        if (!attributes(ignored))
            return false;
        return take("?>");
    }

    // <name attributes> or <name attributes/>; fClosed tells which.
    bool openTag(std::string_view name, XmlFieldList &out)
    {
        // The character after the name must end it, otherwise "FIELD" would also match the start
        // of "<FIELDS>".
        if (!take("<") || !take(name) || fAt >= fEnd ||
            !(isSpace(*fAt) || *fAt == '/' || *fAt == '>'))
            return false;
        if (!attributes(out))
            return false;
        fClosed = take("/>");
        return fClosed || take(">");
    }

    // Reads up to the first character that cannot start a name and leaves that for the caller to
    // check, since a tag and the declaration end differently.
    bool attributes(XmlFieldList &out)
    {
        for (;;) {
            const char *before = fAt;
            skipSpace();
            if (fAt >= fEnd)
                return false;
            if (!nameStart(*fAt))
                return true;
            if (fAt == before)
                return false; // attributes are apart by blanks
            const char *start = fAt;
            while (fAt < fEnd && nameChar(*fAt))
                ++fAt;
            const std::string_view name(start, size_t(fAt - start));
            skipSpace();
            if (!take("="))
                return false;
            skipSpace();
            if (fAt >= fEnd || (*fAt != '"' && *fAt != '\''))
                return false;
            const char quote = *fAt++;
            // Most values hold nothing to decode: taken where they lie.
            const char *plain = fAt;
            // Control characters stop the quick path too, because tabs and line ends have to
            // become blanks.
            while (plain < fEnd && *plain != quote && *plain != '&' && *plain != '<' &&
                   uint8_t(*plain) >= 0x20)
                ++plain;
            if (plain < fEnd && *plain == quote) {
                // Name and value point into the input, so the input must outlive the list.
                out.attributes.push_back({name, std::string_view(fAt, size_t(plain - fAt))});
                fAt = plain + 1;
                continue;
            }
            // Keeps the plain part already passed and decodes from there: for "a&amp;b" it starts
            // with "a" and the call below adds "&b". A '<' or a missing quote fails in that call.
            std::string value(fAt, size_t(plain - fAt));
            fAt = plain;
            if (!appendXmlAttributeValue(fAt, fEnd, quote, value))
                return false;
            out.attributes.push_back({name, out.keep(std::move(value))});
        }
    }

    const char *fAt;
    const char *fEnd;
    bool fClosed = false;
};

} // namespace

// Scans into a list of its own and moves it over on success, so on false the caller's list is
// unchanged. False means that the input departs from the plain form expected here, which
// well-formed XML may do as well.
bool scanXmlFieldList(const char *begin, const char *end, XmlFieldList &list)
{
    XmlFieldList read;
    if (!FieldListScanner(begin, end).read(read))
        return false;
    list = std::move(read);
    return true;
}

} // namespace data
