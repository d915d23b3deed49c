/*
 * Compares the two separators it is given and shows a warning only when they are the same string.
 */
#include "app/separatori.h"

#include "common/messaggi.h"

#include <QStringList>

void ControllaSeparatori(const QString &cDecimale, const QString &cMigliaia)
{
    if (cDecimale != cMigliaia)
        return;
    static const char *const righe[] = {
        "ATTENZIONE! Per un corretto funzionamento del programma",
        "è necessario specificare in Impostazioni Internazionali",
        "simboli diversi per il separatore decimale e per quello",
        "delle migliaia. E' consigliato utilizzare rispettivamente",
        "la virgola ed il punto.",
    };
    QStringList testo;
    // Each line is decoded as UTF-8 because the text holds the accented "è".
    for (const char *riga : righe)
        testo << QString::fromUtf8(riga);
    Messaggio(testo.join(QLatin1String("\r\n")));
}
