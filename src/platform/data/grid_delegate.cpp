/*
 * Creates, fills and reads back the editors of grid cells, and handles check boxes without an
 * editor. An edit passes through createEditor, setEditorData and setModelData; the last two
 * recognise the editor by its widget class, so the three must agree on how an empty value is
 * represented. Check cells take another path: paint draws the box where checkRect puts it, and
 * editorEvent toggles it through the model's setData. The declared column is reached only when the
 * index belongs directly to a DataSetModel.
 */
#include "platform/data/grid_delegate.h"

#include "platform/data/dataset_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace
{

// Null when the index belongs to another kind of model, a proxy included; callers then fall back
// to the plain behaviour.
const DataSetModel *modelOf(const QModelIndex &index)
{
    return qobject_cast<const DataSetModel *>(index.model());
}

GridEditor editorOf(const QModelIndex &index)
{
    const DataSetModel *model = modelOf(index);
    return model ? model->columnAt(index.column()).editor : GridEditor::Text;
}

// The result also decides how setModelData stores the number: with 0 decimals it writes an
// integer, otherwise a double.
int decimalsOf(const TField &field)
{
    switch (valueClassOf(field.DataType())) {
    case ValueClass::Decimal:
        return field.Size();
    case ValueClass::Float:
        return 2;
    default:
        return 0;
    }
}

// A null date is the editor's minimum, shown as an empty text.
const QDate kNoDate(1899, 12, 30);

// The indicator's size comes from the widget's style and is centred in the cell. Painting and hit
// testing both use this rectangle, so a click counts exactly where the box is drawn.
QRect checkRect(const QStyleOptionViewItem &option)
{
    QStyleOptionButton button;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
}

} // namespace

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const DataSetModel *model = modelOf(index);
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const GridColumn &column = model->columnAt(index.column());
    const TField &field = *model->fieldAt(index.column());
    switch (column.editor) {
    case GridEditor::PickList: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(column.items);
        return combo;
    }
    case GridEditor::Number: {
        auto *number = new QDoubleSpinBox(parent);
        number->setButtonSymbols(QAbstractSpinBox::NoButtons);
        number->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        // Set before the limits and the value, because QDoubleSpinBox rounds them to the decimals
        // in force.
        number->setDecimals(decimalsOf(field));
        number->setMinimum(column.minimum);
        number->setMaximum(valueClassOf(field.DataType()) == ValueClass::Integer
                               ? double(std::numeric_limits<int>::max())
                               : 1e15);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return number;
    }
    case GridEditor::Date: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setMinimumDate(kNoDate);
        // Qt shows this text in place of the minimum date. It must be a space, as an empty special
        // text turns the feature off and 30/12/1899 would appear.
        date->setSpecialValueText(QStringLiteral(" "));
        return date;
    }
    case GridEditor::CheckBox:
        // No widget opens for a check box; editorEvent changes the value directly.
        return nullptr;
    case GridEditor::Text:
        break;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && isTextType(field.DataType()) && field.Size() > 0)
        line->setMaxLength(field.Size());
    // The capitals show while the letters are typed, not only once stored.
    if (line && column.upperCase)
        connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
            // setText puts the cursor at the end, so its position is kept and restored for typing
            // in the middle of a word. setText does not emit textEdited, so this handler does not
            // call itself.
            const int cursor = line->cursorPosition();
            line->setText(text.toUpper());
            line->setCursorPosition(cursor);
        });
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(value.toString()));
    else if (auto *number = qobject_cast<QDoubleSpinBox *>(editor))
        number->setValue(value.isValid() ? value.toDouble() : number->minimum());
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        date->setDate(value.toDate().isValid() ? value.toDate() : kNoDate);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText());
    } else if (auto *number = qobject_cast<QDoubleSpinBox *>(editor)) {
        // Without decimals the value is already whole, so the cast loses no fraction: 12.0 is
        // stored as the integer 12.
        if (number->decimals() == 0)
            model->setData(index, qlonglong(number->value()));
        else
            model->setData(index, number->value());
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // The reverse of setEditorData: kNoDate goes back as an invalid QVariant, so an untouched
        // empty date stays empty instead of becoming 30/12/1899.
        model->setData(index, date->date() == kNoDate ? QVariant() : QVariant(date->date()));
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The box is drawn for a declared CheckBox editor and also for a cell that merely has a check
    // state, as a Boolean field does without any declaration.
    if (editorOf(index) != GridEditor::CheckBox && !index.data(Qt::CheckStateRole).isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text, then the box in the middle.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The style would otherwise place its own indicator beside the text; without both it draws
    // just the background, selection and focus.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    QStyleOptionButton box;
    box.rect = checkRect(option);
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off);
    // A box that cannot be toggled looks disabled, by the same flag that editorEvent tests.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

// Returns true when the event is used up. For a check cell that means a double click or a toggle
// the model accepted; the base class handles cells without a check state.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.data(Qt::CheckStateRole).isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left button released inside the box toggles; a click elsewhere in the cell just
        // goes on to select it.
        toggle = mouse->button() == Qt::LeftButton &&
                 checkRect(option).contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // no editor opens over a check box
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Passes the opposite state under CheckStateRole, not EditRole, so the model must accept that
    // role. Its answer is returned, so a refused change is reported as not handled.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
