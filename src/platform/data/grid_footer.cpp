/*
 * Paints a band of footer texts aligned with the columns of a table view. The constructor ties
 * changes of the model, the header and the horizontal scroll to a repaint; paintEvent then asks
 * cellRect for each column's place and the model for its text. No geometry or text is stored, so
 * each painting reads the current state.
 */
#include "platform/data/grid_footer.h"

#include "platform/data/dataset_model.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace
{

constexpr int kPadding = 4;

} // namespace

GridFooter::GridFooter(QTableView *view, DataSetModel *model)
    : QWidget(view), fView(view), fModel(model)
{
    setAutoFillBackground(false);
    const auto repaint = [this] { update(); };
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &DataSetModel::columnVisibilityChanged, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    return {fView->viewport()->width(), fontMetrics().height() + 2 * kPadding};
}

QRect GridFooter::cellRect(int column) const
{
    if (fView->isColumnHidden(column))
        return {};
    // Viewport positions already include the horizontal scroll: a column at 100 scrolled by 30
    // gives 70.
    const int x = fView->columnViewportPosition(column);
    const QRect cell(x, 0, fView->columnWidth(column), height());
    return cell.intersects(rect()) ? cell : QRect();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().mid().color());
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().buttonText().color());
    for (int column = 0; column < fModel->columnCount(); ++column) {
        const QRect cell = cellRect(column);
        if (cell.isEmpty())
            continue;
        const QString text = fModel->footerText(column);
        if (text.isEmpty())
            continue;
        const QRect inner = cell.adjusted(kPadding, 1, -kPadding, 0);
        // Takes over the cells' horizontal alignment, so a total stands under its numbers; the
        // vertical part is always centred.
        const Qt::Alignment horizontal =
            gridColumnAlignment(fModel->columnAt(column), *fModel->fieldAt(column)) &
            Qt::AlignHorizontal_Mask;
        // A text too wide is cut on the left, which keeps the last digits in line with the column.
        painter.drawText(inner, int(horizontal | Qt::AlignVCenter),
                         fontMetrics().elidedText(text, Qt::ElideLeft, inner.width()));
    }
}
