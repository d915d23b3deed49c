/*
 * Checks the RTF writer, mostly by writing a document, reading the result back and comparing the
 * two, and in places by looking for exact RTF in the output. roundTrip writes and reads, while
 * contents flattens a document into one string per paragraph, text run or picture with the help of
 * the two describe functions, so that a difference shows as readable text. Lengths are compared in
 * twips, the unit RTF stores. The table of escapes tests text escaping alone. Since most
 * comparisons pass through readRtf, a failure may come from the reader as well as the writer.
 */
#include "platform/richtext/hidden_text.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include "rich_text_test_support.h"

#include "../../support/samples.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTextCursor>
#include <QTextTable>

using namespace richtext;
using namespace richtext_test;

namespace
{

struct EscapeCase {
    const char *text; // UTF-8
    const char *rtf;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// EscapeCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.text;
}

class RtfEscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(RtfEscapeTest, Escapes)
{
    EXPECT_EQ(escapeRtfText(QString::fromUtf8(GetParam().text)).toStdString(),
              std::string(GetParam().rtf));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfEscapeTest,
    ::testing::Values(EscapeCase{"a\\b", "a\\\\b"}, EscapeCase{"{x}", "\\{x\\}"},
                      EscapeCase{"€", "\\u8364\\'80"}, EscapeCase{"à", "\\u224\\'e0"},
                      EscapeCase{"ő", "\\u337?"}, EscapeCase{"💩", "\\u-10179?\\u-9047?"},
                      EscapeCase{"a\tb", "a\\tab b"}, EscapeCase{"a\r\nb", "a\\par b"},
                      EscapeCase{"$NOME$", "$NOME$"}));

// What a reader needs to see of a character format to call two runs equal.
std::string describe(const QTextCharFormat &f)
{
    // Weight is reduced to bold or not, with DemiBold as the limit. A missing brush gives an empty
    // string, so a run with no colour set differs from one that is explicitly black. The hidden
    // text is added only for hidden runs, whose visible text is just a placeholder character.
    return QStringLiteral("%1/%2/%3%4%5%6/%7/%8/%9")
        .arg(f.fontFamilies().toStringList().value(0))
        .arg(f.fontPointSize())
        .arg(f.fontWeight() >= QFont::DemiBold)
        .arg(f.fontItalic())
        .arg(f.fontUnderline())
        .arg(f.fontStrikeOut())
        .arg(int(f.verticalAlignment()))
        .arg(f.foreground().style() == Qt::NoBrush ? QString() : f.foreground().color().name())
        .arg(f.background().style() == Qt::NoBrush ? QString() : f.background().color().name())
        .append(QStringLiteral("/caps%1").arg(int(f.fontCapitalization())))
        .append(f.objectType() == HiddenTextObject
                    ? QStringLiteral("/hidden:") + f.stringProperty(HiddenText)
                    : QString())
        .toStdString();
}

std::string describe(const QTextDocument &doc, const QTextBlockFormat &f)
{
    // Tab stops are listed by position alone, each closed by a comma: one stop at 1440 gives
    // "1440,".
    QString tabs;
    for (const QTextOption::Tab &t : f.tabPositions())
        tabs += QString::number(unitsToTwips(&doc, t.position)) + ",";
    // A proportional line height is a percentage and must not be converted to twips: 150 stays
    // 150, while a fixed height is a length like the margins. The height type stands before the
    // colon to keep the two apart.
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7:%8/%9/%10")
        .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
        .arg(unitsToTwips(&doc, f.leftMargin()))
        .arg(unitsToTwips(&doc, f.rightMargin()))
        .arg(unitsToTwips(&doc, f.textIndent()))
        .arg(unitsToTwips(&doc, f.topMargin()))
        .arg(unitsToTwips(&doc, f.bottomMargin()))
        .arg(f.lineHeightType())
        .arg(f.lineHeightType() == QTextBlockFormat::ProportionalHeight
                 ? qRound(f.lineHeight())
                 : unitsToTwips(&doc, f.lineHeight()))
        .arg(tabs)
        .arg(bool(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        .toStdString();
}

// Text, run formats, paragraph formats and pictures of the whole document.
std::vector<std::string> contents(const QTextDocument &doc)
{
    // Blocks are walked in document order, those inside table cells included, but nothing records
    // the table around them; the table test looks at that itself. A picture's data enters as a
    // hash, which keeps the strings short enough to print when they differ.
    std::vector<std::string> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out.push_back("P " + describe(doc, b.blockFormat()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) {
                const QTextImageFormat image = f.charFormat().toImageFormat();
                out.push_back("I " + image.property(PictureKind).toByteArray().toStdString() + " " +
                              std::to_string(qHash(image.property(PictureData).toByteArray())) +
                              " " + std::to_string(unitsToTwips(&doc, image.width())) + "x" +
                              std::to_string(unitsToTwips(&doc, image.height())));
            } else {
                out.push_back("T " + f.text().toStdString() + " " + describe(f.charFormat()));
            }
        }
    }
    return out;
}

// Fills the second document and returns the RTF in between, so that a caller can also search the
// written text.
QByteArray roundTrip(const QTextDocument &doc, QTextDocument &again)
{
    const QByteArray rtf = writeRtf(&doc);
    readRtf(&again, rtf);
    return rtf;
}

TEST(RtfWriter, EverySampleSurvivesWriteAndRead)
{
    QStringList files;
    for (const QString &folder : {samples::subfolder(QStringLiteral("rtf")),
                                  QStringLiteral(LANTICA_TEST_DATA "/richtext")}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.rtf")}))
            files.append(dir.filePath(name));
    }
    // Without this a wrong folder would leave the list empty, and the loop would pass having
    // tested nothing.
    ASSERT_GE(files.size(), 15);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        QTextDocument first;
        // The reference is what the reader made of the file, not the file itself: RTF that the
        // reader ignores goes unnoticed here.
        readRtf(&first, readFile(path));
        QTextDocument second;
        roundTrip(first, second);
        // Raw text keeps paragraph separators, line separators and no-break spaces distinct, where
        // plain text would turn them into newlines and ordinary spaces.
        EXPECT_EQ(second.toRawText(), first.toRawText());
        const auto a = contents(second), b = contents(first);
        EXPECT_EQ(a.size(), b.size());
        // The size check above does not stop the test, so the loop stays within the shorter list.
        // It ends at the first difference, because one extra or missing run shifts all that
        // follow. The message shows the document read back first, then the original.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (a[i] != b[i]) {
                ADD_FAILURE() << i << ": " << a[i] << " <> " << b[i];
                break;
            }
        }
    }
}

TEST(RtfWriter, MetafilesGoBackByteForByte)
{
    QTextDocument doc;
    readRtf(&doc, samples::read(QStringLiteral("rtf"), QStringLiteral("simplepict.rtf")));
    const auto before = pictures(doc);
    ASSERT_EQ(before.size(), 3u);
    const QByteArray rtf = writeRtf(&doc);
    // \picw and \pich agree with the goal size expressed in hundredths of a millimetre: 2010 twips
    // * 2540 / 1440 is 3545, and 930 gives 1640.
    EXPECT_TRUE(
        rtf.contains("{\\pict\\wmetafile8\\picw3545\\pich1640\\picwgoal2010\\pichgoal930\n"));
    QTextDocument again;
    readRtf(&again, rtf);
    const auto after = pictures(again);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].property(PictureData).toByteArray(),
                  before[i].property(PictureData).toByteArray());
        // The parameter is the number attached to the control word, here the 8 of \wmetafile8.
        EXPECT_EQ(after[i].property(PictureKindParam).toInt(), 8);
    }
}

TEST(RtfWriter, FormatsSurviveRoundTrip)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // Lengths are set from whole twips, so they can come back equal after the conversion to
    // document units and back. The negative indent makes the first line hang to the left of the
    // others.
    QTextBlockFormat para;
    para.setAlignment(Qt::AlignJustify);
    para.setLeftMargin(twipsToUnits(&doc, 720));
    para.setRightMargin(twipsToUnits(&doc, 360));
    para.setTextIndent(twipsToUnits(&doc, -240));
    para.setTopMargin(twipsToUnits(&doc, 120));
    para.setBottomMargin(twipsToUnits(&doc, 200));
    para.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    para.setTabPositions({QTextOption::Tab(twipsToUnits(&doc, 1440), QTextOption::LeftTab)});
    c.setBlockFormat(para);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(13);
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("grassetto "), f);
    // The format is changed in place, so the second run keeps the font and size of the first and
    // loses only the bold.
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(true);
    f.setFontUnderline(true);
    f.setForeground(QColor(200, 10, 20));
    c.insertText(QStringLiteral("corsivo\tsottolineato "), f);
    // Starts from an empty format; otherwise the italic, the underline and the text colour would
    // carry over into the struck-out run.
    f = QTextCharFormat();
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    f.setFontStrikeOut(true);
    f.setBackground(QColor(255, 255, 0));
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("barrato"), f);
    f = QTextCharFormat();
    f.setFontPointSize(9);
    f.setFontCapitalization(QFont::AllUppercase);
    c.insertText(QStringLiteral(" maiuscolo"), f);
    f.setFontCapitalization(QFont::SmallCaps);
    c.insertText(QStringLiteral(" maiuscoletto"), f);
    // Hidden text is a single object replacement character whose format holds the real words.
    // Braces and a backslash are in them because they need escaping in the file, and describe
    // compares them after the round trip.
    c.insertText(QString(QChar::ObjectReplacementCharacter),
                 hiddenTextFormat(f, QStringLiteral("nascosto {\\}")));
    // Covers what the first paragraph does not: a page break before, and a line height given as a
    // length instead of a percentage.
    QTextBlockFormat second;
    second.setAlignment(Qt::AlignRight);
    second.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    second.setLineHeight(twipsToUnits(&doc, 300), QTextBlockFormat::FixedHeight);
    c.insertBlock(second);
    f = QTextCharFormat();
    f.setFontPointSize(9);
    // The line separator has to return as a break within the same paragraph. If it came back as a
    // new paragraph, the raw text would differ and contents would have one more P entry.
    c.insertText(QStringLiteral("città \\ {graffe} € riga") + QChar::LineSeparator +
                     QStringLiteral("nuova"),
                 f);

    QTextDocument again;
    roundTrip(doc, again);
    EXPECT_EQ(again.toRawText(), doc.toRawText());
    EXPECT_EQ(contents(again), contents(doc));
}

TEST(RtfWriter, AnEmptyParagraphIsWrittenWithTheSizeOfItsMark)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat piccolo;
    piccolo.setFontPointSize(10);
    c.insertText(QStringLiteral("testo"));
    // Two empty paragraphs of 10 points, then one with text.
    for (int i = 0; i < 3; ++i)
        c.insertBlock(QTextBlockFormat(), piccolo);
    // The cursor is in the last of the three new paragraphs, which leaves the two before it empty.
    c.insertText(QStringLiteral("fine"));
    const QByteArray rtf = writeRtf(&doc);
    // \fs counts half points, so 10 points are written as 20. The paragraph with text must not
    // match, hence exactly two.
    EXPECT_EQ(rtf.count("{\\fs20\\par}"), 2) << rtf.constData();

    QTextDocument again;
    roundTrip(doc, again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
}

TEST(RtfWriter, HyperlinksAreReadAsAnchorsAndWrittenAsFields)
{
    QTextDocument doc;
    // Three fields: a link with an escaped è in its address, a tip and two differently formatted
    // runs; a link to a place inside the document, given by the \l switch; and a page number,
    // which is no link and leaves only its result, 7, as text. The backslash of a switch is itself
    // escaped in RTF, which makes four in the C++ literal.
    readRtf(&doc, "{\\rtf1 a {\\field{\\*\\fldinst {HYPERLINK \"http://example.it/caff\\u232?\" "
                  "\\\\o \"tip\"}}{\\fldrslt {\\b sito} web}} b {\\field{\\*\\fldinst HYPERLINK "
                  "\\\\l \"capo 2\"}{\\fldrslt capo}} {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}");
    EXPECT_EQ(doc.toPlainText(), "a sito web b capo 7");
    const QString address = QStringLiteral("http://example.it/caffè");
    for (const char *text : {"sito", "web"}) {
        EXPECT_TRUE(formatOf(doc, text).isAnchor()) << text;
        EXPECT_EQ(formatOf(doc, text).anchorHref(), address) << text;
    }
    // The target of an \l switch becomes a fragment address, with its space kept as it is.
    EXPECT_EQ(formatOf(doc, "capo").anchorHref(), "#capo 2");
    EXPECT_FALSE(formatOf(doc, "7").isAnchor());
    EXPECT_FALSE(formatOfExact(doc, " b ").isAnchor());

    QTextDocument again;
    const QByteArray rtf = roundTrip(doc, again);
    // One field for the two runs of the first link.
    EXPECT_EQ(rtf.count("HYPERLINK"), 2) << rtf.toStdString();
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    EXPECT_EQ(formatOf(again, "web").anchorHref(), address);
    // Sharing one field must not flatten the runs inside it: the first word is still bold.
    EXPECT_EQ(formatOf(again, "sito").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(again, "capo").anchorHref(), "#capo 2");
    EXPECT_FALSE(formatOfExact(again, " b ").isAnchor());
}

TEST(RtfWriter, HeadersFootersAndFootnotesGoBackAsRead)
{
    // The name is written in bytes that depend on the Cyrillic character set of font 3, and its
    // colour is entry 1. The group is expected back unchanged, so it stays readable only if the
    // written tables give those numbers the same meaning.
    const QByteArray header =
        "{\\header\\pard\\qc{\\f3\\cf1\\b Studio \\'d0\\'ee\\'f1\\'f1\\'e8}\\par}";
    const QByteArray footer = "{\\footerf\\pard Pagina {\\field{\\*\\fldinst PAGE}}\\par}";
    // This note draws its number with \chftn, while the next one carries a literal star. Together
    // they cover a mark the file numbers itself and one the reader has to add.
    const QByteArray numbered = "{\\footnote\\pard\\plain{\\super\\chftn} Nota {\\i uno}.}";
    const QByteArray starred = "{\\footnote\\pard * Nota due.}";
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f3\\fcharset204 Arial "
        "Cyr;}}{\\colortbl;\\red200\\green0\\blue0;}\\titlepg " +
        header + footer + "Corpo{\\super\\chftn}" + numbered + " poi*" + starred +
        " {\\f0\\cf1 fine}}";
    QTextDocument doc;
    readRtf(&doc, rtf);
    // A footnote without a \\chftn before it gets its number all the same.
    EXPECT_EQ(doc.toPlainText(), "Corpo1 poi*2 fine");
    EXPECT_TRUE(formatOfExact(doc, "1").boolProperty(FootnoteAutoMark));
    // The format of the mark holds the whole note as its original RTF, braces included, which is
    // what lets it be compared with the input group.
    EXPECT_EQ(formatOfExact(doc, "1").property(FootnoteRtf).toByteArray(), numbered);
    EXPECT_EQ(formatOfExact(doc, "2").property(FootnoteRtf).toByteArray(), starred);
    EXPECT_EQ(formatOfExact(doc, "2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_FALSE(formatOf(doc, "poi").hasProperty(FootnoteRtf));

    QTextDocument again;
    const QByteArray written = roundTrip(doc, again);
    for (const QByteArray &group : {header, footer, numbered, starred})
        EXPECT_TRUE(written.contains(group)) << group.toStdString() << "\n"
                                             << written.toStdString();
    EXPECT_TRUE(written.contains("\\titlepg"));
    // The numbers the kept groups use still name their font and colour.
    EXPECT_TRUE(written.contains("{\\f3\\fnil\\fcharset204 Arial Cyr;}"));
    EXPECT_TRUE(written.contains("{\\colortbl;\\red200\\green0\\blue0;"));
    // The input sets no size for this run, so it gets RTF's default of 24 half points, that is 12
    // points.
    EXPECT_TRUE(written.contains("{\\f0\\fs24\\cf1 fine}")) << written.toStdString();
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    EXPECT_EQ(again.property(HeadersFootersProperty), doc.property(HeadersFootersProperty));
    // Writing what was read back gives the same file again.
    EXPECT_EQ(writeRtf(&again), written);

    // An RTF inserted into the document keeps the document's own headers.
    QTextCursor end(&again);
    end.movePosition(QTextCursor::End);
    insertRtf(end, "{\\rtf1{\\header Altro}x}");
    EXPECT_EQ(again.property(HeadersFootersProperty), doc.property(HeadersFootersProperty));
    QTextDocument plain;
    readRtf(&plain, "{\\rtf1 x}");
    readRtf(&again, "{\\rtf1 x}");
    // Reading a whole RTF replaces the headers along with the text, so a file without them leaves
    // the property unset. This is the opposite of insertRtf above.
    EXPECT_FALSE(again.property(HeadersFootersProperty).isValid());
}

TEST(RtfWriter, TablesSurviveRoundTrip)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("prima"));
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setLeftMargin(twipsToUnits(&doc, -108));
    tf.setAlignment(Qt::AlignHCenter);
    // RTF gives the right edge of each cell, not its width, counted from the same origin as the
    // left margin. The first edge is -108 + 2000 = 1892 and the second 1892 + 3000 = 4892, the two
    // \cellx values expected below.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, twipsToUnits(&doc, 2000)),
                                  QTextLength(QTextLength::FixedLength, twipsToUnits(&doc, 3000))});
    QTextTable *table = c.insertTable(2, 2, tf);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
    cell.insertText(QStringLiteral("d1"));
    // A second paragraph in the cell, which must stay inside it when read back and not end the
    // cell early.
    cell.insertBlock();
    cell.insertText(QStringLiteral("d2"));
    // Only the top and right borders are set, with different widths, so that a mix-up of sides
    // shows. The left one is checked later to be still 0.
    QTextTableCellFormat cf = table->cellAt(0, 1).format().toTableCellFormat();
    cf.setTopBorder(twipsToUnits(&doc, 30));
    cf.setRightBorder(twipsToUnits(&doc, 15));
    cf.setBackground(QColor(192, 192, 192));
    table->cellAt(0, 1).setFormat(cf);
    // insertTable leaves the cursor in the first cell. One past the table's last position is the
    // paragraph after it, where the closing text belongs.
    c.setPosition(table->lastPosition() + 1);
    c.insertText(QStringLiteral("dopo"));

    QTextDocument again;
    const QByteArray rtf = roundTrip(doc, again);
    EXPECT_TRUE(rtf.contains("\\trleft-108\\trqc")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\cellx1892"));
    EXPECT_TRUE(rtf.contains("\\cellx4892"));
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    QTextTable *read = firstTable(again);
    // Fatal, since the lines below dereference the pointer.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rows(), 2);
    EXPECT_EQ(read->columns(), 2);
    EXPECT_EQ(unitsToTwips(&again, read->format().leftMargin()), -108);
    EXPECT_EQ(read->format().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(read->format().columnWidthConstraints(), tf.columnWidthConstraints());
    const QTextTableCellFormat rcf = read->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(unitsToTwips(&again, rcf.topBorder()), 30);
    EXPECT_EQ(unitsToTwips(&again, rcf.rightBorder()), 15);
    EXPECT_EQ(rcf.leftBorder(), 0);
    EXPECT_EQ(rcf.background().color(), QColor(192, 192, 192));
    EXPECT_EQ(read->cellAt(1, 1).lastCursorPosition().block().text(), "d2");
    EXPECT_EQ(again.begin().text(), "prima");
    EXPECT_EQ(again.lastBlock().text(), "dopo");
}

TEST(RtfWriter, PageSetupWritten)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    // In twips and in the order width, height, left, top, right, bottom. The paper is A4, as 210
    // mm * 1440 / 25.4 is about 11906; 1134 is 20 mm and 1417 is 25 mm. The top margin differs
    // from the left one, so swapping those two would fail.
    const RtfPageSetup page{11906, 16837, 1134, 1417, 1134, 1134};
    const QByteArray rtf = writeRtf(&doc, &page);
    QTextDocument again;
    const RtfReadResult r = readRtf(&again, rtf);
    EXPECT_EQ(r.page.paperWidth, 11906);
    EXPECT_EQ(r.page.paperHeight, 16837);
    EXPECT_EQ(r.page.marginLeft, 1134);
    EXPECT_EQ(r.page.marginTop, 1417);
    EXPECT_EQ(r.page.marginRight, 1134);
    EXPECT_EQ(r.page.marginBottom, 1134);
}

} // namespace
