#pragma once
// A line editor for the name of a place that completes what is typed from a
// reference table (the municipalities by COMUNE, the registration offices by
// CITTA), without regard to letter case. The field macros treat it as the
// look-up box of that table: leaving it fills the province or the office
// code. The names are read from the table when the editor first takes the
// focus, so a window built before the tables are loaded still completes.

#include <QLineEdit>

class TDataSet;

class LookupLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    LookupLineEdit(TDataSet &table, const QString &fieldName, QWidget *parent = nullptr);
    // The names offered, read again from the table.
    QStringList names() const;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    TDataSet &fTable;
    QString fFieldName;
};
