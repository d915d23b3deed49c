#pragma once
// The field list of an XML data packet (METADATA: the FIELD elements and the
// PARAMS) as name and value pairs, and the decoding of attribute values.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data
{

// The attributes of the FIELD elements and of the PARAMS, in the order
// written, entities decoded and white space made blanks as an XML parser
// gives them. The texts lie in the packet where nothing was decoded, else in
// `decoded`: the packet's bytes must outlive the list.
struct XmlFieldList {
    struct Attribute {
        std::string_view name, value;
    };
    // The attributes of one element.
    struct Element {
        const Attribute *begin = nullptr, *end = nullptr;
        // The first one called `name`, or null.
        const std::string_view *find(std::string_view name) const;
    };
    std::vector<Attribute> attributes;
    std::vector<size_t> fieldEnds; // field k: [fieldEnds[k - 1], fieldEnds[k])
    size_t paramsBegin = 0;        // the PARAMS: from here to the end
    std::vector<std::unique_ptr<std::string>> decoded;

    size_t fieldCount() const { return fieldEnds.size(); }
    Element field(size_t k) const;
    Element params() const;
    // Keeps `text` in `decoded`, for an attribute that does not lie in the packet.
    std::string_view keep(std::string text);
};

// Reads [begin, end), the packet up to its ROWDATA, when it has the form
// every writer gives it: an optional declaration, DATAPACKET, METADATA with
// FIELDS of empty FIELD elements and an optional empty PARAMS. False for
// anything else (comments, nested fields, damage), which an XML parser reads
// and, where the packet is damaged, explains.
bool scanXmlFieldList(const char *begin, const char *end, XmlFieldList &list);

// Decodes the attribute value from `at` to its closing `quote` into `out`:
// entities decoded, a line end or a tab one blank, as an XML parser gives
// it; `at` ends past the quote, or where the value is damaged (a '<', an
// entity XML does not know, no closing quote) and the answer is false.
bool appendXmlAttributeValue(const char *&at, const char *end, char quote, std::string &out);

// The numbers and flags of attribute values as an XML parser's accessors
// read them: leading blanks and a sign, decimal or "0x" hexadecimal digits up
// to the first other character, the limits when too large; a flag is true
// when it starts with 1, t or y.
int64_t xmlAttributeInteger(std::string_view text, int64_t lowest, int64_t highest);
bool xmlAttributeFlag(std::string_view text);

} // namespace data
