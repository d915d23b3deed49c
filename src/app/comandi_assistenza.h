#pragma once
// The help menu's commands toward the maker: remote assistance, the FAQ and
// the latest changes.

#include <QString>

// True when the remote-assistance setting names an executable file.
bool AssistenzaRemotaDisponibile();
// Asks the remote-assistance consent and, given, starts the configured
// program directly (no shell sees its path).
void EseguiAssistenzaRemota();

// "Consulta le F.A.Q." with the maker's site in brackets, when known.
QString CaptionFAQ();
void ApriFAQ();
void ApriUltimeNovita();
