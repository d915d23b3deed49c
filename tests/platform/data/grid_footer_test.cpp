// The footers under a grid's columns (sums and counts in the Italian
// format, totals kept outside the rows) and the columns a model hides.

#include "dataset_fixtures.h"

#include "platform/data/data_grid.h"
#include "platform/data/grid_footer.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

// IMMOBILE (the property), DESCRIZIONE, SUPERFICIE (float), PEZZI
// (integer), VALORE (two decimals).
std::unique_ptr<TClientDataSet> makeValuationTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("IMMOBILE", ftInteger);
    ds->FieldDefs.Add("DESCRIZIONE", ftWideString, 40);
    ds->FieldDefs.Add("SUPERFICIE", ftFloat);
    ds->FieldDefs.Add("PEZZI", ftInteger);
    ds->FieldDefs.Add("VALORE", ftBCD, 2).Precision = 18;
    ds->CreateDataSet();
    struct Row {
        int immobile;
        const char *descrizione;
        double superficie;
        int pezzi;
        qint64 valore; // units of 10^-4; 0 leaves the field empty
    };
    // The apostrophe in the values marks where the four decimals begin: 25000'5000 is 25000.50.
    const Row rows[] = {
        {1, "Abitazione", 100.25, 1, 1500000'0000},
        {1, "Box", 18.5, 1, 25000'5000},
        {1, "Cantina", 6, 2, 0},
        {2, "Terreno", 1200, 3, 80000'0000},
    };
    for (const Row &row : rows) {
        ds->Append();
        ds->FieldByName("IMMOBILE")->SetAsInteger(row.immobile);
        ds->FieldByName("DESCRIZIONE")->SetAsString(QString::fromLatin1(row.descrizione));
        ds->FieldByName("SUPERFICIE")->SetAsFloat(row.superficie);
        ds->FieldByName("PEZZI")->SetAsInteger(row.pezzi);
        if (row.valore)
            ds->FieldByName("VALORE")->SetAsDecimalUnits(row.valore);
        ds->Post();
    }
    // The index puts the rows of one property together and is the key that SetRange uses in the
    // footer test.
    ds->SetIndexFieldNames("IMMOBILE");
    ds->First();
    return ds;
}

GridColumn summed(const char *caption, const char *field, GridSummary summary)
{
    GridColumn column = gridColumn(caption, field, 90);
    column.summary = summary;
    return column;
}

// The tests address these columns by position, 0 for DESCRIZIONE to 4 for IMMOBILE, so their order
// matters. IMMOBILE has no summary and shows what a column without a footer gives.
std::vector<GridColumn> valuationColumns()
{
    return {summed("Descrizione", "DESCRIZIONE", GridSummary::Count),
            summed("Superficie", "SUPERFICIE", GridSummary::Sum),
            summed("Pezzi", "PEZZI", GridSummary::Sum),
            summed("Valore", "VALORE", GridSummary::Sum), gridColumn("Immobile", "IMMOBILE")};
}

// The dataset is declared before the model, so it exists when the constructor hands it over and is
// destroyed after the model that points to it.
struct Footed {
    std::unique_ptr<TClientDataSet> ds = makeValuationTable();
    DataSetModel model;
    Footed()
    {
        model.setColumns(valuationColumns());
        model.setDataSet(ds.get());
    }
    QString footer(const char *field) const
    {
        return model.footerText(model.columnOf(QLatin1String(field)));
    }
};

} // namespace

TEST(GridFooter, DecimalsAreWrittenWithTheCommaAndThousandsPoints)
{
    // The units are ten-thousandths whatever number of decimals is written. A minus sign does not
    // count as a digit for the grouping, so -123 gets no point, and zero still shows its decimals.
    const struct {
        qint64 units;
        int decimals;
        const char *text;
    } cases[] = {
        {0, 2, "0,00"},
        {5'0000, 2, "5,00"},
        {999'9900, 2, "999,99"},
        {1000'0000, 2, "1.000,00"},
        {1234567'5000, 2, "1.234.567,50"},
        {-1234'5000, 2, "-1.234,50"},
        {-123'0000, 0, "-123"},
        {100000'0000, 0, "100.000"},
        {2'6750, 2, "2,68"}, // halves away from zero
        {-2'6750, 2, "-2,68"},
        {1'2345, 4, "1,2345"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(groupedDecimalText(c.units, c.decimals), QString::fromLatin1(c.text))
            << c.units << " with " << c.decimals;
}

TEST(GridFooter, SummariesCoverTheRowsShownWithWhatIsBeingTyped)
{
    Footed f;
    EXPECT_TRUE(f.model.hasFooter());
    EXPECT_EQ(f.footer("DESCRIZIONE"), QStringLiteral("4"));
    // 100.25 + 18.5 + 6 + 1200 gives 1324.75.
    EXPECT_EQ(f.footer("SUPERFICIE"), QStringLiteral("1.324,75"));
    EXPECT_EQ(f.footer("PEZZI"), QStringLiteral("7"));
    // The empty value is not counted and adds nothing.
    EXPECT_EQ(f.footer("VALORE"), QStringLiteral("1.605.000,50"));
    EXPECT_EQ(f.footer("IMMOBILE"), QString());

    // The value being typed counts before it is posted, the new record too.
    f.ds->First();
    // The edited row is Abitazione. Its value drops from 1500000 to 1400000 in the edit buffer,
    // and the sum falls by the same 100000 before any Post.
    f.ds->Edit();
    f.ds->FieldByName("VALORE")->SetAsDecimalUnits(1400000'0000);
    EXPECT_EQ(f.footer("VALORE"), QStringLiteral("1.505.000,50"));
    f.ds->Post();
    f.ds->Append();
    f.ds->FieldByName("IMMOBILE")->SetAsInteger(1);
    f.ds->FieldByName("DESCRIZIONE")->SetAsString("Soffitta");
    EXPECT_EQ(f.footer("DESCRIZIONE"), QStringLiteral("5"));
    // Cancel takes the unposted record out of the count again.
    f.ds->Cancel();
    EXPECT_EQ(f.footer("DESCRIZIONE"), QStringLiteral("4"));

    // A range shows one property's rows: the footer sums only those.
    f.ds->SetRange({1}, {1});
    EXPECT_EQ(f.footer("DESCRIZIONE"), QStringLiteral("3"));
    EXPECT_EQ(f.footer("VALORE"), QStringLiteral("1.425.000,50"));
    // No row has property 3. A count of nothing is 0, while a sum of nothing is an empty text.
    f.ds->SetRange({3}, {3});
    EXPECT_EQ(f.footer("DESCRIZIONE"), QStringLiteral("0"));
    EXPECT_EQ(f.footer("VALORE"), QString()) << "no value: no sum, not a zero";
    // Reading the footer leaves the cursor where it was.
    f.ds->CancelRange();
    f.ds->SetRecNo(3);
    f.footer("VALORE");
    EXPECT_EQ(f.ds->RecNo(), 3);
    EXPECT_EQ(f.ds->State(), dsBrowse);
}

TEST(GridFooter, ATotalKeptOutsideTheRowsIsShownAsItsColumnGivesIt)
{
    Footed f;
    double total = 1234.5;
    std::vector<GridColumn> columns = valuationColumns();
    // With the summary set to None, the text of column 0 comes from the function alone.
    columns[0].summary = GridSummary::None;
    // The model shows the returned text as it is, so it keeps the decimal point of
    // QString::number. The function is called again for each reading, which is how the later
    // change of total shows without setting the columns anew.
    columns[0].footerText = [&total] { return QString::number(total, 'f', 2); };
    f.model.setColumns(columns);
    EXPECT_EQ(f.model.footerText(0), QStringLiteral("1234.50"));
    total = 10;
    EXPECT_EQ(f.model.footerText(0), QStringLiteral("10.00"));

    // Without any footer the grid shows none.
    DataSetModel plain;
    plain.setColumns({gridColumn("Descrizione", "DESCRIZIONE")});
    plain.setDataSet(f.ds.get());
    EXPECT_FALSE(plain.hasFooter());
}

TEST(GridFooter, TheFooterSitsUnderTheRowsAlignedWithTheColumns)
{
    auto ds = makeValuationTable();
    DataGrid grid;
    grid.setColumns(valuationColumns());
    grid.setDataSet(ds.get());
    grid.resize(300, 200);
    grid.show();
    // Showing and laying out the grid goes through the event loop, so positions are read only
    // after the events have run.
    QApplication::processEvents();
    GridFooter *footer = grid.footer();
    ASSERT_TRUE(footer->isVisible());
    const QRect viewport = grid.viewport()->geometry();
    // QRect::bottom is the last row of pixels inside the rectangle, so the next widget starts one
    // below it.
    EXPECT_EQ(footer->geometry().top(), viewport.bottom() + 1);
    EXPECT_EQ(footer->width(), viewport.width());
    EXPECT_GE(footer->height(), footer->fontMetrics().height());
    // Above the horizontal scroll bar, whose columns it follows.
    ASSERT_TRUE(grid.horizontalScrollBar()->isVisible());
    // The scroll bar sits in a container of its own inside the scroll area, so its y must be
    // mapped to the grid before it can be compared with the footer's.
    const auto topOfScrollBar = [](DataGrid &g) {
        return g.horizontalScrollBar()->mapTo(&g, QPoint(0, 0)).y();
    };
    EXPECT_EQ(footer->geometry().bottom() + 1, topOfScrollBar(grid));
    for (int column : {0, 1, 2})
        EXPECT_EQ(footer->cellRect(column).left(), grid.columnViewportPosition(column));
    // At the far right column 0 has left the viewport and gets an empty rectangle, while column 3
    // must still start where the grid draws it.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(footer->cellRect(0).isEmpty()) << "scrolled out of sight";
    EXPECT_EQ(footer->cellRect(3).left(), grid.columnViewportPosition(3));

    // A grid without footers gives the rows all the room.
    DataGrid plain;
    // No columns are declared here, so no summary exists. The viewport then reaches down to the
    // scroll bar, with no strip kept for a footer.
    plain.setDataSet(ds.get());
    plain.resize(300, 200);
    plain.show();
    QApplication::processEvents();
    EXPECT_FALSE(plain.footer()->isVisible());
    ASSERT_TRUE(plain.horizontalScrollBar()->isVisible());
    EXPECT_EQ(plain.viewport()->geometry().bottom() + 1, topOfScrollBar(plain));
}

TEST(GridColumns, AHiddenColumnStaysInTheModelAndOutOfTheGrid)
{
    auto ds = makeValuationTable();
    std::vector<GridColumn> columns = valuationColumns();
    // Hiding leaves the positions of the other columns unchanged, and the hidden column still
    // computes its footer.
    columns[1].visible = false; // SUPERFICIE
    DataGrid grid;
    grid.setColumns(columns);
    grid.setDataSet(ds.get());
    DataSetModel *model = grid.dataModel();
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(model->columnVisible(1));
    EXPECT_EQ(model->footerText(1), QStringLiteral("1.324,75"));

    // The spy starts after the setup and counts only the calls below: three calls, two of them
    // real changes.
    QSignalSpy changed(model, &DataSetModel::columnVisibilityChanged);
    model->setColumnVisible(1, true);
    model->setColumnVisible(3, false);
    model->setColumnVisible(3, false); // no change, no signal
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnHidden(3));

    // The states last when the grid shows the dataset again.
    grid.setDataSet(nullptr);
    grid.setDataSet(ds.get());
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_TRUE(model->columnVisible(1));

    // The cell cursor passes over the hidden column.
    grid.show();
    // Column 3 is hidden, so one step right from column 2 has to land on 4.
    grid.setCurrentIndex(model->index(0, 2));
    grid.setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the current cell can be read at once.
    QApplication::sendEvent(&grid, &right);
    EXPECT_EQ(grid.currentIndex().column(), 4);
}
