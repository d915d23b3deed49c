#include "platform/data/field_binder.h"

#include "platform/data/field_types.h"

#include "base/database_error.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QMetaMethod>

namespace
{

// Multi-line text editors carry their value as plain text, which tells of
// changes through textChanged(); other editors through their user property.
QMetaProperty editorProperty(QWidget *editor)
{
    const QMetaObject *meta = editor->metaObject();
    const int plain = meta->indexOfProperty("plainText");
    return plain >= 0 ? meta->property(plain) : meta->userProperty();
}

QMetaMethod changeSignal(QWidget *editor, const QMetaProperty &property)
{
    if (property.hasNotifySignal())
        return property.notifySignal();
    const int at = editor->metaObject()->indexOfSignal("textChanged()");
    return at >= 0 ? editor->metaObject()->method(at) : QMetaMethod();
}

// QLineEdit's own limit, given back when a line is bound to another field.
constexpr int kLunghezzaLineaQt = 32767;

} // namespace

FieldBinder::FieldBinder(QWidget *editor, TField *field, QObject *parent)
    : QObject(parent), fEditor(editor)
{
    fProperty = editorProperty(editor);
    const QMetaMethod signal = changeSignal(editor, fProperty);
    if (signal.isValid())
        connect(editor, signal, this,
                metaObject()->method(metaObject()->indexOfSlot("editorChanged()")));
    bind(field);
}

FieldBinder::~FieldBinder()
{
    if (fDataSet)
        fDataSet->removeObserver(this);
}

void FieldBinder::bind(TField *field)
{
    if (fDataSet)
        fDataSet->removeObserver(this);
    fField = field;
    fDataSet = field ? field->DataSet() : nullptr;
    if (fDataSet)
        fDataSet->addObserver(this);
    // A line never takes more characters than its field keeps, so nothing
    // typed is cut off silently when the row is posted.
    QLineEdit *line = qobject_cast<QLineEdit *>(fEditor);
    if (auto *combo = qobject_cast<QComboBox *>(fEditor))
        line = combo->lineEdit();
    const bool lunghezzaFissa = field && isTextType(field->DataType()) &&
                                field->DataType() != ftMemo && field->DataType() != ftWideMemo;
    if (line)
        line->setMaxLength(lunghezzaFissa && field->Size() > 0 ? field->Size()
                                                               : kLunghezzaLineaQt);
    // A plain text of several lines has no limit of its own: the binder
    // keeps it to the field's size.
    fLunghezzaMassima = !line && lunghezzaFissa ? field->Size() : 0;
    refresh();
}

void FieldBinder::refresh()
{
    if (!fEditor || !fProperty.isValid())
        return;
    fUpdating = true;
    const bool active = fField && fDataSet->Active();
    QVariant value;
    switch (fProperty.typeId()) {
    case QMetaType::Bool:
        value = active && fField->AsBoolean();
        break;
    case QMetaType::QDate:
        value = active && !fField->IsNull() ? fField->AsDate() : QDate();
        break;
    case QMetaType::QDateTime:
        value = active ? fField->AsDateTime() : QDateTime();
        break;
    case QMetaType::Int:
        value = active ? fField->AsInteger() : 0;
        break;
    case QMetaType::Double:
        value = active ? fField->AsFloat() : 0.0;
        break;
    default:
        // A long text is edited as it is stored, not as a list shows it.
        value = active ? (fField->IsBlob() ? fField->AsString() : fField->Text()) : QString();
        break;
    }
    fProperty.write(fEditor, value);
    if (fEditor->metaObject()->indexOfProperty("readOnly") >= 0)
        fEditor->setProperty("readOnly", !active || fField->ReadOnly);
    fUpdating = false;
}

void FieldBinder::editorChanged()
{
    if (fUpdating || !fField || !fEditor || !fDataSet->Active())
        return;
    QVariant value = fProperty.read(fEditor);
    if (fLunghezzaMassima > 0 && value.toString().size() > fLunghezzaMassima) {
        // What would be cut off on the next load stays out of the field: the
        // editor keeps what fits and says why.
        value = value.toString().left(fLunghezzaMassima);
        fUpdating = true;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(fEditor)) {
            memo->setPlainText(value.toString());
            memo->moveCursor(QTextCursor::End);
        }
        fUpdating = false;
        emit editRefused(QStringLiteral("Il campo accetta al massimo %1 caratteri: il testo "
                                        "oltre questa lunghezza non è stato inserito.")
                             .arg(fLunghezzaMassima));
    }
    // What the user types must not come back into the editor while typing.
    fUpdating = true;
    try {
        if (fDataSet->State() != dsEdit && fDataSet->State() != dsInsert)
            fDataSet->Edit();
        if (value.typeId() == QMetaType::QString)
            fField->SetAsString(value.toString());
        else if (value.typeId() == QMetaType::QDate && !value.toDate().isValid())
            fField->Clear(); // an editor that can be empty empties the field
        else
            fField->SetAsVariant(value);
    } catch (const EDatabaseError &e) {
        fUpdating = false;
        refresh();
        emit editRefused(QString::fromUtf8(e.what()));
    }
    fUpdating = false;
}

void FieldBinder::dataSetEvent(DataEvent event, TField *field)
{
    switch (event) {
    case DataEvent::Destroying:
        fDataSet->removeObserver(this);
        fDataSet = nullptr;
        fField = nullptr;
        refresh();
        break;
    case DataEvent::RecordChanged:
        if (!fUpdating && (field == fField || !field))
            refresh();
        break;
    default:
        if (!fUpdating)
            refresh();
        break;
    }
}
