/*
 * Turns a QTextDocument into one RTF byte array. A writer makes a single pass: it takes over the
 * font and colour numbers kept on the document, then walks the frames down to tables, paragraphs
 * and runs, appending their RTF to a body buffer. Runs and cells add to the shared font and colour
 * tables as they meet new entries, so run() can put the header together only after the body is
 * finished. Footnotes, headers and footers kept on the document as RTF are copied in unchanged,
 * which is why the numbers they refer to must not shift.
 */
#include "platform/richtext/rtf_writer.h"

#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_escape.h"

#include <cmath>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <map>

namespace richtext
{

namespace
{

// Body width used for tables whose columns are given in per cent when the
// document has no page: A4 less 2 cm margins.
constexpr int DefaultTextWidthTwips = 9638;

// Serves one document once: the body buffer and both tables grow during run() and are not reset,
// so a second run() would append the content again.
class RtfWriter
{
public:
    // Both pointers are only borrowed and must stay valid until run() has returned. The page may
    // be null: then no page set-up is written and table widths are worked out from
    // DefaultTextWidthTwips.
    RtfWriter(const QTextDocument *document, const RtfPageSetup *page)
        : m_doc(document), m_page(page)
    {
    }

    QByteArray run();

private:
    void writeFrame(const QTextFrame *frame, bool inTable);
    void writeTable(const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable);
    void writeParagraphMark(const QTextBlock &block);
    void writeFragment(const QTextFragment &fragment);
    void writeCharFormat(const QTextCharFormat &format);
    void writeFieldStart(const QString &href);
    void appendEscapedText(const QString &text);
    void writePicture(const QTextImageFormat &format);
    void writeWord(const char *word, int value);
    int fontIndex(const QString &family);
    void keepReadTables();
    int colorIndex(const QColor &color);
    int twips(double units) const { return unitsToTwips(m_doc, units); }
    int textWidthTwips() const;

    const QTextDocument *m_doc;
    const RtfPageSetup *m_page;
    QByteArray m_body;
    struct Font {
        QString name;
        // Negative when the charset is unknown; run() then leaves \fcharset out.
        int charset = 0;
    };
    // The numbers may have gaps, since fonts taken over from the document keep the ones they had.
    std::map<int, Font> m_fonts; // by number
    // In the order of \colortbl but without its empty first entry, so index i here is colour
    // number i + 1 in the RTF.
    QList<QRgb> m_colors;
    // Set before the walk starts; writeFrame compares against it to leave out the last paragraph
    // mark.
    QTextBlock m_finalBlock;
};

// Adds no delimiter after the number. What the caller appends next must therefore not be a digit,
// and a space there is swallowed as the delimiter instead of showing as text.
void RtfWriter::writeWord(const char *word, int value)
{
    m_body.append('\\');
    m_body.append(word);
    m_body.append(QByteArray::number(value));
}

// A run's family goes into a Western font of that name: our text is
// escaped Unicode whatever the font.
int RtfWriter::fontIndex(const QString &family)
{
    for (const auto &[number, font] : m_fonts) {
        if (font.name == family && font.charset <= 1)
            return number;
    }
    // One above the highest number in use, not the count: with fonts 0 and 4 kept, the next is 5,
    // so a kept number is not reused for another family.
    const int number = m_fonts.empty() ? 0 : m_fonts.rbegin()->first + 1;
    m_fonts[number] = Font{family, 0};
    return number;
}

// The font and colour numbers that the kept groups of the document use.
void RtfWriter::keepReadTables()
{
    // An entry reads "number charset name", split at the first two spaces so that the name may
    // hold spaces itself: "3 204 Times New Roman" gives font 3, charset 204. An entry without a
    // usable number is skipped.
    for (const QString &entry : m_doc->property(RtfFontTableProperty).toStringList()) {
        bool numbered = false;
        const int number = entry.section(u' ', 0, 0).toInt(&numbered);
        if (numbered && number >= 0)
            m_fonts[number] = Font{entry.section(u' ', 2), entry.section(u' ', 1, 1).toInt()};
    }
    // Appended without looking for duplicates: dropping one would shift the numbers of the colours
    // after it.
    for (const QVariant &color : m_doc->property(RtfColorTableProperty).toList())
        m_colors.append(color.value<QColor>().rgb());
}

// Gives the number for \cf, \highlight or \clcbpat, adding the colour when it is new. Transparency
// is lost, as rgb() returns the opaque colour.
int RtfWriter::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    const int i = int(m_colors.indexOf(rgb));
    // Number 0 is the automatic colour, the empty entry that opens \colortbl, so the first listed
    // colour is number 1.
    if (i >= 0)
        return i + 1;
    m_colors.append(rgb);
    return int(m_colors.size());
}

int RtfWriter::textWidthTwips() const
{
    // At least one inch is left for the text, however wide the margins. A4 with 20 mm at each side
    // gives 11906 - 1134 - 1134 = 9638 twips.
    if (m_page && m_page->paperWidth > 0)
        return std::max(1440, m_page->paperWidth - m_page->marginLeft - m_page->marginRight);
    return DefaultTextWidthTwips;
}

QByteArray RtfWriter::run()
{
    // Has to come before the first fontIndex or colorIndex call, which would otherwise hand out
    // numbers that the kept tables need.
    keepReadTables();
    const int defaultFont = fontIndex(m_doc->defaultFont().family());
    m_finalBlock = m_doc->lastBlock();
    writeFrame(m_doc->rootFrame(), false);

    QByteArray out;
    out.reserve(m_body.size() + 512);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff" + QByteArray::number(defaultFont) +
               "\\uc1\n{\\fonttbl");
    for (const auto &[number, font] : m_fonts) {
        out.append("{\\f" + QByteArray::number(number) + "\\fnil");
        if (font.charset >= 0)
            out.append("\\fcharset" + QByteArray::number(font.charset));
        out.append(' ');
        out.append(escapeRtfText(font.name));
        out.append(";}");
    }
    // The lone semicolon is entry 0, the automatic colour, which colorIndex counts on.
    out.append("}\n{\\colortbl;");
    for (QRgb rgb : m_colors) {
        out.append("\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ";");
    }
    out.append("}\n");
    if (m_page && m_page->paperWidth > 0 && m_page->paperHeight > 0) {
        out.append("\\paperw" + QByteArray::number(m_page->paperWidth) + "\\paperh" +
                   QByteArray::number(m_page->paperHeight) + "\\margl" +
                   QByteArray::number(m_page->marginLeft) + "\\margr" +
                   QByteArray::number(m_page->marginRight) + "\\margt" +
                   QByteArray::number(m_page->marginTop) + "\\margb" +
                   QByteArray::number(m_page->marginBottom) + "\n");
    }
    // Already RTF, so it goes in unescaped, ahead of the body; without the property this appends
    // nothing.
    out.append(m_doc->property(HeadersFootersProperty).toByteArray());
    out.append("\\viewkind4\n");
    out.append(m_body);
    out.append("}\n");
    return out;
}

// Walks a frame's paragraphs and child frames in document order. Once inTable is set it is passed
// on downwards, so what lies inside a cell is marked \intbl and no second \trowd is started within
// a row.
void RtfWriter::writeFrame(const QTextFrame *frame, bool inTable)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child); table && !inTable)
                writeTable(table);
            else
                writeFrame(child, inTable); // nested tables go in as their paragraphs
            continue;
        }
        const QTextBlock block = it.currentBlock();
        writeBlock(block, inTable);
        // \par ends a paragraph and begins the next; after the last one it would leave an extra
        // empty paragraph.
        if (block == m_finalBlock)
            continue;
        // In a cell the cell mark ends the last paragraph.
        if (inTable) {
            auto next = it;
            ++next;
            if (next.atEnd())
                continue;
        }
        writeParagraphMark(block);
    }
}

void RtfWriter::writeParagraphMark(const QTextBlock &block)
{
    // An empty paragraph is as high as its mark's font: without the size
    // a reader takes its default of 12 points.
    const double size = block.charFormat().fontPointSize();
    // The length counts the block's own separator, so 1 means no text. The group keeps \fs to this
    // mark alone; 10.5 points becomes \fs21, as \fs counts half points.
    if (block.length() <= 1 && size > 0) {
        m_body.append('{');
        writeWord("fs", qRound(size * 2));
        m_body.append("\\par}\n");
        return;
    }
    m_body.append("\\par\n");
}

void RtfWriter::writeBlock(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat f = block.blockFormat();
    // Clears what the previous paragraph set, so that only values differing from the defaults need
    // writing below.
    m_body.append("\\pard");
    if (inTable)
        m_body.append("\\intbl");
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    m_body.append(a & Qt::AlignRight     ? "\\qr"
                  : a & Qt::AlignHCenter ? "\\qc"
                  : a & Qt::AlignJustify ? "\\qj"
                                         : "\\ql");
    if (f.leftMargin() != 0)
        writeWord("li", twips(f.leftMargin()));
    if (f.rightMargin() != 0)
        writeWord("ri", twips(f.rightMargin()));
    if (f.textIndent() != 0)
        writeWord("fi", twips(f.textIndent()));
    if (f.topMargin() != 0)
        writeWord("sb", twips(f.topMargin()));
    if (f.bottomMargin() != 0)
        writeWord("sa", twips(f.bottomMargin()));
    // The sign of \sl carries the meaning: positive is a minimum height, negative an exact one.
    // With \slmult1 it is a multiple of single spacing, where 240 is one line, so 150 per cent
    // gives \sl360.
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        writeWord("sl", qRound(f.lineHeight() * 240 / 100));
        m_body.append("\\slmult1");
        break;
    case QTextBlockFormat::MinimumHeight:
        writeWord("sl", twips(f.lineHeight()));
        m_body.append("\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        writeWord("sl", -twips(f.lineHeight()));
        m_body.append("\\slmult0");
        break;
    default:
        break;
    }
    // Only the position is written; the tab's alignment is not carried over.
    for (const QTextOption::Tab &tab : f.tabPositions())
        writeWord("tx", twips(tab.position));
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        m_body.append("\\pagebb");
    // Ends the last control word; a reader takes this space as a delimiter, not as text.
    m_body.append(' ');
    // A link is a HYPERLINK field around the runs that share its target.
    QString link;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        const QString href = f.isAnchor() ? f.anchorHref() : QString();
        // Runs with the same target stay in one field even when their formats differ. The two
        // braces close \fldrslt and the field, both left open by writeFieldStart.
        if (href != link) {
            if (!link.isEmpty())
                m_body.append("}}");
            if (!href.isEmpty())
                writeFieldStart(href);
            link = href;
        }
        writeFragment(it.fragment());
    }
    // A field is closed within its own paragraph, so the braces balance before the paragraph or
    // cell mark follows.
    if (!link.isEmpty())
        m_body.append("}}");
}

// Splits the target at the first '#': "notes.rtf#part2" becomes HYPERLINK "notes.rtf" \l "part2",
// and a bare "#part2" has only the \l argument. Leaves two groups open, the field and its result,
// for writeBlock to close after the runs.
void RtfWriter::writeFieldStart(const QString &href)
{
    m_body.append("{\\field{\\*\\fldinst HYPERLINK ");
    const qsizetype hash = href.indexOf(u'#');
    const QString address = hash < 0 ? href : href.left(hash);
    // The instruction's arguments are quoted: a quote cannot be in one.
    if (!address.isEmpty()) {
        m_body.append('"');
        m_body.append(escapeRtfText(QString(address).replace(u'"', QLatin1String("%22"))));
        m_body.append("\" ");
    }
    if (hash >= 0) {
        // Two backslashes reach the RTF, where they stand for the single one of the field switch
        // \l.
        m_body.append("\\\\l \"");
        m_body.append(escapeRtfText(href.mid(hash + 1).replace(u'"', QLatin1String("%22"))));
        m_body.append('"');
    }
    m_body.append("}{\\fldrslt ");
}

void RtfWriter::writeFragment(const QTextFragment &fragment)
{
    const QTextCharFormat f = fragment.charFormat();
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        // Neighbouring objects of equal format share one fragment, one character for each, so the
        // length is the number of pictures to write. The hidden text below repeats for the same
        // reason.
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(image);
        return;
    }
    if (f.objectType() == HiddenTextObject) {
        for (int i = 0; i < fragment.length(); ++i) {
            writeCharFormat(f);
            m_body.append("\\v ");
            appendEscapedText(f.stringProperty(HiddenText));
            m_body.append('}');
        }
        return;
    }
    writeCharFormat(f);
    // An automatic note mark is written as \chftn, which lets the reading program number it, in
    // place of the number shown in the text.
    if (f.boolProperty(FootnoteAutoMark)) {
        m_body.append("\\chftn");
    } else {
        m_body.append(' ');
        appendEscapedText(fragment.text());
    }
    m_body.append('}');
    // The note's own RTF follows directly after its mark, outside the mark's group; ordinary runs
    // have no such property and add nothing.
    m_body.append(f.property(FootnoteRtf).toByteArray());
}

// Opens the run's group with its character format.
void RtfWriter::writeCharFormat(const QTextCharFormat &f)
{
    // Only the first family counts. Without one no \f is written and the run falls to the \deff
    // font.
    const QString family = f.fontFamilies().toStringList().value(0);
    const double points =
        f.fontPointSize() > 0 ? f.fontPointSize() : m_doc->defaultFont().pointSizeF();
    m_body.append('{');
    if (!family.isEmpty())
        writeWord("f", fontIndex(family));
    // The size is always written, because a reader's default of 12 points need not be the
    // document's. Two half points, 1 point, is the least.
    writeWord("fs", std::max(2, qRound(points * 2)));
    // RTF knows only bold or not: weights from DemiBold upwards become \b, lighter ones become
    // normal.
    if (f.fontWeight() >= QFont::DemiBold)
        m_body.append("\\b");
    if (f.fontItalic())
        m_body.append("\\i");
    if (f.fontUnderline())
        m_body.append("\\ul");
    if (f.fontStrikeOut())
        m_body.append("\\strike");
    if (f.fontCapitalization() == QFont::AllUppercase)
        m_body.append("\\caps");
    else if (f.fontCapitalization() == QFont::SmallCaps)
        m_body.append("\\scaps");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body.append("\\super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body.append("\\sub");
    // A run without a colour of its own gets no \cf and so keeps the automatic colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        writeWord("cf", colorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        writeWord("highlight", colorIndex(f.background().color()));
}

void RtfWriter::appendEscapedText(const QString &text)
{
    for (QChar c : text) {
        // The object replacement character stands for an embedded object, not for text, and would
        // show up as a stray sign in the reader.
        if (c.unicode() != QChar::ObjectReplacementCharacter)
            appendEscapedChar(m_body, c.unicode());
    }
}

// Pictures that kept their original bytes go out with those bytes and their kind, free of
// conversion loss; others are encoded as PNG from the document's resource. Where no image can be
// had, nothing is written.
void RtfWriter::writePicture(const QTextImageFormat &format)
{
    QByteArray kind = format.property(PictureKind).toByteArray();
    QByteArray data = format.property(PictureData).toByteArray();
    int picw = format.intProperty(PictureWidth);
    int pich = format.intProperty(PictureHeight);
    // -1 means a kind keyword without a number. Zero is a real parameter and has to be told apart
    // from a missing one.
    int kindParam =
        format.hasProperty(PictureKindParam) ? format.intProperty(PictureKindParam) : -1;
    // The shown image is needed only for a picture without its own bytes:
    // asking for it would draw every picture of the document.
    QImage image;
    if (data.isEmpty() || kind.isEmpty()) {
        const QVariant resource =
            m_doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (resource.canConvert<QImage>())
            image = resource.value<QImage>();
        else if (resource.canConvert<QPixmap>())
            image = resource.value<QPixmap>().toImage();
        if (image.isNull())
            return;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = "pngblip";
        kindParam = -1;
        picw = image.width();
        pich = image.height();
    }
    double width = format.width();
    double height = format.height();
    if (width <= 0 || height <= 0) {
        // Counts a pixel as 1440 / 96 = 15 twips, so 200 pixels make 3000 twips.
        width = twipsToUnits(m_doc, image.width() * 15.0);
        height = twipsToUnits(m_doc, image.height() * 15.0);
    }
    m_body.append("{\\pict\\");
    m_body.append(kind);
    if (kindParam >= 0)
        m_body.append(QByteArray::number(kindParam));
    writeWord("picw", picw);
    writeWord("pich", pich);
    writeWord("picwgoal", twips(width));
    writeWord("pichgoal", twips(height));
    // Needed to end \pichgoal: hex digits right behind it would be read as part of its number.
    m_body.append('\n');
    const QByteArray hex = data.toHex();
    // Breaks the data into lines of 128 digits, 64 bytes each; 150 bytes give lines of 128, 128
    // and 44 digits. Readers skip line ends in picture data.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_body.append(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i));
        m_body.append('\n');
    }
    m_body.append('}');
}

// Works out the column widths once, then writes for each row its definition followed by its cells.
// Each \cellx of the definition must be matched by exactly one \cell, also where cells are merged,
// or the contents move to the wrong columns.
void RtfWriter::writeTable(const QTextTable *table)
{
    const QTextTableFormat tf = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = tf.columnWidthConstraints();
    const int available = textWidthTwips();
    std::vector<int> widths(size_t(columns), 0);
    int fixed = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
        if (l.type() == QTextLength::FixedLength)
            widths[size_t(c)] = twips(l.rawValue());
        else if (l.type() == QTextLength::PercentageLength)
            widths[size_t(c)] = qRound(available * l.rawValue() / 100.0);
        else
            ++variable;
        fixed += widths[size_t(c)];
    }
    for (int c = 0; c < columns; ++c) {
        // Columns without a width share what is left, at least 360 twips each. Of 9638, a fixed
        // 2000 and a 25 per cent column of 2410 leave 5228, so two open columns get 2614 each. The
        // inner max avoids dividing by zero when a given width came out as 0.
        if (widths[size_t(c)] <= 0)
            widths[size_t(c)] = std::max(360, (available - fixed) / std::max(1, variable));
    }
    const int gap = twips(tf.cellPadding());
    const int left = twips(tf.leftMargin());
    const Qt::Alignment alignment = tf.alignment() & Qt::AlignHorizontal_Mask;
    for (int r = 0; r < table->rows(); ++r) {
        m_body.append("\\trowd");
        writeWord("trgaph", gap);
        if (left != 0)
            writeWord("trleft", left);
        if (alignment & Qt::AlignHCenter)
            m_body.append("\\trqc");
        else if (alignment & Qt::AlignRight)
            m_body.append("\\trqr");
        // \cellx takes the right edge measured from the margin, not a width: columns of 2000, 2410
        // and 2614 with no indent give 2000, 4410 and 7024.
        int edge = left;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            edge += widths[size_t(c)];
            if (cell.column() + cell.columnSpan() - 1 > c)
                continue; // covered by the span: one \cellx at its end
            // cellAt returns the same spanning cell for each row it covers: its first row starts
            // the vertical merge, the later ones continue it.
            if (cell.rowSpan() > 1 && cell.row() == r)
                m_body.append("\\clvmgf");
            else if (cell.row() != r)
                m_body.append("\\clvmrg");
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // In the same order as the names below, since the loop pairs them by index.
            const qreal sides[] = {cf.topBorder(), cf.leftBorder(), cf.bottomBorder(),
                                   cf.rightBorder()};
            static const char *names[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
            for (int s = 0; s < 4; ++s) {
                if (sides[s] > 0) {
                    m_body.append(names[s]);
                    m_body.append("\\brdrs");
                    writeWord("brdrw", std::max(1, twips(sides[s])));
                }
            }
            if (cf.background().style() != Qt::NoBrush)
                writeWord("clcbpat", colorIndex(cf.background().color()));
            // Closes this cell's definition, so its merge, border and shading words have to stand
            // before it.
            writeWord("cellx", edge);
        }
        m_body.append('\n');
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A cell spanning columns is written at its first column only, which matches the
            // single \cellx at its last.
            if (cell.column() != c)
                continue;
            if (cell.row() == r) {
                bool first = true;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    // Goes between paragraphs only: \cell ends the last one itself.
                    if (!first)
                        m_body.append("\\par\n");
                    first = false;
                    if (const QTextFrame *nested = it.currentFrame())
                        writeFrame(nested, true);
                    else
                        writeBlock(it.currentBlock(), true);
                }
            } else {
                // A row below the start of a vertical merge still needs its cell, so an empty one
                // is written to keep the count right.
                m_body.append("\\pard\\intbl ");
            }
            m_body.append("\\cell\n");
        }
        m_body.append("\\row\n");
    }
}

} // namespace

RtfPageSetup a4Page(double leftMm, double topMm, double rightMm, double bottomMm)
{
    // 1440 twips to the inch of 25.4 mm, rounded to the nearest: 210 mm gives 11906 and 297 mm
    // gives 16838.
    const auto twips = [](double mm) { return int(std::lround(mm * 1440 / 25.4)); };
    RtfPageSetup page;
    page.paperWidth = twips(210);
    page.paperHeight = twips(297);
    page.marginLeft = twips(leftMm);
    page.marginTop = twips(topMm);
    page.marginRight = twips(rightMm);
    page.marginBottom = twips(bottomMm);
    return page;
}

QByteArray writeRtf(const QTextDocument *document, const RtfPageSetup *page)
{
    return RtfWriter(document, page).run();
}

} // namespace richtext
