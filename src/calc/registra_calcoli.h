#pragma once
// The calculations that the practice and the main window call, put into
// their hooks at start-up.

void RegistraCalcoli();
