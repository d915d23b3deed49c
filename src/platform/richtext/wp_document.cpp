/*
 * Keeps a text document that is edited by position, with no widget, and writes it out in several
 * formats. The editing calls share an anchor, an input position and a current character format:
 * selecting sets the two ends, attribute setters change the format and the selected text, and
 * insertions leave both ends behind what they put in. Page measures stay in twips and are
 * converted to layout units when they reach the document. Save sends PDF and DOC down paths of
 * their own and turns the other formats into bytes first, which then go to the file in one write.
 */
#include "platform/richtext/wp_document.h"

#include "base/codepages.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/fixed_layout_device.h"
#include "platform/richtext/hidden_text.h"
#include "platform/richtext/rich_text_units.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/system/file_helpers.h"
#include "platform/system/windows_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInt>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cerrno>

namespace richtext
{

namespace
{

// In an empty cell the cursor reports the cell's own format: its shading,
// borders and padding are no attributes of the text written there, and
// taken as such they would shade that text and everything written after it.
QTextCharFormat characterAttributes(const QTextCharFormat &format)
{
    if (!format.isTableCellFormat())
        return format;
    // The object type is dropped as well as the borders, as it is what marks a format as a cell's.
    // The half-open range ends before ImageName, the first id of the next block, so spans, padding
    // and borders fall inside it.
    QTextCharFormat text;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const bool cellOnly =
            it.key() == QTextFormat::ObjectType || it.key() == QTextFormat::BackgroundBrush ||
            (it.key() >= QTextFormat::TableCellRowSpan && it.key() < QTextFormat::ImageName);
        if (!cellOnly)
            text.setProperty(it.key(), it.value());
    }
    return text;
}

// The failure with its reason on a line of its own; errno is taken at
// once, before anything else sets it.
QString fileFailure(const char *failure, const QString &fileName, bool writing)
{
    const int code = errno;
    return QLatin1String(failure) + fileName + QStringLiteral("\r\n") +
           platform::fileErrorReason(fileName, code, writing);
}

QString saveFailure(const QString &fileName)
{
    return fileFailure("Errore nel salvare il file ", fileName, true);
}

// A4 portrait with 2 cm margins until the page set-up says otherwise.
constexpr int DefaultPage[6] = {11906, 16838, 1134, 1134, 1134, 1134};

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor fromWindowsColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of fromWindowsColor; the alpha of the colour is dropped, as the value has no place
// for it.
int toWindowsColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int alignmentValue(Qt::Alignment a)
{
    // The mask removes vertical flags, so only the horizontal part is compared. What matches none
    // of the three tests, an unset alignment included, counts as left.
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return WpRight;
    if (a & Qt::AlignHCenter)
        return WpCenter;
    if (a & Qt::AlignJustify)
        return WpJustify;
    return WpLeft;
}

Qt::Alignment qtAlignment(int value)
{
    switch (value) {
    case WpRight:
        return Qt::AlignRight;
    case WpCenter:
        return Qt::AlignHCenter;
    case WpJustify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// Shared by all documents of the process, so that no two inserted pictures get the same resource
// name.
QAtomicInt pictureCounter;

// The result is not rounded, so small measures such as thin borders keep their fraction.
double units(double twips)
{
    return twips / TwipsPerUnit;
}

} // namespace

WpDocument::WpDocument()
    : m_device(std::make_unique<FixedLayoutDevice>()), m_doc(std::make_unique<QTextDocument>())
{
    // Without this the document would record an undo step for each edit.
    m_doc->setUndoRedoEnabled(false);
    m_device->attach(m_doc.get());
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    // Runs that name no spacing of their own take this one.
    platform::disableLigatures(font);
    m_doc->setDefaultFont(font);
    std::copy(std::begin(DefaultPage), std::end(DefaultPage), m_page);
    // These values count only once the matching m_savePageSet flag is on; until then saving takes
    // the page from m_page.
    std::copy(std::begin(DefaultPage), std::end(DefaultPage), m_savePage);
    applyPage();
}

// Defined here, where the types behind the two unique_ptr members are complete. Members go in
// reverse order of declaration, so the document is destroyed while its layout device still exists.
WpDocument::~WpDocument() = default;

int WpDocument::textLength() const
{
    // characterCount includes the separator that ends the last paragraph: an empty document counts
    // 1 and has length 0.
    return m_doc->characterCount() - 1;
}

int WpDocument::clamp(int position) const
{
    return std::clamp(position, 0, textLength());
}

int WpDocument::SelStart() const
{
    return std::min(m_anchor, m_position);
}

void WpDocument::setSelStart(int position)
{
    // Both ends move together, which drops the selection. A caller that wants a range must
    // therefore set the start first and the length after it.
    m_anchor = m_position = clamp(position);
    // Inside the text the attributes become those found there; at the end
    // the ones set last stay for the text that follows.
    if (m_position < textLength()) {
        // charFormat reports the character before the position or, at the start of a paragraph
        // with text, the one after it.
        QTextCursor c(m_doc.get());
        c.setPosition(m_position);
        m_format = characterAttributes(c.charFormat());
    }
}

int WpDocument::SelLength() const
{
    return std::abs(m_position - m_anchor);
}

void WpDocument::setSelLength(int length)
{
    // A negative length counts as 0 and a range past the end is cut: in a text of 10 positions,
    // start 8 with length 5 selects 2. The current attributes stay as they are.
    const int start = SelStart();
    m_anchor = start;
    m_position = clamp(start + std::max(0, length));
}

QString WpDocument::SelText() const
{
    QTextCursor c(m_doc.get());
    c.setPosition(m_anchor);
    c.setPosition(m_position, QTextCursor::KeepAnchor);
    // Qt marks a paragraph end with one separator character, so the returned string can be longer
    // than SelLength: "a", a break and "b" are 3 positions but 4 characters here.
    return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
}

// Ordinary characters are gathered in a run and inserted together. The run has to be flushed
// before each break, or its text would land in the paragraph after it.
void WpDocument::insertText(QTextCursor &cursor, const QString &text)
{
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, m_format);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            flush();
            // CR LF is one break, so the LF is skipped; "a\r\n\r\nb" makes two breaks, and so does
            // "\n\r".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // A paragraph that follows a page break begins no page itself.
            QTextBlockFormat next = cursor.blockFormat();
            next.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            cursor.insertBlock(next, m_format);
        } else if (c == u'\f') {
            flush();
            QTextBlockFormat next = cursor.blockFormat();
            // The rest of the format comes from the paragraph being left, so alignment carries
            // over to the new page.
            next.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(next, m_format);
        } else {
            run.append(c);
        }
    }
    // Text after the last break is still waiting in the run.
    flush();
}

void WpDocument::setSelText(const QString &text)
{
    QTextCursor c(m_doc.get());
    c.setPosition(m_anchor);
    c.setPosition(m_position, QTextCursor::KeepAnchor);
    // The edit block makes removal and insertion one change for the layout. With an empty text the
    // call simply deletes the selection.
    c.beginEditBlock();
    c.removeSelectedText();
    insertText(c, text);
    c.endEditBlock();
    // The cursor has moved along with the inserted text, so the next call continues right after
    // it.
    m_anchor = m_position = c.position();
}

void WpDocument::mergeFormat(const QTextCharFormat &format)
{
    // Only the properties present in the argument change. The selection gets that argument and not
    // the whole of m_format, so text of mixed fonts turned bold keeps its fonts.
    m_format.merge(format);
    if (m_anchor != m_position) {
        QTextCursor c(m_doc.get());
        c.setPosition(m_anchor);
        c.setPosition(m_position, QTextCursor::KeepAnchor);
        c.mergeCharFormat(format);
    }
}

QString WpDocument::FontName() const
{
    // Without a family of its own the format yields an empty list, value(0) an empty string, and
    // the document's default font answers.
    const QString family = m_format.fontFamilies().toStringList().value(0);
    return family.isEmpty() ? m_doc->defaultFont().family() : family;
}

void WpDocument::setFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies({name});
    mergeFormat(f);
}

int WpDocument::FontSize() const
{
    // An unset size reads as 0 and falls back to the default font. Fractions are rounded, so 10.5
    // points are reported as 11.
    return m_format.fontPointSize() > 0 ? qRound(m_format.fontPointSize())
                                        : m_doc->defaultFont().pointSize();
}

void WpDocument::setFontSize(int points)
{
    QTextCharFormat f;
    f.setFontPointSize(std::clamp(points, 1, 1638));
    mergeFormat(f);
}

bool WpDocument::FontBold() const
{
    // DemiBold and heavier weights count as bold, so the answer also holds for text that did not
    // get its weight from setFontBold.
    return m_format.fontWeight() >= QFont::DemiBold;
}

void WpDocument::setFontBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

bool WpDocument::FontUnderline() const
{
    return m_format.fontUnderline();
}

void WpDocument::setFontUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

int WpDocument::ForeColor() const
{
    // Text with no colour of its own is reported as 0, which is black.
    return m_format.hasProperty(QTextFormat::ForegroundBrush)
               ? toWindowsColor(m_format.foreground().color())
               : 0;
}

void WpDocument::setForeColor(int color)
{
    QTextCharFormat f;
    f.setForeground(fromWindowsColor(color));
    mergeFormat(f);
}

int WpDocument::Alignment() const
{
    QTextCursor c(m_doc.get());
    // Alignment belongs to the paragraph and is not part of m_format, so it is read from the
    // document at the input position.
    c.setPosition(m_position);
    return alignmentValue(c.blockFormat().alignment());
}

void WpDocument::setAlignment(int alignment)
{
    // Values outside the enum are ignored; qtAlignment would turn them into left.
    if (alignment < WpLeft || alignment > WpJustify)
        return;
    QTextCursor c(m_doc.get());
    c.setPosition(m_anchor);
    c.setPosition(m_position, QTextCursor::KeepAnchor);
    QTextBlockFormat f;
    f.setAlignment(qtAlignment(alignment));
    // Applies to each paragraph the selection touches or, with no selection, to the one holding
    // the input position. Merging leaves the page break policy and other paragraph settings alone.
    c.mergeBlockFormat(f);
}

// Indexes 0 and 1 are width and height, 2 to 5 the left, top, right and bottom margins, the same
// order as DefaultPage and the save attributes. A width of 1000 is stored as 1440, a margin of -50
// as 0.
void WpDocument::setPageValue(int index, int twips)
{
    // A page is at least an inch each way; margins are not negative.
    m_page[index] = std::max(index < 2 ? 1440 : 0, twips);
    applyPage();
}

void WpDocument::applyPage()
{
    m_doc->setPageSize(QSizeF(units(m_page[0]), units(m_page[1])));
    // The margins live on the root frame, inside a page size that covers the whole sheet. Starting
    // from the existing frame format keeps its other properties.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setLeftMargin(units(m_page[2]));
    root.setTopMargin(units(m_page[3]));
    root.setRightMargin(units(m_page[4]));
    root.setBottomMargin(units(m_page[5]));
    m_doc->rootFrame()->setFrameFormat(root);
}

int WpDocument::pageCount() const
{
    // The result is not used here. savePdf makes the same call before it counts pages, so keep the
    // two in step.
    FixedLayoutDevice::unmatchedFonts(m_doc.get());
    return m_doc->pageCount();
}

int WpDocument::TableInsert(int rows, int columns, int textPos)
{
    // Identifiers start at 1, so 0 can stand for a table that was not made.
    if (rows < 1 || columns < 1)
        return 0;
    QTextCursor c(m_doc.get());
    c.setPosition(textPos < 0 ? m_position : clamp(textPos));
    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(units(57));
    // On the default page the body is 11906 - 1134 - 1134 = 9638 twips; three columns get 3212
    // each, and the 2 left over by the integer division are dropped. Wide margins cannot push the
    // body below an inch.
    const int body = std::max(1440, m_page[0] - m_page[2] - m_page[4]);
    QList<QTextLength> widths;
    for (int i = 0; i < columns; ++i)
        widths.append(QTextLength(QTextLength::FixedLength, units(body / columns)));
    format.setColumnWidthConstraints(widths);
    QTextTable *table = c.insertTable(rows, columns, format);
    // An empty cell has no text to carry attributes, so the current ones are stored on its
    // paragraph.
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col)
            table->cellAt(r, col).firstCursorPosition().setBlockCharFormat(m_format);
    }
    const int id = m_nextTable++;
    m_tables[id] = table;
    // The input position moves into the first cell, ready for text.
    m_anchor = m_position = table->firstPosition();
    return id;
}

QTextTable *WpDocument::table(int tableId) const
{
    // Null both for an unknown identifier and for a table since deleted from the document, because
    // the QPointer clears itself when the table object goes.
    const auto it = m_tables.find(tableId);
    return it == m_tables.end() ? nullptr : it->second.data();
}

int WpDocument::TableRows(int tableId) const
{
    const QTextTable *t = table(tableId);
    return t ? t->rows() : 0;
}

int WpDocument::TableColumns(int tableId) const
{
    const QTextTable *t = table(tableId);
    return t ? t->columns() : 0;
}

// Selects the whole content of a cell, from its first to its last position. Rows and columns count
// from 1 here and from 0 in Qt; a cell outside the table gives a null cursor, which the callers
// test for.
QTextCursor WpDocument::cellCursor(int tableId, int row, int column) const
{
    QTextTable *t = table(tableId);
    if (!t || row < 1 || column < 1 || row > t->rows() || column > t->columns())
        return {};
    const QTextTableCell cell = t->cellAt(row - 1, column - 1);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c;
}

int WpDocument::TableCellStart(int tableId, int row, int column) const
{
    const QTextCursor c = cellCursor(tableId, row, column);
    // One more than the position setSelStart takes: a cell starting at position 5 is reported as
    // 6, which leaves 0 free for a missing cell.
    return c.isNull() ? 0 : c.selectionStart() + 1;
}

int WpDocument::TableCellLength(int tableId, int row, int column) const
{
    const QTextCursor c = cellCursor(tableId, row, column);
    // An empty cell gives 0 just like a missing one; TableCellStart tells them apart. A paragraph
    // break in the cell counts as one.
    return c.isNull() ? 0 : c.selectionEnd() - c.selectionStart();
}

bool WpDocument::setTableCellText(int tableId, int row, int column, const QString &text)
{
    QTextCursor c = cellCursor(tableId, row, column);
    if (c.isNull())
        return false;
    c.removeSelectedText();
    // The new text follows the rules of setSelText, with the current attributes and the same
    // handling of breaks.
    insertText(c, text);
    return true;
}

bool WpDocument::setTableCellAttribute(int tableId, int row, int column, int attribute, int value)
{
    QTextTable *t = table(tableId);
    if (!t || column < 1 || column > t->columns() || row < 0 || row > t->rows())
        return false;
    // Width is a property of the column, held in the table's format, so the row only has to be in
    // range and does not matter otherwise.
    if (attribute == WpCellWidth) {
        QTextTableFormat format = t->format();
        QList<QTextLength> widths = format.columnWidthConstraints();
        // Columns without a constraint get a variable length, so that the index below exists: with
        // 1 entry in 3 columns, two are added.
        while (widths.size() < t->columns())
            widths.append(QTextLength());
        widths[column - 1] = QTextLength(QTextLength::FixedLength, units(std::max(1, value)));
        format.setColumnWidthConstraints(widths);
        t->setFormat(format);
        return true;
    }
    // Row 0 runs over the whole column, from 0 to rows - 1; row 2 gives first = last = 1.
    const int first = row == 0 ? 0 : row - 1;
    const int last = row == 0 ? t->rows() - 1 : row - 1;
    for (int r = first; r <= last; ++r) {
        QTextTableCell cell = t->cellAt(r, column - 1);
        // Starting from the cell's present format lets sides and background set by earlier calls
        // survive. A width of 0 or less takes the border away.
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const qreal width = units(std::max(0, value));
        switch (attribute) {
        case WpCellBorders:
            f.setBorder(width);
            break;
        case WpCellBorderLeft:
            f.setLeftBorder(width);
            break;
        case WpCellBorderTop:
            f.setTopBorder(width);
            break;
        case WpCellBorderRight:
            f.setRightBorder(width);
            break;
        case WpCellBorderBottom:
            f.setBottomBorder(width);
            break;
        case WpCellBackground:
            f.setBackground(fromWindowsColor(value));
            break;
        // An unknown attribute returns on the first pass, before setFormat, so no cell has been
        // changed.
        default:
            return false;
        }
        // Widths alone draw nothing, as a cell's border style is none until it is set.
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderBrush(Qt::black);
        cell.setFormat(f);
    }
    return true;
}

bool WpDocument::RTFImport(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = fileFailure("Impossibile aprire il file ", fileName, false);
        return false;
    }
    return insertRtf(file.readAll());
}

bool WpDocument::insertRtf(const QByteArray &rtf)
{
    // Tested before the document is touched, so a refused text leaves content and selection as
    // they were.
    if (!looksLikeRtf(rtf))
        return false;
    QTextCursor c(m_doc.get());
    c.setPosition(m_anchor);
    c.setPosition(m_position, QTextCursor::KeepAnchor);
    // The qualified name is needed: inside the class, insertRtf alone would find this member.
    richtext::insertRtf(c, rtf);
    m_anchor = m_position = c.position();
    return true;
}

bool WpDocument::ObjectInsertAsChar(const QString &fileName, int textPos, int scaleX, int scaleY)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The kind is detected from the content, as the reader sees a buffer and no file name; a wrong
    // suffix does no harm.
    const QByteArray kind = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // Dots per metre times 0.0254 are dots per inch, 96 when the picture states none. At 300 dpi,
    // 300 pixels make 1440 twips at 100 per cent and 720 at 50.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    const double width = image.width() * 1440.0 / dpiX * std::clamp(scaleX, 1, 1000) / 100.0;
    const double height = image.height() * 1440.0 / dpiY * std::clamp(scaleY, 1, 1000) / 100.0;
    const QString name =
        QStringLiteral("wppicture:%1").arg(pictureCounter.fetchAndAddRelaxed(1) + 1);
    // The document finds the image by this name when it draws; the format inserted below holds
    // just the name and the size.
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(units(width));
    format.setHeight(units(height));
    // PNG and JPEG go into RTF as they are; other formats as PNG.
    if (kind == "png" || kind == "jpeg" || kind == "jpg") {
        // The file's own bytes, their kind and the size in pixels travel with the character
        // format, which spares these pictures a second encoding.
        format.setProperty(PictureData, bytes);
        format.setProperty(PictureKind, QByteArray(kind == "png" ? "pngblip" : "jpegblip"));
        format.setProperty(PictureWidth, image.width());
        format.setProperty(PictureHeight, image.height());
    }
    QTextCursor c(m_doc.get());
    c.setPosition(textPos < 0 ? m_position : clamp(textPos));
    c.insertImage(format);
    // The input position ends up behind the picture even when textPos put it elsewhere.
    m_anchor = m_position = c.position();
    return true;
}

void WpDocument::setLoadSaveAttribute(int attribute, int value)
{
    // Each value overrides its page measure in RTF, and in DOC, which is made from that RTF. PDF
    // and the layout keep using m_page. Other attribute numbers fall through without effect.
    if (attribute >= 0 && attribute < 6) {
        m_savePage[attribute] = value;
        m_savePageSet[attribute] = true;
    }
}

QByteArray WpDocument::saveBytes(int format, bool *ok)
{
    *ok = true;
    if (format == WpPlainText) {
        QString text = visibleText(m_doc.get());
        // A picture stands in the text as one object character, which has
        // no place in plain text.
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        const QByteArray utf8 = text.toUtf8();
        // The view points into utf8, which is why that array is a named variable that outlives the
        // call.
        const std::string cp1252 =
            base::utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size())));
        return QByteArray(cp1252.data(), qsizetype(cp1252.size()));
    }
    if (format == WpHtml)
        return m_doc->toHtml().toUtf8();
    if (format == WpRtf || format == WpOwnFormat) {
        RtfPageSetup page;
        int values[6];
        // Chosen value by value: if just attribute 0 was set, the width comes from it and the
        // other five from m_page.
        for (int i = 0; i < 6; ++i)
            values[i] = m_savePageSet[i] ? m_savePage[i] : m_page[i];
        page.paperWidth = values[0];
        page.paperHeight = values[1];
        page.marginLeft = values[2];
        page.marginTop = values[3];
        page.marginRight = values[4];
        page.marginBottom = values[5];
        return writeRtf(m_doc.get(), &page);
    }
    *ok = false;
    return {};
}

bool WpDocument::writeFile(const QString &fileName, int offset, const QByteArray &bytes)
{
    // Appending has to write into the file itself, and creates it when missing. The other path
    // goes through QSaveFile, which replaces the target only on commit, so a failed write leaves
    // the old file in place.
    if (offset == -1) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
            file.write(bytes) != bytes.size()) {
            m_error = saveFailure(fileName);
            return false;
        }
        return true;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = saveFailure(fileName);
        return false;
    }
    return true;
}

bool WpDocument::savePdf(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = saveFailure(fileName);
        return false;
    }
    FixedLayoutDevice::unmatchedFonts(m_doc.get());
    {
        // The inner scope ends painter and writer before the commit, since the end of the PDF is
        // written only when painting finishes.
        QPdfWriter writer(&file);
        writer.setResolution(FixedLayoutDevice::Dpi);
        // Twenty twips make a point, so A4 becomes 595.3 by 841.9. The writer's margins are zero
        // because the root frame already holds them.
        writer.setPageSize(QPageSize(QSizeF(m_page[0] / 20.0, m_page[1] / 20.0), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Lantica"));
        QPainter painter(&writer);
        const int pages = std::max(1, m_doc->pageCount());
        const QSizeF page = m_doc->pageSize();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            // The layout is one tall strip of pages. For i = 2 and a page height of 1000 it is
            // shifted up by 2000 and clipped to 2000-3000. The clip follows the shift because it
            // is in document coordinates, and save and restore keep either from adding up.
            painter.translate(0, -page.height() * i);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page.height() * i, page.width(), page.height());
            painter.setClipRect(context.clip);
            m_doc->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    if (!file.commit()) {
        m_error = saveFailure(fileName);
        return false;
    }
    return true;
}

bool WpDocument::saveDoc(const QString &fileName)
{
    // The directory and the RTF in it are deleted when this goes out of scope, so the conversion
    // has to finish inside this function.
    QTemporaryDir work;
    bool ok = false;
    const QByteArray rtf = saveBytes(WpRtf, &ok);
    const QString source = work.filePath(QStringLiteral("documento.rtf"));
    // The flag from saveBytes needs no test, as WpRtf is a format it handles.
    if (!work.isValid() || !writeFile(source, 0, rtf))
        return false;
    QString error;
    if (!office::convertDocument(source, fileName, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

bool WpDocument::Save(const QString &fileName, int offset, int format, bool)
{
    m_error.clear();
    // The offset is a choice between two modes, not a byte position, so other values are refused.
    // It is passed on to writeFile alone; the PDF and DOC paths do not take it.
    if (offset != 0 && offset != -1)
        return false;
    if (format == WpPdf)
        return savePdf(fileName);
    if (format == WpDoc)
        return saveDoc(fileName);
    bool ok = false;
    const QByteArray bytes = saveBytes(format, &ok);
    if (!ok) {
        m_error = QStringLiteral("Formato di salvataggio non previsto: %1").arg(format);
        return false;
    }
    return writeFile(fileName, offset, bytes);
}

} // namespace richtext
