/*
 * Builds the list table used by several dataset tests, fills it row by row and reads a column back
 * as text for comparison. Rows go in through Append and Post, so they pass through the change log
 * and the auto-increment counter like a program's own.
 */
#include "dataset_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

std::unique_ptr<TClientDataSet> makeListTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->Name = QStringLiteral("LISTA");
    ds->FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    ds->FieldDefs.Add(QStringLiteral("PADRE"), ftInteger);
    ds->FieldDefs.Add(QStringLiteral("ORDINE"), ftInteger);
    ds->FieldDefs.Add(QStringLiteral("NOME"), ftWideString, 40);
    ds->FieldDefs.Add(QStringLiteral("TIPO"), ftInteger);
    ds->CreateDataSet();
    return ds;
}

void appendListRow(TClientDataSet &ds, int padre, int ordine, const QString &nome, int tipo)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("PADRE"))->SetAsInteger(padre);
    ds.FieldByName(QStringLiteral("ORDINE"))->SetAsInteger(ordine);
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    ds.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(tipo);
    ds.Post();
}

QStringList columnOf(TClientDataSet &ds, const QString &field)
{
    QStringList out;
    // The walk ends past the last row, so the bookmark is what keeps the caller's position. It is
    // checked before use, as there may be no row to return to.
    const TBookmark mark = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(field)->AsString();
    if (ds.BookmarkValid(mark))
        ds.GotoBookmark(mark);
    ds.EnableControls();
    return out;
}

QString tempPath(const QString &name)
{
    // One directory serves the whole run and is deleted at exit; equal names give the same file.
    static QTemporaryDir dir;
    return QDir(dir.path()).filePath(name);
}

GridColumn gridColumn(const QString &caption, const QString &field, int width)
{
    GridColumn column;
    column.caption = caption;
    column.fieldName = field;
    column.width = width;
    return column;
}
