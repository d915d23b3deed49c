#pragma once
// Ties an editor widget to a field: the editor shows the field of the
// current row, and what the user types goes into the field (the dataset is
// put into edit state on the first change). It can be bound to another field
// at any time. The editor's user property carries the value (text of a line
// edit, checked state of a check box, date of a date edit...).

#include "platform/data/dataset.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QWidget>

class FieldBinder : public QObject, private DataSetObserver
{
    Q_OBJECT
public:
    explicit FieldBinder(QWidget *editor, TField *field = nullptr, QObject *parent = nullptr);
    ~FieldBinder() override;

    void bind(TField *field);
    void bind(TDataSet *dataSet, const QString &fieldName)
    {
        bind(dataSet->FieldByName(fieldName));
    }
    void unbind() { bind(nullptr); }
    TField *field() const { return fField; }
    QWidget *editor() const { return fEditor; }
    // Shows the field's value again.
    void refresh();

signals:
    // The field refused what was typed; the editor shows the field again.
    void editRefused(const QString &message);

private slots:
    void editorChanged();

private:
    void dataSetEvent(DataEvent event, TField *field) override;

    QPointer<QWidget> fEditor;
    QMetaProperty fProperty;
    TField *fField = nullptr;
    TDataSet *fDataSet = nullptr;
    bool fUpdating = false;
    int fLunghezzaMassima = 0; // characters a plain text may hold; 0 any
};
