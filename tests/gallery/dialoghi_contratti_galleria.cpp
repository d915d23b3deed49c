// The contracts' dialogs, each from its entry routine.
#include "fotografia.h"
#include "texts_fixture.h"

#include "contracts/selezione_preliminare.h"
#include "contracts/stampa_preliminare.h"

namespace
{

class DialoghiContratti : public PracticeTexts
{
};

TEST_F(DialoghiContratti, SelezioneEStampa)
{
    QString cResult;
    fotografaModale("selezione_preliminare");
    EseguiSelezionePreliminare(&p, 2, -1, cResult, false);
    fotografaModale("selezione_modello_riferimento");
    EseguiSelezionePreliminare(nullptr, 1, -1, cResult, true);
    fotografaModale("stampa_preliminare");
    EseguiStampaPreliminare(p, 1, 2);
    fotografaModale("composizione_proposta_doc");
    EseguiStampaPreliminare(p, 3, 1);
}

} // namespace
