#pragma once
// The tidy layout of an organization chart: each subtree takes a band of
// its own, side by side with its siblings' bands, so that no two subtrees
// overlap; a parent sits centred over its first and last child, and every
// level starts at one line. Horizontal lays the same out from left to
// right: the breadth runs down the page and the levels across it.

#include <QLineF>
#include <QRectF>
#include <QSizeF>

#include <vector>

struct OrgChartLayoutNode {
    QSizeF size;
    std::vector<int> children; // indexes into the same list
};

// The rectangle of every node, the roots side by side from (0, 0).
// `indent` separates siblings; levels are twice as far apart, room for the
// links and the expand buttons.
std::vector<QRectF> layOutOrgChart(const std::vector<OrgChartLayoutNode> &nodes,
                                   const std::vector<int> &roots, qreal indent, bool horizontal);

// The connector from a parent to its children: out of the parent's lower
// edge (horizontal: its right edge), along a bar half a level away, and into
// each child's upper (left) edge.
std::vector<QLineF> orgChartLinks(const QRectF &parent, const std::vector<QRectF> &children,
                                  qreal indent, bool horizontal);
