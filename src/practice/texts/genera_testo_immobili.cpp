/*
 * Writes a sentence about chosen properties over the notes of the record in view. The command
 * lists the properties, splits the user's choice, asks for confirmation and checks the target
 * page; the write comes last, so leaving at an earlier step changes no notes.
 */
#include "practice/texts/genera_testo_immobili.h"

#include "common/dataset_helpers.h"
#include "common/messaggi.h"
#include "practice/fields/imposta_campo_testo.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/window/selezione_elenco.h"

namespace
{

// The notes field of the pages that offer the command; empty for the others.
QString campoNote(TPratica &pratica, const TDataSet *pagina)
{
    // Pages are recognised by the address of their dataset, so the argument must be the practice's
    // own dataset; a clone of it would get no field name.
    if (pagina == &pratica.ClientDataSetATTI)
        return QStringLiteral("NOTE2");
    for (const TDataSet *d : {&pratica.ClientDataSetIPOCATASTALE, &pratica.ClientDataSetURBANISTICA,
                              &pratica.ClientDataSetCERTIFICAZIONI, &pratica.ClientDataSetALTRO,
                              &pratica.ClientDataSetSOPRALLUOGHI}) {
        if (pagina == d)
            return QStringLiteral("NOTE");
    }
    return {};
}

QStringList elencoImmobili(TPratica &pratica)
{
    // The scan runs on a clone with its own order and cursor, so the current row and the index of
    // ClientDataSetIMMOBILI stay as they were.
    DataSetAttivo(&pratica.ClientDataSetIMMOBILI);
    TClientDataSet clone;
    clone.CloneCursor(&pratica.ClientDataSetIMMOBILI, true);
    clone.SetIndexFieldNames(QStringLiteral("ORDINE;IDUNICO"));
    QStringList elenco;
    for (clone.First(); !clone.Eof(); clone.Next())
        elenco << DescrizioneCatastale(clone, 0, false, false);
    return elenco;
}

} // namespace

QString TestoUnitaImmobiliari(const QStringList &aScelti)
{
    // The list must hold at least one item, because first() and last() are not valid on an empty
    // one; the command returns before this call when nothing was chosen.
    if (aScelti.size() == 1)
        return QStringLiteral("per l'unità immobiliare ") + aScelti.first();
    QString testo = QStringLiteral("per le unità immobiliari") + u' ' + aScelti.first();
    // Only the items between the first and the last pass here: A, B, C give "per le unità
    // immobiliari A; B e C", while two items skip the loop.
    for (qsizetype i = 1; i < aScelti.size() - 1; ++i)
        testo += QStringLiteral("; ") + aScelti[i];
    return testo + QStringLiteral(" e ") + aScelti.last();
}

void MenuItemGENERATESTODAIMMOBILIClick(TPratica &pratica, TDataSet *pagina)
{
    QString cSelezione;
    EseguiStringListSelection(elencoImmobili(pratica), true, QStringLiteral("Selezione valore"),
                              cSelezione);
    // Splitting an empty text would otherwise give one empty item; skipping empty parts makes
    // "nothing chosen" an empty list.
    const QStringList scelti = cSelezione.split(u';', Qt::SkipEmptyParts);
    if (scelti.isEmpty())
        return;
    if (!DomandaSiNo(QStringLiteral("Attenzione! Verrà sovrascritto il testo contenuto nelle "
                                    "annotazioni del record selezionato. Continuare?"),
                     platform::Button::No))
        return;
    const QString campo = campoNote(pratica, pagina);
    // Writing into a page without a record would make a new one, outside the
    // page's range and without its defaults.
    if (campo.isEmpty() || pagina->IsEmpty())
        return;
    ImpostaCampoTesto(*pagina, campo, TestoUnitaImmobiliari(scelti));
}
