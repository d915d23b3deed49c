#pragma once
// A report drawn by code in millimetres: text at positions, rows printed
// through tab sets, lines, boxes, pictures and wrapped memo text, with page
// header and footer hooks. The report is recorded page by page and written
// out afterwards, so a text may name the total number of pages.

#include "platform/report/memo_buffer.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace report
{

// Replaced by the number of pages of the finished report wherever it occurs
// in a printed text: "Pagina " + n + " di " + TotalPagesMacro.
inline const QString TotalPagesMacro = QStringLiteral("\uE000");

// Tab position meaning "right after the previous tab".
inline constexpr double NA = -1.0e30;

enum BoxLines : int {
    BOXLINENONE = 0,
    BOXLINELEFT = 1,
    BOXLINERIGHT = 2,
    BOXLINETOP = 4,
    BOXLINEBOTTOM = 8,
    BOXLINEALL = 15,
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
    double width() const { return orientation == Orientation::Portrait ? 210.0 : 297.0; }
    double height() const { return orientation == Orientation::Portrait ? 297.0 : 210.0; }
};

// One recorded drawing operation, in millimetres from the page's top left.
struct DrawOp {
    enum Kind { Text, Line, Rect, Image } kind = Text;
    QRectF rect; // Rect and Image; for Text the anchor is rect.topLeft() (baseline)
    QLineF line;
    QString text;
    QFont font;
    QColor color;                    // text colour, or the fill of a rectangle
    QPen pen;                        // width in millimetres; Qt::NoPen for a fill only
    Justify justify = Justify::Left; // how a text holding the page-count macro is anchored
    QImage image;
};

using RecordedPage = std::vector<DrawOp>;

class TBaseReport
{
public:
    using Hook = std::function<void(TBaseReport &)>;

    explicit TBaseReport(const PageSetup &setup = {});

    // Hooks: OnNewPage and OnPrintHeader run when a page starts,
    // OnPrintFooter when it is finished.
    Hook OnNewPage, OnPrintHeader, OnPrintFooter;

    // Page geometry (millimetres).
    double PageWidth() const { return fSetup.width(); }
    double PageHeight() const { return fSetup.height(); }
    double LeftMargin() const { return fSetup.marginLeft; }
    double TopMargin() const { return fSetup.marginTop; }
    double RightMargin() const { return fSetup.marginRight; }
    double BottomMargin() const { return fSetup.marginBottom; }
    // Where the body ends; rows below it go to the next page.
    double SectionBottom() const { return fSectionBottom; }
    void SetSectionBottom(double y) { fSectionBottom = y; }

    // Pages.
    void Start();  // opens the first page
    void Finish(); // closes the last page
    void NewPage();
    int CurrentPage() const { return fCurrentPage; }
    const std::vector<RecordedPage> &Pages() const { return fPages; }
    // The orientation of the pages started from now on; the current page
    // keeps its own. The section bottom follows the new page height.
    void SetOrientation(Orientation orientation);
    Orientation CurrentOrientation() const { return fSetup.orientation; }
    // One per page, in page order.
    const std::vector<Orientation> &PageOrientations() const { return fOrientations; }

    // Font of the following texts.
    void SetFont(const QString &family, double pointSize);
    QString FontName() const { return fFamily; }
    double FontSize() const { return fSize; }
    void SetFontSize(double pointSize);
    bool Bold() const { return fFont.bold(); }
    void SetBold(bool on);
    bool Italic() const { return fFont.italic(); }
    void SetItalic(bool on);
    bool Underline() const { return fFont.underline(); }
    void SetUnderline(bool on);
    QColor FontColor() const { return fFontColor; }
    void SetFontColor(const QColor &color) { fFontColor = color; }
    const QFont &Font() const { return fFont; }

    // The current line: its top, its baseline (YPos) and its height follow
    // the current font.
    double LineHeight() const { return fLineHeight; }
    double LineTop() const { return fLineTop; }
    double LineBottom() const { return fLineTop + fLineHeight; }
    double YPos() const { return fLineTop + fAscent; }
    void SetYPos(double baseline) { fLineTop = baseline - fAscent; }
    void SetLineTop(double top) { fLineTop = top; }
    double XPos() const { return fXPos; }
    void SetXPos(double x) { fXPos = x; }
    // Moves to the next line and resets the tab cursor; past SectionBottom
    // it starts a new page.
    void NewLine();
    // Lines of the current height that still fit above SectionBottom,
    // the current one included.
    int LinesLeft() const;
    // Starts a new page unless `lines` lines still fit.
    void KeepTogether(int lines);

    // Width of a text in the current font, in millimetres.
    double TextWidth(const QString &text) const;

    // Texts on the current baseline, or at a given one.
    void PrintLeft(const QString &text, double x);
    void PrintCenter(const QString &text, double x);
    void PrintRight(const QString &text, double x);
    void PrintXY(double x, double y, const QString &text);
    void Print(const QString &text); // at XPos, then XPos moves past it

    // Tab sets. A tab is a cell of the current line: its left edge (NA for
    // right after the previous one), justification, width, inner margin,
    // border lines (BOXLINE... flags) and grey shade in percent.
    void ClearTabs();
    void SetTab(double left, Justify justify, double width, double margin = 1.0,
                int lines = BOXLINENONE, int shade = 0);
    void PrintTab(const QString &text);
    void Tab() { PrintTab(QString()); }
    void SaveTabs(int slot);
    void RestoreTabs(int slot);
    int TabCount() const { return int(fTabs.size()); }
    // Width of the lines that tabs draw, in millimetres.
    void SetTabLineWidth(double mm) { fTabLineWidth = mm; }

    // Lines and boxes with the current pen; Rectangle fills with the
    // current brush when one is set.
    void SetPen(const QColor &color, double widthMm, Qt::PenStyle style = Qt::SolidLine);
    void SetBrush(const std::optional<QColor> &fill) { fBrush = fill; }
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(double x1, double y1, double x2, double y2);
    void FillRect(const QRectF &rect, const QColor &color);

    // A picture stretched into a rectangle.
    void PrintBitmapRect(double x1, double y1, double x2, double y2, const QImage &image);
    // A picture as large as fits into the box, centred, its proportions kept.
    void PrintImageFitted(const QRectF &box, const QImage &image);

    // Memo text: wrapped between the memo's edges and printed line by line
    // from the current line. At most maxLines lines (0 for all); when the
    // page is full it continues on a new page if allowed, else it stops and
    // the memo keeps the rest.
    void PrintMemo(TMemoBuf &memo, int maxLines = 0, bool allowNewPage = true);
    // Lines of the memo not yet printed, at the current font.
    int MemoLinesLeft(const TMemoBuf &memo) const;

private:
    struct TabStop {
        double left, width, margin;
        Justify justify;
        int lines, shade;
    };

    void addText(double x, double baseline, const QString &text, Justify anchor);
    void addLine(const QLineF &line, const QPen &pen);
    void printMemoLine(const TMemoBuf &memo, const WrappedLine &line);
    RecordedPage &page() { return fPages.back(); }

    PageSetup fSetup;
    double fSectionBottom;
    std::vector<RecordedPage> fPages;
    std::vector<Orientation> fOrientations;
    int fCurrentPage = 0;
    bool fInHook = false;

    QString fFamily;
    double fSize = 10;
    QFont fFont;
    std::optional<QFontMetricsF> fMetrics;
    QColor fFontColor = Qt::black;
    double fLineHeight = 0, fAscent = 0;

    double fLineTop = 0, fXPos = 0;
    QPointF fPenPos;
    QPen fPen;
    std::optional<QColor> fBrush;

    std::vector<TabStop> fTabs;
    std::map<int, std::vector<TabStop>> fSavedTabs;
    size_t fTabIndex = 0;
    double fTabLineWidth = 0.15;
};

// Draws a recorded page on a painter whose device has the layout resolution,
// with the page-count macro replaced.
void paintPage(QPainter &painter, const RecordedPage &page, int totalPages, bool opaqueImages);

} // namespace report
