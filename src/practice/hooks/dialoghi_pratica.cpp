/*
 * Keeps one program-wide table of dialogs, which starts with the two shares editors and is
 * completed slot by slot as other parts register theirs.
 */
#include "practice/hooks/dialoghi_pratica.h"

#include "common/registro_slot.h"
#include "practice/shares/modifica_quote.h"
#include "practice/shares/modifica_quote_divisione.h"

namespace
{

DialoghiPratica propri()
{
    DialoghiPratica d;
    d.EseguiModificaQuote = ::EseguiModificaQuote;
    d.EseguiModificaQuoteDivisione = ::EseguiModificaQuoteDivisione;
    return d;
}

DialoghiPratica &registro()
{
    // Built on first use, so registration may happen at any point of start-up and still finds the
    // practice's own editors in place.
    static DialoghiPratica dialoghi = propri();
    return dialoghi;
}

} // namespace

void RegistraDialoghiPratica(const DialoghiPratica &dialoghi)
{
    DialoghiPratica &d = registro();
    // Slots are copied one by one: a dialog added to the struct needs its line here, or
    // registering it has no effect.
    RiempiSlot(d.EseguiModificaQuote, dialoghi.EseguiModificaQuote);
    RiempiSlot(d.EseguiModificaQuoteDivisione, dialoghi.EseguiModificaQuoteDivisione);
    RiempiSlot(d.EseguiParticelleGraffate, dialoghi.EseguiParticelleGraffate);
    RiempiSlot(d.EseguiEstremiDocumento, dialoghi.EseguiEstremiDocumento);
    RiempiSlot(d.EseguiMorvelEditor, dialoghi.EseguiMorvelEditor);
    RiempiSlot(d.EseguiTabellaZoneUrbanistiche, dialoghi.EseguiTabellaZoneUrbanistiche);
    RiempiSlot(d.EseguiCalcoloValoreOMI, dialoghi.EseguiCalcoloValoreOMI);
    RiempiSlot(d.EseguiEditor, dialoghi.EseguiEditor);
}

const DialoghiPratica &DialoghiPraticaRegistrati()
{
    return registro();
}

void AzzeraDialoghiPratica()
{
    registro() = propri();
}
