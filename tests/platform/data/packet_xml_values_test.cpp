// XML packets read as an XML parser reads them, checked against pugixml on
// the same documents: the attribute values of the rows as other writers put
// them (literal tabs and line ends, entities, either quote, long runs), and
// the field list of every sample the Windows program made.

#include "base/database_error.h"
#include "platform/data/client_dataset.h"
#include "platform/data/xml_field_list.h"

#include "../../support/samples.h"

#include <climits>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{

// Attribute text goes in raw, quotes included, so a case can choose its quote or leave it out. N
// counts from 1 in list order, a literal tab stands between N and TESTO, and rows end in CR LF, so
// the whitespace between attributes and rows varies too.
QByteArray packetWithValues(const std::vector<QByteArray> &attributes)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\">"
                     "<METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"TESTO\" fieldtype=\"string\" WIDTH=\"250\"/></FIELDS>"
                     "<PARAMS/></METADATA><ROWDATA>\r\n";
    int n = 0;
    for (const QByteArray &attribute : attributes)
        xml += "<ROW N=\"" + QByteArray::number(++n) + "\"\tTESTO=" + attribute + "/>\r\n";
    return xml + "</ROWDATA></DATAPACKET>\r\n";
}

// The same bytes go to pugixml and to TClientDataSet, and the two readings are compared row by
// row. The expected texts come from the parser, so a new case needs just its raw attribute.
TEST(XmlPacketValues, TextsReadAsAnXmlParserReadsThem)
{
    // Literal white space and character references must come out differently. The fourth text
    // reads "tab here and line end and newline and carriage", with CR LF giving one space, while
    // &#9; and &#13;&#10; in the sixth stay a real tab and line end. The long texts put an entity
    // after a run of plain characters, or at the very end.
    const std::vector<QByteArray> attributes = {
        "\"plain\"",
        "'single quoted with \"double\" inside'",
        "\"double quoted with 'single' inside\"",
        "\"tab\there and line\r\nend and\nnewline and\rcarriage\"",
        "\"entities &amp; &lt;tag&gt; &quot;q&quot; &apos;a&apos;\"",
        "\"numeric &#233; &#xE8; &#x20AC; &#9;tab &#13;&#10;crlf\"",
        "\"hash # and number #12 kept as they are\"",
        "\"Citt\xc3\xa0 di Sant\xe2\x80\x99"
        "Angelo, via dei Mille 12/B, interno 4, scala C\"",
        "\"a long run of plain text well past sixteen bytes, then one &amp; more\"",
        "\"ends on an entity past sixteen bytes &amp;\"",
        "\"\"",
    };
    const QByteArray xml = packetWithValues(attributes);

    pugi::xml_document peer;
    // parse_wconv_attribute turns literal tabs and line ends in attribute values into spaces, as
    // XML's attribute normalization asks. The ASSERT stops the test here, because a malformed case
    // would leave no sound reading to compare with.
    ASSERT_TRUE(peer.load_buffer(xml.constData(), size_t(xml.size()),
                                 pugi::parse_default | pugi::parse_wconv_attribute))
        << "a case is no valid XML";
    std::vector<QString> expected;
    for (const pugi::xml_node &row : peer.child("DATAPACKET").child("ROWDATA").children("ROW"))
        expected.push_back(QString::fromUtf8(row.attribute("TESTO").value()));
    // The loop below indexes expected by the position in attributes, so the two must have the same
    // length before it starts.
    ASSERT_EQ(expected.size(), attributes.size());

    TClientDataSet ds;
    ds.LoadFromBytes(xml, QStringLiteral("valori.xml"));
    ASSERT_EQ(ds.RecordCount(), int(attributes.size()));
    ds.First();
    for (size_t k = 0; k < attributes.size(); ++k, ds.Next()) {
        SCOPED_TRACE(attributes[k].toStdString());
        // N ties the record to its case: the record at k = 3 must hold 4. A row skipped or read
        // twice shows up here and not just as a puzzling text mismatch.
        EXPECT_EQ(ds.FieldByName("N")->AsInteger(), int(k) + 1);
        EXPECT_EQ(ds.FieldByName("TESTO")->AsString(), expected[k]);
    }
}

// A damaged value must refuse the whole packet with an EDatabaseError whose text holds both the
// file name given to LoadFromBytes and the reason. Cases are loaded one at a time, so an error
// belongs to a single value.
TEST(XmlPacketValues, DamagedValuesNameTheirPlace)
{
    // A raw < may not stand in an XML attribute value, and nbsp is not among the five entities XML
    // predefines. After the unclosed value no further quote follows in the packet, so nothing
    // later can close it by accident.
    const struct {
        QByteArray attribute;
        const char *reason;
    } cases[] = {
        {"\"open < inside\"", "righe non valide o incomplete alla posizione"},
        {"\"unknown &nbsp; entity\"", "righe non valide o incomplete alla posizione"},
        {"\"never closed", "righe non valide o incomplete alla posizione"},
        {"unquoted", "righe non valide o incomplete alla posizione"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attribute.toStdString());
        TClientDataSet ds;
        try {
            ds.LoadFromBytes(packetWithValues({c.attribute}), QStringLiteral("ROTTO.XML"));
            // Reached just when the load did not throw, which is the failure this test looks for.
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("ROTTO.XML"), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Both overloads bring their source to the same ordered list of names and values, so one EXPECT_EQ
// checks names, values and attribute order together, and a mismatch prints both lists.
Pairs pairsOf(const pugi::xml_node &node)
{
    Pairs out;
    for (const pugi::xml_attribute &a : node.attributes())
        out.emplace_back(a.name(), a.value());
    return out;
}

Pairs pairsOf(const data::XmlFieldList::Element &element)
{
    Pairs out;
    // The element is a half-open range: end points past the last attribute, and begin equal to end
    // gives an empty list.
    for (auto *a = element.begin; a != element.end; ++a)
        out.emplace_back(a->name, a->value);
    return out;
}

TEST(XmlFieldList, EverySampleScannedAsTheParserReadsIt)
{
    for (const char *name : {"animals", "country", "custoly", "customer", "employee", "holdings",
                             "industry", "orders", "parts", "vendors"}) {
        SCOPED_TRACE(name);
        QByteArray xml =
            samples::read(QStringLiteral("datapackets"), QString::fromLatin1(name) + ".xml");
        // The scanner gets just the head, up to but not including the ROWDATA tag, while pugixml
        // below reads the complete document. indexOf gives -1 when the tag is absent, and the
        // ASSERT keeps that from becoming an end pointer before the buffer.
        const qsizetype rowData = xml.indexOf("<ROWDATA");
        ASSERT_GT(rowData, 0);
        data::XmlFieldList list;
        ASSERT_TRUE(data::scanXmlFieldList(xml.constData(), xml.constData() + rowData, list));

        pugi::xml_document peer;
        ASSERT_TRUE(peer.load_buffer(xml.constData(), size_t(xml.size()),
                                     pugi::parse_default | pugi::parse_wconv_attribute));
        const pugi::xml_node metadata = peer.child("DATAPACKET").child("METADATA");
        size_t k = 0;
        for (const pugi::xml_node &field : metadata.child("FIELDS").children("FIELD")) {
            // Checked before field(k) is read, so a scan that found too few fields ends the test
            // instead of reading past the list.
            ASSERT_LT(k, list.fieldCount());
            EXPECT_EQ(pairsOf(list.field(k++)), pairsOf(field));
        }
        // The loop proves that the parser's fields are in the list; this proves that the list
        // holds no extra ones.
        EXPECT_EQ(k, list.fieldCount());
        // If a sample had no PARAMS, pugixml would give an empty node and so an empty list, which
        // the scanner's params must match.
        EXPECT_EQ(pairsOf(list.params()), pairsOf(metadata.child("PARAMS")));
    }
}

// Field lists in other forms go to the XML parser: those that are valid XML
// load all the same, the damaged ones give the parser's reason.
TEST(XmlFieldList, OtherFormsLoadOrExplainAsBefore)
{
    const QByteArray field = "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"20\"/>";
    const QByteArray rows = "<ROWDATA><ROW NOME=\"Rossi\"/></ROWDATA></DATAPACKET>";
    const struct {
        QByteArray head;
        // What scanXmlFieldList must return, which is separate from whether the packet loads. The
        // comment and byte order mark cases are not scanned yet load, while the empty field list
        // and the field without a name are scanned and then refused.
        bool scanned;
        const char *error; // null when the packet loads
    } cases[] = {
        {"<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + field +
             "</FIELDS><PARAMS/></METADATA>",
         true, nullptr},
        {"<DATAPACKET>\r\n <METADATA>\n\t<FIELDS>" + field + "</FIELDS>\n</METADATA>\n", true,
         nullptr},
        {"<DATAPACKET Nota='a &amp; b &#xF2;'><METADATA><FIELDS>" + field + "</FIELDS></METADATA>",
         true, nullptr},
        {"<DATAPACKET><!-- a note --><METADATA><FIELDS>" + field + "</FIELDS></METADATA>", false,
         nullptr},
        {"\xEF\xBB\xBF<DATAPACKET><METADATA><FIELDS>" + field + "</FIELDS></METADATA>", false,
         nullptr},
        {"<DATAPACKET><METADATA><FIELDS>" + field +
             "<FIELD attrname=\"DETTAGLI\" fieldtype=\"nested\"><FIELDS>" + field +
             "</FIELDS></FIELD></FIELDS></METADATA>",
         false, "tipo di campo 'nested' non gestito per 'DETTAGLI'"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"NOME\" fieldtype=\"string\" "
         "WIDTH=20/></FIELDS></METADATA>",
         false, ": attributo non valido"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"NOME\" fieldtype=\"string\"</FIELDS>"
         "</METADATA>",
         false, "XML non valido alla posizione"},
        {"<DATAPACKET><METADATA><FIELDS>" + field + "</METADATA>", false,
         "XML non valido alla posizione"},
        {"<DATAPACKET><METADATA><FIELDS></FIELDS></METADATA>", true, "nessun campo"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"string\"/></FIELDS></METADATA>", true,
         "campo senza nome"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        // The heads leave DATAPACKET open; rows adds the row data and the closing tag.
        const QByteArray xml = c.head + rows;
        data::XmlFieldList list;
        EXPECT_EQ(data::scanXmlFieldList(xml.constData(), xml.constData() + xml.indexOf("<ROWDATA"),
                                         list),
                  c.scanned);
        TClientDataSet ds;
        try {
            ds.LoadFromBytes(xml, QStringLiteral("FORME.XML"));
            // A load that should have failed is recorded here, and the checks below still run on
            // the data set it produced.
            EXPECT_EQ(c.error, nullptr) << "loaded";
            EXPECT_EQ(ds.FieldByName("NOME")->AsString(), QStringLiteral("Rossi"));
            EXPECT_EQ(ds.FieldByName("NOME")->Size(), 20);
        } catch (const EDatabaseError &e) {
            // A null error means the packet had to load. The ASSERT ends the test then, since the
            // find below may not be given a null pointer.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Numbers are held against both the table and pugixml's as_int. Leading space and sign are
// accepted, reading stops at the first character that does not fit ("12abc" gives 12), text
// without digits gives 0, and values beyond the bounds are clamped: 99999999999 becomes INT_MAX.
TEST(XmlFieldList, NumbersAndFlagsReadAsTheParsersAccessors)
{
    const struct {
        const char *text;
        int64_t number;
        bool flag;
    } cases[] = {
        {"20", 20, false},   {" 20", 20, false},  {"+7", 7, false},
        {"-3", -3, false},   {"12abc", 12, true}, {"0x1F", 31, false},
        {"", 0, false},      {"abc", 0, false},   {"99999999999", INT_MAX, true},
        {"true", 0, true},   {"TRUE", 0, true},   {"yes", 0, true},
        {"false", 0, false}, {"0", 0, false},     {"-99999999999", INT_MIN, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(data::xmlAttributeInteger(c.text, INT_MIN, INT_MAX), c.number);
        pugi::xml_document doc;
        // The text is put in unescaped, so a case added here may hold no double quote, ampersand
        // or <.
        const std::string xml = std::string("<E A=\"") + c.text + "\"/>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        EXPECT_EQ(data::xmlAttributeInteger(c.text, INT_MIN, INT_MAX),
                  doc.child("E").attribute("A").as_int());
        EXPECT_EQ(data::xmlAttributeFlag(c.text), doc.child("E").attribute("A").as_bool());
    }
}

// Dates as packets write them, each the day the calendar gives; impossible
// ones are the packet error naming the value.
TEST(XmlPacketValues, DatesAreTheCalendarsDays)
{
    // The leap year rule is tried from both sides: 1600 divides by 400 and has a 29 February, 1900
    // divides by 100 but not by 400 and has none. The refused texts also cover month 13, 31 April,
    // the year 0 and a date one digit short.
    const struct {
        const char *text;
        QDate date; // invalid: the packet is refused
    } cases[] = {
        {"00010101", QDate(1, 1, 1)},
        {"99991231", QDate(9999, 12, 31)},
        {"19880412", QDate(1988, 4, 12)},
        {"2000-02-29", QDate(2000, 2, 29)},
        {"20240229", QDate(2024, 2, 29)},
        {"20240301", QDate(2024, 3, 1)},
        {"19000228", QDate(1900, 2, 28)},
        {"19000301", QDate(1900, 3, 1)},
        {"16000229", QDate(1600, 2, 29)},
        {"20231231", QDate(2023, 12, 31)},
        {"19000229", QDate()},
        {"20230229", QDate()},
        {"20231301", QDate()},
        {"20230431", QDate()},
        {"00000101", QDate()},
        {"2023010", QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // One text fills both the date and the dateTime field, so an accepted day is checked
        // through both readers. The time must come out as 10:30 with no seconds or milliseconds.
        const QByteArray xml =
            QByteArray("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"GIORNO\" fieldtype=\"date\"/>"
                       "<FIELD attrname=\"MOMENTO\" fieldtype=\"dateTime\"/></FIELDS>"
                       "</METADATA><ROWDATA><ROW GIORNO=\"") +
            c.text + "\" MOMENTO=\"" + c.text + "T10:30:00000\"/></ROWDATA></DATAPACKET>";
        TClientDataSet ds;
        if (!c.date.isValid()) {
            EXPECT_THROW(ds.LoadFromBytes(xml, QStringLiteral("date.xml")), EDatabaseError);
            continue;
        }
        ds.LoadFromBytes(xml, QStringLiteral("date.xml"));
        EXPECT_EQ(ds.FieldByName("GIORNO")->AsDate(), c.date);
        EXPECT_EQ(ds.FieldByName("MOMENTO")->AsDateTime(), QDateTime(c.date, QTime(10, 30)));
    }
}

} // namespace
