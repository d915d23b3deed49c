#pragma once
// The placeholders a composition left without a value, and what each waits
// for, told to the user before the document opens. The document keeps them
// where they are, so that the user sees where to complete it.

#include <QString>
#include <QStringList>

// Each of the names found in the text, "name (dato mancante: ...)", with
// cDatoVariabile as the data of a name the program does not know (a
// practice's own variable), and a place written without its municipality
// ("sito in ()"), shown in one message; nothing when none is left.
void AvvisaSegnapostoIrrisolti(const QString &cTesto, const QStringList &nomi,
                               const QString &cDatoVariabile = {});
