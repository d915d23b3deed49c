#pragma once
// The legal interest rates, a settings table of the system folder (a new
// yearly rate is one more row), and the days of a delay that accrue interest
// in each of their periods.

#include <QDate>

#include <vector>

struct PeriodoInteresseLegale {
    QDate dal;
    QDate al;     // null: the period has no end
    double tasso; // yearly rate, in percent
};

// The periods of SystemPath's INTERESSILEGALI.CDS in date order, read from
// the file at every call, so that a rate added in the settings counts at
// once. A period without its start, or ending before it, raises
// EDatabaseError.
std::vector<PeriodoInteresseLegale> LeggiInteressiLegali();

// For each period (same order), the days after `scadenza` up to and
// including `versamento` that fall in it; a day that two periods share counts
// in the earlier one, days outside every period in none. A null due date
// leaves the days before the payment unbounded.
std::vector<int> GiorniPerPeriodo(const std::vector<PeriodoInteresseLegale> &periodi,
                                  const QDate &scadenza, const QDate &versamento);
