#pragma once
// The report model drawn on the PDF report, inside the frame of the
// technical report (page start, headings with their outline records).

#include "compose/cornice_relazione.h"
#include "compose/modello_relazione.h"

#include "platform/report/base_report.h"

// Draws the blocks meant for the PDF; the first heading has no space above.
void DisegnaRelazionePDF(report::TBaseReport &report, CorniceRelazione &cornice,
                         const ModelloRelazione &modello);
