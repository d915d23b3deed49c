#pragma once
// Changes to PDF files: appending documents, deleting pages, outlines and
// page mode, stamping text, form fields and document information. The
// changes are made in memory; Save writes the result in one go.

#include "platform/pdf/pdf_document.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPDF;
class QPainter;

namespace pdf
{

struct OutlineItem {
    QString title;
    int page = 1; // 1-based page the item opens
    std::vector<OutlineItem> children;
    // Where the item opens the page: millimetres from its top edge, or the
    // whole page when negative.
    double top = -1;
};

enum class PageMode { UseNone, UseOutlines, UseThumbs, FullScreen };

// A text stamped on a page; positions in millimetres from the top left of
// the page, y on the baseline.
struct StampText {
    double x = 0, y = 0;
    QString text;
    QString fontFamily = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    QColor colour = Qt::black;
};

// One line of text in a box on a page; millimetres from the top left of
// the page. The text is aligned across the box and stands on its bottom
// edge (its descent touches it); it is neither wrapped nor clipped.
struct TextBox {
    QRectF rect;
    QString text;
    int align = 0; // 0 left, 1 centred, 2 right
    QString fontFamily = QStringLiteral("Courier New");
    double size = 10;
    bool bold = false;
    QColor colour = Qt::black;
};

// A form field created on a page. Rectangles in millimetres from the top
// left of the page. A name already placed gives another widget of that
// field: the widget takes its page, rectangle, appearance and visibility
// from here and shows the field's value; the field keeps its value, flags,
// actions and place in the calculation order from its first placing.
struct FormField {
    enum Kind { Text, CheckBox } kind = Text;
    // The mark of a check box, as the viewers draw it.
    enum CheckStyle { Check, Circle, Cross, Diamond, Square, Star };
    QString name;
    int page = 1;
    QRectF rect;
    QString value;        // text fields
    bool checked = false; // check boxes
    int maxLength = 0;    // with comb, the number of cells
    bool comb = false;
    bool multiline = false;
    bool hidden = false;
    bool printable = true; // a hidden field is not shown whatever this says
    bool readOnly = false;
    CheckStyle checkStyle = Check;
    // One of the 14 standard fonts ("Courier-Bold"); the field's default
    // appearance names it and its appearance is drawn with it.
    QString standardFont = QStringLiteral("Helvetica");
    double fontSize = 10; // 0: fitted by the viewer
    int quadding = 0;     // 0 left, 1 centred, 2 right
    QColor colour = Qt::black;
    // JavaScript of the field's actions; a field with a calculation joins
    // the document's calculation order in the order of creation, unless
    // calcOrder (0-based) gives its place in that order.
    QString calculate, format, keystroke, validate;
    int calcOrder = -1;
};

// Width of a text and height (ascent plus descent) of the font of a text
// box, in millimetres, as DrawTextBoxes lays them out.
double textWidthMm(const QString &fontFamily, bool bold, double size, const QString &text);
double textHeightMm(const QString &fontFamily, bool bold, double size);

class PdfEditor
{
public:
    PdfEditor(); // an empty document
    explicit PdfEditor(const QString &path);
    ~PdfEditor();
    PdfEditor(const PdfEditor &) = delete;
    PdfEditor &operator=(const PdfEditor &) = delete;

    int PageCount() const;

    // Appends every page of a document, with its annotations and form
    // fields (renamed when their names clash), its named destinations
    // (renamed likewise, with the links and items that use them) and its
    // outline after the items already there. A document that cannot be
    // read raises EPdfError and adds nothing.
    void AppendDocument(const QString &path);
    // Removes `count` pages from `first` (1-based), with their fields and
    // whatever leads to them: named destinations, links on other pages,
    // outline items, the open action and the structure tree's references.
    void DeletePages(int first, int count = 1);

    // Replaces the outline; items pointing outside the document are left out.
    void SetOutline(const std::vector<OutlineItem> &items);
    void SetPageMode(PageMode mode);

    // Draws texts over a page's content.
    void StampPage(int page, const std::vector<StampText> &texts);
    void DrawTextBoxes(int page, const std::vector<TextBox> &boxes);

    // Adds an empty page of this size in millimetres after the last one.
    void AddBlankPage(const QSizeF &mm);
    // Adds a page of this size after the last one showing the JPEG data,
    // placed as it is (not encoded again) into the box, millimetres from
    // the page's top left. Data that is not a baseline or progressive JPEG
    // raises EPdfError.
    void AddJpegPage(const QSizeF &mm, const QByteArray &jpeg, const QRectF &box);

    // Gives the page (1-based) a media box of this size in millimetres and
    // no other boxes, its lower left corner at the origin.
    void SetPageSize(int page, const QSizeF &mm);

    // Adds a field to its page. The fields' fonts are not embedded and they
    // may carry scripts, which PDF/A forbids: a PDF/A file no longer
    // claims to be one once it holds a field.
    void AddFormField(const FormField &field);

    // Writes the document; with `info`, its document information too. The
    // file is replaced only once the new one is complete.
    void Save(const QString &path, const std::optional<report::DocumentInfo> &info = {});

    QPDF &qpdf() const { return *fPdf; }

private:
    struct Source;
    QPDF &keep(std::unique_ptr<Source> source);
    // Draws over a page's visible area with a painter in the layout
    // resolution, millimetres from its top left.
    void overlay(int page, const std::function<void(QPainter &)> &draw);
    // Copies of a source's pages, by the original's object.
    using PageMap = std::map<QPDFObjGen, QPDFObjectHandle>;
    // Returns the new names of the destinations whose names were taken.
    std::map<std::string, std::string> copyNamedDestinations(QPDF &from, const PageMap &copies);
    void retargetLinks(QPDFObjectHandle original, QPDFObjectHandle copy, const PageMap &copies,
                       const std::map<std::string, std::string> &renamed);
    // Removes the PDF/A identification from the document's XMP metadata.
    void dropPdfAClaim();
    void appendOutline(QPDF &from, const PageMap &copies,
                       const std::map<std::string, std::string> &renamed);

    std::unique_ptr<QPDF> fPdf;
    std::vector<std::unique_ptr<Source>> fSources; // documents whose objects were copied in
};

} // namespace pdf
