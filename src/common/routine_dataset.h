#pragma once
// General routines over the program's datasets: posting pending edits,
// saving a table to its file, copying fields, records and rows, shifting a
// hand-set order, collecting a subtree, the next free lot number, the two
// options read at start-up and the grid that holds the keyboard focus.

#include "platform/data/client_dataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class QAbstractItemView;

// The currency text of every amount printed with a currency: "€", or "Euro"
// when the options ask for the extended form.
extern QString CurrencyString;

// Posts the record when the dataset is open and being edited or inserted.
void DataSetAttivo(TDataSet *dataSet);
// DataSetAttivo on every dataset of a window.
void SalvaDataSetForm(std::initializer_list<TDataSet *> dataSets);
// Merges the change log and writes the whole dataset to its FileName as a
// binary packet.
void SalvaDataSet(TClientDataSet &dataSet);
// Copies the current record's field `sorgente` into `destinazione` (edit,
// copy, post); `valore` receives the copied value.
void CopiaCampo(TDataSet &dataSet, const QString &sorgente, const QString &destinazione,
                QVariant &valore);
// Appends a record to the target (or edits its current one) and copies every
// target field that the source also has, auto-increment fields excepted;
// posts when asked.
void CopiaRecord(TDataSet &sorgente, TDataSet &destinazione, bool aggiungi, bool registra);
// Duplicates the current record at the end of the dataset (a copy placed
// last in the ORDINE order); false when the dataset is empty.
bool CopiaDataSet(TDataSet &dataSet);
// Adds `passo` to the order field of the current record and of every record
// after it; returns the current record's old value.
int SpostaOrdine(TDataSet &dataSet, const QString &campo, int passo);
// Adds the node and every descendant (PADRE/IDUNICO) to `lista`, node first.
void EliminaRamo(TClientDataSet &dataSet, int nodo, QStringList &lista);
// The smallest n from 1 for which no lot (TIPO 1) is called "LOTTO n".
int NuovoNumeroLotto(TClientDataSet &lotti);
// Reads STAMPAEUROESTESO and ARRIMMEURO from SystemPath's OPZIONI.CDS.
void LeggiOpzioni();
// UseSkin from USESKIN of SystemPath's OPZIONI.CDS: True when the table or
// the field is missing. A table that does not load raises its error with
// UseSkin left True.
void LeggiUseSkin();

enum BarItemVisibility { ivNever, ivAlways };
BarItemVisibility Visibilita(bool visibile);

// The item view that holds the keyboard focus, directly or through one of
// its in-place editors; null when the focus is elsewhere.
QAbstractItemView *VistaGrigliaAttiva();
// True when the focus is in a grid and, when a view is given, in that one.
bool FocusInVistaGriglia(QAbstractItemView *vista = nullptr);
