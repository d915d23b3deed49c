#include "calc/registra_calcoli.h"

#include "calc/calcola_eta.h"
#include "calc/imposte_preliminare.h"
#include "calc/ravvedimento_operoso_form.h"
#include "calc/valore_catastale.h"
#include "practice/calcoli_pratica.h"
#include "practice/macro_campo.h"
#include "practice/ravvedimento_operoso_hook.h"

void RegistraCalcoli()
{
    CalcoliPratica calcoli;
    calcoli.EseguiCalcolaEta = EseguiCalcolaEta;
    calcoli.MenuItemASSEGNAVALCATClick = MenuItemASSEGNAVALCATClick;
    calcoli.CalcolaImpostePreliminare = CalcolaImpostePreliminare;
    RegistraCalcoliPratica(calcoli);
    RegistraRavvedimentoOperoso(&EseguiRavvedimentoOperoso);
    RegistraMacroValoreImmobile(&CalcolaValoreImmobile);
}
