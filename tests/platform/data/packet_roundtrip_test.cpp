// Every field type through both packet formats, and the packet rules:
// change logs in packets, counters, encodings, atomic saves.

#include "dataset_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// For ftBCD the size is the number of decimals, for text fields the number of characters; types
// that need neither pass 0.
struct FieldSpec {
    const char *name;
    TFieldType type;
    int size;
};

// IDUNICO must stay first: the round trip test skips field 0 when it checks that a row is all
// null, because the auto-increment field always gets a number. The sizes 300 and 200 of the last
// two fields make the text lengths exceed what one byte can count, in characters or in bytes.
const FieldSpec kEveryType[] = {
    {"IDUNICO", ftAutoInc, 0},    {"TESTO", ftString, 30},
    {"TESTOW", ftWideString, 40}, {"COGNOME-RAGSOC", ftWideString, 50},
    {"PICCOLO", ftSmallint, 0},   {"INTERO", ftInteger, 0},
    {"PAROLA", ftWord, 0},        {"GRANDE", ftLargeint, 0},
    {"FLAG", ftBoolean, 0},       {"REALE", ftFloat, 0},
    {"SOLDI", ftCurrency, 0},     {"DEC4", ftBCD, 4},
    {"DEC2", ftBCD, 2},           {"GIORNO", ftDate, 0},
    {"ORA", ftTime, 0},           {"MOMENTO", ftDateTime, 0},
    {"NOTE", ftMemo, 0},          {"NOTEW", ftWideMemo, 0},
    {"DATI", ftBlob, 0},          {"FOTO", ftGraphic, 0},
    {"LUNGO", ftString, 300},     {"LUNGOW", ftWideString, 200},
};

// The table comes back open and empty, with its fields in the order of kEveryType.
std::unique_ptr<TClientDataSet> makeEveryTypeTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    for (const FieldSpec &f : kEveryType)
        ds->FieldDefs.Add(QString::fromLatin1(f.name), f.type, f.size);
    ds->CreateDataSet();
    return ds;
}

// Variant 0 sets every field but the auto-increment one to a demanding value. Variant 1 sets empty
// texts, zeros, false and early dates, which a packet must not confuse with null, and leaves the
// other fields unset. With any other variant the row is posted with nothing set, so all but its
// number is null.
void fillRow(TClientDataSet &ds, int variant)
{
    ds.Append();
    // Fields are set by name, so the order of the calls need not follow the order of the fields.
    auto set = [&](const char *name, const QVariant &v) {
        ds.FieldByName(QString::fromLatin1(name))->SetAsVariant(v);
    };
    // Several values sit on a limit. 65535 is the highest 16-bit unsigned number, and
    // 9007199254740993 is 2^53 + 1, which no double can hold, so a path through floating point
    // would change it. The quotes, angle brackets and ampersand in TESTO must be escaped in XML.
    // The -0,005 in DEC2 has one decimal too many and has to be rounded.
    if (variant == 0) {
        set("TESTO", QStringLiteral("Però costa 10 € \"netti\" <&>"));
        set("TESTOW", QStringLiteral("Città ő ł €"));
        set("COGNOME-RAGSOC", QStringLiteral("Rossi S.p.A."));
        set("PICCOLO", -12);
        set("INTERO", 2000000000);
        set("PAROLA", 65535);
        set("GRANDE", qlonglong(9007199254740993LL));
        set("FLAG", true);
        set("REALE", 0.1);
        set("SOLDI", 1234.56);
        set("DEC4", QStringLiteral("1234,5678"));
        set("DEC2", QStringLiteral("-0,005"));
        set("GIORNO", QDate(1850, 3, 1));
        set("ORA", QTime(23, 59, 58, 120));
        set("MOMENTO", QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        set("NOTE", QStringLiteral("Riga uno\r\nRiga due\tcon tab"));
        // Twenty thousand lines of non-ASCII text with CR LF make a memo whose length needs more
        // than 16 bits, and whose line ends an XML reader would normalise if they were written
        // raw.
        QString big;
        for (int k = 0; k < 20000; ++k)
            big += QStringLiteral("è€ %1\r\n").arg(k);
        set("NOTEW", big);
        // The bytes cycle through all 256 values, zero included, so a reader or writer that stops
        // at a zero byte or treats the data as text fails. FOTO gives its length of 10 explicitly
        // for the same reason: its last two bytes are zeros, which a length taken from the C
        // string would drop.
        QByteArray bytes;
        for (int k = 0; k < 100000; ++k)
            bytes += char(k % 256);
        set("DATI", bytes);
        set("FOTO", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        // Widths beyond one byte of length.
        set("LUNGO", QString(300, QChar(0xE8)));
        set("LUNGOW", QString(199, QChar(0x20AC)) + QStringLiteral("z"));
    } else if (variant == 1) {
        set("TESTO", QString(""));
        set("TESTOW", QString(""));
        set("NOTE", QString(""));
        set("PICCOLO", 0);
        set("FLAG", false);
        set("REALE", -1e-300);
        set("DEC4", 0);
        set("GIORNO", QDate(1, 1, 1));
        set("MOMENTO", QDateTime(QDate(2026, 12, 21), QTime(0, 0)));
    }
    ds.Post();
}

// Compares the definitions first, then the rows, walking both datasets with their own cursors.
// Both are left at the end, so a caller that wants a particular row must move there again. The
// ASSERTs leave only this helper; the calling test continues.
void expectSameData(TClientDataSet &a, TClientDataSet &b)
{
    // Equal field counts are required before going on, because the loops index the fields of b
    // with the count of a.
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    for (int k = 0; k < a.FieldCount(); ++k) {
        EXPECT_EQ(a.Fields(k)->FieldName(), b.Fields(k)->FieldName());
        EXPECT_EQ(a.Fields(k)->DataType(), b.Fields(k)->DataType())
            << a.Fields(k)->FieldName().toStdString();
        EXPECT_EQ(a.Fields(k)->Size(), b.Fields(k)->Size())
            << a.Fields(k)->FieldName().toStdString();
    }
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    // Only a is tested for the end; the equal row counts checked above keep b in step. Messages
    // show 40 characters at most, as the large memo would flood the output.
    for (a.First(), b.First(); !a.Eof(); a.Next(), b.Next())
        for (int k = 0; k < a.FieldCount(); ++k)
            EXPECT_TRUE(a.Fields(k)->value() == b.Fields(k)->value())
                << "row " << a.RecNo() << " field " << a.Fields(k)->FieldName().toStdString()
                << ": '" << a.Fields(k)->AsString().left(40).toStdString() << "' vs '"
                << b.Fields(k)->AsString().left(40).toStdString() << "'";
}

class EveryTypeRoundTrip : public testing::TestWithParam<TDataPacketFormat>
{
};

// Row 1 holds full values, row 2 empty ones and row 3 nulls. Besides comparing the two datasets,
// the test checks some values against literals, since a loss that happened already when the field
// was set would be the same on both sides.
TEST_P(EveryTypeRoundTrip, ValuesNullsAndEmptyTextsSurvive)
{
    auto ds = makeEveryTypeTable();
    fillRow(*ds, 0);
    fillRow(*ds, 1);
    fillRow(*ds, 2);
    // The format number is part of the name, so the two instances of the test do not write to the
    // same file.
    const QString path = tempPath(QStringLiteral("every%1.pkt").arg(int(GetParam())));
    ds->SaveToFile(path, GetParam());
    TClientDataSet loaded;
    // No format is passed here: the reader has to find it from the content.
    loaded.LoadFromFile(path);
    expectSameData(*ds, loaded);
    loaded.First();
    EXPECT_EQ(loaded.FieldByName("TESTOW")->AsString(), QStringLiteral("Città ő ł €"));
    // The half is rounded away from zero when the value is reduced to two decimals: -0,005 gives
    // -0,01.
    EXPECT_EQ(loaded.FieldByName("DEC2")->AsString(), QStringLiteral("-0,01"));
    // Day 0 is 30 December 1899, so 29 December is -1. The time is added to the magnitude, not to
    // the value: 6:00 is a quarter of a day, which gives -1.25 and not -0.75.
    EXPECT_EQ(loaded.FieldByName("MOMENTO")->AsFloat(), -1.25);
    loaded.Next();
    // The null check is needed beside the text check, because a null field also reads as an empty
    // text.
    EXPECT_FALSE(loaded.FieldByName("TESTO")->IsNull());
    EXPECT_EQ(loaded.FieldByName("TESTO")->AsString(), QString());
    loaded.Next();
    // Starts at 1 to skip IDUNICO, which has its number even in a row where nothing was set.
    for (int k = 1; k < loaded.FieldCount(); ++k)
        EXPECT_TRUE(loaded.Fields(k)->IsNull()) << loaded.Fields(k)->FieldName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryTypeRoundTrip, testing::Values(dfBinary, dfXMLUTF8));

// TESTO is an ftString field, stored in the binary packet as Windows-1252. That code page has the
// euro sign but not ő, so only ő is lost. Wide fields are not affected: the round trip above
// expects ő back from TESTOW in both formats.
TEST(PacketRules, BinaryTextOutsideWindows1252BecomesQuestionMarks)
{
    auto ds = makeEveryTypeTable();
    ds->Append();
    ds->FieldByName("TESTO")->SetAsString(QStringLiteral("aőb€"));
    ds->Post();
    TClientDataSet loaded;
    loaded.LoadFromBytes(ds->SaveToBytes(dfBinary), QStringLiteral("t"));
    EXPECT_EQ(loaded.FieldByName("TESTO")->AsString(), QStringLiteral("a?b€"));
}

// Five rows take the numbers 1 to 5 and the last two are deleted, so the highest number left is 3.
// A reader that counted on from the rows would hand out 4; the expected 6 can come only from the
// counter saved in the packet.
TEST(PacketRules, AutoIncrementIsNeverReusedAfterDeleteAndReload)
{
    for (TDataPacketFormat format : {dfBinary, dfXMLUTF8}) {
        auto ds = makeListTable();
        for (int k = 1; k <= 5; ++k)
            appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
        ds->Last();
        ds->Delete();
        ds->Last();
        ds->Delete();
        TClientDataSet loaded;
        loaded.LoadFromBytes(ds->SaveToBytes(format), QStringLiteral("lista"));
        appendListRow(loaded, 0, 9, QStringLiteral("nuovo"));
        EXPECT_EQ(loaded.FieldByName("IDUNICO")->AsInteger(), 6) << format;
    }
}

// A name with blanks, slashes or brackets is no XML name: the rows carry it
// as attrname, the field keeps its real name in fieldname, and the two
// formats load the same table.
TEST(PacketRules, FieldNamesThatAreNoXmlNamesSurviveBothFormats)
{
    TClientDataSet ds;
    // The names cover a slash, blanks with brackets, and a leading digit. "A_B" and "A/B" are
    // there together because replacing the slash makes them equal, which forces the writer to tell
    // them apart.
    for (const char *name : {"State/Prov", "Note (interne)", "A_B", "A/B", "1Codice"})
        ds.FieldDefs.Add(QString::fromLatin1(name), ftString, 20);
    ds.CreateDataSet();
    ds.Append();
    for (int k = 0; k < ds.FieldCount(); ++k)
        ds.Fields(k)->SetAsString(QStringLiteral("v%1").arg(k));
    ds.Post();

    const QByteArray xml = ds.SaveToBytes(dfXML);
    EXPECT_TRUE(xml.contains(R"(attrname="State_Prov" fieldname="State/Prov")"));
    // With fieldtype right after attrname there is no fieldname: a name that is already valid in
    // XML is written once.
    EXPECT_TRUE(xml.contains(R"(attrname="A_B" fieldtype)"));
    // "A/B" would become "A_B", which is taken, so it gets the suffix _2. Without it the rows
    // would carry two attributes of the same name, which is not well-formed XML.
    EXPECT_TRUE(xml.contains(R"(attrname="A_B_2" fieldname="A/B")"));
    // The leading digit is replaced, not prefixed: "1Codice" becomes "_Codice".
    EXPECT_TRUE(xml.contains(R"(attrname="_Codice" fieldname="1Codice")"));
    TClientDataSet fromXml, fromBinary;
    fromXml.LoadFromBytes(xml, QStringLiteral("xml"));
    fromBinary.LoadFromBytes(ds.SaveToBytes(dfBinary), QStringLiteral("binary"));
    expectSameData(ds, fromXml);
    expectSameData(fromBinary, fromXml);
    // The comparisons above left the cursor at the end; with a single row, that row is still the
    // current one.
    EXPECT_EQ(fromXml.FieldByName("State/Prov")->AsString(), QStringLiteral("v0"));
    EXPECT_EQ(fromXml.FieldByName("A/B")->AsString(), QStringLiteral("v3"));
}

// A packet of another program: an auto-increment field without a stored
// counter, a memo and a BLOB without WIDTH, a BLOB of subtype TypedBinary.
const char *const kForeignPacket =
    R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
    R"(<FIELD attrname="NOTE" fieldtype="bin.hex" SUBTYPE="WideText"/>)"
    R"(<FIELD attrname="DATI" fieldtype="bin.hex"/>)"
    R"(<FIELD attrname="FOTO" fieldtype="bin.hex" SUBTYPE="TypedBinary" WIDTH="1"/>)"
    R"(</FIELDS><PARAMS LCID="1040"/></METADATA><ROWDATA>)"
    R"(<ROW ID="1" NOTE="uno"/><ROW ID="2"/><ROW ID="3"/></ROWDATA></DATAPACKET>)";

// Loads the foreign packet, saves it in each format and searches the raw bytes for metadata. The
// names of attributes and subtypes are plain text in the binary format too, so the same searches
// serve both.
TEST(PacketRules, SavesAddNoMetadataThePacketDidNotHave)
{
    for (TDataPacketFormat format : {dfBinary, dfXML}) {
        SCOPED_TRACE(format);
        TClientDataSet ds;
        ds.LoadFromBytes(kForeignPacket, QStringLiteral("estraneo"));
        const QByteArray saved = ds.SaveToBytes(format);
        // FOTO's WIDTH and subtype only: no WIDTH for NOTE and DATI, no
        // standard "Binary" subtype for DATI.
        EXPECT_EQ(saved.count("WIDTH"), 1) << saved.left(400).toStdString();
        // The one match is the tail of "TypedBinary". A standard "Binary" added to DATI would
        // raise the count to 2.
        EXPECT_EQ(saved.count("Binary"), 1);
        EXPECT_TRUE(saved.contains("TypedBinary"));
        // The rows end at number 3 and none was deleted, so a reader can work out the next number
        // and no counter has to be written.
        EXPECT_FALSE(saved.contains("AUTOINCVALUE"));

        TClientDataSet again;
        again.LoadFromBytes(saved, QStringLiteral("salvato"));
        EXPECT_EQ(again.FieldByName("NOTE")->DataType(), ftWideMemo);
        EXPECT_EQ(again.FieldByName("NOTE")->AsString(), QStringLiteral("uno"));
        EXPECT_EQ(again.FieldByName("DATI")->DataType(), ftBlob);
        EXPECT_EQ(again.FieldByName("FOTO")->DataType(), ftBlob);
        // FieldDefs[3] is FOTO. Its data type is plain ftBlob, the same as for DATI, so the
        // original subtype survives only because the definition carries it along.
        EXPECT_EQ(again.FieldDefs[3].PacketSubtype, "TypedBinary");
        EXPECT_EQ(again.FieldDefs[3].PacketWidth, 1);
    }
}

// Without a stored counter a reader continues after the highest number: once
// the rows with the highest numbers are deleted, the save must store the
// counter, or their numbers would be handed out again.
TEST(PacketRules, CounterIsStoredOnceTheHighestNumbersAreDeleted)
{
    for (TDataPacketFormat format : {dfBinary, dfXML}) {
        SCOPED_TRACE(format);
        TClientDataSet ds;
        ds.LoadFromBytes(kForeignPacket, QStringLiteral("estraneo"));
        // Deletes the row with ID 3. From the rows alone a reader would continue after 2 and give
        // 3 again; the stored counter makes the next row 4.
        ds.Last();
        ds.Delete();
        TClientDataSet again;
        again.LoadFromBytes(ds.SaveToBytes(format), QStringLiteral("salvato"));
        again.Append();
        again.Post();
        EXPECT_EQ(again.FieldByName("ID")->AsInteger(), 4);
    }
}

// A field that the program defines itself is written in the writers' own way.
TEST(PacketRules, FieldsOfTheProgramGetTheWritersMetadata)
{
    TClientDataSet ds;
    ds.FieldDefs.Add(QStringLiteral("ID"), ftAutoInc);
    ds.FieldDefs.Add(QStringLiteral("DATI"), ftBlob);
    ds.CreateDataSet();
    // Saved without any rows: the metadata must be complete for an empty table too.
    const QByteArray binary = ds.SaveToBytes(dfBinary);
    EXPECT_TRUE(binary.contains("AUTOINCVALUE"));
    EXPECT_TRUE(binary.contains("Binary"));
    const QByteArray xml = ds.SaveToBytes(dfXML);
    // The closing "/>" right after SUBTYPE is part of the match, so it also proves that no WIDTH
    // follows for a BLOB without a size.
    EXPECT_TRUE(xml.contains(R"(fieldtype="bin.hex" SUBTYPE="Binary"/>)"));
    // With no row posted yet the counter stands at the first number to give, 1.
    EXPECT_TRUE(xml.contains(R"(AUTOINCVALUE="1")"));
}

TEST(PacketRules, XmlChangeLogKeepsOnlyCurrentVersions)
{
    // Row 1 modified (original then new version carrying only the changed
    // field), row 2 deleted, row 3 inserted, row 4 untouched.
    const QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"NOME\" fieldtype=\"string\" "
        "WIDTH=\"20\"/>"
        "<FIELD attrname=\"CITTA\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"1 0 8 2 3 4\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"1\" ID=\"1\" NOME=\"vecchio\" CITTA=\"Roma\"/>"
        "<ROW RowState=\"8\" NOME=\"nuovo\"/>"
        "<ROW RowState=\"2\" ID=\"2\" NOME=\"cancellato\"/>"
        "<ROW RowState=\"4\" ID=\"3\" NOME=\"inserito\"/>"
        "<ROW ID=\"4\" NOME=\"fermo\"/>"
        "</ROWDATA></DATAPACKET>";
    TClientDataSet ds;
    ds.LoadFromBytes(xml, QStringLiteral("log.xml"));
    // The new version takes the place of the original row, so "nuovo" comes first, and the deleted
    // row is gone.
    EXPECT_EQ(columnOf(ds, "NOME"), QStringList({"nuovo", "inserito", "fermo"}));
    // The new version of the first row has no ID attribute; its 1 is taken from the original row.
    EXPECT_EQ(columnOf(ds, "ID"), QStringList({"1", "3", "4"}));
    ds.First();
    // CITTA is likewise missing from the new version and must come from the original, not turn
    // null.
    EXPECT_EQ(ds.FieldByName("CITTA")->AsString(), QStringLiteral("Roma"));
    // The log is settled while loading: the rows count as the stored state, with no pending
    // changes.
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(PacketRules, XmlWithoutDeclaredEncodingIsReadAsWindows1252WhenNotUtf8)
{
    // The XML declaration names no encoding, and the field name has a hyphen, which is valid in an
    // XML attribute name and so needs no separate fieldname.
    const QByteArray head =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"COGNOME-RAGSOC\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
        "<PARAMS/></METADATA><ROWDATA><ROW COGNOME-RAGSOC=\"";
    const QByteArray tail = "\"/></ROWDATA></DATAPACKET>";
    TClientDataSet ds;
    // The byte 0xE0 followed by a blank is not valid UTF-8, so the text must be read as
    // Windows-1252, where 0xE0 is "à" and 0x80 is the euro sign.
    ds.LoadFromBytes(head + "Citt\xe0 \x80" + tail, QStringLiteral("ansi.xml"));
    EXPECT_EQ(ds.FieldByName("COGNOME-RAGSOC")->AsString(), QStringLiteral("Città €"));
    // The same text as valid UTF-8, loaded into the same dataset. Read as Windows-1252 it would
    // give two or three wrong characters for each of the non-ASCII ones.
    ds.LoadFromBytes(head + "Citt\xc3\xa0 \xe2\x82\xac" + tail, QStringLiteral("utf8.xml"));
    EXPECT_EQ(ds.FieldByName("COGNOME-RAGSOC")->AsString(), QStringLiteral("Città €"));
    EXPECT_EQ(ds.Fields(0)->FieldName(), QStringLiteral("COGNOME-RAGSOC"));
}

// Floats as packets write them, each read as the nearest double to its
// decimal text whatever its form; rows leave their null fields out and may
// carry them in another order.
TEST(PacketRules, XmlFloatsAreTheNearestDoublesAndRowsMayLeaveFieldsOut)
{
    // The values are compared exactly, so the reader must round just as the C++ literal does.
    // 9007199254740993 lies halfway between two doubles and becomes 9007199254740992; the last
    // case is the smallest normal double.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"1250", 1250.0},
                 {"0.3", 0.3},
                 {"-4.5", -4.5},
                 {"123456789.012345", 123456789.012345},
                 {"0.000000000000001", 1e-15},
                 {"1234567890.1234567", 1234567890.1234567},
                 {"9007199254740993", 9007199254740993.0},
                 {"1.5E3", 1500.0},
                 {"2.2250738585072014e-308", 2.2250738585072014e-308}};
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                     "<METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"5\"/>"
                     "<FIELD attrname=\"B\" fieldtype=\"string\" WIDTH=\"5\"/>"
                     "<FIELD attrname=\"VALORE\" fieldtype=\"r8\"/></FIELDS><PARAMS/>"
                     "</METADATA><ROWDATA>";
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        // Odd rows carry B before VALORE, and rows whose number is not a multiple of 3 carry A
        // after it, although A is declared before both. Row 1 has N, B, VALORE, A; row 2 has N,
        // VALORE, A; row 3 has N, B, VALORE; row 6 has only N and VALORE.
        xml += QByteArray("<ROW N=\"") + QByteArray::number(n) +
               (n % 2 ? "\" B=\"b\" VALORE=\"" : "\" VALORE=\"") + c.text +
               (n % 3 ? "\" A=\"a\"/>" : "\"/>");
    }
    xml += "</ROWDATA></DATAPACKET>";
    TClientDataSet ds;
    ds.LoadFromBytes(xml, QStringLiteral("numeri.xml"));
    ASSERT_EQ(ds.RecordCount(), int(std::size(cases)));
    ds.First();
    // n now counts the rows from 1, matching the N written above, so the case of row n is cases[n
    // - 1]. The checks on A and B repeat the conditions used to build the row.
    for (n = 1; n <= int(std::size(cases)); ++n, ds.Next()) {
        const auto &c = cases[n - 1];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ds.FieldByName("N")->AsInteger(), n);
        EXPECT_EQ(ds.FieldByName("VALORE")->AsFloat(), c.value);
        EXPECT_EQ(ds.FieldByName("A")->AsString(), n % 3 ? QStringLiteral("a") : QString());
        EXPECT_EQ(ds.FieldByName("B")->AsString(), n % 2 ? QStringLiteral("b") : QString());
    }
}

TEST(PacketRules, ReadersIgnoreTheExtension)
{
    auto ds = makeListTable();
    appendListRow(*ds, 0, 1, QStringLiteral("uno"));
    const QString binaryNamedXml = tempPath(QStringLiteral("BINARIO.XML"));
    const QString xmlNamedCds = tempPath(QStringLiteral("TESTO.CDS"));
    // The extensions are crossed on purpose: the format passed to the save wins over the file
    // name, and the load must look at the content.
    ds->SaveToFile(binaryNamedXml, dfBinary);
    ds->SaveToFile(xmlNamedCds, dfXMLUTF8);
    for (const QString &path : {binaryNamedXml, xmlNamedCds}) {
        TClientDataSet loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(columnOf(loaded, "NOME"), QStringList({"uno"}));
    }
    QFile f(binaryNamedXml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first four bytes are enough to recognise a binary packet, and they show that the file
    // named .XML really holds one.
    EXPECT_TRUE(data::isBinaryPacket(f.read(4)));
}

TEST(PacketRules, SaveReplacesTheFileAtomicallyAndLeavesNoTemporary)
{
    auto ds = makeListTable();
    appendListRow(*ds, 0, 1, QStringLiteral("uno"));
    // A folder of its own, so that the listing below sees only what these saves left there.
    const QString path = tempPath(QStringLiteral("atomico/LISTA.CDS"));
    QDir().mkpath(QFileInfo(path).path());
    ds->SaveToFile(path);
    appendListRow(*ds, 0, 2, QStringLiteral("due"));
    // The second save goes over an existing file, which is the case where a replacement or a
    // leftover temporary file matters.
    ds->SaveToFile(path);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList({"LISTA.CDS"}));
    TClientDataSet loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.RecordCount(), 2);

    // A save that cannot be written names the file and changes nothing.
    try {
        // The folder "manca" is not created beforehand, so the save has to fail.
        ds->SaveToFile(tempPath(QStringLiteral("manca/LISTA.CDS")));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("manca/LISTA.CDS"), std::string::npos) << e.what();
    }
    // FileName must still be the path of the last successful save; a failed one must not redirect
    // later saves.
    EXPECT_EQ(ds->FileName, path);
}

} // namespace
