#pragma once
// Puts the practice reports (worksheet, shares summary, property sheets, lot reports)
// into the practice commands' slots when the program starts.

void RegistraReportPratica();
