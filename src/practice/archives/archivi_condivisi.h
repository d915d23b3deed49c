#pragma once
// The reference datasets that every practice shares: municipalities (twice:
// one copy for look-ups), tax offices and land qualities, loaded from the
// system folder at start-up, and the copy buffer of parties.

#include "platform/data/client_dataset.h"

struct ArchiviCondivisi {
    TClientDataSet ClientDataSetCOMUNI;
    TClientDataSet ClientDataSetCOMUNIFORLOOKUP;
    TClientDataSet ClientDataSetUFFICI;
    TClientDataSet ClientDataSetQUALITATERRENI;
    TClientDataSet ClientDataSetSOGGETTICOPIA;
};

ArchiviCondivisi &archiviCondivisi();

// Loads COMUNI.CDS (twice), UFFICI.CDS and QUALITATERRENI.CDS of SystemPath
// with their look-up orders. A missing or damaged table raises EDatabaseError, one line per table,
// each with the table's name; the others are loaded all the same.
void CaricaArchiviCondivisi();
// Closes them all (the program ends, or a test starts afresh).
void ChiudiArchiviCondivisi();
