/*
 * Stores a computed amount in a field, rounding it first when the field is decimal.
 */
#include "calc/importo_campo.h"

#include "common/numeri_lettere.h"
#include "platform/data/field.h"

void ScriviImporto(TField &campo, long double nImporto)
{
    const double importo = double(nImporto);
    campo.SetAsFloat(campo.DataType() == ftBCD ? Arrotonda(campo.Size(), importo) : importo);
}
