#pragma once
// Dates in words for contracts, and the two compact forms used by the
// official forms and by the names of produced documents.

#include <QDate>
#include <QString>

// "gennaio" .. "dicembre"; any other month leaves cTesto as it was.
void NomeMese(int nMese, QString &cTesto);

// "15 marzo 2021", on the first of a month "1° aprile 2021"; empty for a
// null date.
QString DataInLettere(const QDate &dData);

// "15032021"; empty for a null date or one not after 30/12/1899, the day
// that counts as 0.
QString DataInTesto(const QDate &dData);

// "2021.03.15"; empty as for DataInTesto.
QString DataPerNomeFile(const QDate &dData);
