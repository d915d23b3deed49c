#pragma once
// An organization chart over any tree model: one rectangle per node,
// parents centred over their children, laid out top-down or from left to
// right. Each node shows the text of one column and the picture named by
// another; its size, font and colours come from a callback. Nodes can be
// collapsed, selected, walked with the arrow keys and dragged onto other
// nodes; the whole chart can be painted into one picture.
//
// Nodes are told apart across model resets by the text of a key column, so
// that the selection and the collapsed nodes survive a rebuilt model.

#include "platform/orgchart/org_chart_layout.h"

#include <QGraphicsView>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QVariantAnimation;

// What the chart draws of one node.
struct OrgChartNodeStyle {
    QSize size;
    QFont font;
    QColor textColour;
    QColor fillColour;
};

// Where a point of the viewport lies.
struct OrgChartHit {
    QModelIndex node;    // the node whose rectangle or band holds the point
    bool inside = false; // inside the rectangle itself, not the band around it
};

class OrgChart : public QGraphicsView
{
    Q_OBJECT
public:
    // Called with a node, its depth (0 at the top) and the default style.
    using StyleCallback =
        std::function<void(const QModelIndex &node, int level, OrgChartNodeStyle &style)>;

    // The MIME type of a dragged node: the rows of its path from the top.
    static QString nodeMimeType();

    explicit OrgChart(QWidget *parent = nullptr);
    ~OrgChart() override;

    // A null model unbinds the chart, which then shows nothing.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return fModel; }
    void setKeyColumn(int column);
    void setTextColumn(int column);
    // The column whose whole number picks the node's picture from images.
    void setImageColumn(int column);
    void setImages(const QList<QPixmap> &images);
    void setStyleCallback(StyleCallback callback);
    // 100 x 64 and 20 unless set.
    void setDefaultNodeSize(QSize size);
    void setIndent(int indent);

    bool isHorizontal() const { return fHorizontal; }
    void setHorizontal(bool horizontal);
    // The whole chart in view, never enlarged beyond its natural size.
    bool zoomToFit() const { return fZoom; }
    void setZoomToFit(bool zoom);

    // Held updates: the chart is laid out and painted again once, at the end.
    void beginUpdate();
    void endUpdate();

    // Animated, the nodes move to their new places when the chart is laid
    // out again (expanding, collapsing, a changed model); off unless set.
    // Only the view moves: node rectangles and pictures are the final ones.
    // Turning it off ends a running animation at once.
    void setAnimated(bool animated, int milliseconds = 250);
    bool isAnimated() const { return fAnimated; }
    bool isAnimating() const;

    void fullExpand();
    bool isExpanded(const QModelIndex &node) const;
    void setExpanded(const QModelIndex &node, bool expanded);

    QModelIndex selectedNode() const;
    void setSelectedNode(const QModelIndex &node);
    void clearSelection();

    // Scene rectangles, at zoom 1; an empty one for a node out of view.
    QRectF nodeRect(const QModelIndex &node) const;
    QRectF chartRect() const;
    // Points in viewport coordinates.
    OrgChartHit hitTest(const QPoint &point) const;
    // The node a drop at the point goes to: the node itself inside its
    // rectangle, its parent in the band around it; none elsewhere or for
    // the band of a top node.
    QModelIndex dropTarget(const QPoint &point) const;
    QString toolTipAt(const QPoint &point) const;
    // The viewport point at the middle of a node, for menus and tests.
    QPoint nodeCentre(const QModelIndex &node) const;

    // The chart as it is laid out now, at zoom 1, on white.
    QImage picture() const;

signals:
    void selectedNodeChanged(const QModelIndex &node);
    // A node was dropped on the node `target` (see dropTarget).
    void nodeDropped(const QModelIndex &node, const QModelIndex &target);
    void dragStarted(const QModelIndex &node);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Placed {
        QPersistentModelIndex index;
        QString key;
        int level = 0;
        int parent = -1; // in fPlaced
        std::vector<int> children;
        OrgChartNodeStyle style;
        QFont textFont; // the style's font, smaller when the text needs it
        QRectF rect;
        bool expanded = true;
    };

    void modelChanged();
    void ensureLayout() const;
    void relayout();
    void collect(const QModelIndex &parent, int parentSlot, int level);
    void applyZoom();
    void scrollToStart();
    QString keyOf(const QModelIndex &node) const;
    int slotOf(const QModelIndex &node) const;
    int slotAt(const QPointF &scenePoint, qreal margin) const;
    QRectF buttonRect(const Placed &placed) const;
    QRectF textRect(const QRectF &rect) const;
    QRectF imageRect(const QRectF &rect) const;
    void fitText(Placed &placed) const;
    void paintChart(QPainter &painter, const QRectF &area, const std::vector<Placed> &nodes) const;
    void paintNode(QPainter &painter, const Placed &placed) const;
    void paintLinks(QPainter &painter, const Placed &placed,
                    const std::vector<Placed> &nodes) const;
    void startAnimation(const QHash<QString, QRectF> &shown);
    // The nodes as the animation shows them now.
    std::vector<Placed> animationFrame() const;
    QPixmap nodePixmap(const Placed &placed) const;
    void moveSelection(int key);
    void showMenuAtSelection();
    QMimeData *mimeFor(const QModelIndex &node) const;
    QModelIndex nodeFromMime(const QMimeData *mime) const;

    QAbstractItemModel *fModel = nullptr;
    QList<QMetaObject::Connection> fConnections;
    int fKeyColumn = 0;
    int fTextColumn = 0;
    int fImageColumn = -1;
    QList<QPixmap> fImages;
    StyleCallback fStyle;
    QSize fDefaultSize{100, 64};
    int fIndent = 20;
    bool fHorizontal = false;
    bool fZoom = false;
    int fHeld = 0;
    bool fRelayoutQueued = false;
    bool fTurned = false; // the orientation changed since the last layout

    QSet<QString> fCollapsed; // by key
    QString fSelected;        // key of the selected node, empty for none

    mutable bool fDirty = true;
    mutable std::vector<Placed> fPlaced;
    mutable QHash<QString, int> fByKey;
    mutable QRectF fChartRect;

    bool fAnimated = false;
    QVariantAnimation *fAnimation = nullptr;
    QHash<QString, QRectF> fFrom; // by key: where the running animation started

    QPoint fPressPoint;
    QPersistentModelIndex fPressNode;
};
