#pragma once
// The technical report's titles and the names of its files: the title
// placeholders of the practice's print options, and the dated output names
// in the practice's working folder.

#include <QString>

class TPratica;

// Resolves "$TIPOATTO$", the parties' names, the other titles and the
// subtitle in cTesto. A title that names another title is resolved once
// inside it, no deeper, so titles that name each other still end.
void SostituisciTitoli(TPratica &pratica, const QString &cTesto, QString &cResult);

// The technical report (lAllegati false) or its attachments-only PDF, dated
// today, in the working folder with the extension; an earlier file of the
// same name is replaced.
QString NomeFileRelazione(const TPratica &pratica, bool lAllegati, const QString &cEstensione);
