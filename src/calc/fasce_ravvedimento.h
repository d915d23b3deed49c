#pragma once
// The bands of the late-payment correction's sanctions, a settings table of
// the system folder dated by the due date (the day of the violation) and the
// payment date, so that a change in the sanctions law is a few more rows.

#include <QDate>

#include <vector>

// The taxes a band is for.
enum class TributoRavvedimento { Registro = 1, Bollo = 2 };

struct FasciaRavvedimento {
    TributoRavvedimento tributo = TributoRavvedimento::Registro;
    QDate scadenzaDal, scadenzaAl;   // null: the period is open at that end
    QDate versamentoDal, versamentoAl;
    // The band's last day of delay: kUnAnno and kDueAnni count from the due
    // date (365 or 366 days, and the next year's on top), kSenzaLimite none.
    int finoGiorni = 0;
    int denominatore = 0; // 0: no sanction in this band
    double percentuale = 0;
    double minimo = 0;    // the least sanction, 0 for none
    bool perGiorno = false;

    static constexpr int kUnAnno = -1, kDueAnni = -2, kSenzaLimite = 0;
};

// The bands of SystemPath's SANZIONIRAVVEDIMENTO.CDS in the table's order,
// read at every call. A band with an unknown tax, a limit below kDueAnni or
// a negative denominator raises EDatabaseError naming its row.
std::vector<FasciaRavvedimento> LeggiFasceRavvedimento();

// The first band of the tax whose periods hold the due date and the payment
// date (a missing date counts as the earliest of all) and whose limit the gg
// days of delay do not pass; null when none does. nAnno and nDueAnni are the
// days of one and two years from the due date.
const FasciaRavvedimento *FasciaDelRitardo(const std::vector<FasciaRavvedimento> &fasce,
                                           TributoRavvedimento tributo, int gg, int nAnno,
                                           int nDueAnni, const QDate &scadenza,
                                           const QDate &versamento);
