/*
 * Puts modal Qt dialogs around the share editing logic. Each form owns a logica object that holds
 * the data and makes the checks; the widgets only show its rows or values and pass on what the
 * user enters, and OK closes the form only when logica accepts. The Esegui functions fill logica
 * before exec(), since the two shares editors load their rows when first shown, and read the
 * results from it afterwards. Two dialogs edit through a grid bound to a dataset, one through a
 * tree kept in step with the dataset by bookmarks, and one through plain number editors.
 */
#include "practice/shares/finestre_quote.h"

#include "platform/data/dataset_model.h"
#include "practice/fields/gestori_form.h"
#include "practice/shares/quote.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace
{

// Both the combo items and the index lookups come from this list, so a position found here is also
// the position in the combo. The empty first item stands for no right and is where an unknown text
// ends up.
const QStringList &dirittiStandard()
{
    static const QStringList list{QString(), DirittoPienaProprieta, DirittoNudaProprieta,
                                  DirittoUsufrutto};
    return list;
}

QSpinBox *numero(int minimo, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    // The upper limit has to be set: a QSpinBox stops at 99 by default and would cut larger
    // dividends and divisors down to that.
    spin->setRange(minimo, INT_MAX);
    return spin;
}

// The in-place editors of the shares grids: the right as a list limited to
// its items, posted when chosen; dividend and divisor as numbers with their
// minimum and no spin buttons.
class QuotaDelegate : public QStyledItemDelegate
{
public:
    QuotaDelegate(DataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), fModel(model)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QString name = campo(index);
        if (name == QLatin1String("DIRITTO")) {
            auto *combo = new QComboBox(parent);
            combo->addItems(dirittiStandard());
            // activated comes only from a choice by the user, not from setCurrentIndex, so filling
            // the editor in setEditorData doesn't commit and close it at once. The cast is needed
            // because createEditor is const while the two signals are not.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                auto *self = const_cast<QuotaDelegate *>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        if (name == QLatin1String("DIVENDO") || name == QLatin1String("DIVORE")) {
            // The divisor starts at 1, so a zero divisor can't be entered in the grid; the
            // dividend may be 0.
            QSpinBox *spin = numero(name == QLatin1String("DIVORE") ? 1 : 0, parent);
            spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
            return spin;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        // A right that isn't in the list gives index -1, raised to 0, the empty item. For numbers
        // an empty text converts to 0, which the spin box lifts to 1 for a divisor.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(std::max(0, int(dirittiStandard().indexOf(text))));
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(text.toInt());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            model->setData(index, spin->value());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QString campo(const QModelIndex &index) const
    {
        // A column without a field gives an empty name, which matches none of the special cases
        // and so leads to the standard editor.
        TField *field = fModel->fieldAt(index.column());
        return field ? field->FieldName() : QString();
    }
    DataSetModel *fModel;
};

// Shows the fields of a dataset in the given order with their captions;
// every other field is hidden. Read-only fields are drawn in grey.
void mostraColonne(TDataSet &dataSet, const QList<std::pair<const char *, QString>> &colonne)
{
    // All fields are hidden first, so a field added to the dataset later stays out of the grid
    // until it is listed. Both forms do this before the model receives the dataset.
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        dataSet.Fields(i)->Visible = false;
    for (const auto &[name, caption] : colonne) {
        TField *field = dataSet.FieldByName(QLatin1String(name));
        field->Visible = true;
        field->DisplayLabel = caption;
    }
}

// Expects a model that already has its dataset with the visible fields chosen, because the column
// positions are looked up in it here.
void preparaGriglia(QTableView *grid, DataSetModel *model,
                    const QList<std::pair<const char *, QString>> &colonne)
{
    // Must come before the connection to selectionModel() below: setModel gives the view a new
    // selection model, and a handler on an earlier one would never hear of the current cell.
    grid->setModel(model);
    grid->setItemDelegate(new QuotaDelegate(model, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionsClickable(false);
    // The model lists visible fields in dataset order; show them as declared.
    for (int visual = 0; visual < colonne.size(); ++visual) {
        // Columns are placed from left to right, so those already placed don't move again. With
        // dataset order B, C, A and declared order A, B, C, the first pass moves A from 2 to 0,
        // giving A, B, C, and the other two find their column already in place.
        const int logical = model->columnOf(QLatin1String(colonne[visual].first));
        const int from = grid->horizontalHeader()->visualIndex(logical);
        grid->horizontalHeader()->moveSection(from, visual);
    }
    // Read-only cells take no focus: the cursor goes on to the next cell.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [grid, model](const QModelIndex &current) {
                         // Looks to the right in visual order, not model order, since the columns
                         // may have been moved. If no writable cell follows, the cursor stays
                         // where it is. Setting the new index runs this handler again, but the
                         // target is writable, so that call returns at once.
                         TField *field = model->fieldAt(current.column());
                         if (!field || !field->ReadOnly)
                             return;
                         QHeaderView *header = grid->horizontalHeader();
                         for (int v = header->visualIndex(current.column()) + 1;
                              v < header->count(); ++v) {
                             const int logical = header->logicalIndex(v);
                             if (!model->fieldAt(logical)->ReadOnly) {
                                 grid->setCurrentIndex(model->index(current.row(), logical));
                                 return;
                             }
                         }
                     });
    model->setRolePainter([](TDataSet &, TField &field, int role) -> QVariant {
        if (role == Qt::BackgroundRole && field.ReadOnly)
            return QColor(0xF0, 0xF0, 0xF0);
        return {};
    });
}

// Only Cancel is connected here. OK is left to each form, which must ask its logica before
// closing.
QDialogButtonBox *pulsanti(QDialog *form, QPushButton *&ok, QPushButton *&annulla)
{
    QDialogButtonBox *box = PulsantiOkAnnulla(form, ok, annulla);
    QObject::connect(annulla, &QPushButton::clicked, form, &QDialog::reject);
    return box;
}

// Both shares editors: the texts go in and come back as the editor leaves them.
template <class TForm>
bool eseguiEditorQuote(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                       const QString &cDiritto)
{
    // The fields of logica are set before exec(), because showing the form runs FormShow. Both
    // texts are copied back after Cancel too, so the caller has to go by the result: true needs
    // both an accepted check and a dialog closed with OK.
    TForm form;
    form.logica.ClientDataSetSOGGETTI = &soggetti;
    form.logica.cQuote = cQuote;
    form.logica.cQuoteTesto = cQuoteTesto;
    form.logica.cDiritto = cDiritto;
    form.exec();
    cQuote = form.logica.cQuote;
    cQuoteTesto = form.logica.cQuoteTesto;
    return form.logica.lResult && form.result() == QDialog::Accepted;
}

} // namespace

// --- Modifica quote -------------------------------------------------------

TModificaQuoteForm::TModificaQuoteForm(QWidget *parent)
    : QDialog(parent), cxGridQUOTE(new QTableView(this)), fModel(new DataSetModel(nullptr, this))
{
    setWindowTitle(QStringLiteral("Modifica quote"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridQUOTE);
    layout->addWidget(pulsanti(this, cxButtonOK, cxButtonANNULLA));
    // A refused check leaves the dialog open with the rows as entered, so the user can correct
    // them.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        if (logica.cxButtonOKClick())
            accept();
    });
    resize(620, 360);
    InstallaGestoriForm(this);
}

void TModificaQuoteForm::showEvent(QShowEvent *event)
{
    // Loaded once: a window restored from the task bar is shown again.
    if (event->spontaneous() || fCaricato) {
        QDialog::showEvent(event);
        return;
    }
    // Set before loading, so another show of the same form can't load the rows again over the
    // user's edits.
    fCaricato = true;
    logica.FormShow();
    TClientDataSet &quote = logica.ClientDataSetQUOTE;
    QList<std::pair<const char *, QString>> colonne{{"SOGGETTO", QStringLiteral("Soggetto")}};
    // The right is a column only when logica asks for it: the grid then shows subject, right,
    // dividend and divisor, otherwise just the subject and the two numbers.
    if (logica.MostraDiritto())
        colonne.append({"DIRITTO", QStringLiteral("Diritto")});
    colonne.append(
        {{"DIVENDO", QStringLiteral("Dividendo")}, {"DIVORE", QStringLiteral("Divisore")}});
    mostraColonne(quote, colonne);
    quote.FieldByName(QStringLiteral("SOGGETTO"))->ReadOnly = true;
    // The model was built without a dataset and gets it here, after FormShow and the choice of
    // visible fields. It has to precede preparaGriglia and the stretch setting, which both ask the
    // model for column numbers.
    fModel->setDataSet(&quote);
    preparaGriglia(cxGridQUOTE, fModel, colonne);
    cxGridQUOTE->horizontalHeader()->setSectionResizeMode(
        fModel->columnOf(QStringLiteral("SOGGETTO")), QHeaderView::Stretch);
    QDialog::showEvent(event);
}

bool EseguiModificaQuote(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                         const QString &cDiritto)
{
    return eseguiEditorQuote<TModificaQuoteForm>(soggetti, cQuote, cQuoteTesto, cDiritto);
}

// --- Modifica quote of a division ------------------------------------------

TModificaQuoteDivisioneForm::TModificaQuoteDivisioneForm(QWidget *parent)
    : QDialog(parent), cxDBTreeListQUOTE(new QTreeWidget(this)),
      cxDBTextEditDIVENDO(numero(0, this)), cxDBTextEditDIVORE(numero(1, this)),
      cxDBComboBoxDIRITTO(new QComboBox(this)),
      cxButtonADD(new QPushButton(QStringLiteral("Appendi"), this)),
      cxButtonDEL(new QPushButton(QStringLiteral("Elimina"), this))
{
    setWindowTitle(QStringLiteral("Modifica quote"));
    cxDBTreeListQUOTE->setHeaderHidden(true);
    // With this policy the tree builds its context menu from the actions added to it, so Appendi
    // and Elimina need no menu code of their own.
    cxDBTreeListQUOTE->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *appendi = new QAction(QStringLiteral("Appendi"), cxDBTreeListQUOTE);
    auto *elimina = new QAction(QStringLiteral("Elimina"), cxDBTreeListQUOTE);
    cxDBTreeListQUOTE->addActions({appendi, elimina});
    for (QSpinBox *spin : {cxDBTextEditDIVENDO, cxDBTextEditDIVORE})
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cxDBComboBoxDIRITTO->addItems(dirittiStandard());

    auto *dettaglio = new QHBoxLayout;
    dettaglio->addWidget(new QLabel(QStringLiteral("Quota:"), this));
    dettaglio->addWidget(cxDBTextEditDIVENDO);
    dettaglio->addWidget(new QLabel(QStringLiteral("/"), this));
    dettaglio->addWidget(cxDBTextEditDIVORE);
    dettaglio->addSpacing(12);
    dettaglio->addWidget(new QLabel(QStringLiteral("Diritto:"), this));
    dettaglio->addWidget(cxDBComboBoxDIRITTO, 1);
    auto *righe = new QHBoxLayout;
    righe->addWidget(cxButtonADD);
    righe->addWidget(cxButtonDEL);
    righe->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxDBTreeListQUOTE);
    layout->addLayout(dettaglio);
    layout->addLayout(righe);
    layout->addWidget(pulsanti(this, cxButtonOK, cxButtonANNULLA));

    // Makes a slot out of a method of logica: it runs the method and then rebuilds the tree.
    // Buttons and menu actions share it, so no path can change the rows and leave old items on
    // screen. The returned lambda holds its own copy of the method pointer and doesn't depend on
    // this local one.
    const auto dopo = [this](void (ModificaQuoteDivisione::*azione)()) {
        return [this, azione] {
            (logica.*azione)();
            riempiAlbero();
        };
    };
    connect(cxButtonADD, &QPushButton::clicked, this, dopo(&ModificaQuoteDivisione::Appendi));
    connect(appendi, &QAction::triggered, this, dopo(&ModificaQuoteDivisione::Appendi));
    connect(cxButtonDEL, &QPushButton::clicked, this, dopo(&ModificaQuoteDivisione::Elimina));
    connect(elimina, &QAction::triggered, this, dopo(&ModificaQuoteDivisione::Elimina));
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        // The tree is rebuilt after a refusal as well, so it shows the rows and the current row as
        // the check leaves them.
        const bool accepted = logica.cxButtonOKClick();
        riempiAlbero();
        if (accepted)
            accept();
    });
    connect(cxDBTreeListQUOTE, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { rigaCorrente(item); });
    // These signals also fire when rigaCorrente fills the editors from code; scriviDettaglio tells
    // the two apart by fAggiornando.
    connect(cxDBTextEditDIVENDO, &QSpinBox::valueChanged, this, [this] { scriviDettaglio(); });
    connect(cxDBTextEditDIVORE, &QSpinBox::valueChanged, this, [this] { scriviDettaglio(); });
    connect(cxDBComboBoxDIRITTO, &QComboBox::currentIndexChanged, this,
            [this] { scriviDettaglio(); });
    resize(560, 420);
    InstallaGestoriForm(this);
}

void TModificaQuoteDivisioneForm::showEvent(QShowEvent *event)
{
    if (event->spontaneous() || fCaricato) {
        QDialog::showEvent(event);
        return;
    }
    // The same load-once rule as in the grid form; the tree is filled after FormShow because it is
    // built from the rows of logica.
    fCaricato = true;
    logica.FormShow();
    riempiAlbero();
    QDialog::showEvent(event);
}

namespace
{

// Text of the dataset's current row, not of a given item, so the cursor must be on the right
// record. A row without a parent shows its subject; a row below one with dividend 1 and divisor 2
// shows "1/2 di " followed by its right.
QString testoRiga(TDataSet &quote)
{
    if (quote.FieldByName(QStringLiteral("PADRE"))->AsInteger() <= 0)
        return quote.FieldByName(QStringLiteral("SOGGETTO"))->AsString();
    return QStringLiteral("%1/%2 di ")
               .arg(quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger())
               .arg(quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger()) +
           quote.FieldByName(QStringLiteral("DIRITTO"))->AsString();
}

} // namespace

// Rebuilds the two-level tree from the dataset and then selects the row that was current before.
// It deletes the existing items, so item pointers taken earlier are no longer valid after a call.
void TModificaQuoteDivisioneForm::riempiAlbero()
{
    TClientDataSet &quote = logica.ClientDataSetQUOTE;
    // While this is set, rigaCorrente returns at once. Otherwise item changes during clearing and
    // filling would move the dataset cursor in the middle of the loop.
    fAggiornando = true;
    cxDBTreeListQUOTE->clear();
    const TBookmark corrente = quote.IsEmpty() ? TBookmark() : quote.GetBookmark();
    std::map<int, QTreeWidgetItem *> nodi;
    QTreeWidgetItem *selezionato = nullptr;
    quote.DisableControls();
    for (quote.First(); !quote.Eof(); quote.Next()) {
        // Zero or less marks a top row, stored in nodi under its IDUNICO. A row with IDUNICO 5 and
        // PADRE 0 becomes a node, and a later row with PADRE 5 hangs below it. The parent must
        // therefore come before its children in the dataset; a row whose parent hasn't been met
        // gets no item.
        const int padre = quote.FieldByName(QStringLiteral("PADRE"))->AsInteger();
        QTreeWidgetItem *item = nullptr;
        if (padre <= 0) {
            item = new QTreeWidgetItem(cxDBTreeListQUOTE, {testoRiga(quote)});
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            nodi[quote.FieldByName(QStringLiteral("IDUNICO"))->AsInteger()] = item;
        } else if (auto it = nodi.find(padre); it != nodi.end()) {
            item = new QTreeWidgetItem(it->second, {testoRiga(quote)});
        } else {
            continue;
        }
        // The bookmark ties the item to its record: rigaCorrente reads it back to move the dataset
        // when the user selects the item.
        item->setData(0, Qt::UserRole, quote.GetBookmark());
        if (quote.GetBookmark() == corrente)
            selezionato = item;
    }
    // The loop has left the cursor at the end, so it goes back to the record the user was on. An
    // empty dataset gave an empty bookmark and there is nothing to restore.
    if (!corrente.isEmpty() && quote.BookmarkValid(corrente))
        quote.GotoBookmark(corrente);
    quote.EnableControls();
    cxDBTreeListQUOTE->expandAll();
    // Cleared before the selection, so that selecting an item moves the dataset again, for example
    // to the first top row when the earlier one has no item.
    fAggiornando = false;
    cxDBTreeListQUOTE->setCurrentItem(selezionato ? selezionato
                                                  : cxDBTreeListQUOTE->topLevelItem(0));
    // Called directly as well, because currentItemChanged doesn't fire when the current item stays
    // the same. In an empty tree the item is null, and this call disables the editors and the
    // delete button.
    rigaCorrente(cxDBTreeListQUOTE->currentItem());
}

// Follows the tree selection: moves the dataset to the item's record, then enables and fills the
// detail editors if that row is a line. On other rows they are disabled and keep the values they
// had.
void TModificaQuoteDivisioneForm::rigaCorrente(QTreeWidgetItem *item)
{
    if (fAggiornando)
        return;
    TClientDataSet &quote = logica.ClientDataSetQUOTE;
    if (item) {
        const TBookmark bookmark = item->data(0, Qt::UserRole).toByteArray();
        if (quote.BookmarkValid(bookmark))
            quote.GotoBookmark(bookmark);
    }
    // Asked after the cursor has moved, so the answer is for the selected row.
    const bool linea = item && logica.LineaSelezionata();
    // Each setValue below fires scriviDettaglio, which writes all three fields. Going from a 1/2
    // row to a 3/4 row without this flag, setting the dividend to 3 would store 3/2 in the new
    // record, and the divisor read next would be 2 instead of 4.
    fAggiornando = true;
    for (QWidget *w : std::initializer_list<QWidget *>{cxDBTextEditDIVENDO, cxDBTextEditDIVORE,
                                                       cxDBComboBoxDIRITTO})
        w->setEnabled(linea);
    cxButtonDEL->setEnabled(linea);
    if (linea) {
        cxDBTextEditDIVENDO->setValue(quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger());
        cxDBTextEditDIVORE->setValue(quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger());
        cxDBComboBoxDIRITTO->setCurrentIndex(
            std::max(0, int(dirittiStandard().indexOf(
                            quote.FieldByName(QStringLiteral("DIRITTO"))->AsString()))));
    }
    fAggiornando = false;
}

// Carries a change in the detail editors into the current record. It relies on the dataset cursor
// and the tree's current item being the same row, as rigaCorrente leaves them.
void TModificaQuoteDivisioneForm::scriviDettaglio()
{
    if (fAggiornando || !logica.LineaSelezionata())
        return;
    TClientDataSet &quote = logica.ClientDataSetQUOTE;
    // The three fields are written together whichever editor changed, and posted at once, so no
    // row stays in edit state between two changes.
    quote.Edit();
    quote.FieldByName(QStringLiteral("DIVENDO"))->SetAsInteger(cxDBTextEditDIVENDO->value());
    quote.FieldByName(QStringLiteral("DIVORE"))->SetAsInteger(cxDBTextEditDIVORE->value());
    quote.FieldByName(QStringLiteral("DIRITTO"))->SetAsString(cxDBComboBoxDIRITTO->currentText());
    quote.Post();
    // Just the text of this item is renewed. A rebuild isn't needed, as no row has been added,
    // removed or moved.
    if (QTreeWidgetItem *item = cxDBTreeListQUOTE->currentItem())
        item->setText(0, testoRiga(quote));
}

bool EseguiModificaQuoteDivisione(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                                  const QString &cDiritto)
{
    return eseguiEditorQuote<TModificaQuoteDivisioneForm>(soggetti, cQuote, cQuoteTesto,
                                                          cDiritto);
}

// --- Calcola percentuale ---------------------------------------------------

TCalcolaQuotaForm::TCalcolaQuotaForm(QWidget *parent)
    : QDialog(parent), cxSpinEditDIVENDO(numero(0, this)), cxSpinEditDIVORE(numero(1, this)),
      cxTextEditPERCENTUALE(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Calcola percentuale"));
    cxTextEditPERCENTUALE->setReadOnly(true);
    cxTextEditPERCENTUALE->setAlignment(Qt::AlignRight);
    auto *frazione = new QHBoxLayout;
    frazione->addWidget(cxSpinEditDIVENDO);
    frazione->addWidget(new QLabel(QStringLiteral("/"), this));
    frazione->addWidget(cxSpinEditDIVORE);
    frazione->addSpacing(12);
    frazione->addWidget(cxTextEditPERCENTUALE);
    frazione->addWidget(new QLabel(QStringLiteral("%"), this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Inserire la quota della nuova porzione sotto forma di frazione"), this));
    layout->addLayout(frazione);
    layout->addWidget(pulsanti(this, cxButtonOK, cxButtonANNULLA));

    // Copies both numbers into logica on each change, so the percentage and the check on OK use
    // what is on screen. No first call is needed: the editors start at their minimums, 0 and 1,
    // which are also the starting values in logica, and a share of 0 shows an empty percentage.
    const auto aggiorna = [this] {
        logica.nNuovoDivendo = cxSpinEditDIVENDO->value();
        logica.nNuovoDivore = cxSpinEditDIVORE->value();
        cxTextEditPERCENTUALE->setText(logica.Percentuale());
    };
    connect(cxSpinEditDIVENDO, &QSpinBox::valueChanged, this, aggiorna);
    connect(cxSpinEditDIVORE, &QSpinBox::valueChanged, this, aggiorna);
    // After a refusal the focus goes to the dividend, ready for another number.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        if (logica.cxButtonOKClick())
            accept();
        else
            cxSpinEditDIVENDO->setFocus();
    });
    InstallaGestoriForm(this);
}

bool EseguiCalcolaQuota(int &nDivendo, int &nDivore)
{
    // The share passed in goes to logica but not into the editors, which start at 0/1. Both
    // variables are overwritten even on Cancel: closing the dialog without typing returns 0/1 and
    // false, so a caller that still needs the old share must keep a copy.
    TCalcolaQuotaForm form;
    form.logica.nDivendo = nDivendo;
    form.logica.nDivore = nDivore;
    form.exec();
    nDivendo = form.logica.nNuovoDivendo;
    nDivore = form.logica.nNuovoDivore;
    return form.logica.lResult && form.result() == QDialog::Accepted;
}

// --- Divisione in quote ----------------------------------------------------

TDividiQuotaForm::TDividiQuotaForm(QWidget *parent)
    : QDialog(parent), cxGridQUOTEDIVISIONE(new QTableView(this)),
      cxButtonADD(new QPushButton(QStringLiteral("Appendi"), this)),
      cxButtonDEL(new QPushButton(QStringLiteral("Elimina"), this))
{
    setWindowTitle(QStringLiteral("Divisione in quote"));
    const QList<std::pair<const char *, QString>> colonne{
        {"DESCRIZIONE", QStringLiteral("Descrizione")},
        {"DIVENDO", QStringLiteral("Dividendo")},
        {"DIVORE", QStringLiteral("Divisore")}};
    // The constructor of logica has already created this dataset with its first row, so the grid
    // can be set up here instead of when the form is shown.
    TClientDataSet &quote = logica.ClientDataSetQUOTEDIVISIONE;
    mostraColonne(quote, colonne);
    auto *model = new DataSetModel(&quote, this);
    // Only the dialog numbers the descriptions.
    quote.FieldByName(QStringLiteral("DESCRIZIONE"))->ReadOnly = true;
    preparaGriglia(cxGridQUOTEDIVISIONE, model, colonne);
    // Section 0 is the description, since the header counts columns in dataset order and that
    // field was defined first.
    cxGridQUOTEDIVISIONE->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridQUOTEDIVISIONE->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *appendi = new QAction(QStringLiteral("Appendi"), cxGridQUOTEDIVISIONE);
    auto *elimina = new QAction(QStringLiteral("Elimina"), cxGridQUOTEDIVISIONE);
    cxGridQUOTEDIVISIONE->addActions({appendi, elimina});

    auto *righe = new QHBoxLayout;
    righe->addWidget(cxButtonADD);
    righe->addWidget(cxButtonDEL);
    righe->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridQUOTEDIVISIONE);
    layout->addLayout(righe);
    layout->addWidget(pulsanti(this, cxButtonOK, cxButtonANNULLA));

    // Grid rows count from 0 and records from 1, so row 2 of the grid is record 3. With no current
    // cell the dataset stays where it is.
    const auto vaiA = [this](QModelIndex index) {
        if (index.isValid())
            logica.ClientDataSetQUOTEDIVISIONE.SetRecNo(index.row() + 1);
    };
    const auto aggiungi = [this] { logica.Appendi(); };
    // Elimina works on the dataset's current record, so the cursor is first brought to the row
    // selected in the grid; otherwise another share could be the one deleted.
    const auto togli = [this, vaiA] {
        vaiA(cxGridQUOTEDIVISIONE->currentIndex());
        logica.Elimina();
    };
    connect(cxButtonADD, &QPushButton::clicked, this, aggiungi);
    connect(appendi, &QAction::triggered, this, aggiungi);
    connect(cxButtonDEL, &QPushButton::clicked, this, togli);
    connect(elimina, &QAction::triggered, this, togli);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        if (logica.cxButtonOKClick())
            accept();
    });
    resize(420, 300);
    InstallaGestoriForm(this);
}

bool EseguiDividiQuota(QStringList &slDivendo, QStringList &slDivore)
{
    TDividiQuotaForm form;
    // Only pointers are handed over, and the lists belong to the caller. They are filled during
    // exec() when OK is accepted and stay unchanged after Cancel.
    form.logica.slDivendo = &slDivendo;
    form.logica.slDivore = &slDivore;
    form.exec();
    return form.logica.lResult && form.result() == QDialog::Accepted;
}
