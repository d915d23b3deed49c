#include "common/comandi_principali.h"

namespace
{

DialoghiPrincipali &registro()
{
    static DialoghiPrincipali dialoghi;
    return dialoghi;
}

template <typename Slot> void riempi(Slot &slot, const Slot &nuovo)
{
    if (nuovo)
        slot = nuovo;
}

} // namespace

void RegistraDialoghiPrincipali(const DialoghiPrincipali &n)
{
    DialoghiPrincipali &d = registro();
    riempi(d.EseguiImpostazioni, n.EseguiImpostazioni);
    riempi(d.EseguiInfoSistema, n.EseguiInfoSistema);
    riempi(d.EseguiAbout, n.EseguiAbout);
    riempi(d.EseguiDBBrowser, n.EseguiDBBrowser);
    riempi(d.EseguiAutoUpdate, n.EseguiAutoUpdate);
    riempi(d.EseguiAssistenza, n.EseguiAssistenza);
    riempi(d.EseguiAssistenzaRemota, n.EseguiAssistenzaRemota);
    riempi(d.EseguiTabellaUffici, n.EseguiTabellaUffici);
    riempi(d.EseguiTabellaComuni, n.EseguiTabellaComuni);
    riempi(d.EseguiCalcoloValoreOMI, n.EseguiCalcoloValoreOMI);
    riempi(d.EseguiWizardCalcolo, n.EseguiWizardCalcolo);
    riempi(d.EseguiModificaPreliminare, n.EseguiModificaPreliminare);
    riempi(d.EseguiModificaTestiBase, n.EseguiModificaTestiBase);
    riempi(d.EseguiSelezioneTestoBase, n.EseguiSelezioneTestoBase);
}

void AzzeraDialoghiPrincipali()
{
    registro() = DialoghiPrincipali();
}

const DialoghiPrincipali &DialoghiPrincipaliRegistrati()
{
    return registro();
}
