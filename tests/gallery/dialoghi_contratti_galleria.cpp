// The contracts' dialogs, each from its entry routine.
#include "fotografia.h"
#include "texts_fixture.h"

#include "contracts/editor_articolo.h"
#include "contracts/modelli_contratto.h"
#include "contracts/modifica_preliminare.h"
#include "contracts/selezione_preliminare.h"
#include "contracts/stampa_preliminare.h"
#include "practice/window/applica_skin.h"

#include <QDir>

namespace
{

// Takes the practice p and its texts from PracticeTexts; each request for a photograph precedes
// the routine that opens the dialog.
class DialoghiContratti : public PracticeTexts
{
};

TEST_F(DialoghiContratti, SelezioneEStampa)
{
    QString cResult;
    fotografaModale("selezione_preliminare");
    EseguiSelezionePreliminare(&p, 2, -1, cResult, false);
    fotografaModale("selezione_modello_riferimento");
    // The same routine without a practice and with the last flag set gives the second picture.
    EseguiSelezionePreliminare(nullptr, 1, -1, cResult, true);
    fotografaModale("stampa_preliminare");
    EseguiStampaPreliminare(p, 1, 2);
    fotografaModale("composizione_proposta_doc");
    EseguiStampaPreliminare(p, 3, 1);
}

TEST_F(DialoghiContratti, EditoriDelContratto)
{
    ApplicaTemaIcone();
    fotografaModale("modifica_contratto");
    EseguiModificaPreliminare(
        QDir(CartellaModelli(2)).filePath(QStringLiteral("01 - PRELIMINARE DI COMPRAVENDITA.XML")));
    CaricaAlberoContratto(p, 2);
    // The editor is given only the practice, so the article to show is chosen through
    // DataSourceDOCUMENTO: it has to point at the loaded tree first, then First and Next move it
    // to the second row.
    p.DataSourceDOCUMENTO = &AlberoContratto(p, 2);
    p.DataSourceDOCUMENTO->First();
    p.DataSourceDOCUMENTO->Next();
    fotografaModale("editor_articolo");
    EseguiEditor(&p, nullptr);
}

} // namespace
