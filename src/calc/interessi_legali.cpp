/*
 * Supplies the legal interest rates and splits a delay among their periods. LeggiInteressiLegali
 * loads the table, rejects malformed periods and sorts the rest by start date; GiorniPerPeriodo
 * relies on that order, since it moves one first-free-day marker forward from period to period.
 * Its result runs parallel to the periods, so neither vector may be reordered or filtered alone.
 */
#include "calc/interessi_legali.h"

#include "base/database_error.h"
#include "common/global_settings.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"
#include "practice/document/ricostruisci_tabella.h"

#include <algorithm>

namespace
{

[[noreturn]] void periodoNonValido(int riga, const char *motivo)
{
    throw EDatabaseError(QStringLiteral("Tabella degli interessi legali: il periodo della riga "
                                        "%1 %2")
                             .arg(riga)
                             .arg(QLatin1String(motivo))
                             .toStdString());
}

} // namespace

std::vector<PeriodoInteresseLegale> LeggiInteressiLegali()
{
    TClientDataSet tabella;
    CaricaTabella(tabella, platform::resolveCaseInsensitive(SystemPath,
                                                            QStringLiteral("INTERESSILEGALI.CDS")));
    TField *dal = tabella.FieldByName(QStringLiteral("DADATA"));
    TField *al = tabella.FieldByName(QStringLiteral("ADATA"));
    TField *tasso = tabella.FieldByName(QStringLiteral("TASSO"));
    std::vector<PeriodoInteresseLegale> periodi;
    for (tabella.First(); !tabella.Eof(); tabella.Next()) {
        const PeriodoInteresseLegale periodo{dal->AsDate(), al->AsDate(), tasso->AsFloat()};
        if (periodo.dal.isNull())
            periodoNonValido(tabella.RecNo(), "non ha la data di inizio");
        if (!periodo.al.isNull() && periodo.al < periodo.dal)
            periodoNonValido(tabella.RecNo(), "finisce prima di iniziare");
        periodi.push_back(periodo);
    }
    // Stable, so that of two periods with the same start the one earlier in the table keeps the
    // shared days.
    std::stable_sort(periodi.begin(), periodi.end(),
                     [](const auto &a, const auto &b) { return a.dal < b.dal; });
    return periodi;
}

// Due on 20 December 2023 and paid on 10 January 2024, with periods meeting at the new year: the
// first counts 21 to 31 December, 11 days, the second 1 to 10 January, 10 days, together the 21
// days of delay.
std::vector<int> GiorniPerPeriodo(const std::vector<PeriodoInteresseLegale> &periodi,
                                  const QDate &scadenza, const QDate &versamento)
{
    std::vector<int> giorni(periodi.size(), 0);
    if (!versamento.isValid())
        return giorni;
    // The first day not yet counted: the periods are in date order, so one
    // that overlaps the previous one starts after it.
    QDate libero = scadenza.isValid() ? scadenza.addDays(1) : QDate();
    for (size_t i = 0; i < periodi.size(); ++i) {
        const PeriodoInteresseLegale &p = periodi[i];
        const QDate inizio = libero.isValid() ? std::max(p.dal, libero) : p.dal;
        const QDate fine = p.al.isNull() ? versamento : std::min(p.al, versamento);
        // Covers a period outside the delay, one already counted in full and a payment not after
        // the due date; the marker stays where it was.
        if (inizio > fine)
            continue;
        giorni[i] = int(inizio.daysTo(fine)) + 1;
        libero = fine.addDays(1);
    }
    return giorni;
}
