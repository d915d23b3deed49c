#include "platform/orgchart/org_chart_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A division of two co-owners, two lots each, one property in the second lot
// of each, sized as the lots page draws them:
//   0 GIALLI        4 VIOLA
//   +- 1 LOTTO 1    +- 5 LOTTO 2
//   +- 2 LOTTO 3    +- 6 LOTTO 4
//      +- 3 A/2        +- 7 C/6
std::vector<OrgChartLayoutNode> division()
{
    const QSizeF party(150, 72), lot(130, 62), property(104, 62);
    return {{party, {1, 2}}, {lot, {}}, {lot, {3}}, {property, {}},
            {party, {5, 6}}, {lot, {}}, {lot, {7}}, {property, {}}};
}
const std::vector<int> kRoots{0, 4};
const char *const kNames[] = {"GIALLI", "LOTTO 1", "LOTTO 3", "A/2",
                              "VIOLA",  "LOTTO 2", "LOTTO 4", "C/6"};
constexpr qreal kIndent = 20;

// Where a rectangle starts and ends down the levels and along a level.
qreal levelStart(const QRectF &r, bool horizontal) { return horizontal ? r.left() : r.top(); }
qreal levelEnd(const QRectF &r, bool horizontal) { return horizontal ? r.right() : r.bottom(); }
qreal alongStart(const QRectF &r, bool horizontal) { return horizontal ? r.top() : r.left(); }
qreal alongEnd(const QRectF &r, bool horizontal) { return horizontal ? r.bottom() : r.right(); }

// A connector enters a node only where it ends on its edge.
bool crosses(const QLineF &line, const QRectF &node)
{
    const QRectF path = QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    return path.intersects(node.adjusted(1, 1, -1, -1));
}

TEST(OrgChartLayout, EachChildFollowsItsParentInOrderAndTheConnectorsJoinOnlyThem)
{
    const std::vector<OrgChartLayoutNode> nodes = division();
    for (bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "upright");
        const std::vector<QRectF> rects = layOutOrgChart(nodes, kRoots, kIndent, horizontal);
        ASSERT_EQ(rects.size(), nodes.size());
        for (size_t n = 0; n < rects.size(); ++n) {
            EXPECT_EQ(rects[n].size(), nodes[n].size) << kNames[n];
            for (size_t m = n + 1; m < rects.size(); ++m)
                EXPECT_FALSE(rects[n].intersects(rects[m])) << kNames[n] << " " << kNames[m];
        }
        // The roots side by side, then each family: the children beyond the
        // parent (to its right when horizontal), one after the other.
        EXPECT_LT(alongEnd(rects[0], horizontal), alongStart(rects[4], horizontal));
        EXPECT_EQ(levelStart(rects[0], horizontal), levelStart(rects[4], horizontal));
        for (size_t p = 0; p < nodes.size(); ++p) {
            const std::vector<int> &children = nodes[p].children;
            for (size_t c = 0; c < children.size(); ++c) {
                const QRectF &child = rects[size_t(children[c])];
                SCOPED_TRACE(std::string(kNames[p]) + " > " + kNames[children[c]]);
                EXPECT_GT(levelStart(child, horizontal), levelEnd(rects[p], horizontal));
                if (c > 0) {
                    EXPECT_LT(alongEnd(rects[size_t(children[c - 1])], horizontal),
                              alongStart(child, horizontal));
                }
            }
        }
        if (horizontal) {
            // The levels run across the page: every lot in one column, every
            // property in the next.
            EXPECT_EQ(rects[1].left(), rects[6].left());
            EXPECT_EQ(rects[3].left(), rects[7].left());
            EXPECT_LT(rects[2].bottom(), rects[5].top()); // VIOLA's lots below GIALLI's
        }
        // Each connector leaves its parent's far edge, reaches the middle of
        // each of its own children's near edge, and goes through no node.
        for (size_t p = 0; p < nodes.size(); ++p) {
            SCOPED_TRACE(kNames[p]);
            std::vector<QRectF> children;
            for (int c : nodes[p].children)
                children.push_back(rects[size_t(c)]);
            const std::vector<QLineF> links =
                orgChartLinks(rects[p], children, kIndent, horizontal);
            if (children.empty()) {
                EXPECT_TRUE(links.empty());
                continue;
            }
            const QRectF &r = rects[p];
            EXPECT_EQ(links.front().p1(), horizontal ? QPointF(r.right(), r.center().y())
                                                     : QPointF(r.center().x(), r.bottom()));
            for (const QRectF &child : children) {
                const QPointF entry = horizontal ? QPointF(child.left(), child.center().y())
                                                 : QPointF(child.center().x(), child.top());
                bool reached = false;
                for (const QLineF &line : links)
                    reached = reached || line.p2() == entry;
                EXPECT_TRUE(reached);
            }
            for (const QLineF &line : links)
                for (size_t n = 0; n < rects.size(); ++n)
                    EXPECT_FALSE(crosses(line, rects[n])) << "through " << kNames[n];
        }
    }
}

TEST(OrgChartLayout, ALoneChildIsJoinedInALineAndALeafHasNoConnector)
{
    const QRectF parent(0, 0, 100, 60), child(140, 0, 100, 60);
    const std::vector<QLineF> links = orgChartLinks(parent, {child}, kIndent, true);
    for (const QLineF &line : links)
        EXPECT_EQ(line.p1().y(), 30) << "a straight line at the middle height";
    EXPECT_EQ(links.back().p2(), QPointF(140, 30));
    EXPECT_TRUE(orgChartLinks(parent, {}, kIndent, true).empty());
}

} // namespace
