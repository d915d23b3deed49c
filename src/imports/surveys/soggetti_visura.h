#pragma once
// The owners that a survey PDF names, read into a list that the user ticks
// before the ticked people become parties of the practice.

#include "imports/surveys/righe_soggetti.h"
#include "platform/data/client_dataset.h"

class TImportaSoggettiVisure
{
public:
    QString cFileName;
    TDataSet *ClientDataSetSOGGETTI = nullptr; // the practice's parties
    TClientDataSet ClientDataSetSOGGETTIVISURA;

    // Reads cFileName into a new list: true when it found someone, which
    // is told with the count; "Nessun dato ..." otherwise.
    bool LeggiSoggetti();
    // Every row ticked or unticked; the current row stays current.
    void Selezionatutto(bool lSeleziona);
    // The double click: the current row's tick flipped.
    void InvertiSelezione();
    // "OK": every ticked row appended to the practice's parties.
    void ButtonOKClick();

private:
    void CreaListaSoggetti();
};
