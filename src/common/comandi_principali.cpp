/*
 * Keeps one set of dialog callbacks for the whole process. Registration merges the given slots
 * into it through RiempiSlot, and readers get a reference to the same object, so they also see
 * slots filled later.
 */
#include "common/comandi_principali.h"

#include "common/registro_slot.h"

namespace
{

// Built at the first call, so registering does not depend on the order in which static objects are
// initialised.
DialoghiPrincipali &registro()
{
    static DialoghiPrincipali dialoghi;
    return dialoghi;
}

} // namespace

void RegistraDialoghiPrincipali(const DialoghiPrincipali &n)
{
    // A slot added to DialoghiPrincipali needs its own line here, or registering it has no effect.
    DialoghiPrincipali &d = registro();
    RiempiSlot(d.EseguiImpostazioni, n.EseguiImpostazioni);
    RiempiSlot(d.EseguiInfoSistema, n.EseguiInfoSistema);
    RiempiSlot(d.EseguiAbout, n.EseguiAbout);
    RiempiSlot(d.EseguiDBBrowser, n.EseguiDBBrowser);
    RiempiSlot(d.EseguiAutoUpdate, n.EseguiAutoUpdate);
    RiempiSlot(d.EseguiAssistenza, n.EseguiAssistenza);
    RiempiSlot(d.EseguiAssistenzaRemota, n.EseguiAssistenzaRemota);
    RiempiSlot(d.EseguiTabellaUffici, n.EseguiTabellaUffici);
    RiempiSlot(d.EseguiTabellaComuni, n.EseguiTabellaComuni);
    RiempiSlot(d.EseguiCalcoloValoreOMI, n.EseguiCalcoloValoreOMI);
    RiempiSlot(d.EseguiWizardCalcolo, n.EseguiWizardCalcolo);
    RiempiSlot(d.EseguiModificaPreliminare, n.EseguiModificaPreliminare);
    RiempiSlot(d.EseguiModificaTestiBase, n.EseguiModificaTestiBase);
    RiempiSlot(d.EseguiSelezioneTestoBase, n.EseguiSelezioneTestoBase);
}

void AzzeraDialoghiPrincipali()
{
    // Assigns into the same object: references handed out earlier stay valid and now show empty
    // slots.
    registro() = DialoghiPrincipali();
}

const DialoghiPrincipali &DialoghiPrincipaliRegistrati()
{
    return registro();
}
