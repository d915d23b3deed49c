/*
 * Keeps one program-wide table of the functions that commands call. Different parts register in
 * turn, each passing a struct with only its own slots set, and the table gathers them. Commands
 * read it by reference and must test a slot before calling it, because calling an empty
 * std::function throws.
 */
#include "practice/hooks/servizi_comandi.h"

#include "common/registro_slot.h"

namespace
{

ServiziComandi &registro()
{
    static ServiziComandi servizi;
    return servizi;
}

} // namespace

void RegistraServiziComandi(const ServiziComandi &n)
{
    ServiziComandi &s = registro();
    // Merged slot by slot, since assigning the whole struct would erase what other parts had
    // registered before. A slot added to the struct needs its own line here too.
    RiempiSlot(s.EseguiStampaBrogliaccioImmobili, n.EseguiStampaBrogliaccioImmobili);
    RiempiSlot(s.EseguiStampaSchedeImmobili, n.EseguiStampaSchedeImmobili);
    RiempiSlot(s.EseguiStampaDettagliLotti, n.EseguiStampaDettagliLotti);
    RiempiSlot(s.EseguiStampaAssegnazioneLotti, n.EseguiStampaAssegnazioneLotti);
    RiempiSlot(s.EseguiStampaImmobiliNonAssegnati, n.EseguiStampaImmobiliNonAssegnati);
    RiempiSlot(s.EseguiStampaQuote, n.EseguiStampaQuote);
    RiempiSlot(s.EseguiSelezionePreliminare, n.EseguiSelezionePreliminare);
    RiempiSlot(s.EseguiStampaPreliminare, n.EseguiStampaPreliminare);
    RiempiSlot(s.EseguiStampaPDFModificabile, n.EseguiStampaPDFModificabile);
    RiempiSlot(s.StampaModello69, n.StampaModello69);
    RiempiSlot(s.StampaModelloF23, n.StampaModelloF23);
    RiempiSlot(s.StampaModelloF24, n.StampaModelloF24);
    RiempiSlot(s.EseguiStampaFascicolo, n.EseguiStampaFascicolo);
    RiempiSlot(s.EseguiComponiTestiBase, n.EseguiComponiTestiBase);
    RiempiSlot(s.EseguiImportaVisure, n.EseguiImportaVisure);
    RiempiSlot(s.EseguiImportaSoggettiVisure, n.EseguiImportaSoggettiVisure);
    RiempiSlot(s.ImportaDaZepra, n.ImportaDaZepra);
    RiempiSlot(s.EseguiImportaRuvel, n.EseguiImportaRuvel);
    RiempiSlot(s.EseguiImportaDaQV3, n.EseguiImportaDaQV3);
    RiempiSlot(s.EseguiImportaDaQV6, n.EseguiImportaDaQV6);
    RiempiSlot(s.EseguiCopyDatidaDocQV1, n.EseguiCopyDatidaDocQV1);
    RiempiSlot(s.AggiornaLotti, n.AggiornaLotti);
    RiempiSlot(s.EseguiScanner, n.EseguiScanner);
    RiempiSlot(s.CaricaIndiceAllegati, n.CaricaIndiceAllegati);
    RiempiSlot(s.CaricaDocumentazione, n.CaricaDocumentazione);
}

void AzzeraServiziComandi()
{
    // Assigns into the same object, so references already handed out stay valid and see the slots
    // empty.
    registro() = ServiziComandi();
}

const ServiziComandi &ServiziComandiRegistrati()
{
    return registro();
}
