/*
 * Checks where text is broken into lines, with a measure that counts characters so that widths can
 * be read off the strings. The lines come back as positions in the original text, which also lets
 * a later call resume.
 */
#include "platform/report/memo_buffer.h"

#include <QStringList>

#include <gtest/gtest.h>

using report::wrapText;

namespace
{

// One unit per character keeps the expected breaks obvious.
QStringList wrapped(const QString &text, double width, int maxLines = 0)
{
    QStringList out;
    // With the default of 0 the number of lines is unlimited.
    for (const auto &l : wrapText(
             text, 0, width, [](QStringView s) { return double(s.size()); }, maxLines))
        out << text.mid(l.start, l.length) + (l.endsParagraph ? QStringLiteral("|") : QString());
    return out;
}

} // namespace

TEST(WrapText, BreaksAtBlanksParagraphsAndLongWords)
{
    // "uno due" has 7 characters: it fits a width of 7 exactly and breaks at 6. Blanks at a break
    // belong to neither line, and CR LF counts as one break.
    struct Case {
        const char *text;
        double width;
        QStringList lines; // "|" marks a paragraph end
    } cases[] = {
        {"uno due tre", 20, {"uno due tre|"}},      {"uno due tre", 7, {"uno due", "tre|"}},
        {"uno due tre", 6, {"uno", "due", "tre|"}}, {"uno   due", 5, {"uno", "due|"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij|"}}, {"uno\r\ndue\nt", 10, {"uno|", "due|", "t|"}},
        {"a\r\n\r\nb", 10, {"a|", "|", "b|"}},      {"fine riga   ", 9, {"fine riga|"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrapped(QString::fromUtf8(c.text), c.width), c.lines) << c.text;
}

TEST(WrapText, StopsAfterMaxLinesAndResumesWhereItStopped)
{
    const QString text = QStringLiteral("alfa beta gamma delta");
    const auto first = wrapText(
        text, 0, 10, [](QStringView s) { return double(s.size()); }, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(text.mid(first[0].start, first[0].length), QStringLiteral("alfa beta"));
    // The text is passed whole with a start index, so the new positions still count from its
    // beginning. "gamma delta" has 11 characters, one too many for 10.
    const auto rest =
        wrapText(text, first[0].next, 10, [](QStringView s) { return double(s.size()); });
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(text.mid(rest[0].start, rest[0].length), QStringLiteral("gamma"));
    EXPECT_EQ(text.mid(rest[1].start, rest[1].length), QStringLiteral("delta"));
}
