/*
 * Writes the chapters that close the report and registers them by position. Each one tests its
 * conditions first and returns before touching the model or the chapter counter, so a skipped
 * chapter leaves no gap in the numbering. The attachment list also feeds c.slAllegati with the
 * photo files, and the attestation is composed from an RTF text in the practice folder.
 */
#include "compose/capitoli_conclusivi.h"

#include "compose/allegati_relazione.h"
#include "compose/componi_testi_base.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/fields/routine_griglia.h"

#include <QDir>

namespace
{

constexpr int kProgettoDivisione = 4;

QString campo(TDataSet &d, const char *cNome)
{
    return d.FieldByName(QLatin1String(cNome))->AsString();
}

bool opzioneStampa(ContestoRelazione &c, const char *cNome)
{
    return c.pratica.ClientDataSetOPZIONISTAMPA.FieldByName(QLatin1String(cNome))->AsBoolean();
}

// The photo documents of the working folder, by name.
QStringList fileDocumentazione(const QString &cCartella)
{
    // Photo documents are recognised by their name prefix alone. entryList returns bare names, so
    // each is turned back into a path in the folder.
    QDir cartella(cCartella);
    cartella.setNameFilters({QStringLiteral("$DOC$*")});
    cartella.setFilter(QDir::Files);
    cartella.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList file;
    for (const QString &cNome : cartella.entryList())
        file << cartella.filePath(cNome);
    return file;
}

} // namespace

void CapitoloDichiarazioneParti(ModelloRelazione &m, ContestoRelazione &c)
{
    TDataSet &righe = c.pratica.ClientDataSetDICHIARAZIONEPARTI;
    if (righe.RecordCount() == 0)
        return;
    m.AggiungiTitolo(c.TitoloCapitolo(QStringLiteral("DICHIARAZIONE DELLE PARTI")));
    const QString cNote = campo(c.pratica.ClientDataSetDATI, "NOTEDICHIARAZIONEPARTI");
    if (!cNote.isEmpty()) {
        m.AggiungiParagrafo(cNote, 0, Resa::PDF);
        m.AggiungiRigheVuote(1, 0);
    }
    // This walk moves the dataset's own cursor and leaves it past the last row, unlike the clone
    // used by PerOgniRiga.
    for (righe.First(); !righe.Eof(); righe.Next()) {
        m.AggiungiParagrafo(QStringLiteral("- ") + campo(righe, "DESCRIZIONE"));
        m.AggiungiRigheVuote(0, 1);
    }
    m.AggiungiRigheVuote(0, 1);
}

void CapitoloElencoAllegati(ModelloRelazione &m, ContestoRelazione &c)
{
    QString cElenco;
    // With true, all photos take a single line of the list. An index that is missing or has no
    // rows gives an empty text, and then there is no chapter.
    ElencoAllegatiRelazione(c.pratica.cArchivioPath, true, cElenco);
    if (cElenco.isEmpty() || !c.lAllegati)
        return;
    // The photo files are added as a group here, after the check, so they are listed only when the
    // chapter itself is written.
    c.slAllegati << fileDocumentazione(c.pratica.cArchivioPath);
    TitoloRelazione titolo{c.TitoloCapitolo(QStringLiteral("ALLEGATI"))};
    titolo.lNuovaPagina = opzioneStampa(c, "SALTOPAGINALOTTO");
    m.AggiungiTitolo(titolo);
    m.AggiungiParagrafo(cElenco);
    m.AggiungiRigheVuote(0, 2);
}

void CapitoloAttestazione(ModelloRelazione &m, ContestoRelazione &c)
{
    const bool lDivisione =
        c.pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() ==
        kProgettoDivisione;
    // Three conditions drop the attestation: the print option is off, the contract is a division
    // project (TIPOCONTRATTO 4), or ContaSoggetti finds nobody.
    if (!c.Opzione("STAMPAATTESTAZIONE") || lDivisione || ContaSoggetti(c.pratica, false) == 0)
        return;
    // The last chapter: it takes the number without moving it on.
    TitoloRelazione titolo{QString::number(c.nCapitolo) +
                           QStringLiteral(". ATTESTAZIONE DI CONFORMITA'")};
    titolo.lNuovaPagina = true;
    m.AggiungiTitolo(titolo);
    m.AggiungiRigheVuote(1, 1);
    QString cComposto;
    // The heading is already in the model at this point, so an empty result leaves it without a
    // body.
    ComponiTestoBase(
        c.pratica,
        QDir(c.pratica.cArchivioPath).filePath(QStringLiteral("Attestazione di conformità.rtf")),
        nullptr, cComposto, c.dDataStampa);
    if (!cComposto.isEmpty())
        m.AggiungiFileRTF(cComposto);
}

// Writes nothing itself: it hands the functions over with their places, so the order in the report
// comes from posizione_capitolo and not from the order of these calls.
void RegistraCapitoliConclusivi()
{
    RegistraCapitoloRelazione(posizione_capitolo::kDichiarazioneParti, CapitoloDichiarazioneParti);
    RegistraCapitoloRelazione(posizione_capitolo::kAllegati, CapitoloElencoAllegati);
    RegistraCapitoloRelazione(posizione_capitolo::kAttestazione, CapitoloAttestazione);
}
