#pragma once
// The base-text commands that the practice and the main window call, put
// into their slots at start-up.

void RegistraComposizione();
