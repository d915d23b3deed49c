// The shell's dialogs, each from its entry routine, on a copy of the shipped
// system folder.
#include "fotografia.h"
#include "practice_fixture.h"

#include "app/about.h"
#include "app/info_sistema.h"
#include "app/tabelle_riferimento.h"
#include "practice/archives/archivi_condivisi.h"

namespace
{

class DialoghiProgramma : public PracticeSandbox
{
};

TEST_F(DialoghiProgramma, InformazioniETabelle)
{
    fotografaModale("informazioni_su");
    EseguiAbout();
    fotografaModale("informazioni_sistema");
    EseguiInfoSistema();
    CaricaArchiviCondivisi();
    fotografaModale("tabella_comuni");
    EseguiTabellaComuni();
    fotografaModale("tabella_uffici");
    EseguiTabellaUffici();
    ChiudiArchiviCondivisi();
}

} // namespace
