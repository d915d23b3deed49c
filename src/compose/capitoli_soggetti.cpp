/*
 * Writes the parties' personal data and the inspections into the report model. CapitoliSoggetti
 * makes one chapter for a division and otherwise one for each side; capitoloSoggetti writes the
 * list of names and, when c.lAllegati is set, the files attached to the parties. Letters and
 * numbers of the attachments come from counters in c, so chapters and rows must be handled in the
 * order in which they are printed.
 */
#include "compose/capitoli_soggetti.h"

#include "compose/capitoli_comuni.h"
#include "compose/testi_righe.h"
#include "platform/data/client_dataset.h"
#include "practice/attachments/allegati.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/texts/scrittura_testi.h"

#include <QFileInfo>

namespace
{

// Side numbers as they stand in the first field of the parties' index; one of them limits the loop
// in capitoloSoggetti to its side.
constexpr int kDantiCausa = 1, kAventiCausa = 2;

// "- NAME (allegato A.1: title, allegato A.2: title)" for a party with
// files: the letter becomes "A" at the first such party, the number runs
// over every file of both sides. Empty for a party without files.
QString allegatiSoggetto(ContestoRelazione &c, const TDataSet &soggetto)
{
    const QStringList file = FileAllegati(
        c.pratica.cArchivioPath, soggetto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
        QStringLiteral("$SOG$"));
    if (file.isEmpty())
        return {};
    // AllegatoSoggetto moves the numbering on, so it is called once for each file, in print order.
    QStringList voci;
    for (const QString &cFile : file)
        voci << c.AllegatoSoggetto(cFile) + QStringLiteral(": ") + TitoloFileAllegato(cFile);
    const QString cNome = (fieldText(soggetto, QStringLiteral("COGNOME-RAGSOC")) + u' ' +
                           fieldText(soggetto, QStringLiteral("NOME")))
                              .trimmed();
    return QStringLiteral("- ") + cNome + QStringLiteral(" (") + voci.join(QStringLiteral(", ")) +
           u')';
}

void capitoloSoggetti(ModelloRelazione &m, ContestoRelazione &c, bool lAventiCausa,
                      const QString &cTitolo, bool lTutti)
{
    TitoloRelazione titolo;
    titolo.cTitolo = c.TitoloCapitolo(cTitolo);
    titolo.lControllaPagina = false;
    // The second side's chapter follows another one and asks for blank lines above it; the first
    // chapter does not.
    titolo.lRigheVuotePrima = lAventiCausa;
    m.AggiungiTitolo(titolo);

    m.AggiungiParagrafo(
        ElencoSoggetti(c.pratica, lAventiCausa, false, c.Opzione("INDICAEE"), false) + u'.');
    m.AggiungiRigheVuote(0, 1);
    if (!c.lAllegati)
        return;
    QStringList righe;
    // With lTutti an empty QVariant replaces the side, so the files of all the parties are listed.
    const int nTipo = lAventiCausa ? kAventiCausa : kDantiCausa;
    // The parties' index starts with their side.
    PerOgniRiga(
        c.pratica.ClientDataSetSOGGETTI,
        [&](TDataSet &soggetto) {
            const QString cRiga = allegatiSoggetto(c, soggetto);
            if (!cRiga.isEmpty())
                righe << cRiga;
        },
        lTutti ? QVariant() : QVariant(nTipo));
    if (righe.isEmpty()) {
        m.AggiungiRigheVuote(0, 1);
        return;
    }
    m.AggiungiRigheVuote(1, 1);
    m.AggiungiParagrafo(QStringLiteral("ALLEGATI:\r\n\r\n") + righe.join(CRLF));
    m.AggiungiRigheVuote(0, 2);
}

} // namespace

QString TitoloFileAllegato(const QString &cPercorso)
{
    // The first 9 characters of the file name and the last 4, a dot with a three-letter extension,
    // are cut off: "12345678_Pianta.pdf" gives "Pianta". A name of 13 characters or fewer gives an
    // empty title.
    QString cTitolo = QFileInfo(cPercorso).fileName().mid(9);
    cTitolo.chop(4);
    return cTitolo;
}

void CapitoliSoggetti(ModelloRelazione &m, ContestoRelazione &c)
{
    if (ProgettoDivisione(c)) {
        capitoloSoggetti(m, c, false, QStringLiteral("DATI ANAGRAFICI"), true);
        return;
    }
    capitoloSoggetti(m, c, false, QStringLiteral("DATI ANAGRAFICI DANTI CAUSA"), false);
    capitoloSoggetti(m, c, true, QStringLiteral("DATI ANAGRAFICI AVENTI CAUSA"), false);
}

void CapitoloSopralluoghi(ModelloRelazione &m, ContestoRelazione &c)
{
    TClientDataSet &sopralluoghi = c.pratica.ClientDataSetSOPRALLUOGHI;
    const QString cNota = NotaPratica(c, "NOTESOPRALLUOGHI");
    const bool lRighe = ContaRighe(sopralluoghi) > 0;
    if (cNota.isEmpty() && !lRighe)
        return;
    TitoloRelazione titolo;
    titolo.cTitolo = c.TitoloCapitolo(QStringLiteral("ACCERTAMENTI SVOLTI"));
    titolo.lControllaPagina = false;
    m.AggiungiTitolo(titolo);
    if (!cNota.isEmpty()) {
        m.AggiungiParagrafo(cNota);
        if (lRighe)
            m.AggiungiRigheVuote(1, 1);
    }
    // Restarted once before the loop, so the inspections' references run on from row to row.
    c.RiavviaContatoreAllegati();
    PerOgniRiga(sopralluoghi, [&](TDataSet &riga) {
        RigaElenco(m, RigaSopralluogo(riga), RiferimentoRiga(c, riga, QStringLiteral("$SOP$")));
    });
    if (lRighe)
        m.AggiungiRigheVuote(0, 1);
}
