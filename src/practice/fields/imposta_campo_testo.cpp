/*
 * Writes one text as a complete edit, already posted on return.
 */
#include "practice/fields/imposta_campo_testo.h"

void ImpostaCampoTesto(TDataSet &dataSet, const QString &cCampo, const QString &cTesto)
{
    dataSet.Edit();
    dataSet.FieldByName(cCampo)->SetAsString(cTesto);
    dataSet.Post();
}
