/*
 * Paints a tree model as boxes joined by lines, drawn in the view's background from a flat list of
 * placed nodes instead of scene items. Changes mark that list stale; it is rebuilt when a reader
 * calls ensureLayout() or a queued timer fires, so slots and references into it are good only
 * until the next rebuild. A rebuild collects the nodes, computes their rectangles, sets up the
 * animation and then fits the scene and zoom. Selection, collapsed nodes and animation starts are
 * held by key string, which carries them from one list to the next. Input handlers turn points and
 * keys into model indexes; a drop is only reported by signal, and the model is left as it is.
 */
#include "platform/orgchart/org_chart.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

constexpr int kButton = 11; // side of an expand button
// Side of the square a node's picture is scaled into, whatever the size of the pixmap.
constexpr int kIcon = 16;

QString nodeText(const QModelIndex &index)
{
    QString text = index.data().toString();
    // The pair goes first: with lone carriage returns replaced before it, one CRLF would turn into
    // two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QString OrgChart::nodeMimeType()
{
    return QStringLiteral("application/x-orgchart-node");
}

OrgChart::OrgChart(QWidget *parent) : QGraphicsView(parent)
{
    // The scene is given no items; it supplies the coordinates and the scroll range, which
    // relayout() sets.
    setScene(new QGraphicsScene(this));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragMode(QGraphicsView::NoDrag);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The chart itself is the background, so a cached one would go on showing an old selection or
    // animation frame.
    setCacheMode(QGraphicsView::CacheNone);
    fAnimation = new QVariantAnimation(this);
    // The value is plain progress from 0 to 1; animationFrame() turns it into rectangles at each
    // paint, so a step needs nothing but a repaint.
    fAnimation->setStartValue(0.0);
    fAnimation->setEndValue(1.0);
    fAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(fAnimation, &QVariantAnimation::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    // Sent when the animation runs to its end, not when stop() cuts it short, so the callers of
    // stop() clear fFrom themselves.
    connect(fAnimation, &QVariantAnimation::finished, this, [this] {
        fFrom.clear();
        viewport()->update();
    });
}

OrgChart::~OrgChart() = default;

void OrgChart::setModel(QAbstractItemModel *model)
{
    for (const auto &c : fConnections)
        disconnect(c);
    fConnections.clear();
    fModel = model;
    if (fModel) {
        auto changed = [this] { modelChanged(); };
        // Every kind of change leads to the same full rebuild; no attempt is made to patch single
        // rows.
        fConnections = {connect(fModel, &QAbstractItemModel::modelReset, this, changed),
                        connect(fModel, &QAbstractItemModel::layoutChanged, this, changed),
                        connect(fModel, &QAbstractItemModel::rowsInserted, this, changed),
                        connect(fModel, &QAbstractItemModel::rowsRemoved, this, changed),
                        connect(fModel, &QAbstractItemModel::rowsMoved, this, changed),
                        connect(fModel, &QAbstractItemModel::dataChanged, this, changed),
                        connect(fModel, &QObject::destroyed, this, [this] {
                            // The pointer goes before modelChanged(), so that the next layout
                            // finds no model and leaves the chart empty.
                            fModel = nullptr;
                            fConnections.clear();
                            modelChanged();
                        })};
    }
    modelChanged();
    scrollToStart();
}

void OrgChart::setKeyColumn(int column)
{
    fKeyColumn = column;
    modelChanged();
}

void OrgChart::setTextColumn(int column)
{
    fTextColumn = column;
    modelChanged();
}

void OrgChart::setImageColumn(int column)
{
    fImageColumn = column;
    modelChanged();
}

void OrgChart::setImages(const QList<QPixmap> &images)
{
    fImages = images;
    viewport()->update();
}

void OrgChart::setStyleCallback(StyleCallback callback)
{
    fStyle = std::move(callback);
    modelChanged();
}

void OrgChart::setDefaultNodeSize(QSize size)
{
    fDefaultSize = size;
    modelChanged();
}

void OrgChart::setIndent(int indent)
{
    fIndent = indent;
    modelChanged();
}

void OrgChart::setHorizontal(bool horizontal)
{
    // Returning here leaves the scroll position and a running animation alone when nothing
    // changes.
    if (fHorizontal == horizontal)
        return;
    fHorizontal = horizontal;
    setAlignment(horizontal ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop);
    // A turned chart is shown turned at once: moving the nodes there from the
    // other orientation would draw the new connectors between the old places.
    fTurned = true;
    modelChanged();
    scrollToStart();
}

void OrgChart::setZoomToFit(bool zoom)
{
    fZoom = zoom;
    applyZoom();
    scrollToStart();
}

void OrgChart::beginUpdate()
{
    // Calls nest. Holding only keeps modelChanged() from queueing a layout and a repaint;
    // ensureLayout() does not look at the counter, so a getter called in between still gets a
    // fresh layout.
    ++fHeld;
}

void OrgChart::endUpdate()
{
    // Only the outermost call triggers the layout. One without a matching beginUpdate() does
    // nothing, as the counter stays at 0.
    if (fHeld > 0 && --fHeld == 0)
        modelChanged();
}

void OrgChart::modelChanged()
{
    // Laid out again once for a burst of changes: when it is next read, or
    // when the event loop comes back.
    fDirty = true;
    // While held, the mark is enough, because the outermost endUpdate() comes back here. With a
    // timer already pending, a second one would find nothing left to do.
    if (fHeld > 0 || fRelayoutQueued)
        return;
    fRelayoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout, so that a change made while it runs can queue another round.
        fRelayoutQueued = false;
        if (fHeld == 0)
            ensureLayout();
    });
    viewport()->update();
}

void OrgChart::setAnimated(bool animated, int milliseconds)
{
    fAnimated = animated;
    fAnimation->setDuration(milliseconds);
    if (!animated) {
        fAnimation->stop();
        fFrom.clear();
    }
}

bool OrgChart::isAnimating() const
{
    return fAnimation->state() == QAbstractAnimation::Running;
}

void OrgChart::fullExpand()
{
    fCollapsed.clear();
    modelChanged();
}

bool OrgChart::isExpanded(const QModelIndex &node) const
{
    // fCollapsed lists the exceptions: a valid node counts as expanded unless its key is in the
    // set, and that includes leaves.
    return node.isValid() && !fCollapsed.contains(keyOf(node));
}

void OrgChart::setExpanded(const QModelIndex &node, bool expanded)
{
    if (!node.isValid())
        return;
    // Descendants keep their own entries, so opening a node again shows those below it collapsed
    // or expanded as they were.
    if (expanded)
        fCollapsed.remove(keyOf(node));
    else
        fCollapsed.insert(keyOf(node));
    modelChanged();
}

QModelIndex OrgChart::selectedNode() const
{
    // Only placed nodes can be found. While the selected node sits under a collapsed one the
    // result is invalid, yet fSelected keeps the key, and the node is found again once its
    // ancestors are open.
    ensureLayout();
    const auto found = fByKey.constFind(fSelected);
    return found == fByKey.cend() ? QModelIndex() : QModelIndex(fPlaced[size_t(*found)].index);
}

void OrgChart::setSelectedNode(const QModelIndex &node)
{
    // An empty key stands for no selection; keyOf() does not return one for a valid node, so the
    // two cannot be confused.
    const QString key = node.isValid() ? keyOf(node) : QString();
    if (key == fSelected)
        return;
    fSelected = key;
    viewport()->update();
    // Looked up in the layout because only a placed node has a rectangle to scroll to. The signal
    // carries this result, which is invalid after clearing or for a node hidden under a collapsed
    // one.
    const QModelIndex selected = selectedNode();
    if (selected.isValid())
        ensureVisible(nodeRect(selected), 10, 10);
    emit selectedNodeChanged(selected);
}

void OrgChart::clearSelection()
{
    setSelectedNode({});
}

QString OrgChart::keyOf(const QModelIndex &node) const
{
    if (!node.isValid())
        return {};
    const QString key = node.siblingAtColumn(fKeyColumn).data().toString();
    if (!key.isEmpty())
        return key;
    // Without a key text the row path serves as key: row 2 under top row 0 gives "#/0/2". Such a
    // key belongs to the position, so it passes to another node when rows above are inserted or
    // removed.
    QString path;
    for (QModelIndex up = node; up.isValid(); up = up.parent())
        path.prepend(QLatin1Char('/') + QString::number(up.row()));
    return QLatin1Char('#') + path;
}

int OrgChart::slotOf(const QModelIndex &node) const
{
    ensureLayout();
    // An invalid index has an empty key, which no placed node uses, so it gives -1 just as a
    // hidden node does.
    return fByKey.value(keyOf(node), -1);
}

QRectF OrgChart::nodeRect(const QModelIndex &node) const
{
    const int slot = slotOf(node);
    return slot < 0 ? QRectF() : fPlaced[size_t(slot)].rect;
}

QRectF OrgChart::chartRect() const
{
    ensureLayout();
    return fChartRect;
}

void OrgChart::ensureLayout() const
{
    // Readers are const, but a rebuild also restarts the animation and sets the scene rectangle
    // and transform, hence the cast. relayout() clears fDirty first, so its own call to
    // applyZoom() comes through here without recursing.
    if (fDirty)
        const_cast<OrgChart *>(this)->relayout();
}

void OrgChart::collect(const QModelIndex &parent, int parentSlot, int level)
{
    // Rows are appended depth first, each parent before its children, so a parent's slot is lower
    // than those of its children and top nodes have the parent slot -1.
    const int rows = fModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = fModel->index(row, 0, parent);
        Placed placed;
        placed.index = index;
        placed.level = level;
        placed.parent = parentSlot;
        // The defaults are filled in before the callback, which therefore needs to change only
        // what differs.
        placed.style.size = fDefaultSize;
        placed.style.font = font();
        placed.style.font.setPointSizeF(8);
        placed.style.textColour = Qt::black;
        placed.style.fillColour = QColor(0xf4, 0xf1, 0xe8);
        if (fStyle)
            fStyle(index, level, placed.style);
        // Has to follow the callback, since the fit depends on the final size and font.
        fitText(placed);
        placed.key = keyOf(index);
        placed.expanded = !fCollapsed.contains(placed.key);
        const int slot = int(fPlaced.size());
        // Key texts need to be unique: for a repeated one the hash keeps the last slot, and
        // lookups by key lead to that node.
        fByKey.insert(placed.key, slot);
        // From here on the node is reached by slot: the local has been moved from, and the
        // recursion may reallocate the vector, which would break a reference into it.
        fPlaced.push_back(std::move(placed));
        if (parentSlot >= 0)
            fPlaced[size_t(parentSlot)].children.push_back(slot);
        // The subtree of a collapsed node is never visited, so its nodes have no slot, rectangle
        // or entry in fByKey.
        if (fPlaced[size_t(slot)].expanded)
            collect(index, slot, level + 1);
    }
}

QRectF OrgChart::imageRect(const QRectF &rect) const
{
    return QRectF(rect.left() + 4, rect.center().y() - kIcon / 2.0, kIcon, kIcon);
}

QRectF OrgChart::textRect(const QRectF &rect) const
{
    // Once there is an image column and a picture list, each node gives up the same room, with or
    // without a picture of its own. A 100 x 64 node then has 74 x 58 for text (22 to 96 across),
    // otherwise 91 x 58.
    const qreal left = fImageColumn >= 0 && !fImages.isEmpty() ? kIcon + 6 : 5;
    return rect.adjusted(left, 3, -4, -3);
}

void OrgChart::fitText(Placed &placed) const
{
    // The whole text in its rectangle: a smaller font rather than lines
    // cut off.
    const QString text = nodeText(QModelIndex(placed.index).siblingAtColumn(fTextColumn));
    const QRectF area = textRect(QRectF(QPointF(0, 0), QSizeF(placed.style.size)));
    QFont font = placed.style.font;
    // Sizes go down in half points, from the default 8 through 7.5 to 5, and the first that fits
    // is kept. If none fits, 5 remains. A font that starts below 5, or is sized in pixels and so
    // reports -1, skips the loop and stays unchanged.
    for (qreal points = font.pointSizeF(); points >= 5; points -= 0.5) {
        font.setPointSizeF(points);
        // Measured with the same rectangle and flags that paintNode() draws with; if they differ,
        // the chosen size no longer matches the wrapping on screen.
        const QRectF needed =
            QFontMetricsF(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.height() <= area.height() && needed.width() <= area.width() + 0.5)
            break;
    }
    placed.textFont = font;
}

void OrgChart::scrollToStart()
{
    // Once more when the view has its size: a view shown for the first
    // time centres its scene.
    QTimer::singleShot(0, this, [this] {
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    });
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void OrgChart::relayout()
{
    fDirty = false;
    // Where each node is drawn now, so that an animated chart can move the
    // nodes from there to their new places.
    const bool turned = std::exchange(fTurned, false);
    QHash<QString, QRectF> shown;
    // Must come before fPlaced is cleared and the old animation stopped. In the middle of a move
    // it yields the in-between places, so a second change carries on from there without a jump.
    if (fAnimated && isVisible() && !turned)
        for (const Placed &placed : animationFrame())
            shown.insert(placed.key, placed.rect);
    fPlaced.clear();
    fByKey.clear();
    if (fModel)
        collect({}, -1, 0);
    // The arrays run parallel to fPlaced: entry k in nodes and in rects belongs to slot k, and
    // child lists hold slots too.
    std::vector<OrgChartLayoutNode> nodes(fPlaced.size());
    std::vector<int> roots;
    for (size_t k = 0; k < fPlaced.size(); ++k) {
        nodes[k].size = fPlaced[k].style.size;
        nodes[k].children = fPlaced[k].children;
        if (fPlaced[k].parent < 0)
            roots.push_back(int(k));
    }
    const std::vector<QRectF> rects = layOutOrgChart(nodes, roots, fIndent, fHorizontal);
    QRectF all;
    for (size_t k = 0; k < fPlaced.size(); ++k) {
        fPlaced[k].rect = rects[k];
        all |= rects[k];
    }
    // One indent of margin on each side: a single 100 x 64 node with indent 20 makes a chart of
    // 140 x 104. The margin also holds the drop band and the expand buttons of the outermost nodes
    // at that indent.
    fChartRect = all.isNull() ? QRectF() : all.adjusted(-fIndent, -fIndent, fIndent, fIndent);
    startAnimation(shown);
    // A null rectangle would make the view fall back on the scene's own one, so an empty chart
    // gets a token size.
    setSceneRect(fChartRect.isNull() ? QRectF(0, 0, 1, 1) : fChartRect);
    applyZoom();
    viewport()->update();
}

void OrgChart::startAnimation(const QHash<QString, QRectF> &shown)
{
    fAnimation->stop();
    fFrom.clear();
    // Nothing was recorded when animation is off, the view is hidden, the chart was turned or it
    // was empty before; the nodes then appear in place.
    if (shown.isEmpty())
        return;
    bool moved = false;
    for (size_t k = 0; k < fPlaced.size(); ++k) {
        // A node that was not shown grows out of the nearest shown ancestor.
        QRectF from = fPlaced[k].rect;
        // The walk starts at the node itself and climbs by parent slots. A new child whose shown
        // parent is centred on (50, 32) starts as a 2 x 2 square at (49, 31). With no shown
        // ancestor it keeps its final rectangle and does not move.
        for (int slot = int(k); slot >= 0; slot = fPlaced[size_t(slot)].parent) {
            const auto found = shown.constFind(fPlaced[size_t(slot)].key);
            if (found == shown.cend())
                continue;
            from = slot == int(k) ? *found : QRectF(found->center() - QPointF(1, 1), QSizeF(2, 2));
            break;
        }
        fFrom.insert(fPlaced[k].key, from);
        // If no rectangle differs, as after a mere text change, the animation is not started and
        // fFrom is dropped.
        moved = moved || from != fPlaced[k].rect;
    }
    if (moved)
        fAnimation->start();
    else
        fFrom.clear();
}

std::vector<OrgChart::Placed> OrgChart::animationFrame() const
{
    if (!isAnimating() || fFrom.isEmpty())
        return fPlaced;
    const qreal t = fAnimation->currentValue().toReal();
    // Works on a copy, so that hit tests, nodeRect() and picture() go on using the final places in
    // fPlaced.
    std::vector<Placed> frame = fPlaced;
    for (Placed &placed : frame) {
        const QRectF from = fFrom.value(placed.key, placed.rect);
        const QRectF &to = placed.rect;
        // Straight interpolation, then rounded to whole units to keep the edges on the pixel grid:
        // going from x 0 to 45, half progress gives 22.5, drawn at 23.
        placed.rect = QRectF(from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t,
                             from.width() + (to.width() - from.width()) * t,
                             from.height() + (to.height() - from.height()) * t)
                          .toRect();
    }
    return frame;
}

void OrgChart::applyZoom()
{
    ensureLayout();
    qreal scale = 1;
    if (fZoom && !fChartRect.isEmpty()) {
        const QSizeF room = viewport()->size();
        // The tighter side decides, and 1 caps it: a 1000 x 400 chart in a 500 x 300 viewport
        // gives 0.5, the least of 0.5, 0.75 and 1.
        scale = std::min(
            {room.width() / fChartRect.width(), room.height() / fChartRect.height(), qreal(1)});
    }
    setTransform(QTransform::fromScale(scale, scale));
}

void OrgChart::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (fZoom)
        applyZoom();
}

int OrgChart::slotAt(const QPointF &scenePoint, qreal margin) const
{
    ensureLayout();
    // Where grown rectangles overlap, the lowest slot wins, so a parent comes before its children.
    for (size_t k = 0; k < fPlaced.size(); ++k)
        if (fPlaced[k].rect.adjusted(-margin, -margin, margin, margin).contains(scenePoint))
            return int(k);
    return -1;
}

OrgChartHit OrgChart::hitTest(const QPoint &point) const
{
    const QPointF scenePoint = mapToScene(point);
    // All rectangles are tried before any band; otherwise the band of an earlier node could claim
    // a point inside a later one. With indent 20 the band is 10 wide.
    if (const int inside = slotAt(scenePoint, 0); inside >= 0)
        return {fPlaced[size_t(inside)].index, true};
    if (const int band = slotAt(scenePoint, fIndent / 2.0); band >= 0)
        return {fPlaced[size_t(band)].index, false};
    return {};
}

QModelIndex OrgChart::dropTarget(const QPoint &point) const
{
    const OrgChartHit hit = hitTest(point);
    if (!hit.node.isValid())
        return {};
    return hit.inside ? hit.node : hit.node.parent();
}

QString OrgChart::toolTipAt(const QPoint &point) const
{
    const OrgChartHit hit = hitTest(point);
    return hit.inside ? nodeText(hit.node.siblingAtColumn(fTextColumn)) : QString();
}

QPoint OrgChart::nodeCentre(const QModelIndex &node) const
{
    // For a node that is not placed, the null rectangle's centre maps to the scene origin, so
    // check that the node is shown before relying on the point.
    return mapFromScene(nodeRect(node).center());
}

QRectF OrgChart::buttonRect(const Placed &placed) const
{
    const QRectF &r = placed.rect;
    // The button lies 3 units outside the edge that faces the children: below a node with its
    // bottom at 64 it spans 67 to 78. A hit test of the node's rectangle therefore does not cover
    // it.
    const QPointF centre = fHorizontal ? QPointF(r.right() + kButton / 2.0 + 3, r.center().y())
                                       : QPointF(r.center().x(), r.bottom() + kButton / 2.0 + 3);
    return QRectF(centre - QPointF(kButton / 2.0, kButton / 2.0), QSizeF(kButton, kButton));
}

void OrgChart::paintEvent(QPaintEvent *event)
{
    // Laid out before the view maps the scene, which the layout sizes.
    ensureLayout();
    QGraphicsView::paintEvent(event);
}

void OrgChart::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The painter already carries the view's transform, so the chart is drawn in scene coordinates
    // and scrolling or zoom needs no handling here.
    painter->fillRect(rect, Qt::white);
    ensureLayout();
    if (isAnimating())
        paintChart(*painter, rect, animationFrame());
    else
        paintChart(*painter, rect, fPlaced);
}

void OrgChart::paintChart(QPainter &painter, const QRectF &area,
                          const std::vector<Placed> &nodes) const
{
    painter.save();
    // Every line of the chart runs along the pixel grid: drawn aliased it is
    // crisp and costs a fraction of the smoothed one. Text and pictures are
    // still smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Links leave the node's rectangle, so a larger one is compared with the area to paint: 51
    // more on each side with the default indent.
    const qreal reach = 2 * fIndent + kButton;
    for (const Placed &placed : nodes) {
        QRectF around = placed.rect.adjusted(-reach, -reach, reach, reach);
        if (!placed.children.empty())
            around |= nodes[size_t(placed.children.back())].rect;
        if (around.intersects(area))
            paintLinks(painter, placed, nodes);
    }
    // A second pass, so that boxes and the white expand buttons cover the links beneath them. The
    // margin of 22 takes in the button, which reaches 14 past the edge.
    for (const Placed &placed : nodes)
        if (placed.rect.adjusted(-kButton * 2, -kButton * 2, kButton * 2, kButton * 2)
                .intersects(area))
            paintNode(painter, placed);
    painter.restore();
}

void OrgChart::paintLinks(QPainter &painter, const Placed &placed,
                          const std::vector<Placed> &nodes) const
{
    if (placed.children.empty())
        return;
    std::vector<QRectF> children;
    // Read from the list passed in, not from fPlaced, so that links stay attached to the boxes
    // during an animation.
    for (int child : placed.children)
        children.push_back(nodes[size_t(child)].rect);
    QPainterPath path;
    for (const QLineF &line : orgChartLinks(placed.rect, children, fIndent, fHorizontal)) {
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawPath(path);
}

void OrgChart::paintNode(QPainter &painter, const Placed &placed) const
{
    const bool selected = !fSelected.isEmpty() && placed.key == fSelected;
    const QRectF r = placed.rect;
    // Naming the Active group keeps the selection colour when the window loses focus; only the
    // dotted frame further down depends on focus.
    const QColor fill =
        selected ? palette().color(QPalette::Active, QPalette::Highlight) : placed.style.fillColour;
    // A raised panel: light edges above and left, shadowed below and right.
    painter.fillRect(r, fill);
    painter.setPen(QPen(fill.lighter(135), 1));
    // The half unit centres the pen on the outermost pixel: with the left edge at 0, the line at
    // 0.5 covers 0 to 1.
    painter.drawLine(QPointF(r.left() + 0.5, r.bottom() - 1),
                     QPointF(r.left() + 0.5, r.top() + 0.5));
    painter.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() - 1, r.top() + 0.5));
    painter.setPen(QPen(fill.darker(170), 1));
    painter.drawLine(QPointF(r.left() + 1, r.bottom() - 0.5),
                     QPointF(r.right() - 0.5, r.bottom() - 0.5));
    painter.drawLine(QPointF(r.right() - 0.5, r.bottom() - 0.5),
                     QPointF(r.right() - 0.5, r.top() + 1));
    painter.setPen(QPen(fill.darker(125), 1));
    painter.drawLine(QPointF(r.left() + 2, r.bottom() - 1.5),
                     QPointF(r.right() - 1.5, r.bottom() - 1.5));
    painter.drawLine(QPointF(r.right() - 1.5, r.bottom() - 1.5),
                     QPointF(r.right() - 1.5, r.top() + 2));

    if (fImageColumn >= 0) {
        bool ok = false;
        const int image = QModelIndex(placed.index).siblingAtColumn(fImageColumn).data().toInt(&ok);
        // A value that is no number or lies outside the list draws no picture, while the text
        // stays where it would be beside one.
        if (ok && image >= 0 && image < fImages.size())
            painter.drawPixmap(imageRect(r), fImages[image], QRectF(fImages[image].rect()));
    }
    painter.setFont(placed.textFont);
    painter.setPen(selected ? palette().color(QPalette::Active, QPalette::HighlightedText)
                            : placed.style.textColour);
    painter.drawText(textRect(r), Qt::AlignCenter | Qt::TextWordWrap,
                     nodeText(QModelIndex(placed.index).siblingAtColumn(fTextColumn)));
    if (selected && hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(3.5, 3.5, -3.5, -3.5));
    }

    // The model is asked, not placed.children: a collapsed node has no placed children but still
    // needs its button.
    if (fModel && fModel->rowCount(placed.index) > 0) {
        const QRectF b = buttonRect(placed);
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
        const QPointF c = b.center();
        painter.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
        // The horizontal stroke alone is the minus of an open node; this one makes it a plus.
        if (!placed.expanded)
            painter.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
    }
}

QPixmap OrgChart::nodePixmap(const Placed &placed) const
{
    // Only as large as the node's rectangle, so the expand button outside it is cut off.
    QPixmap pixmap(placed.rect.size().toSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.8);
    painter.translate(-placed.rect.topLeft());
    Placed plain = placed;
    plain.children.clear();
    paintNode(painter, plain);
    return pixmap;
}

QImage OrgChart::picture() const
{
    ensureLayout();
    const QSize size = fChartRect.size().toSize();
    // An empty chart gives a single white pixel, because a painter cannot begin on a null image.
    QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-fChartRect.topLeft());
    paintChart(painter, fChartRect, fPlaced);
    return image;
}

void OrgChart::mousePressEvent(QMouseEvent *event)
{
    fPressNode = QPersistentModelIndex();
    const QPointF scenePoint = mapToScene(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // Buttons are tried before nodes, with 2 units of slack that make the 11-wide target 15
        // wide. A hit ends the handling, so it neither selects the node nor prepares a drag.
        for (const Placed &placed : fPlaced)
            if (fModel && fModel->rowCount(placed.index) > 0 &&
                buttonRect(placed).adjusted(-2, -2, 2, 2).contains(scenePoint)) {
                setExpanded(placed.index, !placed.expanded);
                event->accept();
                return;
            }
    }
    // The right button selects too, so that a context menu applies to the node under the pointer;
    // only the left one can start a drag.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const int slot = slotAt(scenePoint, 0);
        if (slot >= 0) {
            // Copied out of fPlaced, because receivers of the selection signal may cause the list
            // to be rebuilt.
            const QModelIndex node = fPlaced[size_t(slot)].index;
            setSelectedNode(node);
            if (event->button() == Qt::LeftButton) {
                fPressNode = node;
                fPressPoint = event->position().toPoint();
            }
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void OrgChart::mouseMoveEvent(QMouseEvent *event)
{
    // A press turns into a drag only after the platform's drag distance, so a click with a slight
    // tremble stays a click.
    if (!(event->buttons() & Qt::LeftButton) || !fPressNode.isValid() ||
        (event->position().toPoint() - fPressPoint).manhattanLength() <
            QApplication::startDragDistance()) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QModelIndex node = fPressNode;
    // Cleared before the drag begins, so that one press starts at most one.
    fPressNode = QPersistentModelIndex();
    // Looked up afresh, as the node may have been removed or hidden since the press.
    const int slot = slotOf(node);
    if (slot < 0)
        return;
    emit dragStarted(node);
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeFor(node));
    const Placed &placed = fPlaced[size_t(slot)];
    drag->setPixmap(nodePixmap(placed));
    // In scene units like the pixmap, which is drawn at zoom 1, so the pointer holds the node at
    // the spot where it was pressed.
    drag->setHotSpot((mapToScene(fPressPoint) - placed.rect.topLeft()).toPoint());
    drag->exec(Qt::MoveAction);
}

void OrgChart::mouseReleaseEvent(QMouseEvent *event)
{
    fPressNode = QPersistentModelIndex();
    QGraphicsView::mouseReleaseEvent(event);
}

QMimeData *OrgChart::mimeFor(const QModelIndex &node) const
{
    // Climbing from the node yields the rows in reverse, hence the prepending: row 1 under row 2
    // under top row 0 becomes "0/2/1".
    QStringList rows;
    for (QModelIndex up = node; up.isValid(); up = up.parent())
        rows.prepend(QString::number(up.row()));
    auto *mime = new QMimeData;
    mime->setData(nodeMimeType(), rows.join(QLatin1Char('/')).toLatin1());
    return mime;
}

QModelIndex OrgChart::nodeFromMime(const QMimeData *mime) const
{
    if (!fModel || !mime || !mime->hasFormat(nodeMimeType()))
        return {};
    QModelIndex node;
    // Walks back down from the top, checking each row against the model as it is now. A part that
    // is no number or out of range, empty data included, gives an invalid index instead of a
    // partial path.
    for (const QByteArray &part : mime->data(nodeMimeType()).split('/')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok || row < 0 || row >= fModel->rowCount(node))
            return {};
        node = fModel->index(row, 0, node);
    }
    return node;
}

void OrgChart::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(nodeMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OrgChart::dragMoveEvent(QDragMoveEvent *event)
{
    // Both ends must resolve; elsewhere, and in the band of a top node, the drop is refused while
    // the pointer is still moving.
    if (nodeFromMime(event->mimeData()).isValid() &&
        dropTarget(event->position().toPoint()).isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void OrgChart::dropEvent(QDropEvent *event)
{
    const QModelIndex node = nodeFromMime(event->mimeData());
    const QModelIndex target = dropTarget(event->position().toPoint());
    if (!node.isValid() || !target.isValid()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit nodeDropped(node, target);
}

void OrgChart::moveSelection(int key)
{
    ensureLayout();
    const int slot = fByKey.value(fSelected, -1);
    // With nothing selected, or the selected node hidden, any arrow key starts at the first top
    // node.
    if (slot < 0) {
        if (!fPlaced.empty())
            setSelectedNode(fPlaced.front().index);
        return;
    }
    const Placed &from = fPlaced[size_t(slot)];
    // Depth runs left to right in a horizontal chart, so Left and Right take over the parent and
    // child steps and Up and Down move across.
    const int up = fHorizontal ? Qt::Key_Left : Qt::Key_Up;
    const int down = fHorizontal ? Qt::Key_Right : Qt::Key_Down;
    if (key == up) {
        if (from.parent >= 0)
            setSelectedNode(fPlaced[size_t(from.parent)].index);
        return;
    }
    if (key == down) {
        if (!from.children.empty())
            setSelectedNode(fPlaced[size_t(from.children.front())].index);
        return;
    }
    // Across: the nearest node of the same level on that side.
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    auto along = [&](const Placed &p) {
        return fHorizontal ? p.rect.center().y() : p.rect.center().x();
    };
    const Placed *best = nullptr;
    // The level is compared, not the parent, so the step crosses into neighbouring branches. With
    // centres at 50, 170 and 290, forward from 170 gives distances -120, 0 and 120, and 290 is
    // taken.
    for (const Placed &p : fPlaced) {
        if (p.level != from.level || &p == &from)
            continue;
        const qreal d = along(p) - along(from);
        if ((forward ? d <= 0 : d >= 0))
            continue;
        if (!best || std::abs(d) < std::abs(along(*best) - along(from)))
            best = &p;
    }
    if (best)
        setSelectedNode(best->index);
}

void OrgChart::showMenuAtSelection()
{
    const QModelIndex node = selectedNode();
    // Without a shown selection the menu opens in the middle of the viewport.
    const QPoint at = node.isValid() ? nodeCentre(node) : viewport()->rect().center();
    if (contextMenuPolicy() == Qt::CustomContextMenu)
        emit customContextMenuRequested(at);
}

void OrgChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        moveSelection(event->key());
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Without a shown selection the index is invalid, and setExpanded() ignores it.
        setExpanded(selectedNode(), event->key() == Qt::Key_Plus);
        break;
    case Qt::Key_Asterisk:
        fullExpand();
        break;
    case Qt::Key_Menu:
        showMenuAtSelection();
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool OrgChart::viewportEvent(QEvent *event)
{
    // Handled here because help events arrive at the viewport, whose coordinates are the ones
    // toolTipAt() expects.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        // Empty outside every rectangle, bands included, so a tip goes away once the pointer has
        // left its node.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}
