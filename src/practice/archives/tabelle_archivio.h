#pragma once
// The archive tables of standard texts kept in the system folder
// (declarations of the parties, other documentation, easements,
// constraints) and the urban zones of the municipalities. Opened without a
// practice they only edit the archive; given a practice, the rows ticked on
// OK are copied into the practice's table of the same kind.

class TPratica;

#include <QString>

void EseguiTabellaDichiarazioneParti(TPratica *pratica, bool lInsert);
void EseguiTabellaAltraDocumentazione(TPratica *pratica, bool lInsert);
void EseguiTabellaServitu(TPratica *pratica, bool lInsert);
void EseguiTabellaVincoli(TPratica *pratica);

// The zones of the municipality nIDComune (cComune shown as its name), on the
// zone nIDZona when it is 0 or more. After OK the zone's IDUNICO, "§" and its
// ZONA; after Annulla an empty text.
QString EseguiTabellaZoneUrbanistiche(int nIDComune, const QString &cComune, int nIDZona);
