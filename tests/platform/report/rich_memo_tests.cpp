// A rich text laid out for a report: lines, their runs and alignment, the
// lines that fit, and the printing of a line. The text is in Courier New,
// whose substitute advances every character 0.6 em, so that the expected
// breaks and widths follow from the character counts alone.

#include "platform/report/base_report.h"
#include "platform/report/rich_memo.h"
#include "platform/richtext/rtf_reader.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace report;

namespace
{

constexpr double kChar = 0.6 * 10 * 25.4 / 72;                // one character at 10 points, mm
constexpr double kLeft = 20, kRight = 20 + 40 * kChar + 0.01; // room for 40 characters

// Four paragraphs of 60 characters each, aligned left, centred, right and
// justified; the words "grassetto" bold, "corsivo" italic, "rosso" red and
// underlined.
QString html()
{
    const QString words =
        QStringLiteral("uno <b>grassetto</b> tre quattro <i>corsivo</i> sei sette <u><span "
                       "style=\"color:#ff0000\">rosso</span></u> nove dieci");
    QString out = QStringLiteral("<body style=\"font-family:'Courier New'; font-size:10pt\">");
    for (const char *align : {"left", "center", "right", "justify"})
        out += QStringLiteral("<p align=\"%1\" style=\"margin:0\">%2</p>")
                   .arg(QLatin1String(align), words);
    return out + QStringLiteral("</body>");
}

QString lineText(const MemoLine &line)
{
    QString text;
    for (const auto &run : line.runs)
        text += run.text;
    return text;
}

} // namespace

TEST(RichMemo, LinesKeepTheirRunsAndTheirParagraphsAlignment)
{
    QTextDocument document;
    document.setHtml(html());
    const TRichMemo memo(document, kLeft, kRight);
    const auto &lines = memo.Lines();
    ASSERT_EQ(lines.size(), 8u);

    const Justify expected[] = {Justify::Left, Justify::Center, Justify::Right, Justify::Block};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const MemoLine &line = lines[i];
        EXPECT_EQ(line.justify, expected[i / 2]);
        EXPECT_EQ(line.endsParagraph, i % 2 == 1);
        // "uno grassetto tre quattro corsivo sei" then "sette rosso nove dieci".
        const QString text = lineText(line).trimmed();
        EXPECT_EQ(text.simplified(), i % 2 == 0
                                         ? QStringLiteral("uno grassetto tre quattro corsivo sei")
                                         : QStringLiteral("sette rosso nove dieci"));
        EXPECT_NEAR(line.width, (i % 2 == 0 ? 37 : 22) * kChar, 0.05);
        EXPECT_GT(line.height, line.ascent);
        const double room = kRight - kLeft;
        const double first = line.runs.front().x;
        const double end = line.runs.back().x + line.runs.back().width;
        switch (line.justify) {
        case Justify::Left:
            EXPECT_NEAR(first, 0, 0.05);
            break;
        case Justify::Center:
            EXPECT_NEAR(first, (room - line.width) / 2, 0.1);
            break;
        case Justify::Right:
            EXPECT_NEAR(end, room, 0.1);
            break;
        case Justify::Block:
            EXPECT_NEAR(first, 0, 0.05);
            // A stretched line reaches the right edge; its last does not.
            if (!line.endsParagraph)
                EXPECT_NEAR(end, room, 0.1);
            else
                EXPECT_NEAR(end, line.width, 0.1);
            break;
        }
    }

    // The formats of the runs.
    struct Style {
        const char *word;
        bool bold, italic, underline;
        QColor colour;
    };
    const Style styles[] = {{"grassetto", true, false, false, Qt::black},
                            {"corsivo", false, true, false, Qt::black},
                            {"rosso", false, false, true, QColor(0xff, 0, 0)},
                            {"tre", false, false, false, Qt::black}};
    for (const auto &s : styles) {
        SCOPED_TRACE(s.word);
        for (const MemoLine &line : lines)
            for (const MemoRun &run : line.runs) {
                if (!run.text.contains(QLatin1String(s.word)))
                    continue;
                EXPECT_EQ(run.family, QStringLiteral("Courier New"));
                EXPECT_NEAR(run.size, 10, 0.01);
                EXPECT_EQ(run.bold, s.bold);
                EXPECT_EQ(run.italic, s.italic);
                EXPECT_EQ(run.underline, s.underline);
                EXPECT_EQ(run.colour, s.colour);
                if (run.text == QLatin1String(s.word)) {
                    EXPECT_NEAR(run.width, run.text.size() * kChar, 0.05);
                }
            }
    }
}

TEST(RichMemo, TellsTheLinesThatFitAndPrintsOneLineAtATime)
{
    QTextDocument document;
    document.setHtml(html());
    const TRichMemo memo(document, kLeft, kRight);
    const double h = memo.Lines()[0].height;
    EXPECT_EQ(memo.LinesFitting(0, 100, 100 + 3 * h + 0.001), 3);
    EXPECT_EQ(memo.LinesFitting(6, 100, 200), 2);
    EXPECT_EQ(memo.LinesFitting(0, 100, 100 + h / 2), 0);

    TBaseReport report;
    report.Start();
    report.SetSectionBottom(report.LineTop() + 2 * h + 0.001);
    EXPECT_EQ(memo.LinesLeft(report, 0), 2);

    report.SetFont(QStringLiteral("Arial"), 12);
    const double before = report.LineTop();
    memo.PrintLine(report, 2, 50);       // centred
    memo.PrintLine(report, 6, 60);       // stretched
    memo.PrintLine(report, 6, 70, true); // the same, forced left
    EXPECT_EQ(report.FontName(), QStringLiteral("Arial"));
    EXPECT_NEAR(report.FontSize(), 12, 0.001);
    EXPECT_NEAR(report.LineTop(), before, 0.001);

    std::map<int, std::vector<const DrawOp *>> byLine;
    for (const DrawOp &op : report.Pages().back())
        if (op.kind == DrawOp::Text)
            byLine[int(std::lround(op.rect.top()))].push_back(&op);
    const double baseline = memo.Lines()[2].ascent;
    ASSERT_EQ(byLine.count(int(std::lround(50 + baseline))), 1u);
    const auto &centred = byLine[int(std::lround(50 + baseline))];
    EXPECT_NEAR(centred.front()->rect.left(), kLeft + memo.Lines()[2].runs.front().x, 0.01);
    EXPECT_TRUE(centred[1]->font.bold()) << "grassetto";

    const auto &stretched = byLine[int(std::lround(60 + baseline))];
    const auto &left = byLine[int(std::lround(70 + baseline))];
    ASSERT_FALSE(stretched.empty());
    ASSERT_EQ(left.size(), stretched.size());
    // Forced left, the words follow one another one blank apart.
    QString joined;
    for (const DrawOp *op : left)
        joined += op->text;
    EXPECT_EQ(joined.trimmed(), QStringLiteral("uno grassetto tre quattro corsivo sei"));
    const auto sei = [](const std::vector<const DrawOp *> &ops) {
        for (const DrawOp *op : ops)
            if (op->text == QLatin1String("sei"))
                return op->rect.left();
        return 0.0;
    };
    EXPECT_NEAR(sei(left), kLeft + 34 * kChar, 0.05);
    EXPECT_GT(sei(stretched), sei(left) + 1);
}

// The memo as the technical report and the contracts feed it: RTF read into
// a document, its paragraphs' alignment and its fonts as the RTF gives them.
TEST(RichMemo, ReadsTheAlignmentsAndFontsOfRtf)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f1\\fnil "
        "Arial;}}\\f0\\fs24\\pard\\qc Centrato \\b grassetto\\b0\\par\\pard\\qr\\f1\\fs20\\i "
        "Destra\\i0\\par\\pard\\qj Giustificato\\par}";
    QTextDocument document;
    richtext::readRtf(&document, rtf);
    const TRichMemo memo(document, 15, 195);
    const auto &lines = memo.Lines();
    // The last paragraph mark leaves an empty paragraph after it.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[3].runs.empty());
    EXPECT_EQ(lines[0].justify, Justify::Center);
    EXPECT_EQ(lines[1].justify, Justify::Right);
    EXPECT_EQ(lines[2].justify, Justify::Block);

    ASSERT_EQ(lines[0].runs.size(), 2u);
    const MemoRun &bold = lines[0].runs[1];
    EXPECT_EQ(bold.text, QStringLiteral("grassetto"));
    EXPECT_EQ(bold.family, QStringLiteral("Times New Roman"));
    EXPECT_NEAR(bold.size, 12, 0.01);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(lines[0].runs[0].bold);

    // Measured as the report measures its texts.
    TBaseReport report;
    report.SetFont(QStringLiteral("Times New Roman"), 12);
    report.SetBold(true);
    EXPECT_NEAR(bold.width, report.TextWidth(bold.text), 0.05);
    const MemoRun &right = lines[1].runs.back();
    EXPECT_EQ(right.family, QStringLiteral("Arial"));
    EXPECT_TRUE(right.italic);
    report.SetFont(QStringLiteral("Arial"), 10);
    report.SetBold(false);
    report.SetItalic(true);
    EXPECT_NEAR(right.x + right.width, 180, 0.1);
    EXPECT_NEAR(right.width, report.TextWidth(QStringLiteral("Destra")), 0.05);
}
