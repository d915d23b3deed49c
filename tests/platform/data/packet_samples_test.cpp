// Every table saved by the Windows platform in both formats must load to the
// same fields and rows from either file.

#include "dataset_fixtures.h"

#include "../../support/samples.h"

#include "platform/data/data_packet.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

QByteArray readSample(const QString &name)
{
    return samples::read(QStringLiteral("datapackets"), name);
}

// The platform writes '_' for characters an XML name cannot hold.
QString asXmlName(QString name)
{
    // Works on its own copy of the name. Letters and digits of any script are kept, so "A/B"
    // becomes "A_B" while an accented letter stays as it is.
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
              c == QLatin1Char('.')))
            c = QLatin1Char('_');
    return name;
}

// The platform writes floats into XML with 15 significant digits, so the
// XML of a value can be one unit of the last place away from its binary.
bool sameValue(const FieldValue &a, const FieldValue &b, TFieldType type)
{
    // Values that are not floats, and pairs with a null on either side, must match exactly; a null
    // is never close to a number.
    if (valueClassOf(type) != ValueClass::Float || a.null || b.null)
        return a == b;
    // The tolerance is relative to the larger magnitude: about 1.2e-11 for 1234.56. Rounding to 15
    // significant digits changes a value by at most 5 parts in 1e15, which fits within it. Two
    // zeros pass because the comparison includes equality.
    return std::fabs(a.f - b.f) <= 1e-14 * std::max(std::fabs(a.f), std::fabs(b.f));
}

// Everything a field definition holds, for a comparison with a message.
std::string describeFields(const std::vector<TFieldDef> &fields)
{
    // One line per field, so that a failed comparison prints a readable difference instead of an
    // opaque vector.
    std::string text;
    for (const TFieldDef &f : fields)
        text += f.Name.toStdString() + ' ' + fieldTypeName(f.DataType) + " size " +
                std::to_string(f.Size) + " precision " + std::to_string(f.Precision) +
                (f.Required ? " required" : "") + (f.ReadOnly ? " readonly" : "") +
                (f.Hidden ? " hidden" : "") + " subtype '" + f.PacketSubtype + "' width " +
                std::to_string(f.PacketWidth) + '\n';
    return text;
}

std::string describeParams(const DataPacket &packet)
{
    // Records only whether the packet stored a counter, not its value, which is nextAutoInc.
    // Parameters are listed in packet order, so a change of order shows up as a difference.
    std::string text = packet.storesAutoInc ? "AUTOINCVALUE\n" : "";
    for (const PacketParam &p : packet.params) {
        text += p.name + '=' + std::to_string(p.value) + ' ' + p.text;
        for (int64_t v : p.list)
            text += ' ' + std::to_string(v);
        text += '\n';
    }
    return text;
}

class SamplePair : public testing::TestWithParam<const char *>
{
};

// Reads both files of a sample without going through a dataset, so that the two readers are
// compared directly with each other.
TEST_P(SamplePair, BothFormatsLoadToTheSameFieldsAndRows)
{
    const QString stem = QString::fromLatin1(GetParam());
    const DataPacket binary = data::readBinaryPacket(readSample(stem + ".cds"), stem + ".cds");
    const DataPacket xml = data::readXmlPacket(readSample(stem + ".xml"), stem + ".xml");
    // The loops below index both packets with the sizes of the XML one, so equal counts are a
    // precondition.
    ASSERT_EQ(binary.fields.size(), xml.fields.size());
    for (size_t k = 0; k < xml.fields.size(); ++k) {
        SCOPED_TRACE(xml.fields[k].Name.toStdString());
        // Only the binary name is converted, as the XML file already holds the replaced
        // characters.
        EXPECT_EQ(asXmlName(binary.fields[k].Name), xml.fields[k].Name);
        EXPECT_EQ(binary.fields[k].DataType, xml.fields[k].DataType);
        EXPECT_EQ(binary.fields[k].Size, xml.fields[k].Size);
        EXPECT_EQ(binary.fields[k].Required, xml.fields[k].Required);
        EXPECT_EQ(binary.fields[k].ReadOnly, xml.fields[k].ReadOnly);
        EXPECT_EQ(binary.fields[k].PacketSubtype, xml.fields[k].PacketSubtype);
        EXPECT_EQ(binary.fields[k].PacketWidth, xml.fields[k].PacketWidth);
    }
    EXPECT_EQ(describeParams(binary), describeParams(xml));
    ASSERT_EQ(binary.rows.size(), xml.rows.size());
    // With no rows the loop below would compare nothing and the test would pass for no reason.
    ASSERT_GT(xml.rows.size(), 0u);
    for (size_t r = 0; r < xml.rows.size(); ++r)
        for (size_t k = 0; k < xml.fields.size(); ++k)
            ASSERT_TRUE(sameValue(binary.rows[r][k], xml.rows[r][k], xml.fields[k].DataType))
                << stem.toStdString() << " row " << r << " field "
                << xml.fields[k].Name.toStdString() << ": '" << binary.rows[r][k].s.str()
                << "' i=" << binary.rows[r][k].i << " f=" << binary.rows[r][k].f << " vs '"
                << xml.rows[r][k].s.str() << "' i=" << xml.rows[r][k].i
                << " f=" << xml.rows[r][k].f;
    EXPECT_EQ(binary.nextAutoInc, xml.nextAutoInc);
}

// Despite its name the test writes the sample in both formats. The values are compared with plain
// equality, without the tolerance of sameValue, so our XML must keep every float exactly.
TEST_P(SamplePair, OurBinaryPacketOfTheSampleReadsBackTheSame)
{
    const QString stem = QString::fromLatin1(GetParam());
    const DataPacket original = data::readBinaryPacket(readSample(stem + ".cds"), stem);
    // The source holds only pointers into original, which must outlive it and stay unchanged until
    // both packets are written.
    PacketSource source;
    source.fields = &original.fields;
    source.params = &original.params;
    source.nextAutoInc = original.nextAutoInc;
    // The reference matters: with a copy of each row, data() would point into a vector destroyed
    // at the end of the step.
    for (const auto &row : original.rows)
        source.rows.push_back(row.data());
    for (const QByteArray &bytes :
         {data::writeBinaryPacket(source), data::writeXmlPacket(source)}) {
        const DataPacket again = data::readDataPacket(bytes, stem);
        ASSERT_EQ(again.rows.size(), original.rows.size());
        for (size_t r = 0; r < again.rows.size(); ++r)
            for (size_t k = 0; k < again.fields.size(); ++k)
                ASSERT_TRUE(again.rows[r][k] == original.rows[r][k])
                    << stem.toStdString() << " row " << r;
    }
}

// The packet's description of itself: the XML up to ROWDATA, or the binary
// header, fields and parameters up to the first row.
QByteArray metadataOf(const QByteArray &packet)
{
    // Bytes 22 and 23 hold the length of the description, low byte first: 0x90 and 0x01 give 400.
    // The casts to uint8_t keep a byte of 0x80 or more from turning negative and spoiling the sum.
    if (data::isBinaryPacket(packet))
        return packet.left(uint8_t(packet[22]) | uint8_t(packet[23]) << 8);
    // Takes the text from the opening tag up to, but not including, the closing one, which leaves
    // out the rows and the XML declaration.
    const qsizetype start = packet.indexOf("<METADATA>");
    return packet.mid(start, packet.indexOf("</METADATA>") - start);
}

// A save writes back the metadata it read (a memo's WIDTH, the TypedBinary
// subtype, no WIDTH and no AUTOINCVALUE that the packet did not have), in
// either format, from either format.
TEST_P(SamplePair, SavesKeepTheFieldDefinitionsTheyRead)
{
    // Runs four paths for each sample, two source formats by two target formats. The sample is
    // read once directly, as the reference, and once through a dataset, whose saves are then read
    // again.
    const QString stem = QString::fromLatin1(GetParam());
    for (const char *from : {".cds", ".xml"}) {
        const QByteArray sample = readSample(stem + from);
        const DataPacket read = data::readDataPacket(sample, stem);
        TClientDataSet ds;
        ds.LoadFromBytes(sample, stem);
        for (TDataPacketFormat format : {dfBinary, dfXML}) {
            SCOPED_TRACE(std::string(from) + (format == dfBinary ? " to binary" : " to XML"));
            const QByteArray saved = ds.SaveToBytes(format);
            const DataPacket again = data::readDataPacket(saved, stem);
            // Definitions are compared after reading, which also works across formats, where the
            // raw bytes differ.
            EXPECT_EQ(describeFields(again.fields), describeFields(read.fields));
            EXPECT_EQ(describeParams(again), describeParams(read));
            EXPECT_EQ(again.rows.size(), read.rows.size());
            // Saved in the format it came in, the description is the one
            // the platform wrote, byte for byte.
            if ((format == dfBinary) == data::isBinaryPacket(sample)) {
                EXPECT_EQ(metadataOf(saved), metadataOf(sample));
            }
        }
    }
}

// Each name needs both a .cds and a .xml file among the samples, since the tests add the extension
// themselves.
INSTANTIATE_TEST_SUITE_P(Samples, SamplePair,
                         testing::Values("animals", "country", "custoly", "customer", "employee",
                                         "holdings", "industry", "orders", "parts", "vendors"));

// One dataset is reused throughout: each load replaces the previous table and stands on its first
// row, so the values are read without a call to First. Both formats must give the same literals.
TEST(SamplePackets, ValuesReadAsTheWindowsProgramShowsThem)
{
    TClientDataSet ds;
    for (const char *ext : {".cds", ".xml"}) {
        SCOPED_TRACE(ext);
        ds.LoadFromBytes(readSample(QStringLiteral("holdings") + ext), QStringLiteral("holdings"));
        EXPECT_EQ(ds.RecordCount(), 36);
        EXPECT_EQ(ds.FieldByName("SYMBOL")->AsString(), QStringLiteral("VG"));
        EXPECT_EQ(ds.FieldByName("PUR_DATE")->AsDate(), QDate(1987, 9, 13));
        EXPECT_DOUBLE_EQ(ds.FieldByName("SHARES")->AsFloat(), 10000);

        ds.LoadFromBytes(readSample(QStringLiteral("customer") + ext), QStringLiteral("customer"));
        EXPECT_EQ(ds.FieldByName("LastInvoiceDate")->AsDateTime(),
                  QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3)));
        EXPECT_TRUE(ds.FieldByName("Addr2")->AsString() == QStringLiteral("Suite 103"));
        ds.Next();
        // Addr2 in the second row is null, not an empty text, in both formats.
        EXPECT_TRUE(ds.FieldByName("Addr2")->IsNull());

        ds.LoadFromBytes(readSample(QStringLiteral("vendors") + ext), QStringLiteral("vendors"));
        EXPECT_TRUE(ds.FieldByName("Preferred")->AsBoolean());
        EXPECT_EQ(ds.FieldByName("Preferred")->DataType(), ftBoolean);

        ds.LoadFromBytes(readSample(QStringLiteral("orders") + ext), QStringLiteral("orders"));
        EXPECT_EQ(ds.FieldByName("ItemsTotal")->DataType(), ftCurrency);
        EXPECT_EQ(ds.FieldByName("ShipDate")->AsDateTime(),
                  QDateTime(QDate(1988, 5, 3), QTime(12, 0)));

        ds.LoadFromBytes(readSample(QStringLiteral("custoly") + ext), QStringLiteral("custoly"));
        EXPECT_EQ(ds.FieldByName("CustNo")->DataType(), ftAutoInc);
        EXPECT_EQ(ds.FieldByName("Remarks")->DataType(), ftMemo);
        EXPECT_TRUE(ds.FieldByName("Remarks")->AsString().startsWith(
            QStringLiteral("VIP status since 1995.")));
        // No stored counter: the next row follows the highest number present.
        ds.Last();
        // Relies on the last row of this sample holding the highest number.
        const int highest = ds.FieldByName("CustNo")->AsInteger();
        ds.Append();
        ds.FieldByName("Last_Name")->SetAsString(QStringLiteral("Rossi"));
        ds.Post();
        EXPECT_EQ(ds.FieldByName("CustNo")->AsInteger(), highest + 1);

        ds.LoadFromBytes(readSample(QStringLiteral("animals") + ext), QStringLiteral("animals"));
        EXPECT_EQ(ds.FieldByName("BMP")->DataType(), ftBlob);
        // The bitmap signature "BM" starts at offset 8, so the eight bytes stored before the image
        // must be kept as part of the value.
        EXPECT_TRUE(ds.FieldByName("BMP")->AsBytes().mid(8, 2) == "BM");
    }
}

} // namespace
