/*
 * Keeps the print options in step with the kind of contract and picks the date of the deed. A
 * field is replaced only while it is empty or holds one of its known defaults, so a change of kind
 * swaps one default for another. A further call with the same kind finds the values in place and
 * writes nothing.
 */
#include "practice/texts/opzioni_stampa.h"

#include "platform/system/clock.h"
#include "practice/fields/imposta_campo_testo.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

constexpr int kDonazione = 3;
constexpr int kProgettoDivisione = 4;

const QString kDantiCausa = QStringLiteral("$DANTICAUSA$");
const QString kSoggetti = QStringLiteral("$SOGGETTI$");
const QString kAventiCausa = QStringLiteral("$AVENTICAUSA$");

// The field becomes `valore` when it holds one of `predefiniti` (the empty
// text included).
void predefinito(TDataSet &opzioni, const QString &campo, const QStringList &predefiniti,
                 const QString &valore, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const QString attuale = fieldText(opzioni, campo);
    if (!attuale.isEmpty() && !predefiniti.contains(attuale, cs))
        return;
    // This comparison minds the case even when the one above does not: "COMPRAVENDITA" is
    // recognised as a default and rewritten as "Compravendita", while an identical text is not
    // posted again.
    if (attuale != valore)
        ImpostaCampoTesto(opzioni, campo, valore);
}

} // namespace

void OpzioniStampaPredefinite(TPratica &pratica)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    const int tipo =
        pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger();
    const bool divisione = tipo == kProgettoDivisione;
    // Any kind other than 3 and 4 is named as a sale. A record that holds "Donazione" and now has
    // kind 1 becomes "Compravendita".
    predefinito(opzioni, QStringLiteral("TIPOATTO"),
                {QStringLiteral("COMPRAVENDITA"), QStringLiteral("PROGETTO DI DIVISIONE"),
                 QStringLiteral("DONAZIONE")},
                tipo == kDonazione ? QStringLiteral("Donazione")
                : divisione        ? QStringLiteral("Progetto di divisione")
                                   : QStringLiteral("Compravendita"),
                Qt::CaseInsensitive);
    predefinito(opzioni, QStringLiteral("TITOLO2"), {kDantiCausa, kSoggetti},
                divisione ? kSoggetti : kDantiCausa);
    // A division clears this title. Back on another kind the empty text counts as a default, so
    // the placeholder returns.
    predefinito(opzioni, QStringLiteral("TITOLO3"), {kAventiCausa},
                divisione ? QString() : kAventiCausa);
}

QDate DataAtto(const TDataSet &dati)
{
    // The order of the names is the order of preference; an empty or absent date moves on to the
    // next one.
    for (const char *campo : {"DATAPREVISTAATTO2", "DATAPREVISTAATTO1"}) {
        const QDate data = fieldDate(dati, QLatin1String(campo));
        if (data.isValid())
            return data;
    }
    return platform::Clock::today();
}
