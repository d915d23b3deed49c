#pragma once
// An editable combo box that offers the names of a reference table (the
// municipalities by COMUNE, the tax offices by CITTA): typing completes the
// name without regard to letter case. A FieldBinder can bind it to a field
// like any editor; the field then holds the name shown.

#include <QComboBox>

class TDataSet;

class LookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    // Offers the values of `fieldName` of every visible row of `table`, in
    // the table's order; the text typed so far stays.
    void setLookupTable(TDataSet &table, const QString &fieldName);
    QString lookupField() const { return fLookupField; }

private:
    QString fLookupField;
};
