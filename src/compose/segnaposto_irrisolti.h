#pragma once
// The placeholders a composition left without a value, and what each waits
// for, told to the user before the document opens. The document keeps them
// where they are, so that the user sees where to complete it.

#include <QString>
#include <QStringList>

// The data a placeholder of the base texts or of the contracts waits for;
// cAltrimenti for a name the program does not know (a practice's own
// variable).
QString DatoMancante(const QString &cSegnaposto, const QString &cAltrimenti = {});

// Each of the names found in the text, "name (dato mancante: ...)", and a
// place without its municipality ("sito in ()"); nothing when none is left.
QStringList SegnapostoIrrisolti(const QString &cTesto, const QStringList &nomi,
                                const QString &cDatoVariabile = {});

// Shows the list above, when it is not empty, in one message.
void AvvisaSegnapostoIrrisolti(const QString &cTesto, const QStringList &nomi,
                               const QString &cDatoVariabile = {});
