#pragma once
// What the chapters of the technical report share: the rows of a practice
// dataset read on a cursor of their own, the practice's notes and options,
// and the blocks every listing chapter writes (a row with its attachment
// reference, the chapter's note).

#include "compose/modello_relazione.h"

#include <QString>
#include <QVariant>

#include <functional>

class TClientDataSet;

// Calls fn on each row of the dataset in its index order, on a clone
// without the window's range; with a key, on the rows whose primary index
// starts with it. The dataset's own cursor does not move.
void PerOgniRiga(TClientDataSet &d, const std::function<void(TDataSet &riga)> &fn,
                 const QVariant &chiave = {});
int ContaRighe(TClientDataSet &d, const QVariant &chiave = {});

// A text field of the practice's DATI, and an option of its OPZIONISTAMPA.
QString NotaPratica(const ContestoRelazione &c, const char *cCampo);
bool OpzioneStampa(const ContestoRelazione &c, const char *cCampo);
bool ProgettoDivisione(const ContestoRelazione &c);

// The heading of a chapter numbered by the counter, kept off the last lines
// of a page.
void TitoloCapitoloControllato(ModelloRelazione &m, ContestoRelazione &c, const QString &cTesto);

// The row's reference to its attachments (prefix + IDUNICO): its files go
// to the attachment list; empty unless the row prints attachments.
QString RiferimentoRiga(ContestoRelazione &c, const TDataSet &riga, const QString &cPrefisso);

// A row's line: the PDF writes the reference after it, the document the
// line alone unless lRiferimentoNelDocumento; one empty paragraph follows
// in the document.
void RigaElenco(ModelloRelazione &m, const QString &cTesto, const QString &cRiferimento,
                bool lRiferimentoNelDocumento = false);

// The chapter's note: one line feed after it in the PDF when rows follow
// (lRigaSempre: in any case); one empty paragraph in the document and a
// second when rows follow.
void NotaCapitolo(ModelloRelazione &m, const QString &cNota, bool lRighe, bool lRigaSempre = false);

// A sub-heading and its text: the PDF body starts on a new line, as a
// sub-heading's body does; the document has one empty paragraph after the
// sub-heading.
void BloccoSottoTitolo(ModelloRelazione &m, const QString &cTitolo, const QString &cTesto,
                       double nRientroMM);
