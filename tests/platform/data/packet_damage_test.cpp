// Damaged packets: a clear error naming the file, the dataset left as it
// was, and never a crash.

#include "dataset_fixtures.h"

#include "../../support/samples.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

QByteArray readSample(const QString &name)
{
    return samples::read(QStringLiteral("datapackets"), name);
}

// The accented letter in every row makes the two formats store bytes beyond ASCII, so the cuts of
// the XML text can also fall inside a multi-byte character.
QByteArray ourPacket(TDataPacketFormat format)
{
    auto ds = makeListTable();
    for (int k = 1; k <= 20; ++k)
        appendListRow(*ds, k % 3, k, QStringLiteral("Riga è %1").arg(k));
    return ds->SaveToBytes(format);
}

// Loads the whole packet first, then feeds shorter and shorter losses of it to the same dataset:
// after each failed load the rows of the first load must still be there.
void expectEveryCutFailsCleanly(const QByteArray &whole, const QString &name)
{
    TClientDataSet ds;
    ds.LoadFromBytes(whole, name);
    const int rows = ds.RecordCount();
    // Cuts fall at 0, 10, 20 and so on, starting from an empty packet. The trimmed size is the
    // limit because a cut that lost only trailing blanks would leave a complete XML packet, which
    // may rightly load.
    for (qsizetype cut = 0; cut < whole.trimmed().size(); cut += 10) {
        try {
            ds.LoadFromBytes(whole.left(cut), name);
            ADD_FAILURE() << name.toStdString() << " cut at " << cut << " loaded";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find(name.toStdString()), std::string::npos)
                << e.what();
        }
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
        // packet.
        ASSERT_TRUE(ds.Active());
        ASSERT_EQ(ds.RecordCount(), rows);
    }
}

TEST(DamagedPackets, EveryTenthByteCutOfTheSamplesRaisesAClearError)
{
    for (const char *name : {"industry.cds", "industry.xml", "country.cds", "custoly.cds",
                             "custoly.xml", "orders.cds", "vendors.xml", "animals.cds"})
        expectEveryCutFailsCleanly(readSample(QString::fromLatin1(name)),
                                   QString::fromLatin1(name));
}

TEST(DamagedPackets, EveryTenthByteCutOfOurPacketsRaisesAClearError)
{
    expectEveryCutFailsCleanly(ourPacket(dfBinary), QStringLiteral("LISTA.CDS"));
    expectEveryCutFailsCleanly(ourPacket(dfXMLUTF8), QStringLiteral("LISTA.XML"));
}

TEST(DamagedPackets, CorruptedBytesNeverCrash)
{
    // Flipping bytes may still give a readable packet; what matters is that
    // reading ends with data or with the error, never with a crash.
    const QByteArray whole = readSample(QStringLiteral("orders.cds"));
    // Positions run 0, 3, 6 up to 699, so the sample must be at least 700 bytes long.
    for (qsizetype at = 0; at < 700; at += 3) {
        // A fresh copy each time keeps the damage to a single byte.
        QByteArray bad = whole;
        // Inverting all eight bits always changes the byte: 0x01 becomes 0xFE.
        bad[at] = char(~uint8_t(bad[at]));
        TClientDataSet ds;
        try {
            ds.LoadFromBytes(bad, QStringLiteral("orders.cds"));
        } catch (const EDatabaseError &) {
        }
    }
}

TEST(DamagedPackets, MissingFileAndForeignContentAreNamed)
{
    TClientDataSet ds;
    // An empty packet, bytes that are neither format, and well-formed XML with the wrong root
    // element.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("PK\x03\x04 not a packet"),
                                    QByteArray("<?xml version=\"1.0\"?><ALTRO/>")}) {
        try {
            ds.LoadFromBytes(bytes, QStringLiteral("SOGGETTI.XML"));
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find("SOGGETTI.XML"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ds.LoadFromFile(tempPath(QStringLiteral("NESSUNO.CDS"))), EDatabaseError);
    // No load succeeded, so the dataset must never have become active.
    EXPECT_FALSE(ds.Active());
}

} // namespace
