#pragma once
// The text of a memo and how far it has been printed, and the line breaking
// of such texts.

#include <QFontMetricsF>
#include <QString>

#include <functional>
#include <vector>

namespace report
{

enum class Justify { Left, Center, Right, Block };

struct TMemoBuf {
    QString Text;
    double PrintStart = 0; // left edge, millimetres
    double PrintEnd = 0;   // right edge, millimetres
    Justify justify = Justify::Left;
    int Position = 0; // first character not yet printed

    void SetText(const QString &text)
    {
        Text = text;
        Position = 0;
    }
    bool Empty() const { return Position >= Text.size(); }
};

// A line of wrapped text: a range of the text, and whether it closes its
// paragraph (such a line is never stretched to the full width).
struct WrappedLine {
    int start = 0, length = 0;
    bool endsParagraph = false;
    int next = 0; // where the following line starts
};

// Breaks the text from `from` into lines no wider than `width` (in the units
// of `widthOf`): at blanks where it can, inside a word too long for a line.
// CR LF, CR and LF end paragraphs. At most maxLines lines (0 for all).
std::vector<WrappedLine> wrapText(const QString &text, int from, double width,
                                  const std::function<double(QStringView)> &widthOf,
                                  int maxLines = 0);

} // namespace report
