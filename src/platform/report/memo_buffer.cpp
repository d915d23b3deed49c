/*
 * Breaks text into lines that are index ranges of the original string, measured through a
 * callback. Each pass finds the end of the paragraph, takes the rest of it if that fits, and
 * otherwise breaks at a blank or inside a word. Every line records where the next one starts, so a
 * caller that limits the number of lines can resume from there.
 */
#include "platform/report/memo_buffer.h"

namespace report
{

namespace
{

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Index after the paragraph end at `e` (CR LF counts as one end).
int skipParagraphEnd(const QString &text, int e)
{
    if (e < text.size() && text[e] == u'\r' && e + 1 < text.size() && text[e + 1] == u'\n')
        return e + 2;
    return e < text.size() ? e + 1 : e;
}

} // namespace

std::vector<WrappedLine> wrapText(const QString &text, int from, double width,
                                  const std::function<double(QStringView)> &widthOf, int maxLines)
{
    std::vector<WrappedLine> lines;
    const int n = int(text.size());
    const QStringView all(text);
    int p = from;
    while (p < n && (maxLines <= 0 || int(lines.size()) < maxLines)) {
        int e = p;
        while (e < n && !isBreak(text[e]))
            ++e;
        WrappedLine line;
        line.start = p;
        int end = e;
        // Trailing blanks do not count towards the width, so they cannot force a break.
        while (end > p && text[end - 1] == u' ')
            --end;
        if (widthOf(all.mid(p, end - p)) <= width) {
            line.length = end - p;
            line.endsParagraph = true;
            line.next = skipParagraphEnd(text, e);
        } else {
            // The longest run of whole words that fits; a first word wider
            // than the line is cut at the last character that fits.
            int fit = -1;
            // With characters 1 wide and a width of 5, "aa bb cc" fits at 2 and at 5, so the line
            // is "aa bb" and the next starts at 6.
            for (int i = p + 1; i < end; ++i) {
                if (text[i] == u' ' && text[i - 1] != u' ') {
                    if (widthOf(all.mid(p, i - p)) > width)
                        break;
                    fit = i;
                }
            }
            if (fit < 0) {
                // At least one character is taken even if it is too wide, or the outer loop would
                // never advance.
                fit = p + 1;
                while (fit < end && widthOf(all.mid(p, fit + 1 - p)) <= width)
                    ++fit;
            }
            line.length = fit - p;
            int next = fit;
            while (next < e && text[next] == u' ')
                ++next;
            if (next == e) {
                line.endsParagraph = true;
                next = skipParagraphEnd(text, e);
            }
            line.next = next;
        }
        lines.push_back(line);
        p = line.next;
    }
    return lines;
}

} // namespace report
