#pragma once
// The hidden word-processor document that compositions write into and save:
// text at positions, character and paragraph attributes, page set-up, tables,
// pictures and RTF inserted at a position, saved as text, HTML, RTF, DOC or
// PDF. Positions count characters; a paragraph break (CR LF in the texts
// the callers insert) is one position. Sizes are in twips. Pages are laid
// out on a fixed-resolution device, so page counts do not depend on the
// screen.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

#include <map>
#include <memory>

class QTextDocument;
class QTextTable;
class QTextCursor;

namespace richtext
{

class FixedLayoutDevice;

// Save formats, as the compositions number them.
enum WpFormat {
    WpPlainText = 1,
    WpOwnFormat = 3, // the body of a PNL file: our RTF
    WpHtml = 4,
    WpRtf = 5,
    WpDoc = 9,
    WpPdf = 12,
};

// Alignment values: 0 left, 1 right, 2 centre, 3 justified.
enum WpAlignment { WpLeft = 0, WpRight = 1, WpCenter = 2, WpJustify = 3 };

// Cell attributes of setTableCellAttribute.
enum WpCellAttribute {
    WpCellWidth = 1,
    WpCellBorders = 2, // all four sides
    WpCellBackground = 4,
    WpCellBorderLeft = 5,
    WpCellBorderTop = 6,
    WpCellBorderRight = 7,
    WpCellBorderBottom = 8,
};

class WpDocument
{
public:
    WpDocument();
    ~WpDocument();
    WpDocument(const WpDocument &) = delete;
    WpDocument &operator=(const WpDocument &) = delete;

    QTextDocument *document() const { return m_doc.get(); }
    int textLength() const; // positions in the document

    // Input position and selection. A start past the end is the end.
    int SelStart() const;
    void setSelStart(int position);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selection with `text` in the current attributes; CR LF,
    // CR or LF end a paragraph, a form feed starts a new page.
    void setSelText(const QString &text);

    // Attributes of the input position; a set applies to the selection and
    // to the text inserted next.
    QString FontName() const;
    void setFontName(const QString &name);
    int FontSize() const; // points
    void setFontSize(int points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    int ForeColor() const; // Windows colour value 0x00BBGGRR
    void setForeColor(int color);
    int Alignment() const;
    void setAlignment(int alignment);

    // Page, twips.
    int PageWidth() const { return m_page[0]; }
    int PageHeight() const { return m_page[1]; }
    int PageMarginL() const { return m_page[2]; }
    int PageMarginT() const { return m_page[3]; }
    int PageMarginR() const { return m_page[4]; }
    int PageMarginB() const { return m_page[5]; }
    void setPageWidth(int twips) { setPageValue(0, twips); }
    void setPageHeight(int twips) { setPageValue(1, twips); }
    void setPageMarginL(int twips) { setPageValue(2, twips); }
    void setPageMarginT(int twips) { setPageValue(3, twips); }
    void setPageMarginR(int twips) { setPageValue(4, twips); }
    void setPageMarginB(int twips) { setPageValue(5, twips); }
    // View settings of the page set-up: kept, with no effect on the output.
    int Language = 0;
    int ViewMode = 0;
    bool FormatSelection = false;
    int Top = 0;

    int pageCount() const;

    // Tables: identifiers from 1; rows and columns counted from 1.
    int TableInsert(int rows, int columns, int textPos);
    int TableRows(int tableId) const;
    int TableColumns(int tableId) const;
    // Position of the cell's first character counted from 1; 0 when the
    // cell does not exist.
    int TableCellStart(int tableId, int row, int column) const;
    int TableCellLength(int tableId, int row, int column) const;
    bool setTableCellText(int tableId, int row, int column, const QString &text);
    // Row 0: every row of the column. Widths and borders in twips, the
    // background a Windows colour value.
    bool setTableCellAttribute(int tableId, int row, int column, int attribute, int value);

    // RTF at the input position: a file, or text held in memory. False when
    // the file cannot be read or the text is not RTF.
    bool RTFImport(const QString &fileName);
    bool insertRtf(const QByteArray &rtf);

    // A picture file as one character, at textPos (-1: the input position),
    // scaled in per cent.
    bool ObjectInsertAsChar(const QString &fileName, int textPos, int scaleX, int scaleY);

    // Attributes 0-5 give the saved page (width, height, margins left, top,
    // right, bottom); 38 is accepted and changes nothing.
    void setLoadSaveAttribute(int attribute, int value);

    // Offset 0 writes a new file, -1 appends to the end of an existing one.
    // False with errorString() when the file cannot be written.
    bool Save(const QString &fileName, int offset, int format, bool currentSelection = false);
    QString errorString() const { return m_error; }

private:
    QTextTable *table(int tableId) const;
    QTextCursor cellCursor(int tableId, int row, int column) const;
    void insertText(QTextCursor &cursor, const QString &text);
    void mergeFormat(const QTextCharFormat &format);
    void setPageValue(int index, int twips);
    void applyPage();
    QByteArray saveBytes(int format, bool *ok);
    bool writeFile(const QString &fileName, int offset, const QByteArray &bytes);
    bool savePdf(const QString &fileName);
    bool saveDoc(const QString &fileName);
    int clamp(int position) const;

    std::unique_ptr<FixedLayoutDevice> m_device;
    std::unique_ptr<QTextDocument> m_doc;
    int m_position = 0;
    int m_anchor = 0;
    QTextCharFormat m_format;
    int m_page[6];
    int m_savePage[6];
    bool m_savePageSet[6] = {false, false, false, false, false, false};
    std::map<int, QPointer<QTextTable>> m_tables;
    int m_nextTable = 1;
    QString m_error;
};

} // namespace richtext
