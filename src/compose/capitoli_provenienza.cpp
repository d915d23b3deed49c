/*
 * Writes the chapters on deeds, constraints, certifications, easements and other documents into
 * the report model, reading the rows from the datasets of c.pratica. The first three share
 * capitoloElenco and differ just in dataset, note, title, attachment prefix and the function that
 * words a row. Easements have a layout of their own in two groups, while CapitoliAltro turns each
 * row into a chapter. A chapter with nothing to say adds nothing; the others are numbered in call
 * order through the counter in c.
 */
#include "compose/capitoli_provenienza.h"

#include "common/maiuscole.h"
#include "compose/capitoli_comuni.h"
#include "compose/testi_righe.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

// A chapter of rows under its note: each row's sentence, with its
// attachment reference when the rows have attachments (cPrefisso).
void capitoloElenco(ModelloRelazione &m, ContestoRelazione &c, TClientDataSet &righe,
                    const char *cNota, const QString &cTitolo, const QString &cPrefisso,
                    QString (*riga)(const TDataSet &))
{
    const QString cTestoNota = NotaPratica(c, cNota);
    const bool lRighe = ContaRighe(righe) > 0;
    if (cTestoNota.isEmpty() && !lRighe)
        return;
    TitoloCapitoloControllato(m, c, cTitolo);
    NotaCapitolo(m, cTestoNota, lRighe);
    // The references start afresh for this chapter, so the restart has to come before the first
    // row asks for one.
    if (!cPrefisso.isEmpty())
        c.RiavviaContatoreAllegati();
    PerOgniRiga(righe, [&](TDataSet &r) {
        RigaElenco(m, riga(r), cPrefisso.isEmpty() ? QString() : RiferimentoRiga(c, r, cPrefisso));
    });
    m.AggiungiRigheVuote(0, 1);
}

} // namespace

void CapitoloAttiProvenienza(ModelloRelazione &m, ContestoRelazione &c)
{
    capitoloElenco(m, c, c.pratica.ClientDataSetATTI, "NOTEATTIPROVENIENZA",
                   QStringLiteral("ATTI DI PROVENIENZA"), QStringLiteral("$ATT$"), RigaAtto);
}

// With an empty prefix the rows carry no attachment reference, and the attachment counter stays as
// the chapter before left it.
void CapitoloVincoli(ModelloRelazione &m, ContestoRelazione &c)
{
    capitoloElenco(m, c, c.pratica.ClientDataSetVINCOLI, "NOTEVINCOLI", QStringLiteral("VINCOLI"),
                   {}, RigaVincolo);
}

void CapitoloCertificazioni(ModelloRelazione &m, ContestoRelazione &c)
{
    capitoloElenco(m, c, c.pratica.ClientDataSetCERTIFICAZIONI, "NOTECERTIFICAZIONI",
                   QStringLiteral("CERTIFICAZIONI"), QStringLiteral("$CER$"), RigaCertificazione);
}

void CapitoloServitu(ModelloRelazione &m, ContestoRelazione &c)
{
    TClientDataSet &servitu = c.pratica.ClientDataSetSERVITU;
    const QString cNota = NotaPratica(c, "NOTESERVITU");
    const bool lRighe = ContaRighe(servitu) > 0;
    if (cNota.isEmpty() && !lRighe)
        return;
    // The document's heading has no apostrophe.
    const QString cNumero = QString::number(c.nCapitolo++);
    // The number was taken after the early return, so a practice without easements leaves no gap.
    // It is read once because both headings, one for each output, must show the same number.
    TitoloRelazione titolo;
    titolo.cTitolo = cNumero + QStringLiteral(". SERVITU'");
    m.AggiungiTitolo(titolo, Resa::PDF);
    titolo.cTitolo = cNumero + QStringLiteral(". SERVITU");
    m.AggiungiTitolo(titolo, Resa::Documento);
    NotaCapitolo(m, cNota, lRighe, true);

    // The groups print in this order. A row joins a group when its TIPOLOGIA equals cTipologia
    // exactly, so these texts must stay equal to the stored values.
    static const struct {
        const char *cTipologia;
        const char *cFrase;
    } kGruppi[] = {
        {"Da costituire", "Sugli immobili in oggetto verranno costituite le seguenti servitù:"},
        {"Esistente", "Sugli immobili in oggetto gravano le seguenti servitù:"}};
    bool lGruppoPrima = false;
    for (const auto &gruppo : kGruppi) {
        // The sentences are gathered first because the opening phrase may be written only when at
        // least one row belongs to the group.
        std::vector<QString> righe;
        PerOgniRiga(servitu, [&](TDataSet &r) {
            if (fieldText(r, QStringLiteral("TIPOLOGIA")) == QLatin1String(gruppo.cTipologia))
                righe.push_back(RigaServitu(r));
        });
        if (righe.empty())
            continue;
        if (lGruppoPrima)
            m.AggiungiRigheVuote(1, 1);
        m.AggiungiControlloPagina({3, 0, 0});
        m.AggiungiParagrafo(QString::fromUtf8(gruppo.cFrase));
        m.AggiungiRigheVuote(2, 2);
        for (const QString &cRiga : righe)
            RigaElenco(m, cRiga, {});
        lGruppoPrima = true;
    }
    m.AggiungiRigheVuote(0, 1);
}

void CapitoliAltro(ModelloRelazione &m, ContestoRelazione &c)
{
    TClientDataSet &altro = c.pratica.ClientDataSetALTRO;
    if (ContaRighe(altro) == 0)
        return;
    // One letter over all these chapters.
    c.RiavviaContatoreAllegati();
    // DESCRIZIONE in capitals becomes the title and NOTE the text, so two rows give two numbered
    // chapters.
    PerOgniRiga(altro, [&](TDataSet &r) {
        TitoloCapitoloControllato(m, c, Maiuscolo(fieldText(r, QStringLiteral("DESCRIZIONE"))));
        RigaElenco(m, fieldText(r, QStringLiteral("NOTE")),
                   RiferimentoRiga(c, r, QStringLiteral("$ALT$")), true);
        m.AggiungiRigheVuote(0, 1);
    });
}
