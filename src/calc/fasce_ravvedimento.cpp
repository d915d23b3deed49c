/*
 * Reads the dated sanction bands from the settings table and picks the one that applies to a
 * delay. LeggiFasceRavvedimento turns the rows into checked values and raises at the first it
 * cannot accept, so no partial list reaches a caller. FasciaDelRitardo scans the list in the
 * table's order and returns the first match: bands of one tax and period must therefore stand from
 * the shortest limit to the longest, with the unlimited one last.
 */
#include "calc/fasce_ravvedimento.h"

#include "base/database_error.h"
#include "common/global_settings.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"
#include "practice/document/ricostruisci_tabella.h"

namespace
{

[[noreturn]] void fasciaNonValida(int riga, const char *motivo)
{
    // The reasons contain accented letters, so they are decoded as UTF-8.
    throw EDatabaseError(QStringLiteral("Tabella delle sanzioni del ravvedimento: la fascia "
                                        "della riga %1 %2")
                             .arg(riga)
                             .arg(QString::fromUtf8(motivo))
                             .toStdString());
}

// A missing date is the earliest of all: it lies in a period open at its
// start only.
bool nelPeriodo(const QDate &data, const QDate &dal, const QDate &al)
{
    if (data.isNull())
        return dal.isNull();
    // Both ends belong to the period: a row ending on 31 August is continued by one starting on 1
    // September.
    return (dal.isNull() || data >= dal) && (al.isNull() || data <= al);
}

} // namespace

std::vector<FasciaRavvedimento> LeggiFasceRavvedimento()
{
    TClientDataSet tabella;
    CaricaTabella(tabella, platform::resolveCaseInsensitive(
                               SystemPath, QStringLiteral("SANZIONIRAVVEDIMENTO.CDS")));
    const auto campo = [&tabella](const char *nome) {
        return tabella.FieldByName(QLatin1String(nome));
    };
    std::vector<FasciaRavvedimento> fasce;
    for (tabella.First(); !tabella.Eof(); tabella.Next()) {
        FasciaRavvedimento f;
        const int tributo = campo("IMPOSTA")->AsInteger();
        // Checked before the cast, because a band with an unknown number would match no tax and
        // drop out of the search unnoticed.
        if (tributo != int(TributoRavvedimento::Registro) &&
            tributo != int(TributoRavvedimento::Bollo))
            fasciaNonValida(tabella.RecNo(), "è di un tributo sconosciuto");
        f.tributo = TributoRavvedimento(tributo);
        f.scadenzaDal = campo("DADATA")->AsDate();
        f.scadenzaAl = campo("ADATA")->AsDate();
        f.versamentoDal = campo("VERSDADATA")->AsDate();
        f.versamentoAl = campo("VERSADATA")->AsDate();
        f.finoGiorni = campo("FINOGIORNI")->AsInteger();
        f.denominatore = campo("DENOMINATORE")->AsInteger();
        f.percentuale = campo("PERCENTUALE")->AsFloat();
        f.minimo = campo("MINIMO")->AsFloat();
        f.perGiorno = campo("PERGIORNO")->AsBoolean();
        // The special limits are 0, -1 and -2, so only values below -2 are without meaning.
        if (f.finoGiorni < FasciaRavvedimento::kDueAnni)
            fasciaNonValida(tabella.RecNo(), "ha un limite di giorni non valido");
        // Zero passes, as the mark of a band without sanction; callers must test for it before
        // dividing.
        if (f.denominatore < 0)
            fasciaNonValida(tabella.RecNo(), "ha un denominatore negativo");
        fasce.push_back(f);
    }
    return fasce;
}

// The result points into `fasce` and is valid only while that vector lives unchanged.
const FasciaRavvedimento *FasciaDelRitardo(const std::vector<FasciaRavvedimento> &fasce,
                                           TributoRavvedimento tributo, int gg, int nAnno,
                                           int nDueAnni, const QDate &scadenza,
                                           const QDate &versamento)
{
    for (const FasciaRavvedimento &f : fasce) {
        if (f.tributo != tributo || !nelPeriodo(scadenza, f.scadenzaDal, f.scadenzaAl) ||
            !nelPeriodo(versamento, f.versamentoDal, f.versamentoAl))
            continue;
        // The limit day itself is included. For a due date in 2023 the two special limits are 365
        // and 365 + 366 = 731: a delay of 400 days passes over a kUnAnno band and stops at a
        // kDueAnni one.
        const int limite = f.finoGiorni == FasciaRavvedimento::kUnAnno    ? nAnno
                           : f.finoGiorni == FasciaRavvedimento::kDueAnni ? nDueAnni
                                                                          : f.finoGiorni;
        if (f.finoGiorni == FasciaRavvedimento::kSenzaLimite || gg <= limite)
            return &f;
    }
    return nullptr;
}
