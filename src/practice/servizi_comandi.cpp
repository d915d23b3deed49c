/*
 * Holds one program-wide table of command services. Registrations are merged into it slot by slot,
 * so callers can each fill in a part, and a later non-empty entry replaces an earlier one. Readers
 * get a const reference to the live table, so what is registered or cleared afterwards shows
 * through it.
 */
#include "practice/servizi_comandi.h"

namespace
{

ServiziComandi &registro()
{
    // Built at the first call, so a registration made during static initialisation finds it ready.
    static ServiziComandi servizi;
    return servizi;
}

template <typename Slot> void riempi(Slot &slot, const Slot &nuovo)
{
    // An empty slot means "not supplied": the earlier entry stays, so a partial registration can't
    // wipe another's.
    if (nuovo)
        slot = nuovo;
}

} // namespace

void RegistraServiziComandi(const ServiziComandi &n)
{
    ServiziComandi &s = registro();
    riempi(s.EseguiStampaBrogliaccioImmobili, n.EseguiStampaBrogliaccioImmobili);
    riempi(s.EseguiStampaSchedeImmobili, n.EseguiStampaSchedeImmobili);
    riempi(s.EseguiStampaDettagliLotti, n.EseguiStampaDettagliLotti);
    riempi(s.EseguiStampaAssegnazioneLotti, n.EseguiStampaAssegnazioneLotti);
    riempi(s.EseguiStampaImmobiliNonAssegnati, n.EseguiStampaImmobiliNonAssegnati);
    riempi(s.EseguiStampaQuote, n.EseguiStampaQuote);
    riempi(s.EseguiSelezionePreliminare, n.EseguiSelezionePreliminare);
    riempi(s.EseguiStampaPreliminare, n.EseguiStampaPreliminare);
    riempi(s.EseguiStampaPDFModificabile, n.EseguiStampaPDFModificabile);
    riempi(s.StampaModello69, n.StampaModello69);
    riempi(s.StampaModelloF23, n.StampaModelloF23);
    riempi(s.StampaModelloF24, n.StampaModelloF24);
    riempi(s.EseguiStampaFascicolo, n.EseguiStampaFascicolo);
    riempi(s.EseguiComponiTestiBase, n.EseguiComponiTestiBase);
    riempi(s.EseguiImportaVisure, n.EseguiImportaVisure);
    riempi(s.EseguiImportaSoggettiVisure, n.EseguiImportaSoggettiVisure);
    riempi(s.ImportaDaZepra, n.ImportaDaZepra);
    riempi(s.EseguiImportaRuvel, n.EseguiImportaRuvel);
    riempi(s.EseguiImportaDaQV3, n.EseguiImportaDaQV3);
    riempi(s.EseguiImportaDaQV6, n.EseguiImportaDaQV6);
    riempi(s.EseguiCopyDatidaDocQV1, n.EseguiCopyDatidaDocQV1);
    riempi(s.AggiornaLotti, n.AggiornaLotti);
    riempi(s.CaricaIndiceAllegati, n.CaricaIndiceAllegati);
    riempi(s.CaricaDocumentazione, n.CaricaDocumentazione);
}

void AzzeraServiziComandi()
{
    // Assigned whole, since the merge above skips empty slots and could not clear one.
    registro() = ServiziComandi();
}

const ServiziComandi &ServiziComandiRegistrati()
{
    return registro();
}
