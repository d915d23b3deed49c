#pragma once
// Small tables shared by the dataset tests.

#include "base/database_error.h"
#include "platform/data/client_dataset.h"
#include "platform/data/grid_column.h"

#include <QString>
#include <QVariantList>

#include <initializer_list>
#include <memory>
#include <ostream>

// A table IDUNICO (auto-increment), PADRE, ORDINE, NOME (text 40), TIPO.
std::unique_ptr<TClientDataSet> makeListTable();
// Appends one row to a list table.
void appendListRow(TClientDataSet &ds, int padre, int ordine, const QString &nome, int tipo = 0);
// The values of one field over the visible rows, in order, as text.
QStringList columnOf(TClientDataSet &ds, const QString &field);
QString tempPath(const QString &name);
// A declared column of a grid.
GridColumn gridColumn(const QString &caption, const QString &field, int width = 0);
// Readable texts in the failures of comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
