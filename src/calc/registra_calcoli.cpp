#include "calc/registra_calcoli.h"

#include "calc/calcola_eta.h"
#include "calc/valore_catastale.h"
#include "practice/calcoli_pratica.h"

void RegistraCalcoli()
{
    CalcoliPratica calcoli;
    calcoli.EseguiCalcolaEta = EseguiCalcolaEta;
    calcoli.MenuItemASSEGNAVALCATClick = MenuItemASSEGNAVALCATClick;
    RegistraCalcoliPratica(calcoli);
}
