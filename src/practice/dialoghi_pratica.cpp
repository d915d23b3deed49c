/*
 * Keeps one process-wide set of dialog functions that other code looks up and calls. The set is
 * built on first use with this module's two share dialogs filled in, and registration merges
 * further entries into it, so callers may supply theirs in separate calls. Resetting puts the
 * starting set back and drops whatever was registered.
 */
#include "practice/dialoghi_pratica.h"

#include "practice/modifica_quote.h"
#include "practice/modifica_quote_divisione.h"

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
    static DialoghiPratica dialoghi = propri();
    return dialoghi;
}

template <class F> void sostituisci(F &attuale, const F &nuovo)
{
    // An empty entry means "not supplied" and leaves the current one standing, so registering
    // cannot switch a dialog off.
    if (nuovo)
        attuale = nuovo;
}

} // namespace

void RegistraDialoghiPratica(const DialoghiPratica &dialoghi)
{
    DialoghiPratica &d = registro();
    sostituisci(d.EseguiModificaQuote, dialoghi.EseguiModificaQuote);
    sostituisci(d.EseguiModificaQuoteDivisione, dialoghi.EseguiModificaQuoteDivisione);
    sostituisci(d.EseguiParticelleGraffate, dialoghi.EseguiParticelleGraffate);
    sostituisci(d.EseguiEstremiDocumento, dialoghi.EseguiEstremiDocumento);
    sostituisci(d.EseguiMorvelEditor, dialoghi.EseguiMorvelEditor);
    sostituisci(d.EseguiTabellaZoneUrbanistiche, dialoghi.EseguiTabellaZoneUrbanistiche);
    sostituisci(d.EseguiCalcoloValoreOMI, dialoghi.EseguiCalcoloValoreOMI);
    sostituisci(d.EseguiEditor, dialoghi.EseguiEditor);
}

const DialoghiPratica &DialoghiPraticaRegistrati()
{
    return registro();
}

void AzzeraDialoghiPratica()
{
    registro() = propri();
}
