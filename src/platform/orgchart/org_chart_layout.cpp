/*
 * Turns a tree of box sizes into page rectangles and draws the connectors between them. Placing
 * walks each tree bottom-up, giving every subtree a band and storing offsets relative to the
 * parent's band, while it records the deepest box of each level. Settling then walks top-down and
 * adds those offsets up into positions. It can start only once all the roots are placed, because a
 * level's start depends on the depths of the levels before it. Both passes think in breadth and
 * depth; the direction matters only where sizes are read and rectangles are made.
 */
#include "platform/orgchart/org_chart_layout.h"

#include <algorithm>

namespace
{

class Layout
{
public:
    Layout(const std::vector<OrgChartLayoutNode> &nodes, qreal indent, bool horizontal)
        : fNodes(nodes), fIndent(indent), fHorizontal(horizontal), fOwn(nodes.size()),
          fOrigin(nodes.size()), fLevel(nodes.size())
    {
    }

    std::vector<QRectF> run(const std::vector<int> &roots)
    {
        qreal at = 0;
        for (int root : roots) {
            const qreal width = place(root, 0);
            fOrigin[size_t(root)] = at;
            at += width + fIndent;
        }
        // Depths of 40, 30 and 20 with an indent of 10 start the levels at 0, 60 and 110.
        std::vector<qreal> levelStart(fLevelDepth.size() + 1, 0);
        for (size_t l = 0; l < fLevelDepth.size(); ++l)
            levelStart[l + 1] = levelStart[l] + fLevelDepth[l] + 2 * fIndent;
        // A node that no root leads to keeps a null rectangle.
        std::vector<QRectF> rects(fNodes.size());
        for (int root : roots)
            settle(root, 0, levelStart, rects);
        return rects;
    }

private:
    qreal breadth(int node) const
    {
        const QSizeF &s = fNodes[size_t(node)].size;
        return fHorizontal ? s.height() : s.width();
    }
    qreal depth(int node) const
    {
        const QSizeF &s = fNodes[size_t(node)].size;
        return fHorizontal ? s.width() : s.height();
    }

    // Lays the subtree out in a band starting at 0 and returns its width;
    // fOwn holds the node's offset in its band, fOrigin each child band's
    // offset in its parent's band.
    qreal place(int node, int level)
    {
        fLevel[size_t(node)] = level;
        if (int(fLevelDepth.size()) <= level)
            fLevelDepth.resize(size_t(level) + 1, 0);
        fLevelDepth[size_t(level)] = std::max(fLevelDepth[size_t(level)], depth(node));
        const qreal own = breadth(node);
        const std::vector<int> &children = fNodes[size_t(node)].children;
        if (children.empty()) {
            fOwn[size_t(node)] = 0;
            return own;
        }
        qreal at = 0;
        for (int child : children) {
            const qreal width = place(child, level + 1);
            fOrigin[size_t(child)] = at;
            at += width + fIndent;
        }
        // The loop adds a gap after the last child as well, which is taken off here.
        const qreal childrenWidth = at - fIndent;
        // Centred over the middles of the first and the last child.
        auto middle = [&](int child) {
            return fOrigin[size_t(child)] + fOwn[size_t(child)] + breadth(child) / 2;
        };
        // Two leaves 20 wide with an indent of 10 have their middles at 10 and 40, so the centre
        // is 25. A parent 30 wide starts at 10; one 80 wide would start at -15, so the children
        // move by 15 and the band becomes 80.
        qreal start = (middle(children.front()) + middle(children.back())) / 2 - own / 2;
        qreal shift = 0;
        if (start < 0) {
            // A parent wider than its children's band widens the band.
            shift = -start;
            start = 0;
            for (int child : children)
                fOrigin[size_t(child)] += shift;
        }
        fOwn[size_t(node)] = start;
        // The parent can also stick out on the right, when the children sit off-centre in their
        // bands, so its right edge counts too.
        return std::max(childrenWidth + shift, start + own);
    }

    void settle(int node, qreal bandStart, const std::vector<qreal> &levelStart,
                std::vector<QRectF> &rects)
    {
        // The children get the band's start, not the box's, since their offsets are measured from
        // the band.
        const qreal band = bandStart + fOrigin[size_t(node)];
        const qreal along = band + fOwn[size_t(node)];
        const qreal across = levelStart[size_t(fLevel[size_t(node)])];
        const QSizeF &s = fNodes[size_t(node)].size;
        rects[size_t(node)] =
            fHorizontal ? QRectF(QPointF(across, along), s) : QRectF(QPointF(along, across), s);
        for (int child : fNodes[size_t(node)].children)
            settle(child, band, levelStart, rects);
    }

    // Only a reference: the caller's list must outlive the layout.
    const std::vector<OrgChartLayoutNode> &fNodes;
    qreal fIndent;
    bool fHorizontal;
    std::vector<qreal> fOwn;
    std::vector<qreal> fOrigin;
    std::vector<int> fLevel;
    std::vector<qreal> fLevelDepth;
};

} // namespace

// The roots and children must be valid indexes and form a tree, each node reached once, since one
// offset is stored per node.
std::vector<QRectF> layOutOrgChart(const std::vector<OrgChartLayoutNode> &nodes,
                                   const std::vector<int> &roots, qreal indent, bool horizontal)
{
    return Layout(nodes, indent, horizontal).run(roots);
}

std::vector<QLineF> orgChartLinks(const QRectF &parent, const std::vector<QRectF> &children,
                                  qreal indent, bool horizontal)
{
    if (children.empty())
        return {};
    // Worked out upright in (along, across) terms and turned at the end.
    auto along = [&](const QRectF &r) { return horizontal ? r.center().y() : r.center().x(); };
    auto point = [&](qreal a, qreal c) { return horizontal ? QPointF(c, a) : QPointF(a, c); };
    const qreal out = horizontal ? parent.right() : parent.bottom();
    const qreal bar = out + indent;
    const qreal centre = along(parent);
    std::vector<QLineF> lines;
    lines.emplace_back(point(centre, out), point(centre, bar));
    // The children must come in their order along the breadth, as only the first and the last set
    // the bar's ends. The parent's centre is included so that the stem meets the bar even when the
    // parent lies outside their span.
    lines.emplace_back(point(std::min(along(children.front()), centre), bar),
                       point(std::max(along(children.back()), centre), bar));
    for (const QRectF &child : children)
        lines.emplace_back(point(along(child), bar),
                           point(along(child), horizontal ? child.left() : child.top()));
    return lines;
}
