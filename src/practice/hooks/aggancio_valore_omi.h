#pragma once
// The market-value calculator ("Calcolo valore normale") belongs to the
// imports, which sit above the practice and the calculations: they register
// it when the program starts, and its callers reach it through here. Until
// then none is registered and callers offer nothing in its place.

#include <functional>

class TPratica;

// Shows the calculator on the practice's current property, or on no
// practice; with lConferma it offers "OK", which gives its value. The value,
// 0 when none was confirmed.
using CalcoloValoreOMI = std::function<double(TPratica *pratica, bool lConferma)>;

void RegistraCalcoloValoreOMI(CalcoloValoreOMI calcolo);
// The registered calculator; empty when none is.
const CalcoloValoreOMI &CalcoloValoreOMIRegistrato();
