/*
 * Drives WpDocument through its public calls and checks the outcome in its own getters, in the
 * QTextDocument beneath it, or in the bytes that Save writes. Text enters at the input position
 * through setSelText, insertRtf or RTFImport, so a test often moves that position first and the
 * order of calls decides where the text lands. Table ids, rows and columns count from one in these
 * calls, while Qt's cellAt counts from zero. Measures are in twips, and results held in Qt units
 * go through unitsToTwips before they are compared.
 */
#include "platform/office/office_converter.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/wp_document.h"

#include "metafile_fixtures.h"
#include "rich_text_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>

using namespace richtext;
using namespace richtext_test;

namespace
{

// A CR LF pair takes one position although SelText gives it back as two characters: "abc\r\ndef"
// is 3 + 1 + 3 = 7 positions. Starts outside 0 to 7 move to the nearer end.
TEST(WpDocument, CrLfIsOnePositionAndStartsAreClamped)
{
    WpDocument wp;
    wp.setSelText(QStringLiteral("abc\r\ndef"));
    EXPECT_EQ(wp.textLength(), 7);
    EXPECT_EQ(wp.SelStart(), 7);
    EXPECT_EQ(wp.document()->blockCount(), 2);
    wp.setSelStart(3);
    // From position 3 only 7 - 3 = 4 positions remain, so the length is cut to 4; those four read
    // back as five characters.
    wp.setSelLength(1000000);
    EXPECT_EQ(wp.SelLength(), 4);
    EXPECT_EQ(wp.SelText(), QStringLiteral("\r\ndef"));
    wp.setSelStart(7 + 10000);
    EXPECT_EQ(wp.SelStart(), 7);
    wp.setSelStart(-5);
    EXPECT_EQ(wp.SelStart(), 0);
    // A lone CR or LF also ends a paragraph; a form feed starts a page.
    wp.setSelStart(100000);
    // Inserted after "def": the CR, the LF and the form feed each open a paragraph, so x, y and z
    // join the two already there and make five.
    wp.setSelText(QStringLiteral("\rx\ny\fz"));
    EXPECT_EQ(wp.document()->blockCount(), 5);
    EXPECT_TRUE(blockWith(*wp.document(), "z").blockFormat().pageBreakPolicy() &
                QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(wp.pageCount(), 2);
}

// Without a selection an attribute governs the text inserted next; with one it changes the
// selected text. Both ways are checked on the stored runs, not just through the getters.
TEST(WpDocument, AttributesApplyToSelectionAndNextText)
{
    WpDocument wp;
    wp.setFontName(QStringLiteral("Times New Roman"));
    wp.setFontSize(14);
    wp.setFontBold(true);
    wp.setForeColor(0x0000FF); // red in the Windows byte order
    wp.setSelText(QStringLiteral("titolo"));
    // Nothing is selected after an insertion, so this must leave "titolo" bold and affect just the
    // following text.
    wp.setFontBold(false);
    wp.setSelText(QStringLiteral(" testo"));
    const QTextCharFormat title = formatOf(*wp.document(), "titolo");
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.fontPointSize(), 14);
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(title.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf(*wp.document(), " testo").fontWeight(), QFont::Normal);

    // Inside "titolo" the getters report the run at the position: bold is true here although the
    // last setting made was false.
    wp.setSelStart(2);
    EXPECT_TRUE(wp.FontBold());
    EXPECT_EQ(wp.ForeColor(), 0x0000FF);
    EXPECT_EQ(wp.FontName(), "Times New Roman");
    // Positions 2 and 3 of "titolo" are "to", so the underline splits that word's run and leaves
    // "ti" as it was.
    wp.setSelLength(2);
    wp.setFontUnderline(true);
    EXPECT_TRUE(formatOfExact(*wp.document(), "to").fontUnderline());
    EXPECT_FALSE(formatOfExact(*wp.document(), "ti").fontUnderline());

    // Indexed by the alignment number: 0 left, 1 right, 2 centred, 3 justified. Qt's own values
    // are bit flags, so the number cannot be cast to them.
    const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                      Qt::AlignJustify};
    for (int a = 0; a < 4; ++a) {
        wp.setAlignment(a);
        EXPECT_EQ(wp.Alignment(), a);
        EXPECT_EQ(alignmentOf(wp.document()->begin()), expected[a]);
    }
}

// Ids follow the order of insertion, so the first table is 1 and the one added at the end is 2. An
// unknown id or cell is answered with 0 or false, which callers must tell from a real result.
TEST(WpDocument, TablesCellsAndLeavingThem)
{
    WpDocument wp;
    wp.setSelText(QStringLiteral("prima\r\n"));
    const int id = wp.TableInsert(2, 3, -1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(wp.TableRows(id), 2);
    EXPECT_EQ(wp.TableColumns(id), 3);
    EXPECT_EQ(wp.TableRows(7), 0);

    EXPECT_TRUE(wp.setTableCellText(id, 1, 2, QStringLiteral("uno")));
    EXPECT_TRUE(wp.setTableCellText(id, 2, 3, QStringLiteral("a\r\nb")));
    // The table has two rows, so row 3 is refused and no row is added for it.
    EXPECT_FALSE(wp.setTableCellText(id, 3, 1, QStringLiteral("x")));
    EXPECT_EQ(wp.TableCellLength(id, 1, 2), 3);
    // The line break inside a cell also counts as one position: "a", the break and "b" make 3.
    EXPECT_EQ(wp.TableCellLength(id, 2, 3), 3);
    EXPECT_EQ(wp.TableCellStart(id, 4, 1), 0);

    // Callers put the input position on a cell at its start minus one.
    wp.setSelStart(wp.TableCellStart(id, 1, 1) - 1);
    wp.setSelText(QStringLiteral("zero"));
    QTextTable *table = firstTable(*wp.document());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "zero");
    // The neighbour keeps its text, which shows that "zero" went into the first cell alone.
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), "uno");

    // +10000 leaves the table: the text goes after it.
    wp.setSelStart(wp.TableCellStart(id, 2, 3) + 10000);
    wp.setSelText(QStringLiteral("dopo"));
    // The last block lies after the table, so this tells text placed behind it from text appended
    // to the last cell.
    EXPECT_EQ(wp.document()->lastBlock().text(), "dopo");
    EXPECT_EQ(wp.document()->begin().text(), "prima");

    EXPECT_EQ(wp.TableInsert(1, 1, -1), 2);
}

// Row 0 stands for the whole column. A row or column past the 3 by 2 table, or an unknown id,
// gives false.
TEST(WpDocument, CellAttributes)
{
    WpDocument wp;
    const int id = wp.TableInsert(3, 2, -1);
    QTextTable *table = firstTable(*wp.document());
    ASSERT_NE(table, nullptr);
    // Takes zero-based indices and fetches the format on every call, because Qt returns formats by
    // value and a kept copy would not show later changes.
    auto cell = [&](int r, int c) { return table->cellAt(r, c).format().toTableCellFormat(); };

    EXPECT_TRUE(wp.setTableCellAttribute(id, 0, 1, WpCellWidth, 3000));
    // Qt keeps widths in the table format, one constraint per column, so column 1 is entry 0 and
    // no single cell is asked.
    EXPECT_EQ(unitsToTwips(wp.document(), table->format().columnWidthConstraints()[0].rawValue()),
              3000);
    EXPECT_TRUE(wp.setTableCellAttribute(id, 0, 2, WpCellBorders, 20));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(unitsToTwips(wp.document(), cell(r, 1).topBorder()), 20);
        EXPECT_EQ(unitsToTwips(wp.document(), cell(r, 1).leftBorder()), 20);
    }
    // Four different widths make a swapped side visible. They go to row 2, column 1, which is
    // cell(1, 0) in Qt's counting.
    EXPECT_TRUE(wp.setTableCellAttribute(id, 2, 1, WpCellBorderLeft, 5));
    EXPECT_TRUE(wp.setTableCellAttribute(id, 2, 1, WpCellBorderTop, 6));
    EXPECT_TRUE(wp.setTableCellAttribute(id, 2, 1, WpCellBorderRight, 7));
    EXPECT_TRUE(wp.setTableCellAttribute(id, 2, 1, WpCellBorderBottom, 8));
    EXPECT_EQ(unitsToTwips(wp.document(), cell(1, 0).leftBorder()), 5);
    EXPECT_EQ(unitsToTwips(wp.document(), cell(1, 0).topBorder()), 6);
    EXPECT_EQ(unitsToTwips(wp.document(), cell(1, 0).rightBorder()), 7);
    EXPECT_EQ(unitsToTwips(wp.document(), cell(1, 0).bottomBorder()), 8);
    // The cell above keeps a zero border: neither the column 2 setting nor the one on the row
    // below reaches it.
    EXPECT_EQ(unitsToTwips(wp.document(), cell(0, 0).leftBorder()), 0);
    EXPECT_TRUE(wp.setTableCellAttribute(id, 3, 2, WpCellBackground, 0xC0C0C0));
    EXPECT_EQ(cell(2, 1).background().color(), QColor(192, 192, 192));
    EXPECT_FALSE(wp.setTableCellAttribute(id, 4, 1, WpCellBorders, 1));
    EXPECT_FALSE(wp.setTableCellAttribute(id, 1, 3, WpCellBorders, 1));
    EXPECT_FALSE(wp.setTableCellAttribute(9, 1, 1, WpCellBorders, 1));
}

// A shaded heading cell, text after the table and a plain cell after it, as
// the lot reports compose them: only the heading's cell is grey, in our
// reading of the saved RTF and in LibreOffice's.
TEST(WpDocument, CellShadingStaysInItsCell)
{
    WpDocument wp;
    wp.setSelText(QStringLiteral("Prima\r\n"));
    const int heading = wp.TableInsert(1, 1, wp.textLength());
    ASSERT_TRUE(wp.setTableCellAttribute(heading, 1, 1, WpCellBackground, 0xC0C0C0));
    wp.setSelStart(wp.TableCellStart(heading, 1, 1) - 1);
    ASSERT_TRUE(wp.setTableCellText(heading, 1, 1, QStringLiteral("LOTTO 1")));
    // The input position is still in the heading cell, so it has to move to the end first or the
    // next text would go inside the table.
    wp.setSelStart(wp.textLength());
    wp.setSelText(QStringLiteral("\r\nDopo la tabella\r\n"));
    const int next = wp.TableInsert(1, 1, wp.textLength());
    wp.setSelStart(wp.TableCellStart(next, 1, 1) - 1);
    ASSERT_TRUE(wp.setTableCellText(next, 1, 1, QStringLiteral("Cella seguente")));
    wp.setSelStart(wp.textLength());
    wp.setSelText(QStringLiteral("\r\nUltima"));

    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("lotti.rtf"));
    ASSERT_TRUE(wp.Save(rtf, 0, WpRtf)) << wp.errorString().toStdString();
    const QByteArray bytes = readFile(rtf);
    // The control word for a cell's background may occur once; a second one would mean that the
    // plain cell had taken the shade too.
    EXPECT_EQ(bytes.count("\\clcbpat"), 1) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("\\highlight")) << bytes.toStdString();

    QTextDocument back;
    readRtf(&back, bytes);
    std::vector<QTextTable *> tables;
    // The root frame can hold frames that are not tables; the cast keeps the tables, and the size
    // check below guards the indexing.
    for (QTextFrame *frame : back.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(frame))
            tables.push_back(t);
    }
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->cellAt(0, 0).format().background().color(), QColor(192, 192, 192));
    EXPECT_EQ(tables[1]->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    // The shade belongs to the cell, so even "LOTTO 1", which stands in the grey cell, has no
    // background in its character format.
    for (const char *text : {"LOTTO 1", "Dopo la tabella", "Cella seguente", "Ultima"})
        EXPECT_EQ(formatOf(back, QLatin1String(text)).background().style(), Qt::NoBrush) << text;

    // The skip comes after the checks on our own reading, so those count on machines without
    // LibreOffice too.
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: its reading is not checked";
    // LibreOffice's own document as one XML file.
    const QString fodt = dir.filePath(QStringLiteral("lotti.fodt"));
    QString error;
    ASSERT_TRUE(office::convertDocument(rtf, fodt, &error)) << error.toStdString();
    // Lower case makes the search independent of how the colour digits are written, which is why
    // the cell text is also sought in lower case below.
    const QByteArray content = readFile(fodt).toLower();
    // One grey: the heading cell's; a shaded run would be a text style.
    EXPECT_EQ(content.count("fo:background-color=\"#c0c0c0\""), 1) << content.toStdString();
    EXPECT_TRUE(content.contains("<style:table-cell-properties fo:background-color=\"#c0c0c0\""));
    EXPECT_TRUE(content.contains("cella seguente"));
}

TEST(WpDocument, RtfAtTheInputPosition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("articolo.rtf"));
    ASSERT_TRUE(
        writeFile(path, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 importato {\\b grassetto}}"));
    WpDocument wp;
    wp.setSelText(QStringLiteral("inizio fine"));
    // Position 7 lies just after "inizio ", six letters and a space.
    wp.setSelStart(7);
    EXPECT_TRUE(wp.RTFImport(path));
    EXPECT_EQ(wp.document()->toPlainText(), "inizio importato grassettofine");
    EXPECT_EQ(formatOf(*wp.document(), "grassetto").fontWeight(), QFont::Bold);
    // The position ends behind the imported text: 7 + 19 characters of "importato grassetto" = 26.
    // The next insertion continues from there.
    EXPECT_EQ(wp.SelStart(), 26);
    EXPECT_TRUE(wp.insertRtf("{\\rtf1 ancora }"));
    EXPECT_FALSE(wp.insertRtf("testo semplice"));
    EXPECT_FALSE(wp.RTFImport(dir.filePath(QStringLiteral("manca.rtf"))));
    // The two refused calls changed nothing, and neither import broke the paragraph: "fine" still
    // follows on the same line.
    EXPECT_EQ(wp.document()->toPlainText(), "inizio importato grassettoancora fine");
}

// The picture takes one character position, here between "a" and "b", and its size comes from its
// pixels, its resolution and the percentages given. A missing file gives false and inserts
// nothing.
TEST(WpDocument, PictureAsCharacterWithScale)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.png"));
    QImage image(192, 96, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Qt stores resolution in dots per metre; 96 / 0.0254 rounds to 3780. Without it the size in
    // inches would not be fixed by the test.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    ASSERT_TRUE(image.save(path));
    WpDocument wp;
    wp.setSelText(QStringLiteral("ab"));
    EXPECT_TRUE(wp.ObjectInsertAsChar(path, 1, 50, 50));
    EXPECT_FALSE(wp.ObjectInsertAsChar(dir.filePath(QStringLiteral("manca.png")), -1, 100, 100));
    const auto pics = pictures(*wp.document());
    ASSERT_EQ(pics.size(), 1u);
    // 192 pixels at 96 dpi are two inches; half of it is 1440 twips.
    EXPECT_EQ(unitsToTwips(wp.document(), pics[0].width()), 1440);
    EXPECT_EQ(unitsToTwips(wp.document(), pics[0].height()), 720);
    EXPECT_EQ(wp.document()->toRawText().indexOf(QChar::ObjectReplacementCharacter), 1);
    EXPECT_EQ(pics[0].property(PictureKind).toByteArray(), "pngblip");
}

// Counts are compared with one another rather than with fixed numbers, because line heights depend
// on the fonts installed.
TEST(WpDocument, PagesFollowThePageSetUp)
{
    WpDocument wp;
    for (int i = 0; i < 120; ++i)
        wp.setSelText(QStringLiteral("Riga di testo numero %1\r\n").arg(i));
    const int a4 = wp.pageCount();
    EXPECT_GE(a4, 2);
    wp.setPageHeight(16837 * 2);
    EXPECT_LT(wp.pageCount(), a4);
    wp.setPageHeight(16837);
    // Going back to 16837 must restore the first count, so the layout follows the current height
    // and keeps nothing from the taller page.
    EXPECT_EQ(wp.pageCount(), a4);
    // The two margins take 10000 of the 16837 twips, leaving 6837 for text.
    wp.setPageMarginT(5000);
    wp.setPageMarginB(5000);
    EXPECT_GT(wp.pageCount(), a4);
}

// One row of the save test: the name becomes part of the test's name, so it may hold only letters
// and digits; begins is the start expected in the file's bytes.
struct SaveCase {
    const char *name;
    int format;
    const char *begins;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaveCase; otherwise failures show the struct as raw bytes.
void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class WpSaveTest : public ::testing::TestWithParam<SaveCase>
{
};

// The file name has no extension, so the format number alone decides what is written.
TEST_P(WpSaveTest, WritesTheFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("documento"));
    WpDocument wp;
    wp.setSelText(QStringLiteral("città €\r\nseconda"));
    ASSERT_TRUE(wp.Save(path, 0, GetParam().format)) << wp.errorString().toStdString();
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith(GetParam().begins)) << bytes.left(60).toStdString();
}

// Plain text is expected in Windows-1252, one byte a character: à is E0 and € is 80. In UTF-8 they
// would take two and three bytes.
INSTANTIATE_TEST_SUITE_P(
    Formats, WpSaveTest,
    ::testing::Values(SaveCase{"PlainText", WpPlainText, "citt\xE0 \x80\r\nseconda"},
                      SaveCase{"Rtf", WpRtf, "{\\rtf1"},
                      SaveCase{"OwnFormat", WpOwnFormat, "{\\rtf1"},
                      SaveCase{"Html", WpHtml, "<!DOCTYPE"}, SaveCase{"Pdf", WpPdf, "%PDF-"}),
    [](const auto &info) { return std::string(info.param.name); });

// The same document is saved twice to show the difference: plain text drops hidden runs, in a
// paragraph as in a cell, while RTF keeps them along with the footnote's body.
TEST(WpDocument, HiddenTextAndFootnotesInTheSavedFiles)
{
    QTemporaryDir dir;
    WpDocument wp;
    ASSERT_TRUE(
        wp.insertRtf("{\\rtf1 a{\\v nascosto} b{\\super\\chftn}{\\footnote\\pard Nota.}\\par "
                     "{\\trowd\\cellx2000\\pard\\intbl c{\\v x}d\\cell\\row}}"));
    const QString txt = dir.filePath(QStringLiteral("d.txt"));
    ASSERT_TRUE(wp.Save(txt, 0, WpPlainText));
    // Hidden text is neither shown nor saved as text; the footnote's number is.
    EXPECT_EQ(readFile(txt).toStdString(), "a b1\r\ncd\r\n");
    const QString rtf = dir.filePath(QStringLiteral("d.rtf"));
    ASSERT_TRUE(wp.Save(rtf, 0, WpRtf));
    const QByteArray bytes = readFile(rtf);
    EXPECT_TRUE(bytes.contains("\\v nascosto}"));
    EXPECT_TRUE(bytes.contains("\\chftn}{\\footnote\\pard Nota.}"));
}

// A second argument of -1 adds the document behind what the file already holds. Failures come back
// as false, with the path and the reason in errorString.
TEST(WpDocument, SaveAppendsAndReportsFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.pnl"));
    ASSERT_TRUE(writeFile(path, "HEAD"));
    WpDocument wp;
    wp.setSelText(QStringLiteral("corpo"));
    wp.setLoadSaveAttribute(0, 12000);
    ASSERT_TRUE(wp.Save(path, -1, WpOwnFormat));
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("HEAD{\\rtf1"));
    EXPECT_TRUE(bytes.contains("\\paperw12000"));
    QTextDocument back;
    // Skips the four bytes of "HEAD", so that the reader starts at the opening brace of the RTF.
    readRtf(&back, bytes.mid(4));
    EXPECT_EQ(back.toPlainText(), "corpo");

    EXPECT_FALSE(wp.Save(dir.filePath(QStringLiteral("manca/x.rtf")), 0, WpRtf));
    EXPECT_EQ(wp.errorString(), QStringLiteral("Errore nel salvare il file ") +
                                    dir.filePath(QStringLiteral("manca/x.rtf")) +
                                    QStringLiteral("\r\nfile o cartella inesistente"));
    // 77 is no known format, so the save fails although the folder exists.
    EXPECT_FALSE(wp.Save(dir.filePath(QStringLiteral("y.xyz")), 0, 77));
}

// Pictures leave no mark in plain text, as LibreOffice saves it from the
// same RTF.
TEST(WpDocument, PlainTextHasNothingForAPicture)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // One bitmap and one metafile, both as hex digits, stand inside and at the end of a paragraph,
    // so both picture kinds are covered.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Prima {\\pict\\pngblip"
                           "\\picwgoal600\\pichgoal600 " +
                           png.toHex() + "} dopo {\\pict\\emfblip " + emf(0x0000FF).toHex() +
                           "}\\par Seconda riga\\par}";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("figura.rtf"));
    ASSERT_TRUE(writeFile(source, rtf));
    WpDocument wp;
    ASSERT_TRUE(wp.RTFImport(source));
    const QString path = dir.filePath(QStringLiteral("figura.txt"));
    ASSERT_TRUE(wp.Save(path, 0, WpPlainText));
    const QByteArray ours = readFile(path);
    // A character that an 8-bit encoding lacks often turns into a question mark, and the source
    // text has none of its own.
    EXPECT_FALSE(ours.contains('?')) << ours.toStdString();
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: the text is not compared with its own";
    const QString peer = dir.filePath(QStringLiteral("peer.txt"));
    QString error;
    ASSERT_TRUE(office::convertDocument(source, peer, &error)) << error.toStdString();
    QString expected = QString::fromUtf8(readFile(peer));
    expected.remove(QChar(0xFEFF));
    // Our CR LF becomes LF and outer blanks are trimmed, so that the comparison is about the text
    // and not about how lines end.
    EXPECT_EQ(
        QString::fromLatin1(ours).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed(),
        expected.trimmed());
}

} // namespace
