#pragma once
// "Ricerca immobile": finds a property of the practice by its sheet, parcel
// number and subordinate, exactly as written.

#include "platform/data/dataset.h"

#include <QString>

class RicercaImmobile
{
public:
    TDataSet *ClientDataSetTEMP = nullptr;
    bool lResult = false;
    // The texts of "Foglio:", "Numero:" and "Sub:".
    QString cFoglio, cNumero, cSub;

    // "OK" is enabled while one of the texts is not empty.
    bool OKAbilitato() const;
    // Positions the dataset on the first property, in its order, whose
    // filled fields are equal to the texts; tells when there is none.
    bool cxButtonOKClick();
};

// On true the dataset is on the property found.
bool EseguiRicercaImmobile(TDataSet &immobili);
