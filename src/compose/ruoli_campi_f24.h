#pragma once
// The roles of the editable F24's fields, told by their names: the hidden
// "NEGATIVO", the amounts the user enters, the totals of each section, the
// hidden negative credit totals, the balances with their sign boxes and the
// final balance; with the scripts that format the amounts and compute the
// totals in an order that follows the table's.

#include "platform/data/dataset.h"
#include "platform/pdf/pdf_editor.h"

#include <QString>

class RuoliCampiF24
{
public:
    // Gives the field named by the current record's VARIABILE its role.
    // A sign box shows the balance of the record after it and is computed
    // after it; the cursor comes back to the current record.
    void Imposta(pdf::FormField &field, TDataSet &Posizioni);

    // The script of a sign box showing "-", "+" or nothing for the balance
    // field named.
    static QString ScriptSegno(const QString &cCampoSaldo);

private:
    int nuovoOrdine() { return fOrdine++; }

    QString fDebiti, fCrediti; // pending addends, quoted and joined by ", "
    int fOrdine = 0;
    bool fSegnoInAttesa = false; // a sign placed, its balance not yet
};
