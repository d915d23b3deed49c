#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/richtext/view_zoom.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>
#include <vector>

using namespace richtext;

namespace
{

using Sizes = std::vector<std::pair<QString, double>>;

Sizes sizes(const QTextDocument &doc)
{
    Sizes out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.emplace_back(it.fragment().text(), it.fragment().charFormat().fontPointSize());
    return out;
}

// Mixed sizes, a run at the default size and a table cell: shown at each
// zoom, stored as they were, also after zooming below one point.
TEST(ViewZoom, ShownSizesMoveAndStoredOnesStay)
{
    QTextDocument doc;
    readRtf(&doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 piccolo {\\fs36 grande}\\par"
                  "\\trowd\\cellx2000\\pard\\intbl\\fs24 cella\\cell\\row}");
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" libero"), QTextCharFormat());
    const Sizes own = sizes(doc);
    const QByteArray stored = writeRtf(&doc);

    const struct {
        int zoom;
        double piccolo, grande;
    } steps[] = {{3, 13, 21}, {1, 11, 19}, {-15, 1, 3}, {-30, 1, 1}, {0, 10, 18}};
    for (const auto &s : steps) {
        applyViewZoom(&doc, s.zoom);
        const Sizes shown = sizes(doc);
        EXPECT_EQ(shown[0].second, s.piccolo) << s.zoom;
        EXPECT_EQ(shown[1].second, s.grande) << s.zoom;
        const std::unique_ptr<QTextDocument> copy(unzoomedCopy(&doc));
        EXPECT_EQ(sizes(*copy), own) << s.zoom;
        EXPECT_EQ(writeRtf(copy.get()), stored) << s.zoom;
    }
}

// Text typed at a zoom takes the size of the run it joins.
TEST(ViewZoom, TypedTextTakesItsRunsOwnSize)
{
    QTextDocument doc;
    readRtf(&doc, "{\\rtf1\\ansi\\fs20 uno {\\fs36 due}}");
    applyViewZoom(&doc, 4);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" tre"));
    const std::unique_ptr<QTextDocument> copy(unzoomedCopy(&doc));
    EXPECT_EQ(sizes(*copy), (Sizes{{"uno ", 10}, {"due tre", 18}}));

    // A document read again is at its own sizes, whatever zoom was shown.
    readRtf(&doc, "{\\rtf1\\ansi\\fs20 altro}");
    zoomReadText(&doc, 4);
    EXPECT_EQ(sizes(doc), (Sizes{{"altro", 14}}));
    const std::unique_ptr<QTextDocument> again(unzoomedCopy(&doc));
    EXPECT_EQ(sizes(*again), (Sizes{{"altro", 10}}));
}

} // namespace
