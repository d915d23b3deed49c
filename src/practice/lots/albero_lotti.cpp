/*
 * Shows the lots table as a tree and sums its top level into a footer. Binding a data set gives
 * the model its columns, whose text functions read the record the data set stands on; the delegate
 * then styles each cell by the node's kind, taken from a hidden column, and its depth. Changes in
 * the model reach the footer through a delayed call, while header and scroll bar signals only move
 * its labels. The order of the columns has to match the enumeration used to address them.
 */
#include "practice/lots/albero_lotti.h"

#include "practice/fields/gestori_form.h"
#include "practice/lots/aspetto_lotti.h"

#include "platform/data/field.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace
{

class DelegatoLotti : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column cTipo is hidden in the view but stays in the model, so the kind can be read from
        // any cell of the row.
        const int nTipo = index.siblingAtColumn(AlberoLotti::cTipo).data().toInt();
        const TAspettoCellaLotto a = AspettoCellaLotto(nTipo, AlberoLotti::livello(index));
        // Set before the return below, so a selected row stays bold.
        if (a.lGrassetto)
            option->font.setBold(true);
        // A focused cell keeps the list's own focus colours.
        if (option->state & QStyle::State_Selected)
            return;
        if (a.lRosso)
            option->palette.setColor(QPalette::Text, Qt::red);
        if (a.sfondo.isValid())
            option->backgroundBrush = a.sfondo;
    }
};

QString testoImporto(const TField &field)
{
    QString text;
    TestoNumeroCampo(const_cast<TField &>(field), text, true);
    return text;
}

// Ten-thousandths as a whole number, 12.34 giving 123400, so that sums gather no floating point
// error; null counts as 0.
qint64 unita(const TField &field)
{
    return field.IsNull() ? 0 : qint64(std::llround(field.AsFloat() * 10000));
}

} // namespace

GridColumn ColonnaLotti(const QString &caption, const char *campo, int width)
{
    GridColumn column;
    column.caption = caption;
    column.fieldName = QLatin1String(campo);
    column.width = width;
    return column;
}

AlberoLotti::AlberoLotti(bool lValoreSoloImmobili, QWidget *parent)
    : QTreeView(parent), fValoreSoloImmobili(lValoreSoloImmobili),
      fModel(new DataSetTreeModel(nullptr, this))
{
    setObjectName(QStringLiteral("cxDBTreeListLOTTI"));
    fModel->setKeyFields(QStringLiteral("IDUNICO"), QStringLiteral("PADRE"));
    setModel(fModel);
    setItemDelegate(new DelegatoLotti(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Descriptions can wrap or hold several lines, so each row needs its own height.
    setUniformRowHeights(false);
    setWordWrap(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    // The header carries the bands' captions.
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
}

void AlberoLotti::setDataSet(TDataSet *dataSet)
{
    // Binding the same data set again would rebuild the columns and open the nodes the user has
    // closed.
    if (dataSet == fModel->dataSet())
        return;
    fModel->setDataSet(dataSet);
    if (!dataSet)
        return;
    const bool lSoloImmobili = fValoreSoloImmobili;
    // Takes the kind from the field's own data set, which must stand on the row being shown.
    auto tipo = [](const TField &field) {
        return field.DataSet()->FieldByName(QStringLiteral("TIPO"))->AsInteger();
    };
    GridColumn descrizione = ColonnaLotti(QStringLiteral(" "), "DESCRIZIONE", 420);
    descrizione.displayText = [tipo](const TField &field) {
        return DescrizioneNodoLotto(tipo(field), field.AsString());
    };
    GridColumn valore = ColonnaLotti(QStringLiteral("Valore"), "VALORE", 110);
    valore.displayText = [tipo, lSoloImmobili](const TField &field) {
        if (lSoloImmobili && tipo(field) < nlImmobile)
            return QString();
        return testoImporto(field);
    };
    GridColumn quota = ColonnaLotti(QStringLiteral("Quota"), "QUOTA", 110);
    quota.displayText = testoImporto;
    // VALORE only ties the column to a field; the text shown is VALORE less QUOTA of the same
    // record.
    GridColumn conguaglio = ColonnaLotti(QStringLiteral("Conguaglio"), "VALORE", 110);
    conguaglio.displayText = [](const TField &field) {
        return ConguaglioNodoLotto(*field.DataSet());
    };
    for (GridColumn *c : {&valore, &quota, &conguaglio})
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // In the order of Colonna. It comes before the hiding and resizing below, which need the
    // sections to exist.
    fModel->setColumns({descrizione, valore, quota, conguaglio,
                        ColonnaLotti(QStringLiteral("TIPO"), "TIPO"),
                        ColonnaLotti(QStringLiteral("IDUNICO"), "IDUNICO")});
    setColumnHidden(cTipo, true);
    setColumnHidden(cIdUnico, true);
    // The description takes what the amounts leave.
    header()->setMinimumSectionSize(60);
    header()->setSectionResizeMode(cDescrizione, QHeaderView::Stretch);
    for (int c : {cValore, cQuota, cConguaglio}) {
        header()->setSectionResizeMode(c, QHeaderView::Fixed);
        setColumnWidth(c, 110);
    }
    expandAll();
}

// Counts the parents: a portion under a property at the top gives 1, which AspettoCellaLotto marks
// in red.
int AlberoLotti::livello(const QModelIndex &index)
{
    int n = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++n;
    return n;
}

namespace
{

QString totale(const DataSetTreeModel &model, const char *campo)
{
    TDataSet *d = model.dataSet();
    if (!d || !d->Active())
        return {};
    qint64 somma = 0;
    int valori = 0;
    // Only rows without a parent are read: a node's VALORE already holds that of the nodes under
    // it, and going deeper would count it again.
    for (int r = 0; r < model.rowCount(); ++r) {
        const int row = model.dataSetRow(model.index(r, 0));
        d->withRecordAt(row, [&] {
            const TField *f = d->FieldByName(QLatin1String(campo));
            // Tells a total of 0 from no value at all, which leaves the footer blank.
            if (!f->IsNull())
                ++valori;
            somma += unita(*f);
        });
    }
    return valori ? groupedDecimalText(somma, 2) : QString();
}

} // namespace

QString AlberoLotti::totaleValore() const
{
    return totale(*fModel, "VALORE");
}

QString AlberoLotti::totaleQuota() const
{
    return totale(*fModel, "QUOTA");
}

AlberoLottiConTotali::AlberoLottiConTotali(QWidget *parent)
    : QWidget(parent), fAlbero(new AlberoLotti(false, this)), fPiede(new QWidget(this)),
      fValore(new QLabel(fPiede)), fQuota(new QLabel(fPiede))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fAlbero, 1);
    layout->addWidget(fPiede);
    fPiede->setObjectName(QStringLiteral("PiedeLOTTI"));
    fPiede->setFixedHeight(fontMetrics().height() + 8);
    fPiede->setAutoFillBackground(true);
    for (QLabel *l : {fValore, fQuota}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    DataSetTreeModel *model = fAlbero->treeModel();
    // Waits for the event loop, so the totals are read once the model has finished its change;
    // with this as context the call is dropped if the widget is gone.
    auto aggiorna = [this] { QTimer::singleShot(0, this, &AlberoLottiConTotali::aggiornaPiede); };
    connect(model, &QAbstractItemModel::modelReset, this, aggiorna);
    connect(model, &QAbstractItemModel::dataChanged, this, aggiorna);
    connect(model, &QAbstractItemModel::rowsInserted, this, aggiorna);
    connect(model, &QAbstractItemModel::rowsRemoved, this, aggiorna);
    connect(model, &QAbstractItemModel::rowsMoved, this, aggiorna);
    connect(fAlbero->header(), &QHeaderView::sectionResized, this, [this] { allineaPiede(); });
    connect(fAlbero->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { allineaPiede(); });
}

void AlberoLottiConTotali::aggiornaPiede()
{
    fValore->setText(fAlbero->totaleValore());
    fQuota->setText(fAlbero->totaleQuota());
    allineaPiede();
}

void AlberoLottiConTotali::allineaPiede()
{
    QHeaderView *h = fAlbero->header();
    // The labels are in no layout. The viewport's offset and the section's scrolled position put
    // each one under its column; 4 pixels less leave a gap at the right.
    const int x0 = fAlbero->viewport()->x();
    auto posa = [&](QLabel *l, int column) {
        l->setGeometry(x0 + h->sectionViewportPosition(column), 0, h->sectionSize(column) - 4,
                       fPiede->height());
    };
    posa(fValore, AlberoLotti::cValore);
    posa(fQuota, AlberoLotti::cQuota);
}
