/*
 * Deletes, selects and reorders the rows of a dataset shown in a grid, and answers two queries
 * about a practice. Deletion turns the view's selected rows into bookmarks, because row numbers
 * shift as records go, then asks and deletes, and at last sets the view's current row from the
 * dataset's cursor. The view's row numbers are taken to follow the dataset's record order.
 */
#include "practice/fields/routine_griglia.h"

#include "common/clessidra.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace
{

// Bookmarks of the rows selected in the view, or of the current row.
QList<TBookmark> segnalibriSelezionati(TDataSet &dataSet, QAbstractItemView &vista)
{
    QList<int> rows;
    if (const QItemSelectionModel *selection = vista.selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
    if (rows.isEmpty())
        return {dataSet.GetBookmark()};
    // The selection model promises no order; sorted, the rows are deleted from the top down. Rows
    // at or past the record count have no record to bookmark and are left out.
    std::sort(rows.begin(), rows.end());
    QList<TBookmark> bookmarks;
    const int count = dataSet.RecordCount();
    for (int row : rows)
        if (row < count)
            bookmarks << dataSet.BookmarkAt(row);
    return bookmarks;
}

} // namespace

// Clears the selection without moving the current index, then selects that index's whole row; with
// no current index nothing stays selected.
void SelezionaRigaCorrente(QAbstractItemView &vista)
{
    QItemSelectionModel *selection = vista.selectionModel();
    if (!selection)
        return;
    selection->clearSelection();
    const QModelIndex current = vista.currentIndex();
    if (current.isValid())
        selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool EliminaSelezionati(TDataSet &dataSet, const QList<TBookmark> &aSelezionati,
                        const QString &cDomandaUna, const QString &cDomandaPiu)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return false;
    // An empty list counts as one row, since the current record is then deleted. An empty question
    // skips the prompt.
    const QString domanda = aSelezionati.size() < 2 ? cDomandaUna : cDomandaPiu;
    if (!domanda.isEmpty() && !DomandaSiNo(domanda, platform::Button::No))
        return false;
    const ControlliDisabilitati guard(dataSet);
    const QList<TBookmark> bookmarks =
        aSelezionati.isEmpty() ? QList<TBookmark>{dataSet.GetBookmark()} : aSelezionati;
    // Delete moves the cursor, so each record is reached by its bookmark, and one that no longer
    // exists is skipped.
    for (const TBookmark &bookmark : bookmarks)
        if (dataSet.BookmarkValid(bookmark)) {
            dataSet.GotoBookmark(bookmark);
            dataSet.Delete();
        }
    return true;
}

bool EliminaSelezionati(TDataSet &dataSet, QAbstractItemView &vista, const QString &cDomandaUna,
                        const QString &cDomandaPiu)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return false;
    if (!EliminaSelezionati(dataSet, segnalibriSelezionati(dataSet, vista), cDomandaUna,
                            cDomandaPiu))
        return false;
    // RecNo counts from 1 and model rows from 0: record 5 is row 4. The column is kept so that the
    // focus stays in the same cell position.
    if (QAbstractItemModel *model = vista.model(); model && dataSet.RecNo() > 0) {
        const QModelIndex current = vista.currentIndex();
        vista.setCurrentIndex(
            model->index(dataSet.RecNo() - 1, current.isValid() ? current.column() : 0));
    }
    SelezionaRigaCorrente(vista);
    return true;
}

// Swaps the order values of the current row and its neighbour, within one group if `cGruppo` is
// given. Moving down from order 3 to a neighbour with 4, a is 3 and b is 4: the neighbour is
// posted with 3, then the first row with 4.
void ScambiaOrdine(TDataSet &dataSet, bool lUp, const QString &cChiave, const QString &cOrdine,
                   const QString &cGruppo)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return;
    const ControlliDisabilitati guard(dataSet);
    TField *ordine = dataSet.FieldByName(cOrdine);
    const QVariant chiave = dataSet.FieldByName(cChiave)->AsVariant();
    const TField *gruppo = cGruppo.isEmpty() ? nullptr : dataSet.FindField(cGruppo);
    const int a = ordine->AsInteger();
    // Copied before the move, because the field objects read whichever record is current.
    const QVariant g = gruppo ? gruppo->AsVariant() : QVariant();

    const bool moved = dataSet.MoveBy(lUp ? -1 : 1) != 0;
    const bool scambiato = moved && (!gruppo || gruppo->AsVariant() == g);
    int b = 0;
    if (scambiato) {
        b = ordine->AsInteger();
        dataSet.Edit();
        ordine->SetAsInteger(a);
        dataSet.Post();
    }
    // Goes back by key, not by a step, since posting a new order may have re-sorted the rows. It
    // also runs without a swap, to undo a move into another group.
    dataSet.Locate(cChiave, chiave);
    if (scambiato) {
        dataSet.Edit();
        ordine->SetAsInteger(b);
        dataSet.Post();
    }
}

// The count covers only the range set here, 2 for `lAcquirenti` and 1 otherwise, and the range is
// still in force on return.
int ContaSoggetti(TPratica &pratica, bool lAcquirenti)
{
    const Clessidra clessidra;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    const int tipo = lAcquirenti ? 2 : 1;
    soggetti.SetRange({tipo}, {tipo});
    return soggetti.RecordCount();
}

// Contract type 4 takes the municipality from the current record of the properties, other types
// from the practice's own data. Name and province must both match; otherwise the result is -1.
int IdComuneImmobile(TPratica &pratica)
{
    const bool divisione =
        pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() == 4;
    TDataSet &sorgente = divisione ? static_cast<TDataSet &>(pratica.ClientDataSetIMMOBILI)
                                   : pratica.ClientDataSetDATI;
    const QString comune = sorgente.FieldByName(QStringLiteral("COMUNE"))->AsString();
    const QString provincia = sorgente.FieldByName(QStringLiteral("PROVINCIA"))->AsString();
    TDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    if (!comuni.Active() ||
        !comuni.Locate(QStringLiteral("COMUNE;PROVINCIA"), QVariantList{comune, provincia}))
        return -1;
    return comuni.FieldByName(QStringLiteral("AUTOINC"))->AsInteger();
}
