#pragma once
// The printouts of the quick tax wizard: what its two pages show, the
// visible questions with their answers and the visible taxes with the
// total, as a PDF report or a spreadsheet in the temporary folder, opened
// at once.

class WizardCalcolo;

// "CALCOLO IMPOSTE.PDF", replacing an earlier one. A letterhead that cannot
// be read or a report that cannot be written shows why and opens nothing.
void StampaWizardCalcoloPDF(const WizardCalcolo &wizard);

// "CalcoloImposte.XLSX", replacing an earlier one; a file that cannot be
// written shows why and opens nothing.
void EsportaCalcoloXLS(const WizardCalcolo &wizard);
