// Attribute values of XML packets as other writers put them (literal tabs and
// line ends, entities, either quote, long runs): the dataset reads each text
// as an XML parser does, checked against pugixml on the same document.

#include "base/database_error.h"
#include "platform/data/client_dataset.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{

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

TEST(XmlPacketValues, TextsReadAsAnXmlParserReadsThem)
{
    const std::vector<QByteArray> attributes = {
        "\"plain\"",
        "'single quoted with \"double\" inside'",
        "\"double quoted with 'single' inside\"",
        "\"tab\there and line\r\nend and\nnewline and\rcarriage\"",
        "\"entities &amp; &lt;tag&gt; &quot;q&quot; &apos;a&apos;\"",
        "\"numeric &#233; &#xE8; &#x20AC; &#9;tab &#13;&#10;crlf\"",
        "\"hash # and number #12 kept as they are\"",
        "\"Citt\xc3\xa0 di Sant\xe2\x80\x99" "Angelo, via dei Mille 12/B, interno 4, scala C\"",
        "\"a long run of plain text well past sixteen bytes, then one &amp; more\"",
        "\"ends on an entity past sixteen bytes &amp;\"",
        "\"\"",
    };
    const QByteArray xml = packetWithValues(attributes);

    pugi::xml_document peer;
    ASSERT_TRUE(peer.load_buffer(xml.constData(), size_t(xml.size()),
                                 pugi::parse_default | pugi::parse_wconv_attribute))
        << "a case is no valid XML";
    std::vector<QString> expected;
    for (const pugi::xml_node &row : peer.child("DATAPACKET").child("ROWDATA").children("ROW"))
        expected.push_back(QString::fromUtf8(row.attribute("TESTO").value()));
    ASSERT_EQ(expected.size(), attributes.size());

    TClientDataSet ds;
    ds.LoadFromBytes(xml, QStringLiteral("valori.xml"));
    ASSERT_EQ(ds.RecordCount(), int(attributes.size()));
    ds.First();
    for (size_t k = 0; k < attributes.size(); ++k, ds.Next()) {
        SCOPED_TRACE(attributes[k].toStdString());
        EXPECT_EQ(ds.FieldByName("N")->AsInteger(), int(k) + 1);
        EXPECT_EQ(ds.FieldByName("TESTO")->AsString(), expected[k]);
    }
}

TEST(XmlPacketValues, DamagedValuesNameTheirPlace)
{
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
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("ROTTO.XML"), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

} // namespace
