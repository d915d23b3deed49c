/*
 * Records a report as pages of drawing operations in millimetres, then plays a page back on a
 * painter in device dots. Every print and draw call appends to the last page, so Start must come
 * first and Finish after the last output. NewPage drives the flow: footer on the old page, then a
 * new record, then the header hooks, with fInHook keeping hooks from setting off further hooks.
 * Text is measured while recording, except where it holds the page-count macro, whose width is
 * settled only in paintPage.
 */
#include "platform/report/base_report.h"

#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report
{

TBaseReport::TBaseReport(const PageSetup &setup)
    : fSetup(setup), fSectionBottom(setup.height() - setup.marginBottom)
{
    fPen = QPen(Qt::black, 0.15, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Also fills fMetrics, line height and ascent; measuring text reads fMetrics without a check,
    // so it must be set before any printing.
    SetFont(QStringLiteral("Arial"), 10);
}

// The old pages go before NewPage runs, or it would print a footer on the last of them. Fonts,
// tabs and section bottom carry over.
void TBaseReport::Start()
{
    fPages.clear();
    fOrientations.clear();
    fCurrentPage = 0;
    NewPage();
}

// NewPage calls this for the page it leaves, so the caller needs it only for the last one. Each
// call records the footer again.
void TBaseReport::Finish()
{
    if (fPages.empty() || !OnPrintFooter || fInHook)
        return;
    fInHook = true;
    OnPrintFooter(*this);
    fInHook = false;
}

void TBaseReport::NewPage()
{
    // The footer must be recorded before the new page is added, because drawing always goes to the
    // last page.
    if (!fPages.empty())
        Finish();
    fPages.emplace_back();
    fOrientations.push_back(fSetup.orientation);
    ++fCurrentPage;
    fLineTop = TopMargin();
    fXPos = LeftMargin();
    fTabIndex = 0;
    // A page opened from within a hook gets no hooks of its own, which stops a header or footer
    // from recursing.
    if (fInHook)
        return;
    fInHook = true;
    if (OnNewPage)
        OnNewPage(*this);
    if (OnPrintHeader)
        OnPrintHeader(*this);
    fInHook = false;
}

// Replaces any value given to SetSectionBottom. With a 15 mm bottom margin it becomes 282 in
// portrait and 195 in landscape.
void TBaseReport::SetOrientation(Orientation orientation)
{
    fSetup.orientation = orientation;
    fSectionBottom = fSetup.height() - fSetup.marginBottom;
}

// Builds a fresh font, so the style flags are carried over by hand. Line height and ascent change
// only here; the line top stays, so the baseline moves with the new ascent.
void TBaseReport::SetFont(const QString &family, double pointSize)
{
    const bool bold = fFont.bold(), italic = fFont.italic(), underline = fFont.underline();
    fFamily = family;
    fSize = pointSize;
    fFont = reportFont(fFamily, fSize);
    fFont.setBold(bold);
    fFont.setItalic(italic);
    fFont.setUnderline(underline);
    fMetrics.emplace(fFont, layoutDevice());
    fLineHeight = dotsToMm(fMetrics->lineSpacing());
    fAscent = dotsToMm(fMetrics->ascent());
}

void TBaseReport::SetFontSize(double pointSize)
{
    SetFont(fFamily, pointSize);
}

// Metrics are tied to the font they were built from and must be rebuilt for widths to follow. Line
// height and ascent are left alone, so mixed styles on one line share a baseline.
void TBaseReport::SetBold(bool on)
{
    fFont.setBold(on);
    fMetrics.emplace(fFont, layoutDevice());
}

void TBaseReport::SetItalic(bool on)
{
    fFont.setItalic(on);
    fMetrics.emplace(fFont, layoutDevice());
}

void TBaseReport::SetUnderline(bool on)
{
    fFont.setUnderline(on);
}

void TBaseReport::NewLine()
{
    fLineTop += fLineHeight;
    fXPos = LeftMargin();
    fTabIndex = 0;
    // The tolerance keeps a line that fits exactly from being pushed over by rounding. Hooks are
    // exempt, so a footer can print below the section bottom.
    if (!fInHook && fLineTop + fLineHeight > fSectionBottom + 1e-6)
        NewPage();
}

int TBaseReport::LinesLeft() const
{
    if (fLineHeight <= 0)
        return 0;
    // With the bottom at 282, the top at 270 and 4 mm lines this gives 3; the small addend keeps
    // 2.9999999 from becoming 2. A line top already past the bottom gives 0.
    return std::max(0, int(std::floor((fSectionBottom - fLineTop) / fLineHeight + 1e-6)));
}

void TBaseReport::KeepTogether(int lines)
{
    if (LinesLeft() < lines)
        NewPage();
}

double TBaseReport::TextWidth(const QString &text) const
{
    return dotsToMm(fMetrics->horizontalAdvance(text));
}

void TBaseReport::addText(double x, double baseline, const QString &text, Justify anchor)
{
    if (text.isEmpty())
        return;
    DrawOp op;
    op.kind = DrawOp::Text;
    op.text = text;
    op.font = fFont;
    op.color = fFontColor;
    if (text.contains(TotalPagesMacro)) {
        // The width is known only once the report is finished: keep the
        // anchor and let the output align the final text.
        op.justify = anchor;
    } else {
        // The anchor is turned into a left edge now: a 30 mm text right-aligned at 195 is stored
        // at 165. Its justify stays Left, so painting does not shift it again.
        if (anchor == Justify::Right)
            x -= TextWidth(text);
        else if (anchor == Justify::Center)
            x -= TextWidth(text) / 2;
    }
    op.rect = QRectF(x, baseline, 0, 0);
    page().push_back(std::move(op));
}

void TBaseReport::PrintLeft(const QString &text, double x)
{
    addText(x, YPos(), text, Justify::Left);
}

void TBaseReport::PrintCenter(const QString &text, double x)
{
    addText(x, YPos(), text, Justify::Center);
}

void TBaseReport::PrintRight(const QString &text, double x)
{
    addText(x, YPos(), text, Justify::Right);
}

// Moves the current line itself, so a following NewLine continues below this baseline.
void TBaseReport::PrintXY(double x, double y, const QString &text)
{
    SetYPos(y);
    fXPos = x;
    Print(text);
}

void TBaseReport::Print(const QString &text)
{
    addText(fXPos, YPos(), text, Justify::Left);
    fXPos += TextWidth(text);
}

void TBaseReport::ClearTabs()
{
    fTabs.clear();
    fTabIndex = 0;
}

void TBaseReport::SetTab(double left, Justify justify, double width, double margin, int lines,
                         int shade)
{
    // After a tab at 15 that is 40 wide, NA gives 55; in an empty set it gives the left margin.
    if (left == NA)
        left = fTabs.empty() ? LeftMargin() : fTabs.back().left + fTabs.back().width;
    fTabs.push_back({left, width, margin, justify, lines, std::clamp(shade, 0, 100)});
}

void TBaseReport::SaveTabs(int slot)
{
    fSavedTabs[slot] = fTabs;
}

void TBaseReport::RestoreTabs(int slot)
{
    // A slot that was never saved yields an empty set, after which PrintTab does nothing.
    fTabs = fSavedTabs[slot];
    fTabIndex = 0;
}

// Prints the next cell and advances the cursor; calls past the last tab are ignored. Shade,
// borders and text are recorded in that order because later operations paint over earlier ones.
void TBaseReport::PrintTab(const QString &text)
{
    if (fTabIndex >= fTabs.size())
        return;
    const TabStop &tab = fTabs[fTabIndex++];
    const QRectF cell(tab.left, fLineTop, tab.width, fLineHeight);
    if (tab.shade > 0) {
        // Shade 0 is white and 100 black: a shade of 20 gives 255 * 80 / 100 = 204.
        const int level = int(std::lround(255 * (100 - tab.shade) / 100.0));
        FillRect(cell, QColor(level, level, level));
    }
    const QPen pen(Qt::black, fTabLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (tab.lines & BOXLINELEFT)
        addLine(QLineF(cell.topLeft(), cell.bottomLeft()), pen);
    if (tab.lines & BOXLINERIGHT)
        addLine(QLineF(cell.topRight(), cell.bottomRight()), pen);
    if (tab.lines & BOXLINETOP)
        addLine(QLineF(cell.topLeft(), cell.topRight()), pen);
    if (tab.lines & BOXLINEBOTTOM)
        addLine(QLineF(cell.bottomLeft(), cell.bottomRight()), pen);
    switch (tab.justify) {
    case Justify::Right:
        PrintRight(text, cell.right() - tab.margin);
        break;
    case Justify::Center:
        PrintCenter(text, cell.center().x());
        break;
    default:
        PrintLeft(text, cell.left() + tab.margin);
        break;
    }
    fXPos = cell.right();
}

void TBaseReport::SetPen(const QColor &color, double widthMm, Qt::PenStyle style)
{
    fPen = QPen(color, widthMm, style, Qt::SquareCap, Qt::MiterJoin);
}

void TBaseReport::addLine(const QLineF &line, const QPen &pen)
{
    DrawOp op;
    op.kind = DrawOp::Line;
    op.line = line;
    op.pen = pen;
    page().push_back(std::move(op));
}

void TBaseReport::MoveTo(double x, double y)
{
    fPenPos = QPointF(x, y);
}

void TBaseReport::LineTo(double x, double y)
{
    const QPointF to(x, y);
    addLine(QLineF(fPenPos, to), fPen);
    fPenPos = to;
}

void TBaseReport::Line(double x1, double y1, double x2, double y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void TBaseReport::Rectangle(double x1, double y1, double x2, double y2)
{
    DrawOp op;
    op.kind = DrawOp::Rect;
    // Normalizing lets the two corners come in any order.
    op.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    op.pen = fPen;
    // An invalid colour stands for no fill; paintPage tests for it.
    op.color = fBrush.value_or(QColor());
    page().push_back(std::move(op));
}

void TBaseReport::FillRect(const QRectF &rect, const QColor &color)
{
    DrawOp op;
    op.kind = DrawOp::Rect;
    op.rect = rect.normalized();
    op.pen = Qt::NoPen;
    op.color = color;
    page().push_back(std::move(op));
}

void TBaseReport::PrintBitmapRect(double x1, double y1, double x2, double y2, const QImage &image)
{
    if (image.isNull())
        return;
    DrawOp op;
    op.kind = DrawOp::Image;
    op.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    op.image = image;
    page().push_back(std::move(op));
}

void TBaseReport::PrintImageFitted(const QRectF &box, const QImage &image)
{
    if (image.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    // A 400 x 200 picture in a 100 x 100 mm box becomes 100 x 50, placed 25 mm below the box's
    // top.
    const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QPointF topLeft(box.left() + (box.width() - size.width()) / 2,
                          box.top() + (box.height() - size.height()) / 2);
    const QRectF target(topLeft, size);
    PrintBitmapRect(target.left(), target.top(), target.right(), target.bottom(), image);
}

void TBaseReport::printMemoLine(const TMemoBuf &memo, const WrappedLine &line)
{
    const QString text = memo.Text.mid(line.start, line.length);
    const double width = memo.PrintEnd - memo.PrintStart;
    switch (memo.justify) {
    case Justify::Right:
        PrintRight(text, memo.PrintEnd);
        return;
    case Justify::Center:
        PrintCenter(text, (memo.PrintStart + memo.PrintEnd) / 2);
        return;
    case Justify::Left:
        PrintLeft(text, memo.PrintStart);
        return;
    case Justify::Block:
        break;
    }
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // A paragraph's last line is not stretched, and the word count check also keeps the gap's
    // divisor above zero.
    if (line.endsParagraph || words.size() < 2) {
        PrintLeft(text, memo.PrintStart);
        return;
    }
    double used = 0;
    for (const QString &w : words)
        used += TextWidth(w);
    // Three words totalling 80 mm in a width of 100 get gaps of (100 - 80) / 2 = 10 mm.
    const double gap = (width - used) / (words.size() - 1);
    double x = memo.PrintStart;
    for (const QString &w : words) {
        PrintLeft(w, x);
        x += TextWidth(w) + gap;
    }
}

// Progress is kept in memo.Position, so a later call resumes where this one stopped.
void TBaseReport::PrintMemo(TMemoBuf &memo, int maxLines, bool allowNewPage)
{
    const auto widthOf = [this](QStringView s) {
        return dotsToMm(fMetrics->horizontalAdvance(s.toString()));
    };
    int printed = 0;
    while (!memo.Empty() && (maxLines <= 0 || printed < maxLines)) {
        // Room is checked once per line and not again after NewPage, so a new page always takes at
        // least one line and the loop advances.
        if (LinesLeft() <= 0) {
            if (!allowNewPage)
                return;
            NewPage();
        }
        // Wraps a single line at a time, measured with the font in force at that moment, which a
        // page hook may have changed.
        const auto lines =
            wrapText(memo.Text, memo.Position, memo.PrintEnd - memo.PrintStart, widthOf, 1);
        if (lines.empty())
            break;
        printMemoLine(memo, lines.front());
        memo.Position = lines.front().next;
        ++printed;
        // Steps down by hand because NewLine could open a page after the last line, even when
        // allowNewPage is false.
        fLineTop += fLineHeight;
        fXPos = LeftMargin();
        fTabIndex = 0;
    }
}

// Wraps the rest without moving memo.Position, so it can be asked before printing; the result
// changes with the font and the memo's edges.
int TBaseReport::MemoLinesLeft(const TMemoBuf &memo) const
{
    const auto widthOf = [this](QStringView s) {
        return dotsToMm(fMetrics->horizontalAdvance(s.toString()));
    };
    return int(wrapText(memo.Text, memo.Position, memo.PrintEnd - memo.PrintStart, widthOf).size());
}

namespace
{

QPointF dots(const QPointF &mm)
{
    return QPointF(mmToDots(mm.x()), mmToDots(mm.y()));
}
QRectF dots(const QRectF &mm)
{
    return QRectF(dots(mm.topLeft()), dots(mm.bottomRight()));
}

// Works on a copy, so the recorded pen keeps its width in millimetres.
QPen dots(QPen pen)
{
    if (pen.style() != Qt::NoPen)
        pen.setWidthF(mmToDots(pen.widthF()));
    return pen;
}

// Flattens a picture with an alpha channel onto white; others are returned as they are.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    return flat;
}

} // namespace

void paintPage(QPainter &painter, const RecordedPage &page, int totalPages, bool opaqueImages)
{
    const QString total = QString::number(totalPages);
    // Changing the painter's font or pen is not free: set them only when a
    // drawing needs different ones than the one before.
    const QFont *font = nullptr;
    // Tracks whose pen the painter holds now; None forces the next text or line to set its own.
    enum { None, TextPen, LinePen } penFor = None;
    QColor textColour;
    QPen linePen;
    for (const DrawOp &op : page) {
        switch (op.kind) {
        case DrawOp::Text: {
            QPointF at = op.rect.topLeft();
            QString text = op.text;
            if (text.contains(TotalPagesMacro)) {
                text.replace(TotalPagesMacro, total);
                // Measured on the final text with the layout device, as in recording: a 24 mm text
                // anchored right at 195 starts at 171.
                const double w =
                    dotsToMm(QFontMetricsF(op.font, layoutDevice()).horizontalAdvance(text));
                if (op.justify == Justify::Right)
                    at.rx() -= w;
                else if (op.justify == Justify::Center)
                    at.rx() -= w / 2;
            }
            if (!font || *font != op.font) {
                painter.setFont(op.font);
                // Points into the page's own operations, which outlive the loop.
                font = &op.font;
            }
            if (penFor != TextPen || textColour != op.color) {
                painter.setPen(op.color);
                textColour = op.color;
                penFor = TextPen;
            }
            painter.drawText(dots(at), text);
            break;
        }
        case DrawOp::Line:
            if (penFor != LinePen || linePen != op.pen) {
                linePen = op.pen;
                painter.setPen(dots(op.pen));
                penFor = LinePen;
            }
            painter.drawLine(QLineF(dots(op.line.p1()), dots(op.line.p2())));
            break;
        case DrawOp::Rect:
            painter.setPen(dots(op.pen));
            // The rectangle has replaced the painter's pen, so the remembered one no longer holds.
            penFor = None;
            if (op.color.isValid())
                painter.fillRect(dots(op.rect), op.color);
            if (op.pen.style() != Qt::NoPen) {
                // The fill is already painted; an empty brush makes drawRect add the outline only.
                painter.setBrush(QBrush());
                painter.drawRect(dots(op.rect));
            }
            break;
        case DrawOp::Image:
            painter.drawImage(dots(op.rect), opaqueImages ? opaque(op.image) : op.image);
            break;
        }
    }
}

} // namespace report
