/*
 * Supplies the building blocks of the listing chapters: walking a dataset, reading notes and
 * options, and writing headings, notes and rows. Chapters usually count the rows first, then pass
 * the result to NotaCapitolo and write each row with RigaElenco and RiferimentoRiga. Where PDF and
 * document differ, the same text is added twice, each copy marked with its Resa. In
 * AggiungiRigheVuote the first number is for the PDF, the second for the document.
 */
#include "compose/capitoli_comuni.h"

#include "platform/data/client_dataset.h"
#include "practice/attachments/allegati.h"
#include "practice/document/pratica.h"
#include "practice/texts/scrittura_testi.h"

void PerOgniRiga(TClientDataSet &d, const std::function<void(TDataSet &riga)> &fn,
                 const QVariant &chiave)
{
    // A closed dataset counts as having no rows, so ContaRighe gives 0 for it.
    if (!d.Active())
        return;
    TClientDataSet cursore;
    cursore.CloneCursor(&d, false);
    // The clone takes over the source's settings, so its range is dropped before any key range is
    // set.
    cursore.CancelRange();
    if (chiave.isValid()) {
        // The key is the first field of the table's own order, whatever
        // order the window shows.
        if (cursore.IndexDefs.Find(QStringLiteral("PrimaryIndex")))
            cursore.SetIndexName(QStringLiteral("PrimaryIndex"));
        // The same single value as start and end keeps the rows whose first index field equals it,
        // whatever the later fields hold.
        cursore.SetRange({chiave}, {chiave});
    }
    for (cursore.First(); !cursore.Eof(); cursore.Next())
        fn(cursore);
}

int ContaRighe(TClientDataSet &d, const QVariant &chiave)
{
    int n = 0;
    // Counting through PerOgniRiga guarantees the same rows that a later walk with the same key
    // will visit.
    PerOgniRiga(
        d, [&](TDataSet &) { ++n; }, chiave);
    return n;
}

QString NotaPratica(const ContestoRelazione &c, const char *cCampo)
{
    return fieldText(c.pratica.ClientDataSetDATI, QLatin1String(cCampo));
}

bool OpzioneStampa(const ContestoRelazione &c, const char *cCampo)
{
    const TField *f = c.pratica.ClientDataSetOPZIONISTAMPA.FindField(QLatin1String(cCampo));
    // A missing field or a table without rows reads as an option switched off.
    return f && !c.pratica.ClientDataSetOPZIONISTAMPA.IsEmpty() && f->AsBoolean();
}

bool ProgettoDivisione(const ContestoRelazione &c)
{
    const TField *f = c.pratica.ClientDataSetDATI.FindField(QStringLiteral("TIPOCONTRATTO"));
    return f && f->AsInteger() == 4;
}

void TitoloCapitoloControllato(ModelloRelazione &m, ContestoRelazione &c, const QString &cTesto)
{
    TitoloRelazione titolo;
    titolo.cTitolo = c.TitoloCapitolo(cTesto);
    titolo.lControllaPagina = true;
    m.AggiungiTitolo(titolo);
}

QString RiferimentoRiga(ContestoRelazione &c, const TDataSet &riga, const QString &cPrefisso)
{
    const TField *stampa = riga.FindField(QStringLiteral("STAMPAALLEGATI"));
    // Leaving here comes before RiferimentoAllegato, so a row that prints no attachments adds no
    // files to the list.
    if (!c.lAllegati || !stampa || !stampa->AsBoolean())
        return {};
    return c.RiferimentoAllegato(
        FileAllegati(c.pratica.cArchivioPath,
                     riga.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(), cPrefisso));
}

void RigaElenco(ModelloRelazione &m, const QString &cTesto, const QString &cRiferimento,
                bool lRiferimentoNelDocumento)
{
    if (cRiferimento.isEmpty() || lRiferimentoNelDocumento) {
        m.AggiungiParagrafo(cTesto + cRiferimento);
    } else {
        m.AggiungiParagrafo(cTesto + cRiferimento, 0, Resa::PDF);
        m.AggiungiParagrafo(cTesto, 0, Resa::Documento);
    }
    m.AggiungiRigheVuote(0, 1);
}

void NotaCapitolo(ModelloRelazione &m, const QString &cNota, bool lRighe, bool lRigaSempre)
{
    if (cNota.isEmpty())
        return;
    m.AggiungiParagrafo(cNota);
    // With rows this gives (1, 2), without rows (0, 1), and without rows but with lRigaSempre (1,
    // 1).
    m.AggiungiRigheVuote(lRighe || lRigaSempre ? 1 : 0, lRighe ? 2 : 1);
}

void BloccoSottoTitolo(ModelloRelazione &m, const QString &cTitolo, const QString &cTesto,
                       double nRientroMM)
{
    m.AggiungiSottoTitolo(cTitolo, nRientroMM);
    m.AggiungiRigheVuote(0, 1);
    m.AggiungiParagrafo(CRLF + cTesto, nRientroMM, Resa::PDF);
    m.AggiungiParagrafo(cTesto, nRientroMM, Resa::Documento);
}
