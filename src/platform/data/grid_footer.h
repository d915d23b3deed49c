#pragma once
// The footer band under a grid's rows: one cell under each shown column,
// with the column's footer text, following the columns' widths and the
// horizontal scroll.

#include <QWidget>

class DataSetModel;
class QTableView;

class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QTableView *view, DataSetModel *model);

    QSize sizeHint() const override;
    // The cell of `column` in the footer's coordinates; empty for a hidden
    // column or one scrolled out of sight.
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *fView;
    DataSetModel *fModel;
};
