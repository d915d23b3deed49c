/*
 * Passes a function pointer on; the correction itself does not run here.
 */
#include "calc/avvio_ravvedimento.h"

#include "calc/ravvedimento_operoso_form.h"
#include "practice/ravvedimento_operoso_hook.h"

void RegistraAvvioRavvedimento()
{
    RegistraRavvedimentoOperoso(&EseguiRavvedimentoOperoso);
}
