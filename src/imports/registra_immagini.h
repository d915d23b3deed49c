#pragma once
// The dialogs that turn PDF files and drawings into practice pictures, set
// into the picture router at start-up.

void RegistraImmaginiImportate();
