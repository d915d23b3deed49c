/*
 * Connects the calculation functions to the hooks through which the rest of the program calls
 * them. RegistraCalcoli fills tables of function pointers and hands them over, then registers the
 * print actions of the practice. Those actions run later, each on the practice it is given, and
 * bring the figures up to date before printing.
 */
#include "calc/registra_calcoli.h"

#include "calc/calcola_eta.h"
#include "calc/calcola_imposte.h"
#include "calc/imposte_preliminare.h"
#include "calc/ravvedimento_operoso_form.h"
#include "calc/stampa_calcoli.h"
#include "calc/stampa_liquidazione_imposte.h"
#include "calc/tabelle_calcolo.h"
#include "calc/valore_catastale.h"
#include "calc/wizard_calcolo_form.h"
#include "common/clessidra.h"
#include "common/comandi_principali.h"
#include "practice/document/pratica.h"
#include "practice/fields/macro_campo.h"
#include "practice/hooks/aggancio_ravvedimento_operoso.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/rows/congelamento.h"

namespace
{

// The three guards are undone in reverse order: first the freeze, then the held updates, last the
// hourglass. Changing their declaration order would release the lists while the practice is still
// frozen. When RicostruisciNegozi returns false nothing is printed.
void stampaCalcoli(TPratica &pratica, bool lDettaglioCalcoli)
{
    Clessidra clessidra;
    // The lists and their layouts wait until the report is made and the
    // datasets are back; the freeze is undone also when the report fails.
    AggiornamentoTrattenuto trattenuto(pratica);
    Congelamento congelata(pratica, false);
    if (RicostruisciNegozi(pratica))
        EseguiStampaCalcoli(pratica, lDettaglioCalcoli);
}

// The registration taxes of the preliminary contract are recomputed before
// their settlement is printed; the practice is not frozen.
void stampaCalcoloImposteRegistrazione(TPratica &pratica, TAzionePratica &)
{
    // Both calls must name the same document, here 2, the preliminary contract; otherwise one
    // would be recomputed and another printed.
    CalcolaImpostePreliminare(pratica, 2);
    EseguiStampaLiquidazioneImposte(pratica, 2);
}

void registraAzioni()
{
    // Actions 12 and 54 run the same print and differ only in the flag that adds the detail of the
    // taxes.
    RegistraAzionePratica(
        12, {QStringLiteral("ActionStampaCalcoli"),
             QStringLiteral("Stampa calcolo imposte ..."),
             {},
             [](TPratica &pratica, TAzionePratica &) { stampaCalcoli(pratica, false); }});
    RegistraAzionePratica(26, {QStringLiteral("ActionStampaCalcoloImposteReg"),
                               {},
                               {},
                               stampaCalcoloImposteRegistrazione});
    RegistraAzionePratica(
        54, {QStringLiteral("ActionStampaCalcoliDettagliato"),
             {},
             {},
             [](TPratica &pratica, TAzionePratica &) { stampaCalcoli(pratica, true); }});
}

} // namespace

void RegistraCalcoli()
{
    // Each table is filled completely before it is registered.
    CalcoliPratica calcoli;
    calcoli.EseguiCalcolaEta = EseguiCalcolaEta;
    calcoli.MenuItemASSEGNAVALCATClick = MenuItemASSEGNAVALCATClick;
    calcoli.CalcolaImpostePreliminare = CalcolaImpostePreliminare;
    calcoli.CreaNegozi = CreaNegozi;
    calcoli.CalcolaImposte = CalcolaImposte;
    RegistraCalcoliPratica(calcoli);
    RegistraRavvedimentoOperoso(&EseguiRavvedimentoOperoso);
    RegistraMacroValoreImmobile(&CalcolaValoreImmobile);
    registraAzioni();
    DialoghiPrincipali dialoghi;
    dialoghi.EseguiWizardCalcolo = EseguiWizardCalcolo;
    RegistraDialoghiPrincipali(dialoghi);
}
