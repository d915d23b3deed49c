#pragma once
// The working prints of the OMI calculator: the calculation as PDF and as a
// spreadsheet, and the quotations of the chosen zone as PDF. Each goes to
// the temporary folder under its fixed name, replacing an older one, and is
// opened with its program; nothing is stored in the practice.

#include <QString>

class TCalcoloValoreOMI;

// "Calcolo OMI (formato PDF)": TempPath "CALCOLO VALORE NORMALE.PDF".
// `cSemestre` is the semester editor's text ("2° semestre 2014").
void cxButtonSTAMPAClick(TCalcoloValoreOMI &calcolo, const QString &cSemestre);
// "Calcolo OMI (formato XLS)": TempPath "CalcoloOmi.XLSX".
void cxButtonESPORTAClick(TCalcoloValoreOMI &calcolo, const QString &cSemestre);
// "Quotazioni OMI (formato PDF)": TempPath "QUOTAZIONI OMI.PDF".
void QuotazioniOMI1Click(TCalcoloValoreOMI &calcolo);
