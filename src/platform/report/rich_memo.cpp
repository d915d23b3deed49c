/*
 * Lays out a rich text once, in the constructor, and keeps the result as lines of positioned runs
 * in millimetres. A copy of the document, given the fonts that will be drawn, decides the line
 * breaks and positions, while the original supplies the family names and colours stored in the
 * runs. The fitting methods add up the stored line heights, and PrintLine replays one line through
 * the report, which substitutes the fonts again when drawing. The source document is not needed
 * after construction.
 */
#include "platform/report/rich_memo.h"

#include "platform/report/base_report.h"
#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace report
{

namespace
{

Justify justifyOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return Justify::Center;
    if (alignment & Qt::AlignRight)
        return Justify::Right;
    if (alignment & Qt::AlignJustify)
        return Justify::Block;
    return Justify::Left;
}

// The font a fragment is drawn with, as the report draws it.
QFont drawnFont(const MemoRun &run)
{
    QFont font = reportFont(run.family, run.size);
    font.setBold(run.bold);
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    return font;
}

MemoRun runOf(const QFont &font, const QColor &colour)
{
    MemoRun run;
    run.family = font.family();
    // A font sized in pixels reports a point size of -1; such text is taken as 10 points.
    run.size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    run.bold = font.bold();
    run.italic = font.italic();
    run.underline = font.underline();
    run.colour = colour;
    return run;
}

// A copy of the document whose fonts are those the report draws with, laid
// out on the measuring device.
std::unique_ptr<QTextDocument> measuredCopy(const QTextDocument &document, double width)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    // The device must be set before the layout is made, or the widths would follow the screen's
    // resolution. Qt asks for a non-const pointer, hence the cast.
    copy->documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(layoutDevice()));
    // Qt's default margin would shift each line and narrow the text; without it, x = 0 is the left
    // edge of the memo.
    copy->setDocumentMargin(0);
    QFont base = document.defaultFont();
    QFont measured = base;
    measured.setKerning(false);
    measured.setHintingPreference(QFont::PreferNoHinting);
    copy->setDefaultFont(measured);
    // The walk goes over the original because merging formats can regroup the fragments of the
    // copy. Only formats change, so character positions stay the same in both.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Properties the fragment does not set itself come from the document's default font.
            const QFont font = fragment.charFormat().font().resolve(base);
            const QFont drawn = drawnFont(runOf(font, Qt::black));
            QTextCharFormat format;
            // All font properties are set, so none of the original font is left to affect the
            // measurement.
            format.setFont(drawn, QTextCharFormat::FontPropertiesAll);
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    copy->setTextWidth(mmToDots(width));
    copy->documentLayout()->documentSize(); // lays it out now
    return copy;
}

} // namespace

TRichMemo::TRichMemo(const QTextDocument &document, double left, double right)
    : fLeft(left), fRight(right)
{
    auto copy = measuredCopy(document, right - left);
    const QFont base = document.defaultFont();
    QTextBlock original = document.begin();
    // The two documents have the same blocks, so both iterators advance together: lines are read
    // from the copy, formats from the original.
    for (QTextBlock block = copy->begin(); block.isValid();
         block = block.next(), original = original.next()) {
        const QTextLayout *layout = block.layout();
        const Justify justify = justifyOf(block.blockFormat().alignment());
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            MemoLine memoLine;
            memoLine.justify = justify;
            memoLine.endsParagraph = i == layout->lineCount() - 1;
            memoLine.width = dotsToMm(line.naturalTextWidth());
            memoLine.ascent = dotsToMm(line.ascent());
            memoLine.height = dotsToMm(line.height());
            const int start = line.textStart(), end = start + line.textLength();
            const bool byWord = justify == Justify::Block && !memoLine.endsParagraph;
            for (auto it = original.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Fragment positions count from the start of the document and line positions from
                // the start of the block. With the block at 100, a fragment at 110 of length 20
                // covers 10 to 30; a line from 0 to 25 takes 10 to 25 of it, and the next line
                // takes the rest.
                const int from = std::max(start, fragment.position() - block.position());
                const int to =
                    std::min(end, fragment.position() - block.position() + fragment.length());
                if (from >= to)
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                const MemoRun style =
                    runOf(format.font().resolve(base), format.foreground().style() == Qt::NoBrush
                                                           ? QColor(Qt::black)
                                                           : format.foreground().color());
                // A stretched line is split into words and blanks, each
                // placed where the layout put it.
                int pieceStart = from;
                while (pieceStart < to) {
                    int pieceEnd = to;
                    if (byWord) {
                        // Each piece is a run of blanks or a run without any: "ab  cd" gives "ab",
                        // two blanks and "cd". Other lines keep the whole stretch as one piece.
                        const bool blank = text[pieceStart] == QLatin1Char(' ');
                        pieceEnd = pieceStart;
                        while (pieceEnd < to && (text[pieceEnd] == QLatin1Char(' ')) == blank)
                            ++pieceEnd;
                    }
                    MemoRun run = style;
                    run.text = text.mid(pieceStart, pieceEnd - pieceStart);
                    run.x = dotsToMm(line.cursorToX(pieceStart));
                    run.width = dotsToMm(line.cursorToX(pieceEnd)) - run.x;
                    memoLine.runs.push_back(run);
                    pieceStart = pieceEnd;
                }
            }
            fLines.push_back(memoLine);
        }
    }
}

int TRichMemo::LinesFitting(int first, double top, double bottom) const
{
    int count = 0;
    // A negative index counts from the first line, and one past the end gives 0.
    for (size_t i = size_t(std::max(0, first)); i < fLines.size(); ++i) {
        top += fLines[i].height;
        // The small tolerance keeps a line that exceeds the bottom only through rounding in the
        // sum.
        if (top > bottom + 1e-6)
            break;
        ++count;
    }
    return count;
}

int TRichMemo::LinesLeft(const TBaseReport &report, int first) const
{
    return LinesFitting(first, report.LineTop(), report.SectionBottom());
}

void TRichMemo::PrintLine(TBaseReport &report, int line, double top, bool forceLeft) const
{
    if (line < 0 || line >= int(fLines.size()))
        return;
    const MemoLine &l = fLines[size_t(line)];
    // The report's font, colour and line position are saved here and put back after the last run,
    // so the caller can go on with its own text.
    const QString family = report.FontName();
    const double size = report.FontSize();
    const bool bold = report.Bold(), italic = report.Italic(), underline = report.Underline();
    const QColor colour = report.FontColor();
    const double lineTop = report.LineTop();

    // All runs share the baseline of the line, so pieces of different sizes stand on the same
    // level.
    const double baseline = top + l.ascent;
    double natural = 0; // where the next run starts when forced left
    for (const MemoRun &run : l.runs) {
        report.SetFont(run.family, run.size);
        report.SetBold(run.bold);
        report.SetItalic(run.italic);
        report.SetUnderline(run.underline);
        report.SetFontColor(run.colour);
        if (forceLeft) {
            // Natural spacing: one blank before each word of a stretched line.
            QString text = run.text;
            if (l.justify == Justify::Block && !l.endsParagraph &&
                text.startsWith(QLatin1Char(' ')))
                text = (natural > 0 ? QStringLiteral(" ") : QString()) + text.trimmed();
            report.PrintXY(fLeft + natural, baseline, text);
            // The width is measured while the run's own font is still set, since the next run may
            // change it.
            natural += report.TextWidth(text);
        } else {
            report.PrintXY(fLeft + run.x, baseline, run.text);
        }
    }
    report.SetFont(family, size);
    report.SetBold(bold);
    report.SetItalic(italic);
    report.SetUnderline(underline);
    report.SetFontColor(colour);
    report.SetLineTop(lineTop);
}

} // namespace report
