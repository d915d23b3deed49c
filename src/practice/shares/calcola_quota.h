#pragma once
// "Calcola percentuale": the share of a new portion cut out of a portion,
// entered as a fraction of that portion, with its percentage.

#include <QString>

class CalcolaQuota
{
public:
    // The share of the portion being divided, as the caller gives it.
    int nDivendo = 0;
    int nDivore = 1;
    bool lResult = false;
    // The editors: the new portion's share.
    int nNuovoDivendo = 0;
    int nNuovoDivore = 1;

    // The percentage shown, "33,333"; empty while the share is 0.
    QString Percentuale() const;
    // Accepts a proper fraction of the portion; otherwise shows why and
    // leaves lResult false.
    bool cxButtonOKClick();
};

// Shows the dialog for the current portion's share; the new portion's share
// comes back in both variables in every case.
bool EseguiCalcolaQuota(int &nDivendo, int &nDivore);
