#include "compose/segnaposto_irrisolti.h"

#include "common/messaggi.h"

#include <QRegularExpression>

#include <utility>

namespace
{

// The data a placeholder of the base texts or of the contracts waits for;
// cAltrimenti for a name the program does not know.
QString datoMancante(const QString &cSegnaposto, const QString &cAltrimenti)
{
    static const std::pair<const char *, const char *> dati[] = {
        {"$DATI-PROFESSIONISTA$", "i dati del professionista nell'intestazione dello studio"},
        {"$LUOGOSTUDIO$", "la sede nell'intestazione dello studio"},
        {"$COMUNE-IMMOBILE$", "il comune degli immobili nei dati generali"},
        {"$DATI-CATASTALI$", "gli immobili al catasto fabbricati"},
        {"$DATI-CATASTALI-CT$", "gli immobili al catasto terreni"},
        // The place is the requester's town, and the requester is the
        // transferor ticked on the parties' page, not the one ticked in
        // the composition dialog: name both, so a user who chose one
        // there knows what is still missing.
        {"$LUOGOSTAMPA$", "il comune di residenza o sede del dante causa con la spunta "
                          "\"Richiedente/firmatario\" nei soggetti"},
        {"$DATASTAMPA$", "la data di stampa"},
        {"$INTESTA-IMMOBILE$", "i soggetti scelti"},
        {"$DURATA-GG-PROPOSTA$",
         "una data di scadenza della proposta successiva alla data di stipula"},
    };
    for (const auto &[segnaposto, dato] : dati)
        if (cSegnaposto == QLatin1String(segnaposto))
            return QString::fromUtf8(dato);
    if (cSegnaposto.startsWith(QLatin1String("$INTESTAZIONE-")))
        return QStringLiteral("l'intestazione dello studio");
    return cAltrimenti;
}

QStringList segnapostoIrrisolti(const QString &cTesto, const QStringList &nomi,
                                const QString &cDatoVariabile)
{
    QStringList righe;
    for (const QString &nome : nomi) {
        if (!cTesto.contains(nome))
            continue;
        const QString dato = datoMancante(nome, cDatoVariabile);
        righe << (dato.isEmpty() ? nome : nome + QStringLiteral(" (dato mancante: ") + dato + u')');
    }
    // A place written from an empty municipality and province.
    static const QRegularExpression kSenzaComune(QStringLiteral("sito in\\s*\\(\\)"));
    if (cTesto.contains(kSenzaComune))
        righe << QStringLiteral("Immobile sito in () (dato mancante: il comune dell'immobile)");
    return righe;
}

} // namespace

void AvvisaSegnapostoIrrisolti(const QString &cTesto, const QStringList &nomi,
                               const QString &cDatoVariabile)
{
    const QStringList righe = segnapostoIrrisolti(cTesto, nomi, cDatoVariabile);
    if (righe.isEmpty())
        return;
    Messaggio(QStringLiteral("Nel documento sono rimasti segnaposto senza valore:\r\n") +
              righe.join(QStringLiteral("\r\n")) +
              QStringLiteral("\r\n\r\nCompletare il documento oppure inserire i dati "
                             "mancanti e comporlo di nuovo"));
}
