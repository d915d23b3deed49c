/*
 * Keeps one set of shared lookup datasets, created on first use, loads four of them from the
 * system folder and closes them together with SOGGETTICOPIA, which the load does not touch.
 */
#include "practice/archivi_condivisi.h"

#include "common/global_settings.h"
#include "common/startup_steps.h"
#include "platform/system/file_helpers.h"
#include "practice/ricostruisci_tabella.h"

ArchiviCondivisi &archiviCondivisi()
{
    static ArchiviCondivisi archivi;
    return archivi;
}

void CaricaArchiviCondivisi()
{
    ArchiviCondivisi &a = archiviCondivisi();
    // COMUNI.CDS fills two datasets, so a lookup in one does not move the current row of the
    // other.
    const struct {
        TClientDataSet *dataSet;
        const char *file;
        const char *indice;
    } tabelle[] = {
        {&a.ClientDataSetCOMUNI, "COMUNI.CDS", "COMUNE"},
        {&a.ClientDataSetCOMUNIFORLOOKUP, "COMUNI.CDS", "COMUNE"},
        {&a.ClientDataSetUFFICI, "UFFICI.CDS", "CITTA"},
        {&a.ClientDataSetQUALITATERRENI, "QUALITATERRENI.CDS", "DESCRIZIONE;IDUNICO"},
    };
    // A damaged table leaves the others loaded.
    std::vector<std::function<void()>> carica;
    for (const auto &t : tabelle) {
        // Capturing t by reference holds because tabelle outlives the EseguiTutti call below. Each
        // step sets its index only after its own load has succeeded.
        carica.push_back([&t] {
            CaricaTabella(*t.dataSet,
                          platform::resolveCaseInsensitive(SystemPath, QLatin1String(t.file)));
            t.dataSet->SetIndexFieldNames(QLatin1String(t.indice));
        });
    }
    EseguiTutti(carica);
}

void ChiudiArchiviCondivisi()
{
    ArchiviCondivisi &a = archiviCondivisi();
    for (TClientDataSet *d :
         {&a.ClientDataSetCOMUNI, &a.ClientDataSetCOMUNIFORLOOKUP, &a.ClientDataSetUFFICI,
          &a.ClientDataSetQUALITATERRENI, &a.ClientDataSetSOGGETTICOPIA})
        d->Close();
}
