#pragma once
// The sentence of one row in the technical report's listing chapters:
// inspections, cadastral documents, building permits, provenance deeds,
// constraints, easements and certifications. Each reads the current record
// of its dataset; attachment references are added by the chapter.

#include <QString>

class TDataSet;

// " in data " + the date in words; empty for an empty date or one not
// after 0.
QString InData(const TDataSet &d, const char *cCampo);

// "- " + NOTE + " in data ...".
QString RigaSopralluogo(const TDataSet &sopralluoghi);
// "- " + DESCRIZIONE, its date, ": " + NOTE.
QString RigaIpocatastale(const TDataSet &ipocatastale);
// "- " + the permit type, its number and dates, ": " + NOTE.
QString RigaUrbanistica(const TDataSet &urbanistica);
// The share prefix, the deed and ": " + NOTE2.
QString RigaAtto(const TDataSet &atti);
// "- " + DESCRIZIONE + " (" + NOTE + ")".
QString RigaVincolo(const TDataSet &vincoli);
// "- " + DESCRIZIONE + " (" + MANUTENZIONE + ")".
QString RigaServitu(const TDataSet &servitu);
// "- " + TIPOLOGIA, ", redatto da ", the date, ": " + NOTE.
QString RigaCertificazione(const TDataSet &certificazioni);
