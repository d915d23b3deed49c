/*
 * Feeds the completer of a line edit from one column of a dataset. The constructor gives the
 * completer an empty string list, and focusInEvent fills it through names() while it is still
 * empty.
 */
#include "practice/fields/casella_ricerca.h"

#include "platform/data/dataset.h"

#include <QCompleter>
#include <QStringListModel>

LookupLineEdit::LookupLineEdit(TDataSet &table, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), fTable(table), fFieldName(fieldName)
{
    auto *completer = new QCompleter(new QStringListModel(this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    setCompleter(completer);
}

QStringList LookupLineEdit::names() const
{
    QStringList result;
    // A closed table or an unknown field gives an empty list, so the next focus tries again.
    if (!fTable.Active())
        return result;
    const TField *field = fTable.FindField(fFieldName);
    if (!field)
        return result;
    const int rows = fTable.RecordCount();
    result.reserve(rows);
    for (int row = 0; row < rows; ++row)
        fTable.withRecordAt(row, [&] { result << field->AsString(); });
    return result;
}

void LookupLineEdit::focusInEvent(QFocusEvent *event)
{
    auto *model = static_cast<QStringListModel *>(completer()->model());
    // Once filled, the list is not read again.
    if (model->rowCount() == 0)
        model->setStringList(names());
    QLineEdit::focusInEvent(event);
}
