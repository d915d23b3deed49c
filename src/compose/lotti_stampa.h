#pragma once
// The lots assigned to each party of a division project, as the technical
// report's lots chapters read them: one row per party (or per party node
// without lots), its lots' identities and descriptions, the descriptions as
// one phrase, and the share and value of the party's first node.

#include <QString>

class TClientDataSet;
class TPratica;

// Rebuilds lottiStampa (fields, indexes, rows) from the practice's LOTTI
// tree; the result is ordered by DESCRIZIONE and holds no change log.
void CreaLottiStampa(TPratica &pratica, TClientDataSet &lottiStampa);

// "A", "A E B", "A, B E C": the tab-separated pieces as one phrase.
QString UnisciDescrizioniLotti(const QString &cDescrizioniLotti);
