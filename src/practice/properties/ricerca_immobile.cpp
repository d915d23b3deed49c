/*
 * Searches a dataset for the property matching whichever of three texts are filled in, and leaves
 * it positioned there.
 */
#include "practice/properties/ricerca_immobile.h"

#include "common/messaggi.h"

#include <QStringList>
#include <QVariantList>

bool RicercaImmobile::OKAbilitato() const
{
    return !cFoglio.isEmpty() || !cNumero.isEmpty() || !cSub.isEmpty();
}

// ClientDataSetTEMP must be set beforehand. With all texts empty it returns false without a
// message; a search that fails shows one.
bool RicercaImmobile::cxButtonOKClick()
{
    Q_ASSERT(ClientDataSetTEMP);
    QStringList campi;
    QVariantList valori;
    const std::pair<const char *, const QString *> editori[] = {
        {"FOGLIO", &cFoglio}, {"MAPPALE", &cNumero}, {"SUB", &cSub}};
    for (const auto &[campo, testo] : editori) {
        // An empty text is no condition at all, rather than a search for an empty field.
        if (testo->isEmpty())
            continue;
        campi << QLatin1String(campo);
        valori << *testo;
    }
    if (campi.isEmpty())
        return lResult = false;
    // Locate gets a plain value for one field and a list for several, in the order of the names:
    // sheet "12" and sub "3" search "FOGLIO;SUB" for "12" and "3".
    const QVariant chiave = valori.size() == 1 ? valori.first() : QVariant(valori);
    if (ClientDataSetTEMP->Locate(campi.join(QLatin1Char(';')), chiave)) // exact, case-sensitive
        return lResult = true;
    Messaggio(QStringLiteral("Immobile non trovato"));
    return lResult = false;
}
