#pragma once
// The late-payment correction of a document belongs to the calculations,
// which sit above the practice: they register it when the program starts,
// and the practice window runs it through here.

#include <functional>

class QWidget;
class TPratica;

// Runs the correction of document nTipo (1 proposal, 2 preliminary), with
// its dialog when lInterattivo.
using RavvedimentoOperosoHook =
    std::function<void(TPratica &pratica, int nTipo, bool lInterattivo, QWidget *parent)>;

void RegistraRavvedimentoOperoso(RavvedimentoOperosoHook hook);
bool RavvedimentoOperosoRegistrato();

// "Calcola ravvedimento operoso" of the registration page: the dialog of the
// document the page shows.
void cxButtonRAVVOPEClick(TPratica &pratica, QWidget *parent);
