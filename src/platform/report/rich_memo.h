#pragma once
// A rich text printed in a report: laid out on the fixed-resolution device
// between two x positions, line by line, each line made of runs of one
// character format, so that the report can tell how many lines still fit on
// its page and print them one at a time.

#include "platform/report/memo_buffer.h"

#include <QColor>
#include <QString>

#include <vector>

class QTextDocument;

namespace report
{

class TBaseReport;

// A piece of a line in one format; x in millimetres from the memo's left
// edge as the paragraph's alignment places it.
struct MemoRun {
    QString text;
    QString family; // the family as the text names it ("Times New Roman")
    double size = 10;
    bool bold = false, italic = false, underline = false;
    QColor colour = Qt::black;
    double x = 0, width = 0;
};

struct MemoLine {
    std::vector<MemoRun> runs;
    Justify justify = Justify::Left; // the paragraph's alignment
    bool endsParagraph = false;
    double width = 0;              // of the text, without trailing blanks
    double ascent = 0, height = 0; // millimetres; height is the line's advance
};

class TRichMemo
{
public:
    // Lays the document out between left and right (millimetres); the
    // Windows families the text names are measured as their substitutes.
    TRichMemo(const QTextDocument &document, double left, double right);

    double Left() const { return fLeft; }
    double Right() const { return fRight; }
    const std::vector<MemoLine> &Lines() const { return fLines; }

    // How many lines from `first` fit between the top and the bottom (mm).
    int LinesFitting(int first, double top, double bottom) const;
    // How many lines from `first` fit from the report's current line to the
    // bottom of its section.
    int LinesLeft(const TBaseReport &report, int first) const;

    // Prints one line with its top at y (mm), aligned as its paragraph or,
    // with forceLeft, from the left edge with natural spacing. The
    // report's font is restored afterwards.
    void PrintLine(TBaseReport &report, int line, double top, bool forceLeft = false) const;

private:
    double fLeft, fRight;
    std::vector<MemoLine> fLines;
};

} // namespace report
