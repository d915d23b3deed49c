/*
 * Holds an editable combo box whose list is rebuilt from a dataset column by setLookupTable, while
 * the text in its edit line survives the rebuild.
 */
#include "practice/fields/combo_ricerca.h"

#include "platform/data/dataset.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent)
{
    // Must come first: a combo box that is not editable has no completer to configure.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
}

void LookupComboBox::setLookupTable(TDataSet &table, const QString &fieldName)
{
    fLookupField = fieldName;
    const QString typed = currentText();
    QStringList names;
    if (table.Active()) {
        const TField *field = table.FieldByName(fieldName);
        const int rows = table.RecordCount();
        names.reserve(rows);
        for (int row = 0; row < rows; ++row)
            table.withRecordAt(row, [&] { names << field->AsString(); });
    }
    // Rebuilding the list changes the current text, which listeners would otherwise take for an
    // entry.
    const QSignalBlocker blocker(this);
    clear();
    addItems(names);
    setEditText(typed);
}
