#include "practice/fields/imposte_registrazione.h"

#include "practice/document/pratica.h"
#include "practice/hooks/calcoli_pratica.h"

namespace
{

// The document a changed input belongs to: the advance's own for its tax,
// else the suffix of the numbered field (only the proposal's fields hold a 1).
int documentoDelCampo(TPratica &pratica, TField &sender)
{
    if (sender.DataSet() == &pratica.ClientDataSetACCONTI)
        return sender.DataSet()->FieldByName(QStringLiteral("TIPO"))->AsInteger() == 1 ? 1 : 2;
    return sender.FieldName().contains(QLatin1Char('1')) ? 1 : 2;
}

} // namespace

void FieldNUMEROPAGINEDOCChange(TPratica &pratica, TField &sender)
{
    // No computation is registered where the tax engine is not linked in.
    const auto &calcola = CalcoliPraticaRegistrati().CalcolaImpostePreliminare;
    if (calcola)
        calcola(pratica, documentoDelCampo(pratica, sender));
}
