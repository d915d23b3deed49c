/*
 * Checks the RTF reader by reading sample files and short RTF strings into a QTextDocument and
 * then asking the document for its text, formats, tables and pictures. RTF lengths are in twips
 * and the document keeps its own units, so unitsToTwips converts them back before they are
 * compared. Formats are looked up by a word of the text, and the first fragment or block that
 * holds it counts. One test holds the table of samples against the folder, and another writes a
 * document out and reads it again to see that sizes survive.
 */
#include "platform/richtext/fixed_layout_device.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include "rich_text_test_support.h"

#include "../../support/samples.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

using namespace richtext;
using namespace richtext_test;

namespace
{

struct SampleCase {
    const char *file;
    const char *text; // a passage the file must show
    int pictures;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its file; without
// it the struct would be printed as raw bytes.
void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.file;
}

class RtfSampleTest : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(RtfSampleTest, ReadsTextAndPictures)
{
    const SampleCase c = GetParam();
    const QByteArray rtf = samples::read(QStringLiteral("rtf"), QString::fromUtf8(c.file));
    ASSERT_FALSE(rtf.isEmpty()) << c.file;
    QTextDocument doc;
    const RtfReadResult result = readRtf(&doc, rtf);
    EXPECT_TRUE(result.wasRtf);
    EXPECT_TRUE(doc.toPlainText().contains(QString::fromUtf8(c.text)))
        << doc.toPlainText().left(300).toStdString();
    // Nothing of the header or the hidden destinations leaks into the text.
    EXPECT_FALSE(doc.toPlainText().contains(QLatin1String("Msftedit")));
    EXPECT_FALSE(doc.toPlainText().contains(QLatin1String("Calibri")));
    // The semicolon sets the style sheet's entry apart from the word Normal, which is real body
    // text in superscript-subscript.rtf.
    EXPECT_FALSE(doc.toPlainText().contains(QLatin1String("Normal;")));
    const auto pics = pictures(doc);
    EXPECT_EQ(int(pics.size()), c.pictures);
    for (const QTextImageFormat &p : pics) {
        // The source bytes and the image shown are separate: the first are in a property of the
        // format, the second is a document resource under the format's name.
        EXPECT_FALSE(p.property(PictureData).toByteArray().isEmpty());
        EXPECT_GT(p.width(), 0);
        const QImage shown =
            doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>();
        EXPECT_FALSE(shown.isNull());
    }
}

// Rows must stay in file-name order, since EverySampleHasACase compares them with a sorted listing
// of the folder. The passages may cross lines, as toPlainText turns paragraph ends and \line
// breaks alike into "\n".
const SampleCase kSamples[] = {
    {"colors.rtf", "Colored & Highlighted Line", 0},
    {"implicit-par.rtf", "LINE1 - APPLE\n    LINE2 - BANANA\n    LINE3 - CLEAN", 0},
    {"paragraph-properties.rtf", "And this paragraph is left aligned again.", 0},
    {"pile-of-poo.rtf", "Iñtërnâtiônàlizætiøn☃💩", 0},
    {"simple1.rtf", "This is a simple one paragraph document.", 0},
    {"simple2.rtf", "This is the second paragraph.", 0},
    {"simple3.rtf", "line break and it is centered.\nThis is the third paragraph.", 0},
    {"simple4.rtf", "This is the fourth paragraph and it is right aligned.", 0},
    {"simplepict.rtf", "Then a GIF: ", 3},
    {"simplepng.rtf", "", 1},
    {"superscript-subscript.rtf", "Normalsupersub and normal once again.", 0},
    {"wmf.rtf", "Sarnoff JND Vision Model", 40},
};

// Test names may hold only letters, digits and underscores, so they come from fileTestName. Two
// files whose stems differ only in other characters would get the same name, which GoogleTest
// refuses.
INSTANTIATE_TEST_SUITE_P(Samples, RtfSampleTest, ::testing::ValuesIn(kSamples),
                         [](const auto &info) { return fileTestName(info.param.file); });

// A sample added to the folder must get its row above.
TEST(RtfReader, EverySampleHasACase)
{
    QStringList listed;
    for (const SampleCase &c : kSamples)
        listed.append(QString::fromLatin1(c.file));
    const QStringList present = QDir(samples::subfolder(QStringLiteral("rtf")))
                                    .entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // Comparing whole lists catches a file without a row, a row without a file and a row out of
    // order.
    EXPECT_EQ(listed, present);
}

TEST(RtfReader, SampleFormatsAreKept)
{
    QTextDocument doc;
    readRtf(&doc, samples::read(QStringLiteral("rtf"), QStringLiteral("paragraph-properties.rtf")));
    // formatOf could stop at the "is" inside "This", so the whole fragment has to match.
    EXPECT_EQ(formatOfExact(doc, "is").fontPointSize(), 22);
    EXPECT_EQ(formatOf(doc, "simple").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, "five").fontUnderline());
    EXPECT_TRUE(formatOf(doc, "paragraph ").fontItalic());
    EXPECT_EQ(formatOf(doc, "second").foreground().color(), QColor(0, 77, 187));
    EXPECT_EQ(formatOf(doc, "This").fontFamilies().toStringList(), QStringList{"Calibri"});
    // \qc comes after the \line but before the \par: the whole paragraph is centred.
    EXPECT_EQ(alignmentOf(blockWith(doc, "second")), Qt::AlignHCenter);
    EXPECT_EQ(alignmentOf(blockWith(doc, "fourth")), Qt::AlignRight);
    // With the proportional type, the height below is a percentage: 115 means 1.15 lines.
    EXPECT_EQ(blockWith(doc, "third").blockFormat().lineHeightType(),
              QTextBlockFormat::ProportionalHeight);
    EXPECT_NEAR(blockWith(doc, "third").blockFormat().lineHeight(), 115, 0.1);
    EXPECT_TRUE(blockWith(doc, "second").text().contains(QChar::LineSeparator));

    QTextDocument colors;
    readRtf(&colors, samples::read(QStringLiteral("rtf"), QStringLiteral("colors.rtf")));
    EXPECT_EQ(formatOf(colors, "Highlighted Line").background().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf(colors, "Colored & Highlighted").foreground().color(),
              QColor(255, 255, 255));

    QTextDocument script;
    readRtf(&script,
            samples::read(QStringLiteral("rtf"), QStringLiteral("superscript-subscript.rtf")));
    EXPECT_EQ(formatOf(script, "super").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatOf(script, "sub").verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formatOf(script, "once").verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_EQ(formatOf(script, "Normal").fontFamilies().toStringList(), QStringList{"Helvetica"});
}

struct TextCase {
    const char *name;
    const char *rtf;
    // Literals are split after a \x escape when the next character is a hex digit: in \xBC
    // followed by b, the compiler would take the b into the escape.
    const char *text; // UTF-8, paragraphs joined by "\n"
};

class RtfTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RtfTextTest, GivesText)
{
    QTextDocument doc;
    readRtf(&doc, GetParam().rtf);
    // Raw text keeps line separators and no-break spaces as they are.
    const QString text = doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
    EXPECT_EQ(text.toStdString(), std::string(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Features, RtfTextTest,
    ::testing::Values(
        TextCase{"UnicodeSkipsFallback", "{\\rtf1\\uc1 caff\\u232\\'e8!}", "caffè!"},
        TextCase{"UnicodeSkipsTwo", "{\\rtf1\\uc2 a\\u8364\\'80\\'80b}", "a€b"},
        TextCase{"UnicodeNegativeAndPair", "{\\rtf1\\u-10179?\\u-9047?\\u-257?}", "💩\xEF\xBB\xBF"},
        TextCase{"UcScopedToGroup", "{\\rtf1{\\uc0\\u232}\\u224?x}", "èàx"},
        TextCase{"HexIsCp1252", "{\\rtf1\\ansi \\'e0\\'80\\'93}", "à€“"},
        TextCase{"SymbolFontBullet",
                 "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\f1\\'b7}\\f0  x}",
                 "• x"},
        TextCase{"FontCharsetCyrillic",
                 "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\'c0\\'e1}", "Аб"},
        TextCase{"RawCp1252", "{\\rtf1 citt\xE0}", "città"},
        TextCase{"RawUtf8", "{\\rtf1 citt\xC3\xA0 \xE2\x82\xAC}", "città €"},
        TextCase{"Specials",
                 "{\\rtf1\\lquote a\\rquote\\ldblquote b\\rdblquote\\emdash\\endash\\bullet\\~}",
                 "‘a’“b”—–•\xC2\xA0"},
        TextCase{"EscapedSymbols", "{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        TextCase{"BackslashLineEndIsPar", "{\\rtf1 one\\\r\ntwo\\\nthree}", "one\ntwo\nthree"},
        TextCase{"LineAndTab", "{\\rtf1 a\\line b\\tab c}",
                 "a\xE2\x80\xA8"
                 "b\tc"},
        TextCase{"LastParagraphWithoutPar", "{\\rtf1 a\\par b}", "a\nb"},
        TextCase{"TrailingParGivesEmptyParagraph", "{\\rtf1 a\\par}", "a\n"},
        TextCase{"StarredGroupsSkipped", "{\\rtf1{\\*\\generator x;}{\\*\\unknownthing y}z}", "z"},
        // A footnote leaves only its number in the text.
        TextCase{"DestinationsSkipped",
                 "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}{\\footer F}"
                 "{\\footnote N}body}",
                 "1body"},
        TextCase{
            "NonShapePictureSkipped",
            "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict\\wmetafile8 00}}b}",
            "a\xEF\xBF\xBC"
            "b"},
        TextCase{
            "ObjectShowsResult",
            "{\\rtf1{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0102}{\\result shown}}}",
            "shown"},
        TextCase{"FieldShowsResult", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
                 "link"},
        TextCase{"BinarySkipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", "ab"},
        TextCase{"UprReadsUnicodeCopy", "{\\rtf1{\\upr{x\\'e0}{\\*\\ud{x\\u224?}}}}", "xà"},
        TextCase{"HiddenTextIsOneObject", "{\\rtf1 a{\\v hidden}b}",
                 "a\xEF\xBF\xBC"
                 "b"},
        TextCase{"ListTextKept", "{\\rtf1{\\listtext 1.\\tab}item}", "1.\titem"},
        TextCase{"NotRtfIsPlainText", "just text\r\nsecond", "just text\nsecond"},
        TextCase{"TruncatedKeepsText", "{\\rtf1 a\\par b{\\b c", "a\nbc"},
        TextCase{"ExtraClosingBrace", "{\\rtf1 a}} b}", "a"},
        TextCase{"LoneBackslashAtEnd", "{\\rtf1 a\\", "a\\"},
        TextCase{"BadHex", "{\\rtf1 a\\'zz}", "a\\'zz"},
        TextCase{"HugeParameter", "{\\rtf1\\fs99999999999999 a\\u99999999999?b}",
                 "a\xEF\xBF\xBF"
                 "b"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtfReader, TextEditFontTableWithoutBraces)
{
    QTextDocument doc;
    // Here the semicolon alone ends a font's entry, as no group surrounds each one. Were the table
    // read group by group, \f1 would have no name of its own.
    readRtf(&doc, "{\\rtf1{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fmodern Courier;}\\f1 "
                  "code\\f0  text}");
    EXPECT_EQ(formatOf(doc, "code").fontFamilies().toStringList(), QStringList{"Courier"});
    EXPECT_EQ(formatOf(doc, "text").fontFamilies().toStringList(), QStringList{"Helvetica"});
}

TEST(RtfReader, FontNamesAndDefaultFont)
{
    // Names in the font table are in their own charset; runs without \f
    // are in the \deff font.
    QTextDocument doc;
    // The \f1 name is Shift-JIS with two bytes for each letter: 82 6C is a fullwidth M, 96 BE is
    // 明. The \f2 name is Windows-1251. Decoding either by \ansicpg1252 would give a wrong font
    // name.
    readRtf(&doc, "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 Arial;}"
                  "{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"
                  "{\\f2\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}}"
                  "default {\\f0 arial} {\\f2 cyr} {\\f7 unknown}}");
    EXPECT_EQ(formatOf(doc, "default").fontFamilies().toStringList(),
              QStringList{QStringLiteral("ＭＳ 明朝")});
    EXPECT_EQ(formatOf(doc, "arial").fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(formatOf(doc, "cyr").fontFamilies().toStringList(),
              QStringList{QStringLiteral("Ариал")});
    EXPECT_EQ(formatOf(doc, "unknown").fontFamilies().toStringList(),
              QStringList{QStringLiteral("ＭＳ 明朝")});
}

TEST(RtfReader, HiddenTextTakesNoRoomAndCapitalsAreShown)
{
    const char *rtf = "{\\rtf1 a{\\v\\b nascosto}b {\\caps maiu} {\\scaps picc}\\v0 x}";
    // Read into a document that an editor already lays out, and into one
    // put onto the fixed device after reading.
    for (const bool laidOutBefore : {true, false}) {
        SCOPED_TRACE(laidOutBefore);
        // Declared before the document, so the document is destroyed first and never outlives a
        // device it was attached to.
        FixedLayoutDevice device;
        QTextDocument doc;
        // Asking for the layout creates it, so that reading then fills a document that is already
        // laid out.
        if (laidOutBefore)
            doc.documentLayout();
        readRtf(&doc, rtf);
        if (!laidOutBefore)
            device.attach(&doc);
        doc.setTextWidth(400);
        const QTextLine line = doc.begin().layout()->lineAt(0);
        // Position 1 is after the a and position 2 after the object that holds the hidden word;
        // the same x for both means the object is zero wide.
        EXPECT_EQ(line.cursorToX(1), line.cursorToX(2));
    }
    QTextDocument doc;
    readRtf(&doc, rtf);
    // The hidden run is one object in the text, so it is found by its replacement character and
    // its words are read from a property.
    const QTextCharFormat hidden = formatOfExact(doc, QString(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(hidden.objectType(), HiddenTextObject);
    EXPECT_EQ(hidden.stringProperty(HiddenText), "nascosto");
    EXPECT_EQ(hidden.fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, "maiu").fontCapitalization(), QFont::AllUppercase);
    EXPECT_EQ(formatOf(doc, "picc").fontCapitalization(), QFont::SmallCaps);
    EXPECT_EQ(formatOf(doc, "x").fontCapitalization(), QFont::MixedCase);
}

TEST(RtfReader, ParagraphPropertiesTakeEffectAtParagraphEnd)
{
    QTextDocument doc;
    // \qc and the indents come after the word but before its \par, and still shape that paragraph.
    // \sl-300 is negative, which asks for an exact line height, and \fi-360 makes a hanging first
    // line.
    readRtf(&doc, "{\\rtf1\\pard first\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\sl-300\\tx1440\\par"
                  "\\pard\\qj second\\page third}");
    const QTextBlockFormat first = blockWith(doc, "first").blockFormat();
    EXPECT_EQ(alignmentOf(blockWith(doc, "first")), Qt::AlignHCenter);
    EXPECT_EQ(unitsToTwips(&doc, first.leftMargin()), 720);
    EXPECT_EQ(unitsToTwips(&doc, first.rightMargin()), 360);
    EXPECT_EQ(unitsToTwips(&doc, first.textIndent()), -360);
    EXPECT_EQ(unitsToTwips(&doc, first.topMargin()), 120);
    EXPECT_EQ(unitsToTwips(&doc, first.bottomMargin()), 240);
    EXPECT_EQ(first.lineHeightType(), QTextBlockFormat::FixedHeight);
    ASSERT_EQ(first.tabPositions().size(), 1);
    EXPECT_EQ(unitsToTwips(&doc, first.tabPositions()[0].position), 1440);
    EXPECT_EQ(alignmentOf(blockWith(doc, "second")), Qt::AlignJustify);
    // The last paragraph has no \par and still takes its properties.
    const QTextBlockFormat third = blockWith(doc, "third").blockFormat();
    EXPECT_EQ(alignmentOf(blockWith(doc, "third")), Qt::AlignJustify);
    EXPECT_TRUE(third.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The break is a property of the block after \page. If the block before it had it too, that
    // one would also start a new page.
    EXPECT_FALSE(blockWith(doc, "second").blockFormat().pageBreakPolicy() &
                 QTextFormat::PageBreak_AlwaysBefore);
}

TEST(RtfReader, AnEmptyParagraphIsAsHighAsItsMark)
{
    QTextDocument doc;
    // \fs counts half points, so 10 and 36 are 5 and 18 points. Each empty paragraph has the size
    // in force at its own \par, which for the first one is inside the group. The four blocks are
    // uno, the two empty ones and due.
    readRtf(&doc, "{\\rtf1\\fs20 uno\\par{\\fs10\\par}\\fs36\\par due}");
    ASSERT_EQ(doc.blockCount(), 4);
    EXPECT_EQ(doc.findBlockByNumber(1).charFormat().fontPointSize(), 5);
    EXPECT_EQ(doc.findBlockByNumber(2).charFormat().fontPointSize(), 18);

    // Written and read back, the sizes stay.
    QTextDocument again;
    // The writer has to save the size of an empty paragraph's mark on its own, as no text run
    // carries it.
    readRtf(&again, writeRtf(&doc));
    ASSERT_EQ(again.blockCount(), 4);
    EXPECT_EQ(again.findBlockByNumber(1).charFormat().fontPointSize(), 5);
    EXPECT_EQ(again.findBlockByNumber(2).charFormat().fontPointSize(), 18);
}

TEST(RtfReader, PlainAndGroupsRestoreCharacterFormat)
{
    QTextDocument doc;
    // \b0 lasts only to the end of its group. \plain sets the format back to 12 points and the
    // \deff font, here \f0, and not to the \f1 chosen before it.
    readRtf(&doc, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New "
                  "Roman;}}\\deff0\\f1\\fs30\\b\\i\\ul\\strike bold"
                  "{\\b0 plain} more\\plain reset\\ul\\ul0 x}");
    const QTextCharFormat bold = formatOf(doc, "bold");
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_TRUE(bold.fontItalic() && bold.fontUnderline() && bold.fontStrikeOut());
    EXPECT_EQ(bold.fontPointSize(), 15);
    EXPECT_EQ(formatOf(doc, "plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(doc, "more").fontWeight(), QFont::Bold);
    const QTextCharFormat reset = formatOf(doc, "reset");
    EXPECT_EQ(reset.fontWeight(), QFont::Normal);
    EXPECT_EQ(reset.fontPointSize(), 12);
    EXPECT_EQ(reset.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_FALSE(formatOf(doc, "x").fontUnderline());
}

TEST(RtfReader, TablesRowByRow)
{
    // Word's layout: row definition, cells, and the definition repeated
    // before \row; the second row has a different number of cells.
    const char *rtf =
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}before\\par"
        "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw30\\clbrdrl\\brdrs\\brdrw15\\clcbpat1\\cellx2000"
        "\\clbrdrb\\brdrs\\brdrw45\\cellx5000"
        "\\pard\\intbl a1\\cell\\pard\\intbl a2\\par a2b\\cell"
        "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw30\\clbrdrl\\brdrs\\brdrw15\\clcbpat1\\cellx2000"
        "\\clbrdrb\\brdrs\\brdrw45\\cellx5000\\row"
        "\\trowd\\cellx1000\\cellx2000\\cellx5000"
        "\\pard\\intbl b1\\cell b2\\cell b3\\cell\\row"
        "\\pard after}";
    QTextDocument doc;
    readRtf(&doc, rtf);
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    // The table has as many columns as its longest row; the first row has just two cells.
    EXPECT_EQ(table->columns(), 3);
    // Selects a cell from its first to its last position, so every paragraph in it is included. A
    // paragraph end shows as |, which tells a \par inside a cell from a new cell: a2\par a2b gives
    // "a2|a2b".
    auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                        QTextCursor::KeepAnchor);
        return cur.selectedText().replace(QChar::ParagraphSeparator, u'|');
    };
    EXPECT_EQ(cellText(0, 0), "a1");
    EXPECT_EQ(cellText(0, 1), "a2|a2b");
    EXPECT_EQ(cellText(1, 2), "b3");
    const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
    // Properties before a \cellx belong to the cell it ends: the 30 and 15 twip borders are the
    // first cell's, the 45 one the second's, and so the first has no bottom border.
    EXPECT_EQ(unitsToTwips(&doc, first.topBorder()), 30);
    EXPECT_EQ(unitsToTwips(&doc, first.leftBorder()), 15);
    EXPECT_EQ(first.bottomBorder(), 0);
    // \clcbpat1 means the second entry of the colour table. The first is the empty one before the
    // leading semicolon, number 0.
    EXPECT_EQ(first.background().color(), QColor(255, 0, 0));
    EXPECT_EQ(unitsToTwips(&doc, table->cellAt(0, 1).format().toTableCellFormat().bottomBorder()),
              45);
    // Text around the table stays outside it, with no empty paragraph added.
    EXPECT_TRUE(doc.toPlainText().startsWith(QLatin1String("before\n")));
    EXPECT_TRUE(doc.toPlainText().endsWith(QLatin1String("\nafter")));
    EXPECT_EQ(doc.begin().text(), "before");
}

TEST(RtfReader, RowPositionAlignmentAndColumnWidths)
{
    struct Case {
        const char *row; // the row definition
        int left;        // twips
        Qt::Alignment alignment;
        std::vector<int> widths; // twips
    };
    // The smallest column: its padding on both sides and room for a character.
    const int least = 2 * 108 + 120;
    // \cellx gives a column's right edge, so widths are differences. With \trleft-108 the first
    // column is 2000 + 108 = 2108 and the second 5000 - 2000 = 3000. In the third case the second
    // and third edges do not pass 2000, so both columns get the least width of 336. The last is
    // measured from the furthest edge so far: 3000 - 2000 = 1000, not 3000 - 1500.
    const Case cases[] = {
        {"\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx5000", -108, Qt::AlignLeft, {2108, 3000}},
        {"\\trowd\\trgaph108\\trleft720\\trqc\\cellx2000\\cellx5000",
         720,
         Qt::AlignHCenter,
         {1280, 3000}},
        {"\\trowd\\trgaph108\\trqr\\cellx2000\\cellx2000\\cellx1500\\cellx3000",
         0,
         Qt::AlignRight,
         {2000, least, least, 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        QByteArray rtf = QByteArray("{\\rtf1 ") + c.row + "\\pard\\intbl ";
        for (size_t i = 0; i < c.widths.size(); ++i)
            rtf += "c" + QByteArray::number(int(i)) + "\\cell ";
        rtf += "\\row}";
        QTextDocument doc;
        readRtf(&doc, rtf);
        QTextTable *table = firstTable(doc);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(unitsToTwips(&doc, table->format().leftMargin()), c.left);
        EXPECT_EQ(table->format().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        std::vector<int> widths;
        for (const QTextLength &l : table->format().columnWidthConstraints())
            widths.push_back(unitsToTwips(&doc, l.rawValue()));
        EXPECT_EQ(widths, c.widths);
    }

    // A row with more cells than its definition: the extra cell is as wide
    // as the last defined one.
    QTextDocument doc;
    readRtf(&doc,
            "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 3);
    const auto constraints = table->format().columnWidthConstraints();
    ASSERT_EQ(constraints.size(), 3);
    // The last defined column spans 3000 to 6000, so the extra one gets 6000 - 3000 = 3000.
    EXPECT_EQ(unitsToTwips(&doc, constraints[2].rawValue()), 3000);
    // The rest measures the laid-out table, since a column could have a right constraint and still
    // come out too narrow to read.
    doc.setTextWidth(400);
    const QRectF c =
        doc.documentLayout()->blockBoundingRect(table->cellAt(0, 2).firstCursorPosition().block());
    EXPECT_GT(c.width(), 100);
}

TEST(RtfReader, RowWithMoreCellsThanWordAllows)
{
    QByteArray rtf = "{\\rtf1\\trowd\\cellx1000\\pard\\intbl ";
    for (int i = 0; i < 200; ++i)
        rtf += "c" + QByteArray::number(i) + "\\cell ";
    rtf += "\\row}";
    QTextDocument doc;
    readRtf(&doc, rtf);
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    // Word allows 63 columns. The cells beyond that give no column, but their text must not be
    // lost, as the last of the 200 shows below.
    EXPECT_EQ(table->columns(), 63);
    EXPECT_TRUE(doc.toPlainText().contains(QLatin1String("c199")));
}

TEST(RtfReader, PictureSizeFromGoalAndScale)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        // The inner block ends the buffer's life, and so closes it, before png is read.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QByteArray rtf =
        "{\\rtf1{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600\\picscalex50"
        "\\picscaley200\n" +
        png.toHex() + "}}";
    QTextDocument doc;
    readRtf(&doc, rtf);
    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u);
    // The goal size times the scale: 1200 twips at 50 % are 600, and 600 at 200 % are 1200.
    EXPECT_EQ(unitsToTwips(&doc, pics[0].width()), 600);
    EXPECT_EQ(unitsToTwips(&doc, pics[0].height()), 1200);
    EXPECT_EQ(pics[0].property(PictureData).toByteArray(), png);
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(pics[0].name()))
                  .value<QImage>()
                  .pixelColor(3, 3),
              QColor(Qt::blue));
}

TEST(RtfReader, InsertAtCursorKeepsSurroundingText)
{
    QTextDocument doc;
    doc.setPlainText("start end");
    QTextCursor cursor(&doc);
    // Position 6 is just after "start ". The seven characters of "middle " are put there, and the
    // cursor ends behind them at 6 + 7 = 13.
    cursor.setPosition(6);
    insertRtf(cursor, "{\\rtf1 {\\b middle }}");
    EXPECT_EQ(doc.toPlainText(), "start middle end");
    EXPECT_EQ(cursor.position(), 13);
    EXPECT_EQ(formatOf(doc, "middle").fontWeight(), QFont::Bold);
    // One undo step takes the whole insertion back.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), "start end");
}

TEST(RtfReader, PageSetupIsReported)
{
    QTextDocument doc;
    const RtfReadResult r = readRtf(
        &doc, samples::read(QStringLiteral("rtf"), QStringLiteral("superscript-subscript.rtf")));
    // Twips, 1440 to the inch: the paper is about 210 by 297 mm, and the margin one inch.
    EXPECT_EQ(r.page.paperWidth, 11900);
    EXPECT_EQ(r.page.paperHeight, 16840);
    EXPECT_EQ(r.page.marginLeft, 1440);
}

} // namespace

namespace
{

TEST(RtfReader, ContractAsWordWritesIt)
{
    QTextDocument doc;
    const RtfReadResult r =
        readRtf(&doc, readFile(QStringLiteral(LANTICA_TEST_DATA "/richtext/contratto_word.rtf")));
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.startsWith(QLatin1String("CONTRATTO PRELIMINARE DI COMPRAVENDITA\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("nata a Forlì il 3 marzo 1960, promette di vendere l’immobile sito in "
                       "via Garibaldi 12, al prezzo di € 180.000,00 (centottantamila/00).")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("•\tcaparra alla firma;")));
    EXPECT_TRUE(text.contains(QLatin1String("www.example.it")));
    // Header, footer, field codes, style sheet, themes: none of it is text.
    for (const char *hidden :
         {"Intestazione", "Pagina", "HYPERLINK", "Normal", "504b03", "Default Paragraph"})
        EXPECT_FALSE(text.contains(QLatin1String(hidden))) << hidden;
    EXPECT_EQ(r.page.marginTop, 1417);
    EXPECT_EQ(formatOf(doc, "CONTRATTO").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, "CONTRATTO").fontPointSize(), 14);
    EXPECT_TRUE(formatOf(doc, "centottantamila").fontItalic());
    EXPECT_TRUE(formatOf(doc, "www.example").fontUnderline());
    EXPECT_EQ(formatOf(doc, "www.example").foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(alignmentOf(blockWith(doc, "CONTRATTO")), Qt::AlignHCenter);
    EXPECT_EQ(alignmentOf(blockWith(doc, "promette")), Qt::AlignJustify);
    EXPECT_EQ(unitsToTwips(&doc, blockWith(doc, "caparra").blockFormat().leftMargin()), 720);

    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "Caparra");
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "160.000,00");
    EXPECT_EQ(alignmentOf(table->cellAt(0, 1).firstCursorPosition().block()), Qt::AlignRight);
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().background().color(),
              QColor(217, 217, 217));
    EXPECT_EQ(unitsToTwips(&doc, table->cellAt(1, 0).format().toTableCellFormat().bottomBorder()),
              10);
    // value(1) gives a default length when there is no second constraint, so a missing column
    // fails the comparison and is not read out of range.
    EXPECT_EQ(unitsToTwips(&doc, table->format().columnWidthConstraints().value(1).rawValue()),
              4819);
    // The last cell's text is followed at once by the paragraph after the table, with no empty one
    // between.
    EXPECT_TRUE(text.contains(QLatin1String("160.000,00\nPlanimetria: ")));

    const auto pics = pictures(doc);
    ASSERT_EQ(pics.size(), 1u); // the shape's PNG, not its metafile copy
    EXPECT_EQ(pics[0].property(PictureKind).toByteArray(), "pngblip");
    EXPECT_EQ(unitsToTwips(&doc, pics[0].width()), 120);
}

TEST(RtfReader, ReportAsWordPadWritesIt)
{
    QTextDocument doc;
    readRtf(&doc, readFile(QStringLiteral(LANTICA_TEST_DATA "/richtext/verbale_wordpad.rtf")));
    // The whole text is compared, so anything leaked or lost fails, and so does a second line end
    // at the close.
    EXPECT_EQ(doc.toPlainText().toStdString(),
              "Verbale di sopralluogo\n"
              "Il giorno 12 aprile si è svolto il sopralluogo presso l'immobile di "
              "proprietà Bianchi:\n"
              "•\tstato di conservazione buono;\n"
              "•\timpianti a norma.\n"
              "Firma del tecnico\n");
    EXPECT_EQ(formatOf(doc, "Verbale").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, "Verbale").fontPointSize(), 14);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Verbale")), Qt::AlignHCenter);
    EXPECT_EQ(formatOf(doc, "Bianchi").foreground().color(), QColor(255, 0, 0));
    // formatOfExact gives an invalid format when nothing matches, and that one has no brush
    // either, so the next check would pass without this one.
    EXPECT_TRUE(formatOfExact(doc, ":").isValid());
    // No brush means the run has no colour of its own: after the red word the colour goes back to
    // the automatic one, and is not set to black.
    EXPECT_EQ(formatOfExact(doc, ":").foreground().style(), Qt::NoBrush);
    EXPECT_TRUE(formatOf(doc, "Firma").fontItalic());
    const QTextBlockFormat bullet = blockWith(doc, "impianti").blockFormat();
    EXPECT_EQ(unitsToTwips(&doc, bullet.leftMargin()), 720);
    // The negative first-line indent takes the bullet 360 twips to the left of the 720 margin, to
    // 360, and the tab brings the text to 720.
    EXPECT_EQ(unitsToTwips(&doc, bullet.textIndent()), -360);
    // The tab after the bullet stops at the indent.
    ASSERT_EQ(bullet.tabPositions().size(), 1);
    EXPECT_EQ(unitsToTwips(&doc, bullet.tabPositions()[0].position), 720);
}

} // namespace
