#pragma once
// Gives the practice window the late-payment correction that its
// registration page runs; the program calls it once when it starts.

void RegistraAvvioRavvedimento();
