// The calculations' dialogs, each from its entry routine.
#include "fotografia.h"
#include "ravvedimento_fixture.h"
#include "tabelle_sandbox.h"

#include "calc/calcola_eta.h"
#include "calc/calcolo_valore_catastale.h"
#include "calc/ravvedimento_operoso_form.h"

namespace
{

// Adds nothing to TabelleSandbox; it gives the test its own suite name.
class DialoghiValori : public TabelleSandbox
{
};

TEST_F(DialoghiValori, EtaEValoreCatastale)
{
    // The photograph is requested before the dialog's routine runs, since a modal dialog holds the
    // caller until it closes.
    fotografaModale("calcola_eta");
    EseguiCalcolaEta(1);
    fotografaModale("calcolo_valore_catastale");
    EseguiCalcoloValoreCatastale(true, 1);
}

class DialogoRavvedimento : public RavvedimentoSandbox
{
};

TEST_F(DialogoRavvedimento, Ravvedimento)
{
    // The practice gets its taxes before the dialog opens on it.
    imposte(1000, 100);
    fotografaModale("ravvedimento_operoso");
    EseguiRavvedimentoOperoso(pratica, 2, true);
}

} // namespace
