// The tree over IDUNICO and PADRE: its shape, bold nodes, and posts,
// inserts and deletes that move only the node they touched.

#include "dataset_fixtures.h"

#include "platform/data/data_tree.h"
#include "platform/data/dataset_tree_model.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Two co-owners (PADRE 0) with their share lines, ordered as a shares
// tree is: by PADRE, then name, then IDUNICO.
std::unique_ptr<TClientDataSet> makeSharesTree()
{
    // The numbers beside the rows are their IDUNICO, counted up in the order of the appends. Tests
    // name rows by them, so a row put in between would shift the later ones.
    auto ds = makeListTable();
    appendListRow(*ds, 0, 0, QStringLiteral("ROSSI MARIO"));  // 1
    appendListRow(*ds, 0, 0, QStringLiteral("BIANCHI ANNA")); // 2
    appendListRow(*ds, 1, 0, QStringLiteral("1/2"));          // 3
    appendListRow(*ds, 1, 0, QStringLiteral("1/4"));          // 4
    appendListRow(*ds, 2, 0, QStringLiteral("1/2"));          // 5
    // The index gives the row order 2, 1, 3, 4, 5: Bianchi before Rossi by name, then Rossi's
    // lines, then Bianchi's. First() therefore lands on Bianchi, and a post that changes PADRE or
    // NOME can move its row.
    ds->SetIndexFieldNames(QStringLiteral("PADRE;NOME;IDUNICO"));
    ds->First();
    return ds;
}

// ds is declared before model, so it is built first and destroyed last, and the model does not
// outlive its data set here.
struct Tree {
    std::unique_ptr<TClientDataSet> ds = makeSharesTree();
    DataSetTreeModel model;
    Tree()
    {
        model.setColumns({gridColumn("Soggetto", "NOME")});
        // The test reads PADRE from the row the data set stands on when it is called, not from a
        // node passed in.
        model.setBoldNode([](TDataSet &d) { return d.FieldByName("PADRE")->AsInteger() == 0; });
        model.setDataSet(ds.get());
    }
    // "NAME(child child) NAME()" over the whole tree.
    QString shape(const QModelIndex &parent = {}) const
    {
        // Walks the tree by recursion through the model's public calls, column 0 only. A node
        // without children prints without brackets, so the starting tree reads "BIANCHI ANNA(1/2)
        // ROSSI MARIO(1/2 1/4)".
        QStringList parts;
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex node = model.index(r, 0, parent);
            QString part = node.data().toString();
            if (model.rowCount(node) > 0)
                part += QLatin1Char('(') + shape(node) + QLatin1Char(')');
            parts << part;
        }
        return parts.join(QLatin1Char(' '));
    }
};

// ASSERT_TRUE works just in functions that return void, which is why the helper hands nothing
// back.
void goToId(TClientDataSet &ds, int id)
{
    ASSERT_TRUE(ds.Locate(QStringLiteral("IDUNICO"), id));
}

// One Edit and one Post, so the model has a single posted change to follow. The cursor is moved to
// the row first.
void setText(TClientDataSet &ds, int id, const char *field, const QVariant &value)
{
    goToId(ds, id);
    ds.Edit();
    ds.FieldByName(field)->SetAsVariant(value);
    ds.Post();
}

TEST(DataSetTreeModel, NodesSitUnderTheirParentsInTheDataSetsOrder)
{
    Tree t;
    // The tester checks the model's structure as its signals arrive, and Fatal ends the program at
    // the first broken rule. It has to exist before the changes it is meant to watch.
    QAbstractItemModelTester tester(&t.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(t.shape(), QStringLiteral("BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4)"));
    const QModelIndex rossi = t.model.index(1, 0);
    const QModelIndex quarter = t.model.index(1, 0, rossi);
    EXPECT_EQ(quarter.parent(), rossi);
    EXPECT_TRUE(rossi.data(Qt::FontRole).value<QFont>().bold());
    // A node that is not bold gives an invalid variant rather than a plain font, which leaves the
    // choice to the view.
    EXPECT_FALSE(quarter.data(Qt::FontRole).isValid());
    EXPECT_EQ(t.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Soggetto"));

    // The dataset's rows and the nodes, both ways.
    goToId(*t.ds, 4);
    EXPECT_EQ(t.model.currentIndex(), quarter);
    EXPECT_EQ(t.model.indexOfRow(t.model.dataSetRow(quarter)), quarter);
    // Created after the move to row 4, so the move to row 2 is the one signal it counts.
    QSignalSpy current(&t.model, &DataSetTreeModel::currentNodeChanged);
    goToId(*t.ds, 2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toModelIndex(), t.model.index(0, 0));
}

TEST(DataSetTreeModel, MissingParentsAndLoopsLeaveNodesAtTheTop)
{
    Tree t;
    appendListRow(*t.ds, 99, 0, QStringLiteral("ORFANO")); // 6: no row 99
    appendListRow(*t.ds, 8, 0, QStringLiteral("A"));       // 7 under 8
    appendListRow(*t.ds, 7, 0, QStringLiteral("B"));       // 8 under 7
    // Reads the tree afresh with the three new rows in place. By PADRE they come after the first
    // five as B (7), A (8), ORFANO (99).
    t.model.setDataSet(t.ds.get());
    QAbstractItemModelTester tester(&t.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // B comes first in the dataset's order and goes under A, whose own
    // parent would close the loop.
    EXPECT_EQ(t.shape(), QStringLiteral("BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4) A(B) ORFANO"));
    // With PADRE 0 the loop is gone and A sorts before BIANCHI ANNA. B still names 7 as its
    // parent, so it travels along under A.
    setText(*t.ds, 7, "PADRE", 0);
    EXPECT_EQ(t.shape(), QStringLiteral("A(B) BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4) ORFANO"));
    // Moving A under its own child is a loop too: A stays on top.
    setText(*t.ds, 7, "PADRE", 8);
    EXPECT_EQ(t.shape(), QStringLiteral("BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4) A(B) ORFANO"));
}

// A change to the starting tree with the shape it must leave. resets is the number of modelReset
// signals allowed: 0 means the model must announce the change through finer signals, which let
// views keep their state.
struct TreeCase {
    const char *what;
    std::function<void(TClientDataSet &)> change;
    QString shape;
    int resets;
};

class TreeChanges : public testing::TestWithParam<TreeCase>
{
};

TEST_P(TreeChanges, MoveOnlyTheNodeTheyTouch)
{
    Tree t;
    QAbstractItemModelTester tester(&t.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Made after the tree is filled, so the reset count covers just the change under test.
    QSignalSpy resets(&t.model, &QAbstractItemModel::modelReset);
    // Rossi's node, held the way a view holds its current item.
    const QPersistentModelIndex rossi = t.model.index(1, 0);
    GetParam().change(*t.ds);
    EXPECT_EQ(t.shape(), GetParam().shape);
    EXPECT_EQ(resets.count(), GetParam().resets);
    // A reset invalidates persistent indexes, so the held node is checked where none is expected.
    // It must follow its row: when CARLI UGO arrives, Rossi goes from row 1 to row 2 and the index
    // still has to read ROSSI MARIO.
    if (GetParam().resets == 0) {
        EXPECT_EQ(rossi.data().toString(), QStringLiteral("ROSSI MARIO"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DataSetTreeModel, TreeChanges,
    testing::Values(TreeCase{"a line appended under a node",
                             [](TClientDataSet &ds) { appendListRow(ds, 2, 0, "1/8"); },
                             "BIANCHI ANNA(1/2 1/8) ROSSI MARIO(1/2 1/4)", 0},
                    TreeCase{"a new node",
                             [](TClientDataSet &ds) { appendListRow(ds, 0, 0, "CARLI UGO"); },
                             "BIANCHI ANNA(1/2) CARLI UGO ROSSI MARIO(1/2 1/4)", 0},
                    TreeCase{"a line moved to another node",
                             [](TClientDataSet &ds) { setText(ds, 4, "PADRE", 2); },
                             "BIANCHI ANNA(1/2 1/4) ROSSI MARIO(1/2)", 0},
                    TreeCase{"a line moved among its siblings",
                             [](TClientDataSet &ds) { setText(ds, 3, "NOME", "3/4"); },
                             "BIANCHI ANNA(1/2) ROSSI MARIO(1/4 3/4)", 0},
                    TreeCase{"a node moved among the top nodes",
                             [](TClientDataSet &ds) { setText(ds, 2, "NOME", "VERDI ANNA"); },
                             "ROSSI MARIO(1/2 1/4) VERDI ANNA(1/2)", 0},
                    TreeCase{"a node moved under another",
                             [](TClientDataSet &ds) { setText(ds, 2, "PADRE", 1); },
                             "ROSSI MARIO(1/2 1/4 BIANCHI ANNA(1/2))", 0},
                    TreeCase{"a node moved under its own line",
                             [](TClientDataSet &ds) { setText(ds, 1, "PADRE", 3); },
                             "BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4)", 0},
                    TreeCase{"a line deleted",
                             [](TClientDataSet &ds) {
                                 goToId(ds, 3);
                                 ds.Delete();
                             },
                             "BIANCHI ANNA(1/2) ROSSI MARIO(1/4)", 0},
                    TreeCase{"a cancelled insert",
                             [](TClientDataSet &ds) {
                                 // The new row is dropped before it is posted, so the tree must
                                 // end as it began and without a reset.
                                 ds.Append();
                                 ds.FieldByName("NOME")->SetAsString("X");
                                 ds.Cancel();
                             },
                             "BIANCHI ANNA(1/2) ROSSI MARIO(1/2 1/4)", 0},
                    // Its lines would go to the top: the tree is read again.
                    TreeCase{"a node with lines deleted",
                             [](TClientDataSet &ds) {
                                 goToId(ds, 2);
                                 ds.Delete();
                             },
                             "ROSSI MARIO(1/2 1/4) 1/2", 1},
                    TreeCase{"the parent of orphans arrives",
                             [](TClientDataSet &ds) {
                                 // The second append receives IDUNICO 7, the parent that row 6
                                 // names, so ORFANO must leave the top and go under NUOVO. The
                                 // expected count is one reset over both appends.
                                 appendListRow(ds, 7, 0, "ORFANO"); // 6, waiting for 7
                                 appendListRow(ds, 0, 0, "NUOVO");
                             },
                             "BIANCHI ANNA(1/2) NUOVO(ORFANO) ROSSI MARIO(1/2 1/4)", 1}),
    [](const testing::TestParamInfo<TreeCase> &info) {
        // GoogleTest wants names of plain characters that differ from one another. "a line
        // deleted" becomes "alinedeleted", so two descriptions may not differ in spaces or
        // punctuation alone.
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(DataSetTreeModel, ChangesThroughACloneMoveOnlyTheirNodes)
{
    Tree t;
    QAbstractItemModelTester tester(&t.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&t.model, &QAbstractItemModel::modelReset);
    TClientDataSet clone;
    clone.CloneCursor(t.ds.get(), false);
    appendListRow(clone, 2, 0, QStringLiteral("1/8"));
    setText(clone, 4, "PADRE", 2);
    goToId(clone, 3);
    clone.Delete();
    EXPECT_EQ(t.shape(), QStringLiteral("BIANCHI ANNA(1/2 1/4 1/8) ROSSI MARIO"));
    EXPECT_EQ(resets.count(), 0);
}

TEST(DataTree, TheCurrentNodeAndTheCursorFollowEachOther)
{
    auto ds = makeSharesTree();
    DataTree tree;
    tree.treeModel()->setColumns({gridColumn("Soggetto", "NOME")});
    tree.treeModel()->setBoldNode(
        [](TDataSet &d) { return d.FieldByName("PADRE")->AsInteger() == 0; });
    tree.setDataSet(ds.get());
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataSetTreeModel &model = *tree.treeModel();
    const QModelIndex rossi = model.index(1, 0);
    EXPECT_TRUE(tree.isExpanded(rossi));
    EXPECT_EQ(tree.currentIndex(), model.index(0, 0)); // BIANCHI, the first row

    goToId(*ds, 4);
    EXPECT_EQ(tree.currentIndex(), model.index(1, 0, rossi));
    // The other direction: choosing Bianchi's line in the view must bring the cursor to its row,
    // IDUNICO 5.
    tree.setCurrentIndex(model.index(0, 0, model.index(0, 0)));
    EXPECT_EQ(ds->FieldByName("IDUNICO")->AsInteger(), 5);

    // A line appended under a node shows under it, the cursor on it.
    appendListRow(*ds, 1, 0, QStringLiteral("1/8"));
    EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("1/8"));
    EXPECT_EQ(tree.currentIndex().parent(), rossi);

    // Bianchi's line was chosen in the view; the append moved the cursor
    // without touching the selection.
    tree.selectionModel()->select(rossi, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList names;
    // The expected names are in the data set's row order, Rossi (PADRE 0) before Bianchi's line
    // (PADRE 2), although that line was selected first and stands higher in the tree.
    for (const TBookmark &mark : tree.selectedBookmarks()) {
        ds->GotoBookmark(mark);
        names << ds->FieldByName("NOME")->AsString();
    }
    EXPECT_EQ(names, QStringList({"ROSSI MARIO", "1/2"}));
    // Asked again after the loop, because GotoBookmark moved the cursor and the selection must
    // have survived that.
    EXPECT_EQ(tree.selectedBookmarks().size(), 2);

    tree.resize(260, 200);
    tree.show();
    QApplication::processEvents();
    // With the variable set, its value is the path the picture is saved to; otherwise the test
    // leaves no file.
    const QString shot = qEnvironmentVariable("LANTICA_TREE_SHOT");
    if (!shot.isEmpty())
        tree.grab().save(shot);
}

} // namespace
