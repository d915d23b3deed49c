/*
 * Gives the controls of a form common keyboard, wheel and focus-out behaviour, and gives dataset
 * fields their Italian display texts. InstallaGestoriForm hangs one event filter on the form's
 * controls; the filter passes keys to GestisciTastoInvio, wheel turns to the function that suits
 * the view, and focus losses to EseguiMacroCampo. Handlers that return true consume the event, and
 * false lets the control treat it as usual. The text functions are independent of the filter:
 * ImpostaTestiCampi and ImpostaTestiImporti put them on the fields, which call them whenever a
 * text is needed.
 */
#include "practice/fields/gestori_form.h"

#include "common/formato_italiano.h"
#include "platform/data/dataset_model.h"
#include "platform/data/field_binder.h"
#include "practice/fields/macro_campo.h"
#include "practice/fields/routine_griglia.h"
#include "practice/window/barra_navigazione.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWheelEvent>

#include <cstdlib>

namespace
{

constexpr int kPassoRotella = 120;
// A dynamic property on the view, so that each view keeps its own unfinished turn.
constexpr const char *kRestoRotella = "_restoRotella";

bool testoMultiriga(const QWidget *w)
{
    return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// The next control of the form in tab order that takes the focus by Tab.
QWidget *prossimoControllo(QWidget *from)
{
    // The focus chain is a ring: coming back to `from` means that no other control qualifies. A
    // control with a focus proxy is passed over because it hands the focus on.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
            w->window() == from->window() && !w->focusProxy())
            return w;
    return nullptr;
}

QPushButton *pulsantePredefinito(const QWidget *sender)
{
    for (QPushButton *button : sender->window()->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

void cellaSuccessiva(QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // A table goes through its columns in the order they are shown, which
    // moved sections make different from the model's.
    const auto *table = qobject_cast<QTableView *>(view);
    const QHeaderView *header = table ? table->horizontalHeader() : nullptr;
    const auto logical = [header](int visual) {
        return header ? header->logicalIndex(visual) : visual;
    };
    const auto hidden = [table, &logical](int visual) {
        return table && table->isColumnHidden(logical(visual));
    };
    QModelIndex current = view->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    // Without a current cell the search starts at -1, so the first step lands on column 0.
    int visual = !current.isValid() ? -1
                 : header           ? header->visualIndex(current.column())
                                    : current.column();
    const QModelIndex parent = current.parent();
    const int columns = model->columnCount(parent);
    const int rows = model->rowCount(parent);
    // With columns shown in the order 2, 0, 1, Enter in column 0 goes to column 1 and from there
    // to column 2 of the next row. Each wrap raises `row`, so the loop ends even if all columns
    // are hidden. Past the last row the current cell stays.
    do {
        if (++visual >= columns) {
            visual = 0;
            ++row;
        }
    } while (row < rows && hidden(visual));
    if (row < rows)
        view->setCurrentIndex(model->index(row, logical(visual), parent));
}

bool editorDecimale(QWidget *w)
{
    // A spin box counts when no binder holds it. A line edit or combo box counts only when it is
    // bound to a decimal field.
    if (qobject_cast<QAbstractSpinBox *>(w) && !BinderDiEditor(w))
        return true;
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
        return false;
    const FieldBinder *binder = BinderDiEditor(w);
    if (!binder)
        return false;
    const TFieldType type = binder->field()->DataType();
    return type == ftBCD || type == ftFloat || type == ftCurrency;
}

// Accepts the view or its viewport, since the filter sits on both and wheel events arrive at the
// viewport.
QAbstractItemView *vistaDi(QObject *sender)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(sender))
        return view;
    if (auto *w = qobject_cast<QWidget *>(sender))
        if (auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
            view && view->viewport() == w)
            return view;
    return nullptr;
}

// Whole steps of 120 units in the angle turned so far; the rest waits.
int passiRotella(QAbstractItemView *view, int delta)
{
    // A rest of 80 and a turn of 80 make 160: one step, with 40 kept. Division towards zero gives
    // the same in the other direction, so -50 waits as -50.
    const int total = view->property(kRestoRotella).toInt() + delta;
    const int steps = total / kPassoRotella;
    view->setProperty(kRestoRotella, total - steps * kPassoRotella);
    return steps;
}

void rotellaGriglia(QObject *sender, int delta, bool &handled, bool dataBound)
{
    QAbstractItemView *view = vistaDi(sender);
    if (!qobject_cast<QTableView *>(view))
        return;
    // Set before the steps are counted, so that a partial turn does not scroll the grid either.
    handled = true;
    view->clearSelection();
    const int steps = passiRotella(view, delta);
    const auto *model = view->model();
    if (steps != 0 && model && model->rowCount() > 0) {
        const auto *dataModel = qobject_cast<const DataSetModel *>(model);
        TDataSet *dataSet = dataModel ? dataModel->dataSet() : nullptr;
        const QModelIndex current = view->currentIndex();
        int row = current.isValid() ? current.row() : 0;
        if (dataBound && dataSet && dataSet->Active()) {
            // A positive turn goes up, hence the minus sign. The row is read back from the
            // dataset, which may have stopped at its first or last record.
            dataSet->MoveBy(-steps);
            row = dataSet->RecNo() - 1;
        } else {
            row = std::clamp(row - steps, 0, model->rowCount() - 1);
        }
        if (row >= 0)
            view->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
    }
    SelezionaRigaCorrente(*view);
}

// The text of `units` (a value times 10^4) with `decimals` decimals, halves
// away from zero, and thousands points; what rounds to zero has no sign.
QString testoDecimale(qint64 units, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    const bool negative = units < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    quint64 divisor = 1;
    // With 2 decimals the divisor is 100: 12345678 units, that is 1234,5678, become 123457 and are
    // shown as "1.234,57".
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    magnitude = (magnitude + divisor / 2) / divisor;
    // Zeros in front guarantee a digit before the comma: 5 with 2 decimals becomes "005" and then
    // "0,05".
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    QString integer = digits.left(digits.size() - decimals);
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, SeparatoreMigliaia);
    QString text = integer;
    if (decimals > 0)
        text += SeparatoreDecimale + digits.right(decimals);
    return negative && magnitude != 0 ? QLatin1Char('-') + text : text;
}

// The single filter of a form. It is the form's child, so it goes with it, and its object name
// lets InstallaGestoriForm find it again.
class GestoriForm : public QObject
{
public:
    static constexpr const char *kNome = "_gestoriForm";

    explicit GestoriForm(QWidget *form) : QObject(form) { setObjectName(kNome); }

    void aggiungiSenzaTasti(const QList<const QWidget *> &senzaTasti) { fSenzaTasti += senzaTasti; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            // A key that a grid's cell editor leaves reaches the viewport:
            // it is the grid's, so that Enter goes on to the next cell.
            QWidget *sender = w;
            if (QAbstractItemView *view = vistaDi(w))
                sender = view;
            return !tieneTasti(sender) &&
                   GestisciTastoInvio(sender, *static_cast<QKeyEvent *>(event));
        }
        case QEvent::Wheel:
            return rotella(w, static_cast<QWheelEvent *>(event)->angleDelta().y());
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Opening a popup or switching to another window does not count as leaving the field,
            // and buttons run no macro.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !qobject_cast<QAbstractButton *>(w)) {
                // The macro may end in a message; the editor's own focus-out
                // handling runs first.
                QPointer<QWidget> editor(w);
                // The editor may be destroyed before the queued call runs; QPointer then gives
                // null instead of a dangling address.
                QMetaObject::invokeMethod(
                    this, [editor] { EseguiMacroCampo(editor); }, Qt::QueuedConnection);
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Looks through the parents too, so listing a panel leaves the keys of everything inside it
    // alone.
    bool tieneTasti(const QWidget *w) const
    {
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (fSenzaTasti.contains(p))
                return true;
        return false;
    }

    static bool rotella(QWidget *w, int delta)
    {
        bool handled = false;
        const QAbstractItemView *view = vistaDi(w);
        // On the navigation bar the wheel scrolls: a highlight moved by it
        // would stand for a page that is not shown.
        if (qobject_cast<const NavigationBar *>(view))
            return false;
        // Trees are tested before the model, so a tree over a dataset still moves by visible
        // nodes. A control that is no view ends in RotellaGriglia, which leaves `handled` false,
        // and keeps its own wheel behaviour.
        if (qobject_cast<const QTreeView *>(view))
            RotellaAlbero(w, delta, handled);
        else if (view && qobject_cast<const DataSetModel *>(view->model()))
            RotellaGrigliaDB(w, delta, handled);
        else
            RotellaGriglia(w, delta, handled);
        return handled;
    }

    // The pointers are compared but not followed.
    QList<const QWidget *> fSenzaTasti;
};

// The line edit of a combo box or spin box sees the keys that its owner
// passes on: only the owner gets the handlers.
bool parteInterna(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && (qobject_cast<const QComboBox *>(parent) ||
                      qobject_cast<const QAbstractSpinBox *>(parent));
}

} // namespace

bool GestisciTastoInvio(QWidget *sender, QKeyEvent &key)
{
    if (!sender)
        return false;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        // Enter starts a new line in a multi-line text and belongs to a button that has the focus.
        if (testoMultiriga(sender) || qobject_cast<QAbstractButton *>(sender))
            return false;
        // Comes before the default button, so Enter in a grid moves on instead of closing the
        // dialog.
        if (auto *view = qobject_cast<QAbstractItemView *>(sender)) {
            cellaSuccessiva(view);
            return true;
        }
        // A default button takes Enter before the control does.
        if (QPushButton *button = pulsantePredefinito(sender)) {
            button->click();
            return true;
        }
        QWidget *active = sender->window()->focusWidget();
        if (QWidget *next = prossimoControllo(active ? active : sender))
            next->setFocus(Qt::TabFocusReason);
        // Enter is consumed even when there is no other control to go to.
        return true;
    }
    if (key.text() == QLatin1String(".") && editorDecimale(sender)) {
        // The comma passes through the same filter, where its text is no longer a point, and so
        // reaches the editor.
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, key.modifiers(),
                        QString(SeparatoreDecimale));
        QCoreApplication::sendEvent(sender, &comma);
        return true;
    }
    return false;
}

void RotellaGrigliaDB(QObject *sender, int delta, bool &handled)
{
    rotellaGriglia(sender, delta, handled, true);
}

void RotellaGriglia(QObject *sender, int delta, bool &handled)
{
    rotellaGriglia(sender, delta, handled, false);
}

void RotellaAlbero(QObject *sender, int delta, bool &handled)
{
    auto *tree = qobject_cast<QTreeView *>(vistaDi(sender));
    if (!tree)
        return;
    handled = true;
    const int steps = passiRotella(tree, delta);
    QModelIndex index = tree->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i) {
        // Goes through the nodes as shown, into open branches and past closed ones, and stops at
        // either end.
        const QModelIndex next = steps > 0 ? tree->indexAbove(index) : tree->indexBelow(index);
        if (!next.isValid())
            break;
        index = next;
    }
    if (index.isValid() && index != tree->currentIndex())
        tree->setCurrentIndex(index);
    if (index.isValid())
        tree->scrollTo(index);
}

void TestoNumeroCampo(TField &field, QString &text, bool display)
{
    // The text for editing is the plain value; blanks for zero and thousands points are for
    // display.
    if (!display) {
        text = field.AsString();
        return;
    }
    if (field.IsNull()) {
        text.clear();
        return;
    }
    if (field.DataType() == ftBCD) {
        // Decimal fields are formatted from whole units, without a detour through floating point
        // that could shift a rounding.
        const qint64 units = field.AsDecimalUnits();
        text = units == 0 ? QString() : testoDecimale(units, field.Size());
        return;
    }
    const double value = field.AsFloat();
    text = value == 0 ? QString() : formatFloatItalian(value, field.Size(), true);
}

void TestoMemoSenzaRitorni(TField &field, QString &text)
{
    text = field.AsString();
    // The pairs go without a space in their place, and a lone line feed stays.
    text.remove(QStringLiteral("\r\n"));
}

void ImpostaTestiCampi(TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *field = dataSet.Fields(i);
        if (field->DataType() == ftBCD)
            field->OnGetText = TestoNumeroCampo;
        else if (field->DataType() == ftWideMemo)
            field->OnGetText = [](TField &f, QString &text, bool) {
                TestoMemoSenzaRitorni(f, text);
            };
    }
}

void ImpostaTestiImporti(TDataSet &dataSet)
{
    // Must run first: the loop below replaces its handler on the decimal fields and leaves the one
    // on the memos.
    ImpostaTestiCampi(dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (TField *field = dataSet.Fields(i); field->DataType() == ftBCD)
            field->OnGetText = [](TField &f, QString &text, bool display) {
                TestoNumeroCampo(f, text, display);
                // TestoNumeroCampo leaves both null and 0 blank; a blank that is not null is
                // therefore a zero and is shown as "0,00" with 2 decimals.
                if (display && text.isEmpty() && !f.IsNull())
                    text = testoDecimale(0, f.Size());
            };
}

// The cast relies on the object name being used by GestoriForm alone among the form's direct
// children. Installing the same filter twice on a control does not make it run twice, so repeated
// calls add no second reaction.
void InstallaGestoriForm(QWidget *form, const QList<const QWidget *> &senzaTasti)
{
    // A form installs once; running again covers the controls added since.
    auto *filter = static_cast<GestoriForm *>(
        form->findChild<QObject *>(GestoriForm::kNome, Qt::FindDirectChildrenOnly));
    if (!filter)
        filter = new GestoriForm(form);
    filter->aggiungiSenzaTasti(senzaTasti);
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (parteInterna(w))
            continue;
        // The viewport needs the filter as well, as wheel events and the keys left by cell editors
        // arrive there.
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            view->viewport()->installEventFilter(filter);
        w->installEventFilter(filter);
    }
}
