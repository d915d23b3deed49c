/*
 * Writes the cadastral, mortgage and zoning chapters from the practice's rows and notes. Each
 * chapter follows the same path: read the note, count the rows, leave if both are missing, then
 * write heading, note and one line per row with its attachment reference. The check has to come
 * before the heading, because asking for the heading uses up a chapter number.
 */
#include "compose/capitoli_catasto.h"

#include "compose/capitoli_comuni.h"
#include "compose/testi_righe.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"

void CapitoliIpoCatastali(ModelloRelazione &m, ContestoRelazione &c)
{
    static const char *const kTitoli[] = {"PLANIMETRIE CATASTALI", "VISURE CATASTALI",
                                          "ISPEZIONI IPOTECARIE", "ESTRATTI DI MAPPA"};
    TClientDataSet &ipocatastale = c.pratica.ClientDataSetIPOCATASTALE;
    // One letter over the four chapters.
    c.RiavviaContatoreAllegati();
    // nTipo ties three things together: the note field (NOTEIPOCATASTALI1 to NOTEIPOCATASTALI4),
    // the title at nTipo - 1 and the key of the rows. Reordering kTitoli would put rows under the
    // wrong heading.
    for (int nTipo = 1; nTipo <= 4; ++nTipo) {
        const QString cNota =
            NotaPratica(c, QStringLiteral("NOTEIPOCATASTALI%1").arg(nTipo).toLatin1().constData());
        const bool lRighe = ContaRighe(ipocatastale, nTipo) > 0;
        if (cNota.isEmpty() && !lRighe)
            continue;
        TitoloCapitoloControllato(m, c, QLatin1String(kTitoli[nTipo - 1]));
        NotaCapitolo(m, cNota, lRighe);
        PerOgniRiga(
            ipocatastale,
            [&](TDataSet &riga) {
                RigaElenco(m, RigaIpocatastale(riga),
                           RiferimentoRiga(c, riga, QStringLiteral("$IPO$")));
            },
            nTipo);
        m.AggiungiRigheVuote(0, 1);
    }
}

void CapitoloUrbanistica(ModelloRelazione &m, ContestoRelazione &c)
{
    TClientDataSet &urbanistica = c.pratica.ClientDataSetURBANISTICA;
    const QString cNota = NotaPratica(c, "NOTEURBANISTICA");
    const bool lRighe = ContaRighe(urbanistica) > 0;
    if (cNota.isEmpty() && !lRighe)
        return;
    TitoloCapitoloControllato(m, c, QStringLiteral("SITUAZIONE URBANISTICA"));
    NotaCapitolo(m, cNota, lRighe);
    c.RiavviaContatoreAllegati();
    PerOgniRiga(urbanistica, [&](TDataSet &riga) {
        RigaElenco(m, RigaUrbanistica(riga), RiferimentoRiga(c, riga, QStringLiteral("$URB$")));
    });
    m.AggiungiRigheVuote(0, 1);

    const TField *attestazione =
        c.pratica.ClientDataSetDATI.FindField(QStringLiteral("ATTESTAZIONEURBANISTICA"));
    // The attestation belongs to the zoning chapter, so it is reached only when that chapter was
    // written. It needs both the flag and a text; a missing flag field counts as not set.
    const QString cTesto = NotaPratica(c, "ATTESTAZIONEURBANISTICATESTO");
    if (!attestazione || !attestazione->AsBoolean() || cTesto.isEmpty())
        return;
    m.AggiungiRigheVuote(1, 1);
    m.AggiungiSottoTitolo(QStringLiteral("ATTESTAZIONE DI CONFORMITÀ URBANISTICA"));
    m.AggiungiRigheVuote(0, 2);
    // The text is added once per output: the PDF copy opens with a line break, the document copy
    // relies on the empty paragraphs added above.
    m.AggiungiParagrafo(QStringLiteral("\r\n") + cTesto, 0, Resa::PDF);
    m.AggiungiParagrafo(cTesto, 0, Resa::Documento);
    m.AggiungiRigheVuote(0, 1);
}
