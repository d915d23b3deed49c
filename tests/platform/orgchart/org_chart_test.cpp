/*
 * Drives the org chart widget through its public calls and mouse, key and drag events, then checks
 * it by its rectangles, selection, signals and drawn pixels. The fixture fills a two-column model,
 * with a node's text in column 0 and its key in column 1, and binds the chart to it. Tests find
 * nodes by text, so a lookup made after a change in the model gives the node's present index. Node
 * rectangles are in scene coordinates, and tests that click, drop or sample the view first map
 * them to viewport points. The last test does without the fixture, because it needs a chart that
 * starts unbound and a model that dies first.
 */
#include "platform/orgchart/org_chart.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace
{

// A small forest: two top nodes, one with an uneven subtree.
//   A            H
//   +- B         (leaf)
//   |  +- D
//   |  +- E
//   |  +- F
//   +- C
//      +- G
class ChartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setColumnCount(2);
        // Appends a row under the parent, or at the top level when the parent is null. It returns
        // the column 0 item because children hang from that one; the model owns both items.
        auto add = [&](QStandardItem *parent, const QString &text) {
            QList<QStandardItem *> row{new QStandardItem(text),
                                       new QStandardItem(QStringLiteral("key-") + text)};
            (parent ? parent : model.invisibleRootItem())->appendRow(row);
            return row.front();
        };
        QStandardItem *a = add(nullptr, QStringLiteral("A"));
        QStandardItem *b = add(a, QStringLiteral("B"));
        add(b, QStringLiteral("D"));
        add(b, QStringLiteral("E"));
        add(b, QStringLiteral("F"));
        QStandardItem *c = add(a, QStringLiteral("C"));
        add(c, QStringLiteral("G"));
        add(nullptr, QStringLiteral("H"));
        chart.resize(900, 600);
        // Column 1 holds texts that differ for each node, such as key-D, so a node can still be
        // recognised after its row has changed.
        chart.setKeyColumn(1);
        chart.setModel(&model);
    }

    QModelIndex node(const QString &text) const
    {
        // The search runs down column 0, so the keys are not matched. One hit is enough because
        // the node texts are unique, and an unknown text gives an invalid index.
        const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    QRectF rect(const QString &text) const { return chart.nodeRect(node(text)); }
    QStringList all() const { return {"A", "B", "C", "D", "E", "F", "G", "H"}; }

    // Declared before the chart, so it is destroyed after it and outlives the chart's use of it.
    QStandardItemModel model;
    OrgChart chart;
};

// The middle of a node in the direction in which siblings follow one another: y when horizontal, x
// when upright.
qreal along(const QRectF &r, bool horizontal)
{
    return horizontal ? r.center().y() : r.center().x();
}

TEST_F(ChartFixture, TidyLayoutInBothOrientations)
{
    for (bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "upright");
        chart.setHorizontal(horizontal);
        // No two nodes overlap, even with the indent between them kept.
        for (const QString &x : all())
            for (const QString &y : all())
                if (x < y) {
                    // One rectangle grows by 9 on each side, so two nodes less than 9 apart fail
                    // as well as overlapping ones. The x < y test takes each pair once.
                    EXPECT_FALSE(rect(x).adjusted(-9, -9, 9, 9).intersects(rect(y)))
                        << x.toStdString() << " " << y.toStdString();
                }
        // Parents centred over their first and last child, and before them.
        const struct {
            const char *parent, *first, *last;
        } families[] = {{"A", "B", "C"}, {"B", "D", "F"}, {"C", "G", "G"}};
        // C has a single child, so G is both first and last and the average is G's own centre. A
        // is centred over B and C, not over the leaves below them.
        for (const auto &f : families) {
            SCOPED_TRACE(f.parent);
            EXPECT_DOUBLE_EQ(along(rect(f.parent), horizontal),
                             (along(rect(f.first), horizontal) + along(rect(f.last), horizontal)) /
                                 2);
            if (horizontal)
                EXPECT_LT(rect(f.parent).right(), rect(f.first).left());
            else
                EXPECT_LT(rect(f.parent).bottom(), rect(f.first).top());
        }
        // Siblings in the model's order; subtrees in bands of their own.
        EXPECT_LT(along(rect("D"), horizontal), along(rect("E"), horizontal));
        // F and G have different parents: F ends B's band and G begins C's, so this order shows
        // that the two subtrees do not mix.
        EXPECT_LT(along(rect("F"), horizontal), along(rect("G"), horizontal));
        EXPECT_LT(along(rect("G"), horizontal), along(rect("H"), horizontal));
        // A level starts on one line.
        EXPECT_EQ(horizontal ? rect("B").left() : rect("B").top(),
                  horizontal ? rect("C").left() : rect("C").top());
        EXPECT_EQ(horizontal ? rect("D").left() : rect("D").top(),
                  horizontal ? rect("G").left() : rect("G").top());
        // Turning the chart moves the boxes but does not swap their sides: a node is 100 wide and
        // 64 high either way.
        EXPECT_EQ(rect("A").size(), QSizeF(100, 64));
    }
}

TEST_F(ChartFixture, HorizontalIsTheTransposeOfUpright)
{
    // With square nodes the two layouts mirror each other exactly.
    chart.setStyleCallback([](const QModelIndex &, int level, OrgChartNodeStyle &style) {
        // The sides are 60, 70 and 80 for levels 0, 1 and 2. With 100 by 64 nodes the transposed
        // rectangles would be 64 by 100, which no turned node is.
        style.size = QSize(60 + 10 * level, 60 + 10 * level);
    });
    // The upright rectangles are copied before the turn, since rect() answers for the current
    // orientation.
    std::map<QString, QRectF> upright;
    for (const QString &x : all())
        upright[x] = rect(x);
    chart.setHorizontal(true);
    auto transpose = [](const QRectF &r) { return QRectF(r.y(), r.x(), r.height(), r.width()); };
    for (const QString &x : all())
        EXPECT_EQ(rect(x), transpose(upright[x])) << x.toStdString();
}

TEST_F(ChartFixture, AWideParentWidensItsBand)
{
    // C's only child is narrow and C is wide: G's neighbour H still stays clear.
    chart.setStyleCallback([&](const QModelIndex &index, int, OrgChartNodeStyle &style) {
        // C is 370 wider than G, so when centred over it C sticks out by 185 on both sides. The
        // band must take its width from C, not from its children.
        if (index.data().toString() == "C")
            style.size = QSize(400, 64);
        if (index.data().toString() == "G")
            style.size = QSize(30, 64);
    });
    EXPECT_FALSE(rect("C").intersects(rect("B")));
    EXPECT_FALSE(rect("C").adjusted(-10, 0, 10, 0).intersects(rect("H")));
    EXPECT_DOUBLE_EQ(rect("C").center().x(), rect("G").center().x());
    // F is the rightmost node of B's subtree, so C's overhang must start beyond it although the
    // two are on different levels.
    EXPECT_LT(rect("F").right(), rect("C").left());
}

TEST_F(ChartFixture, TheStyleCallbackSeesEachNodeWithItsLevel)
{
    std::map<QString, int> levels;
    chart.setStyleCallback([&](const QModelIndex &index, int level, OrgChartNodeStyle &style) {
        levels[index.data().toString()] = level;
        // The style arrives with the default size on each call; the 90 by 40 set for one node must
        // not carry over to the next.
        EXPECT_EQ(style.size, QSize(100, 64));
        if (level == 2)
            style.size = QSize(90, 40);
    });
    // E's changed size shows that the callback has run, so the recorded levels are compared after
    // this.
    EXPECT_EQ(rect("E").size(), QSizeF(90, 40));
    // Levels count from 0 at the top nodes, so H is at 0 like A although it is a leaf.
    const std::map<QString, int> expected{{"A", 0}, {"B", 1}, {"C", 1}, {"D", 2},
                                          {"E", 2}, {"F", 2}, {"G", 2}, {"H", 0}};
    EXPECT_EQ(levels, expected);
}

TEST_F(ChartFixture, CollapsedNodesAndTheSelectionSurviveAModelReset)
{
    chart.setSelectedNode(node("G"));
    // G lies under C, so folding B hides D, E and F but leaves the selected node visible.
    chart.setExpanded(node("B"), false);
    EXPECT_TRUE(rect("D").isNull());
    EXPECT_FALSE(chart.isExpanded(node("B")));
    // Every node's place in the model changes: they are found by their keys.
    model.insertRow(0, model.takeRow(1));
    // H has moved from row 1 to row 0 and pushed A down, so G's row path went from 0, 1, 0 to 1,
    // 1, 0. A remembered path would no longer lead to it.
    EXPECT_EQ(chart.selectedNode(), node("G"));
    EXPECT_TRUE(rect("D").isNull());
    // Taken while B is folded: B then needs the width of one box, and of three once D, E and F are
    // back.
    const qreal collapsedWidth = chart.chartRect().width();
    chart.fullExpand();
    EXPECT_FALSE(rect("D").isNull());
    EXPECT_GT(chart.chartRect().width(), collapsedWidth);
}

TEST_F(ChartFixture, HeldUpdatesLayOutOnceAtTheEnd)
{
    chart.beginUpdate();
    // Row 1 of the top level is H, until now a leaf, so the new node must appear one level below
    // it. It gets a key of its own like the others.
    model.item(1)->appendRow({new QStandardItem("I"), new QStandardItem("key-I")});
    chart.endUpdate();
    EXPECT_FALSE(rect("I").isNull());
    EXPECT_GT(rect("I").top(), rect("H").bottom());
}

TEST_F(ChartFixture, DropsGoToTheNodeInsideItsRectangleAndToItsParentAroundIt)
{
    chart.show();
    // Mapped after the chart is shown, because the mapping depends on the view's size and scroll
    // position.
    const QRect e = chart.mapFromScene(rect("E")).boundingRect();
    const QRect a = chart.mapFromScene(rect("A")).boundingRect();
    // A point 6 pixels outside a node still belongs to its surroundings and stands for its parent;
    // A has none, so the target there is invalid. Right of E the point lies between E and F, which
    // are both children of B. At 20 pixels below A no node is near enough.
    const struct {
        const char *what;
        QPoint point;
        QModelIndex target;
    } cases[] = {
        {"inside E", e.center(), node("E")},
        {"just above E", QPoint(e.center().x(), e.top() - 6), node("B")},
        {"just right of E", QPoint(e.right() + 6, e.center().y()), node("B")},
        {"around a top node", QPoint(a.left() - 6, a.center().y()), QModelIndex()},
        {"far from every node", QPoint(a.center().x(), a.bottom() + 20), QModelIndex()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chart.dropTarget(c.point), c.target);
    }

    // A dragged node dropped in the band around E goes to B.
    QSignalSpy dropped(&chart, &OrgChart::nodeDropped);
    QMimeData mime;
    // H is row 1 of the top level, and the signal checked below must carry that same node.
    mime.setData(OrgChart::nodeMimeType(), "1"); // H
    const QPoint band(e.center().x(), e.top() - 6);
    // The events go straight to the viewport, so the test itself must keep the order of a real
    // drag: enter, move, drop. They hold a pointer to the mime data, which has to outlive them.
    QDragEnterEvent enter(band, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart.viewport(), &enter);
    QDragMoveEvent move(band, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart.viewport(), &move);
    // Qt offers a drop where the last move was accepted, so a refused move would mean no drop for
    // a real user.
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(band, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart.viewport(), &drop);
    // Stops here if no signal came, since the next lines read the first recorded one. Its
    // arguments are the dragged node, then the target.
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toModelIndex(), node("H"));
    EXPECT_EQ(dropped[0][1].toModelIndex(), node("B"));
}

TEST_F(ChartFixture, MouseAndKeyboardSelect)
{
    chart.show();
    chart.setFocus();
    QSignalSpy selected(&chart, &OrgChart::selectedNodeChanged);
    // A right press selects the node under it, ready for its popup.
    QTest::mousePress(chart.viewport(), Qt::RightButton, {}, chart.nodeCentre(node("D")));
    EXPECT_EQ(chart.selectedNode(), node("D"));
    EXPECT_EQ(selected.count(), 1);

    // Arrow keys follow the screen, not the tree. Upright, Up goes to the parent and Down to the
    // first child, while Left and Right run along a level even across parents, as from F to G.
    // Horizontal swaps these roles, so Left goes to the parent. With nowhere to go, as Up from A,
    // the selection stays.
    const struct {
        bool horizontal;
        Qt::Key key;
        const char *from, *to;
    } moves[] = {
        {false, Qt::Key_Up, "D", "B"},    {false, Qt::Key_Down, "B", "D"},
        {false, Qt::Key_Right, "F", "G"}, {false, Qt::Key_Left, "G", "F"},
        {false, Qt::Key_Right, "B", "C"}, {false, Qt::Key_Right, "A", "H"},
        {false, Qt::Key_Up, "A", "A"},    {true, Qt::Key_Left, "D", "B"},
        {true, Qt::Key_Right, "B", "D"},  {true, Qt::Key_Down, "F", "G"},
        {true, Qt::Key_Up, "E", "D"},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
        chart.setHorizontal(m.horizontal);
        chart.setSelectedNode(node(m.from));
        QTest::keyClick(&chart, m.key);
        EXPECT_EQ(chart.selectedNode(), node(m.to));
    }

    // The Menu key opens the popup at the selected node.
    chart.setHorizontal(false);
    // Qt emits customContextMenuRequested under this policy alone.
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menu(&chart, &QWidget::customContextMenuRequested);
    chart.setSelectedNode(node("G"));
    QTest::keyClick(&chart, Qt::Key_Menu);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), chart.nodeCentre(node("G")));
    // The position is in viewport coordinates, so whoever handles the popup can pass it back to
    // find the node.
    EXPECT_EQ(chart.dropTarget(menu[0][0].toPoint()), node("G"));
}

TEST_F(ChartFixture, TheExpandButtonCollapsesAndExpands)
{
    chart.show();
    const QRectF b = rect("B");
    // The button is centred 8 below B's lower edge, outside its rectangle. The point is computed
    // once and clicked twice, so the button must still be under the mouse after B has folded.
    const QPoint button = chart.mapFromScene(QPointF(b.center().x(), b.bottom() + 8));
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(chart.isExpanded(node("B")));
    EXPECT_TRUE(rect("D").isNull());
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(rect("D").isNull());
}

// Collapsing B narrows A's tree, so H moves left by far more than its width.
TEST_F(ChartFixture, AnAnimatedChartMovesTheNodesWhileTheirRectanglesAreFinal)
{
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "still");
        // The second round starts with B folded by the first, so it is opened again, with no
        // animation, before H's old place is read.
        chart.setExpanded(node("B"), true);
        chart.setAnimated(false);
        chart.show();
        const QRectF before = rect("H");
        chart.setAnimated(animated, 60000); // long enough to look at its start
        chart.setExpanded(node("B"), false);
        const QRectF after = rect("H");
        // The old and new places of H must not overlap, or a drawn pixel at the old one would not
        // tell whether H had left.
        ASSERT_LT(after.right(), before.left());
        EXPECT_EQ(chart.isAnimating(), animated);
        const QPoint oldPlace = chart.mapFromScene(before.topLeft() + QPointF(10, 10));
        auto shownAtOldPlace = [&] {
            return chart.viewport()->grab().toImage().pixelColor(oldPlace) != QColor(Qt::white);
        };
        // With animation on, H is still painted at its old place right after folding, although
        // rect() already gives the new one.
        EXPECT_EQ(shownAtOldPlace(), animated);
        // The picture is the final chart whatever the view shows.
        const QImage picture = chart.picture();
        // The picture's origin is the top left corner of the chart's rectangle, so that corner is
        // subtracted from scene points.
        const QPointF inPicture = before.topLeft() - chart.chartRect().topLeft() + QPointF(10, 10);
        // The folded chart is narrower, so H's old place may fall outside the picture, where there
        // is no pixel to read.
        if (picture.rect().contains(inPicture.toPoint())) {
            EXPECT_EQ(picture.pixelColor(inPicture.toPoint()), QColor(Qt::white));
        }
        // Switching animation off in mid-course must bring the nodes to their final places at
        // once.
        chart.setAnimated(false);
        EXPECT_FALSE(chart.isAnimating());
        EXPECT_FALSE(shownAtOldPlace());
    }
}

TEST_F(ChartFixture, TurningAnAnimatedChartShowsItTurnedAtOnce)
{
    // The duration is long, so an animation started by the turn would still be running when it is
    // checked.
    chart.setAnimated(true, 60000);
    chart.show();
    (void)rect("A");
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "upright");
        chart.setHorizontal(horizontal);
        const QRectF a = rect("A"), b = rect("B");
        EXPECT_FALSE(chart.isAnimating());
        // What the view shows is the turned chart: B's box where it now is.
        const QPoint inB = chart.mapFromScene(b.topLeft() + QPointF(10, 10));
        EXPECT_NE(chart.viewport()->grab().toImage().pixelColor(inB), QColor(Qt::white));
        EXPECT_LT(horizontal ? a.right() : a.bottom(), horizontal ? b.left() : b.top());
    }
    // Folding a branch still moves the nodes.
    chart.setExpanded(node("B"), false);
    (void)rect("A");
    EXPECT_TRUE(chart.isAnimating());
    chart.setAnimated(false);
}

TEST_F(ChartFixture, TheToolTipIsTheNodesText)
{
    chart.show();
    model.item(0)->child(0)->setText(QStringLiteral("LOTTO 1\r\n\r\nValore"));
    // Reached by row, since B's text has just changed and a search for it would find nothing.
    const QModelIndex lot = model.index(0, 0, model.index(0, 0));
    // The carriage returns go and the line feeds stay, so the empty line between the two texts is
    // kept.
    EXPECT_EQ(chart.toolTipAt(chart.nodeCentre(lot)), QStringLiteral("LOTTO 1\n\nValore"));
    const QRect r = chart.mapFromScene(chart.nodeRect(lot)).boundingRect();
    // Unlike a drop, a tooltip needs the point inside the node; 5 pixels to the left there is
    // none.
    EXPECT_EQ(chart.toolTipAt(QPoint(r.left() - 5, r.center().y())), QString());
}

TEST_F(ChartFixture, ThePictureHoldsTheWholeChart)
{
    chart.resize(200, 150); // far smaller than the chart
    const QImage picture = chart.picture();
    // One pixel for each scene unit, whatever the size of the view.
    EXPECT_EQ(QSizeF(picture.size()), chart.chartRect().size());
    // Every node is drawn: its middle is not the white background.
    for (const QString &x : all()) {
        const QPointF at = rect(x).topLeft() - chart.chartRect().topLeft() + QPointF(50, 5);
        EXPECT_NE(picture.pixelColor(at.toPoint()), QColor(Qt::white)) << x.toStdString();
    }
    // No node covers this corner: A is centred over its children and the leaves lie further down.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ChartFixture, ZoomToFitShowsTheWholeChartAndNeverEnlarges)
{
    chart.show();
    // D, E, F and G alone take 400 across, so the chart has to shrink to less than three quarters
    // to fit.
    chart.resize(300, 200);
    chart.setZoomToFit(true);
    const QRect shown = chart.mapFromScene(chart.chartRect()).boundingRect();
    // One pixel of slack allows for the rounding of mapped points to whole pixels.
    EXPECT_TRUE(chart.viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown));
    chart.resize(3000, 2000);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(chart.transform().m11(), 1.0);
    chart.setZoomToFit(false);
    // The chart is again larger than the view, but with fitting off the scale must stay at 1.
    chart.resize(300, 200);
    EXPECT_DOUBLE_EQ(chart.transform().m11(), 1.0);
}

TEST(OrgChartUnbound, AChartWithoutModelShowsNothing)
{
    OrgChart chart;
    EXPECT_TRUE(chart.chartRect().isNull());
    EXPECT_FALSE(chart.selectedNode().isValid());
    EXPECT_EQ(chart.dropTarget(QPoint(10, 10)), QModelIndex());
    // Held by a pointer so that the model can be destroyed while the chart is still bound to it.
    // The chart does not own it, and must become empty when it goes.
    auto model = std::make_unique<QStandardItemModel>();
    model->appendRow(new QStandardItem("X"));
    chart.setModel(model.get());
    EXPECT_FALSE(chart.chartRect().isNull());
    model.reset();
    EXPECT_TRUE(chart.chartRect().isNull());
}

} // namespace
