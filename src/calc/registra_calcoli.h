#pragma once
// The calculations that the practice calls, put into its hooks at start-up.

void RegistraCalcoli();
