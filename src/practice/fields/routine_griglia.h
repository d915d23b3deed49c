#pragma once
// Routines over grids and the datasets behind them: deleting the selected
// rows after a question, moving a row one place up or down, making the
// focused row the only selected one, counting the parties of a side and
// finding the municipality of a practice or property.

#include "platform/data/dataset.h"

#include <QList>
#include <QString>

class QAbstractItemView;
class TPratica;

// The view's selection is cleared; the focused row, if any, is selected.
void SelezionaRigaCorrente(QAbstractItemView &vista);

// Deletes the rows selected in `vista` (the current row when none is) from
// `dataSet`, the rows of the view's DataSetModel, after asking the question
// for one or for several rows; an empty question deletes without asking.
// False, with nothing asked, on an empty dataset; false when the user says
// No.
bool EliminaSelezionati(TDataSet &dataSet, QAbstractItemView &vista, const QString &cDomandaUna,
                        const QString &cDomandaPiu);
// The same over the bookmarks of the selected rows (empty: the current row).
bool EliminaSelezionati(TDataSet &dataSet, const QList<TBookmark> &aSelezionati,
                        const QString &cDomandaUna, const QString &cDomandaPiu);

// Swaps the order value of the current row with that of the row before it
// (lUp) or after it in the dataset's index, when that row exists and, where
// the dataset has `cGruppo`, belongs to the same group. The current row
// stays current.
void ScambiaOrdine(TDataSet &dataSet, bool lUp, const QString &cChiave, const QString &cOrdine,
                   const QString &cGruppo);

// The parties of one side: transferees (TIPO 2) when lAcquirenti, else the
// transferors (TIPO 1). The range stays set on SOGGETTI.
int ContaSoggetti(TPratica &pratica, bool lAcquirenti);

// AUTOINC of the municipality of the practice (of the current property for
// a division project) in the shared municipalities, which stay positioned on
// it; -1 when the name and province are not there.
int IdComuneImmobile(TPratica &pratica);
