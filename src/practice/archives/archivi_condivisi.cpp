#include "practice/archives/archivi_condivisi.h"

#include "common/global_settings.h"
#include "common/startup_steps.h"
#include "platform/system/file_helpers.h"
#include "practice/document/ricostruisci_tabella.h"

ArchiviCondivisi &archiviCondivisi()
{
    static ArchiviCondivisi archivi;
    return archivi;
}

void CaricaArchiviCondivisi()
{
    ArchiviCondivisi &a = archiviCondivisi();
    const struct {
        TClientDataSet *dataSet;
        const char *file;
        const char *indice;
        const char *nome;
    } tabelle[] = {
        {&a.ClientDataSetCOMUNI, "COMUNI.CDS", "COMUNE", "Tabella dei comuni"},
        {&a.ClientDataSetCOMUNIFORLOOKUP, "COMUNI.CDS", "COMUNE", "Tabella dei comuni"},
        {&a.ClientDataSetUFFICI, "UFFICI.CDS", "CITTA", "Tabella degli uffici"},
        {&a.ClientDataSetQUALITATERRENI, "QUALITATERRENI.CDS", "DESCRIZIONE;IDUNICO",
         "Tabella delle qualità dei terreni"},
    };
    // A damaged table leaves the others loaded. Each failure names its
    // table; the two copies of the municipalities fail with the same line,
    // told once.
    std::vector<std::function<void()>> carica;
    for (const auto &t : tabelle) {
        carica.push_back(ConNomeTabella(t.nome, [&t] {
            // Names in the order of an Italian dictionary, not of their bytes.
            t.dataSet->SetCollation(QLocale(QLocale::Italian, QLocale::Italy));
            CaricaTabella(*t.dataSet,
                          platform::resolveCaseInsensitive(SystemPath, QLatin1String(t.file)));
            t.dataSet->SetIndexFieldNames(QLatin1String(t.indice));
        }));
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
