// The values of the base texts' placeholders.

#include "compose/componi_testi_base.h"

#include "common/date_lettere.h"
#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/texts/scrittura_testi.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// Puts a dataset back on its record, and out of any range a builder set,
// when the builder is done.
class PosizioneRipristinata
{
public:
    // Must be created before the dataset is moved or ranged, since the record and range state it
    // returns to are those found here.
    explicit PosizioneRipristinata(TClientDataSet &dataSet)
        : fDataSet(dataSet), fBookmark(dataSet.GetBookmark()), fRanged(dataSet.Ranged())
    {
    }
    ~PosizioneRipristinata()
    {
        // The range goes first, as the saved record may lie outside it. A range that was already
        // there on entry is left in place.
        if (!fRanged && fDataSet.Ranged())
            fDataSet.CancelRange();
        // If the saved record can no longer be reached, the dataset stays where the builder left
        // it.
        if (!fBookmark.isEmpty() && fDataSet.BookmarkValid(fBookmark))
            fDataSet.GotoBookmark(fBookmark);
    }
    PosizioneRipristinata(const PosizioneRipristinata &) = delete;
    PosizioneRipristinata &operator=(const PosizioneRipristinata &) = delete;

private:
    // A reference: the dataset must outlive this object.
    TClientDataSet &fDataSet;
    TBookmark fBookmark;
    bool fRanged;
};

QString testo(const TDataSet &d, const char *campo)
{
    return fieldText(d, QLatin1String(campo));
}

// A missing field, a null and an invalid date all count as not set.
bool impostata(const TDataSet &d, const char *campo)
{
    const TField *f = d.FindField(QLatin1String(campo));
    return f && !f->IsNull() && f->AsDateTime().date().isValid();
}

// For fields known to exist: the field is used without a check. The callers below ask impostata
// first, so the date is valid too.
QDate dataCampo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsDateTime().date();
}

// The comparison is exact, capitals included; any other content counts as not a natural person.
bool personaFisica(const TDataSet &soggetti)
{
    return testo(soggetti, "NATURA") == QLatin1String("PERSONA FISICA");
}

// The current party is a woman (companies count as men).
bool donna(TDataSet &soggetti)
{
    // Emptiness is tested first, so the fields are read only when there is a current record.
    return !soggetti.IsEmpty() && personaFisica(soggetti) &&
           SessoFemminile(testo(soggetti, "SESSO"));
}

// Appends prefix + value when the value is not empty.
void seValorizzato(QString &out, const QString &prefisso, const QString &valore)
{
    // The prefix carries its own punctuation, so an empty value leaves neither a comma nor a label
    // behind.
    if (!valore.isEmpty())
        out += prefisso + valore;
}

// Words joined by one blank, the empty ones left out.
QString unisci(std::initializer_list<QString> parole)
{
    // {"Geometra", ""} gives "Geometra" with no blank at the end, where a plain concatenation
    // would leave one.
    QStringList piene;
    for (const QString &p : parole)
        if (!p.isEmpty())
            piene << p;
    return piene.join(u' ');
}

QString CittaSoggetto(const TDataSet &soggetti)
{
    // A natural person's town comes from the residence field LDIRES, any other party's from
    // LSEDELEG.
    return MaiuscolaIniziale(personaFisica(soggetti) ? testo(soggetti, "LDIRES")
                                                     : testo(soggetti, "LSEDELEG"));
}

// One line per property of CATASTO "CF". Sheet 12, parcel 345, sub 6 and category A/2, with
// nothing else filled, give "- foglio 12, particella 345, sub. 6, cat. A/2". Sheet and parcel are
// written even when empty, the other details only when filled.
QString DatiCatastaliFabbricati(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // The loop moves through the table that the rest of the program also uses; this puts it back
    // on its record.
    PosizioneRipristinata ripristino(immobili);
    QStringList righe;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        if (testo(immobili, "CATASTO") != QLatin1String("CF"))
            continue;
        QString riga = QStringLiteral("- foglio ") + testo(immobili, "FOGLIO") +
                       QStringLiteral(", particella ") + testo(immobili, "MAPPALE");
        seValorizzato(riga, QStringLiteral(", sub. "), testo(immobili, "SUB"));
        seValorizzato(riga, QStringLiteral(", cat. "), testo(immobili, "CATEGORIA"));
        seValorizzato(riga, QStringLiteral(", classe "), testo(immobili, "CLASSE"));
        seValorizzato(riga, QStringLiteral(", consistenza "), testo(immobili, "CONSISTENZA"));
        const double rendita = immobili.FieldByName(QStringLiteral("RENDITA"))->AsFloat();
        // A rent of zero is treated as not known and left out.
        if (rendita > 0)
            riga += QStringLiteral(", rendita Euro ") + formatFloatItalian(rendita, 2, true);
        seValorizzato(riga, QStringLiteral(", "), testo(immobili, "GRAFFATITESTO"));
        righe << riga;
    }
    // Joining puts line breaks only between the lines. Without any "CF" property the result is
    // empty, and RisolviVariabile then keeps the placeholder.
    return righe.join(CRLF);
}

// Works like DatiCatastaliFabbricati for the properties of CATASTO "CT", but the lines have no
// leading dash. They carry the section, and no category, class or rent.
QString DatiCatastaliTerreni(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    PosizioneRipristinata ripristino(immobili);
    QStringList righe;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        if (testo(immobili, "CATASTO") != QLatin1String("CT"))
            continue;
        QString riga = QStringLiteral("foglio di mappa numero ") + testo(immobili, "FOGLIO") +
                       QStringLiteral(", particella ") + testo(immobili, "MAPPALE");
        seValorizzato(riga, QStringLiteral(", sub. "), testo(immobili, "SUB"));
        seValorizzato(riga, QStringLiteral(", sezione "), testo(immobili, "SEZIONE"));
        seValorizzato(riga, QStringLiteral(", consistenza "), testo(immobili, "CONSISTENZA"));
        righe << riga;
    }
    return righe.join(CRLF);
}

// Joins up to three parts: the general notes, one entry per building file and the closing
// attestation. With none of them the result is empty, and the placeholder is then removed from the
// text.
QString SituazioneUrbanistica(TPratica &pratica)
{
    const TDataSet &dati = pratica.ClientDataSetDATI;
    QString out;
    // This break and the one the first record adds leave a blank line after the notes. Notes N
    // with records A and B give N, a blank line, "- A" and, on the next line, "- B".
    if (const QString note = testo(dati, "NOTEURBANISTICA"); !note.isEmpty())
        out = note + CRLF;
    TClientDataSet &urbanistica = pratica.ClientDataSetURBANISTICA;
    PosizioneRipristinata ripristino(urbanistica);
    for (urbanistica.First(); !urbanistica.Eof(); urbanistica.Next()) {
        if (!out.isEmpty())
            out += CRLF;
        out += QStringLiteral("- ") + testo(urbanistica, "TIPOPRATICAEDILIZIA");
        const bool domanda = impostata(urbanistica, "DATAPRATICAEDILIZIA");
        // Used only when there is no authorisation date. In the other case the number goes inside
        // the brackets, after the date of the request.
        const QString protocollo = QStringLiteral(", prot.") +
                                   testo(urbanistica, "NUMEROPRATICAEDILIZIA") +
                                   QStringLiteral(" del ");
        // Four cases follow from the two dates. With neither, only the type is written. With the
        // request alone, number 345 gives ", prot.345 del " and the date. With the authorisation,
        // number 12 gives " n. 12 del " and its date, and a request date, if present, follows in
        // brackets with its own number.
        if (!impostata(urbanistica, "DATADOCAUTORIZZATIVO")) {
            if (domanda)
                out += protocollo + DataInLettere(dataCampo(urbanistica, "DATAPRATICAEDILIZIA"));
        } else {
            out += QStringLiteral(" n. ") + testo(urbanistica, "NUMERODOCAUTORIZZATIVO") +
                   QStringLiteral(" del ") +
                   DataInLettere(dataCampo(urbanistica, "DATADOCAUTORIZZATIVO"));
            if (domanda)
                out += QStringLiteral(" (domanda in data ") +
                       DataInLettere(dataCampo(urbanistica, "DATAPRATICAEDILIZIA")) +
                       QStringLiteral(", prot.") + testo(urbanistica, "NUMEROPRATICAEDILIZIA") +
                       u')';
        }
        // The record's notes follow a colon in all of these cases.
        seValorizzato(out, QStringLiteral(": "), testo(urbanistica, "NOTE"));
    }
    if (const QString attestazione = testo(dati, "ATTESTAZIONEURBANISTICATESTO");
        !attestazione.isEmpty()) {
        // A blank line separates the attestation from what precedes it, and nothing is put before
        // it when it stands alone.
        if (!out.isEmpty())
            out += CRLF + CRLF;
        out += attestazione;
    }
    return out;
}

// The names of one side: "A, B e C".
QString Nominativi(TPratica &pratica, bool lAventiCausa)
{
    // The parties' record is restored after the names have been built, because the guard is
    // destroyed once the return value exists.
    PosizioneRipristinata ripristino(pratica.ClientDataSetSOGGETTI);
    return NomiSoggetti(pratica, lAventiCausa, true);
}

} // namespace

// A closed letterhead table gives empty text, so the callers treat it just like a field left
// blank.
QString TComponiTestiBase::intestazione(const char *campo) const
{
    return ClientDataSetINTESTAZIONE.Active() ? testo(ClientDataSetINTESTAZIONE, campo) : QString();
}

// Composes the professional's details in two forms. For the delegation it is short: an article,
// title and name, office and tax code. Otherwise the article is missing, and the register,
// contacts and VAT number are added. If the letterhead has nothing to offer, the result is empty.
QString TComponiTestiBase::datiProfessionista(bool lDelega) const
{
    const QString titolo = intestazione("TITOLOPROFESSIONALE");
    const QString albo = intestazione("ALBO");
    const bool agente = titolo == QLatin1String("Agente Immobiliare");
    QString out;
    if (lDelega) {
        // The title is compared in capitals and by its beginning, so longer titles match too:
        // "Geometra" gives "Il Geometra", "Architetto" gives "L'Architetto". A title in neither
        // list gets no article.
        const QString t = titolo.toUpper();
        const auto inizia = [&t](std::initializer_list<const char *> titoli) {
            for (const char *p : titoli)
                if (t.startsWith(QLatin1String(p)))
                    return true;
            return false;
        };
        if (inizia({"ARCHITETTO", "INGEGNERE", "AGENTE IMMOBILIARE"}))
            out = QStringLiteral("L'");
        else if (inizia({"DOTTORE AGRONOMO", "GEOMETRA", "PERITO"}))
            out = QStringLiteral("Il ");
    }
    out += unisci({titolo, intestazione("NOME")});
    const QString numeroAlbo = intestazione("NUMEROALBO");
    // For everyone but the estate agent the register comes right after the name. Its number is
    // written only together with the register.
    if (!lDelega && !albo.isEmpty() && !agente) {
        out += QStringLiteral(", iscritto all'") + albo;
        seValorizzato(out, QStringLiteral(" al numero "), numeroAlbo);
    }
    // Province and street depend on the town: without it neither is written. The street number, in
    // turn, appears only with a street.
    if (const QString sede = intestazione("LSEDELEG"); !sede.isEmpty()) {
        out += QStringLiteral(", con studio in ") + MaiuscolaIniziale(sede);
        if (const QString provincia = intestazione("PSEDELEG"); !provincia.isEmpty())
            out += QStringLiteral(" (") + provincia + u')';
        if (const QString via = intestazione("ISEDELEG"); !via.isEmpty())
            out += QStringLiteral(", ") + unisci({via, intestazione("NCIVICOSEDELEG")});
    }
    // Each contact is independent of the others, so a missing fax does not affect the telephone or
    // the e-mail.
    if (!lDelega) {
        seValorizzato(out, QStringLiteral(", tel. "), intestazione("NUMTEL"));
        seValorizzato(out, QStringLiteral(", fax "), intestazione("FAX"));
        seValorizzato(out, QStringLiteral(", e-mail "), intestazione("EMAIL"));
        seValorizzato(out, QStringLiteral(", partita IVA "), intestazione("PIVA"));
    }
    seValorizzato(out, QStringLiteral(", codice fiscale "), intestazione("CODFIS"));
    // An estate agent's register follows the whole sentence.
    if (!lDelega && !albo.isEmpty() && agente) {
        out += QStringLiteral(", iscritto nella ") + albo;
        seValorizzato(out, QStringLiteral(" al n. "), numeroAlbo);
    }
    return out.trimmed();
}

// Describes the parties for the text being composed. The privacy notice uses the current party,
// the other texts those ticked in the list. When there is no one to describe, the placeholder
// comes back unchanged.
QString TComponiTestiBase::datiSoggetto(const QString &cTesto)
{
    TPratica &pratica = *fPraticaForm;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    const QString nome = nomeTesto();
    if (nome == QStringView(kInformativaPrivacy)) {
        if (soggetti.IsEmpty())
            return cTesto;
        return DescrizioneSoggetto(pratica, false, true, true, false, false).trimmed();
    }
    // The ids are gathered first, because a single party is handled differently from several.
    std::vector<int> spuntati;
    for (const VoceSoggetto &v : cxCheckListBoxSOGGETTI)
        if (v.lSpuntato)
            spuntati.push_back(v.nTag);
    if (spuntati.size() == 1) {
        // No guard here: the parties' table stays on the one found. Variables resolved later from
        // the current record, such as $ILSOTTOSCRITTO$, then agree with this party.
        if (!soggetti.Locate(QStringLiteral("IDUNICO"), spuntati.front()))
            return cTesto;
        // In the delegation the description runs inside a sentence, so it has no leading dash.
        if (nome == QStringView(kDelegaAttiUrbanistici))
            return DescrizioneSoggetto(pratica, false, true, false, true, false).trimmed();
        return QStringLiteral("- ") +
               DescrizioneSoggetto(pratica, false, true, true, false, false).trimmed();
    }
    // With several parties the search moves through the table, so the record is restored at the
    // end. No ticked party also arrives here: the loop does nothing and the placeholder is kept.
    PosizioneRipristinata ripristino(soggetti);
    QString out;
    // An id that is no longer in the table is passed over and the others are still listed.
    for (int id : spuntati)
        if (soggetti.Locate(QStringLiteral("IDUNICO"), id))
            out += QStringLiteral("- ") +
                   DescrizioneSoggetto(pratica, false, true, true, false, false).trimmed() + CRLF;
    // Trimming removes the line break after the last party.
    return out.isEmpty() ? cTesto : out.trimmed();
}

// Returns the text that takes the place of one placeholder. Names are compared whole and with
// their case. There are two policies for an empty value: most variables go through mantenuta and
// keep the placeholder visible, while a few return the empty value and so remove it. Some branches
// move the parties' record, which other branches read.
QString TComponiTestiBase::RisolviVariabile(const QString &cTesto)
{
    TPratica &pratica = *fPraticaForm;
    const TDataSet &dati = pratica.ClientDataSetDATI;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // An empty value gives back the placeholder itself, so the gap can still be seen in the
    // composed text.
    const auto mantenuta = [&cTesto](const QString &valore) {
        return valore.isEmpty() ? cTesto : valore;
    };
    const auto spuntati = [this] {
        return std::count_if(cxCheckListBoxSOGGETTI.begin(), cxCheckListBoxSOGGETTI.end(),
                             [](const VoceSoggetto &v) { return v.lSpuntato; });
    };
    const auto campo = [&](const char *nome) -> QString { return mantenuta(intestazione(nome)); };
    // The letterhead's own fields, #11 to #23.
    static const std::pair<const char *, const char *> campiIntestazione[] = {
        {"$INTESTAZIONE-RAGIONESOCIALE$", "RAGIONESOCIALE"},
        {"$INTESTAZIONE-SEDE$", "LSEDELEG"},
        {"$INTESTAZIONE-PROVINCIA$", "PSEDELEG"},
        {"$INTESTAZIONE-CAP$", "CAPSEDELEG"},
        {"$INTESTAZIONE-INDIRIZZO$", "ISEDELEG"},
        {"$INTESTAZIONE-NCIVICO$", "NCIVICOSEDELEG"},
        {"$INTESTAZIONE-CODICEFISCALE$", "CODFIS"},
        {"$INTESTAZIONE-PARTITAIVA$", "PIVA"},
        {"$INTESTAZIONE-TELEFONO$", "NUMTEL"},
        {"$INTESTAZIONE-FAX$", "FAX"},
        {"$INTESTAZIONE-EMAIL$", "EMAIL"},
        {"$INTESTAZIONE-SITOWEB$", "SITOWEB"},
        {"$INTESTAZIONE-TITOLARE-PRIVACY$", "TITOLAREPRIVACY"},
    };
    // The tables are searched before the single comparisons below; the names in them do not occur
    // there.
    for (const auto &[segnaposto, nome] : campiIntestazione)
        if (cTesto == QLatin1String(segnaposto))
            return campo(nome);
    // DATI's long texts, #30 to #33, replaced even when empty.
    static const std::pair<const char *, const char *> campiImmobile[] = {
        {"$IMMOBILE-DESCRIZIONE_E_CONFINI$", "IMMOBILIDESCRIZIONECONFINI"},
        {"$IMMOBILE-STATODICONSERVAZIONE$", "IMMOBILISTATO"},
        {"$IMMOBILE-IMPIANTITECNOLOGICI$", "IMMOBILIIMPIANTI"},
        {"$IMMOBILE-PARTICOMUNI$", "IMMOBILIPARTICOMUNI"},
    };
    // Does not go through mantenuta, so an empty field deletes the placeholder.
    for (const auto &[segnaposto, nome] : campiImmobile)
        if (cTesto == QLatin1String(segnaposto))
            return testo(dati, nome);

    // The feminine needs both a tax code and a female SESSO in the letterhead. A closed or blank
    // letterhead therefore gives the masculine.
    if (cTesto == u"$ILSOTTOSCRITTOPROFESSIONISTA$")
        return !intestazione("CODFIS").isEmpty() &&
                       SessoFemminile(intestazione("SESSO"))
                   ? QStringLiteral("La sottoscritta")
                   : QStringLiteral("Il sottoscritto");
    // The file name of the text chooses the form: the delegation gets the short one with the
    // article.
    if (cTesto == u"$DATI-PROFESSIONISTA$")
        return mantenuta(datiProfessionista(nomeTesto() == QStringView(kDelegaAttiUrbanistici)));
    if (cTesto == u"$DATI-SOGGETTO$")
        return datiSoggetto(cTesto);
    if (cTesto == u"$COMUNE-IMMOBILE$")
        return mantenuta(MaiuscolaIniziale(testo(dati, "COMUNE")));
    if (cTesto == u"$INDIRIZZO-IMMOBILE$")
        return MaiuscolaIniziale(testo(dati, "INDIRIZZO")) + QStringLiteral(", ") +
               testo(dati, "NCIVICO");
    if (cTesto == u"$DATI-CATASTALI$")
        return mantenuta(DatiCatastaliFabbricati(pratica));
    if (cTesto == u"$INTESTA-IMMOBILE$") {
        // No ticked party keeps the placeholder and more than one gives the plural, whatever their
        // sex. Only a single party has to be looked up.
        const auto n = spuntati();
        if (n == 0)
            return cTesto;
        if (n > 1)
            return QStringLiteral("quali intestatari");
        // Exactly one entry is ticked at this point, so the search finds it and the iterator can
        // be used without comparing it with end().
        const auto voce = std::find_if(cxCheckListBoxSOGGETTI.begin(), cxCheckListBoxSOGGETTI.end(),
                                       [](const VoceSoggetto &v) { return v.lSpuntato; });
        const bool trovato = soggetti.Locate(QStringLiteral("IDUNICO"), voce->nTag);
        return trovato && !SessoFemminile(testo(soggetti, "SESSO"))
                   ? QStringLiteral("quale intestatario")
                   : QStringLiteral("quale intestataria");
    }
    if (cTesto == u"$LUOGOSTUDIO$")
        return mantenuta(MaiuscolaIniziale(intestazione("LSEDELEG")));
    if (cTesto == u"$LUOGOSTAMPA$") {
        // The guard covers both ways out, the return from inside the loop and the one after it.
        PosizioneRipristinata ripristino(soggetti);
        // The first party with TIPO 1 that is marked as applicant decides. If its town is empty
        // the placeholder stays, and no further party is tried.
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
            if (soggetti.FieldByName(QStringLiteral("TIPO"))->AsInteger() == 1 &&
                soggetti.FieldByName(QStringLiteral("RICHIEDENTE"))->AsBoolean())
                return mantenuta(CittaSoggetto(soggetti));
        return cTesto;
    }
    if (cTesto == u"$DATASTAMPA$")
        return mantenuta(DataInLettere(cxDateEditDATASTAMPA));
    // Agrees with the current party, so the result depends on where the table stands. Without
    // parties, or on a company, it is masculine.
    if (cTesto == u"$ILSOTTOSCRITTO$")
        return donna(soggetti) ? QStringLiteral("la sottoscritta")
                               : QStringLiteral("il sottoscritto");
    if (cTesto == u"$DATI-CATASTALI-CT$")
        return mantenuta(DatiCatastaliTerreni(pratica));
    if (cTesto == u"$DIRETTO-INTERESSATO$")
        return donna(soggetti) ? QStringLiteral("diretta interessata")
                               : QStringLiteral("diretto interessato");
    // Returned as it is: with no urban-planning data the placeholder disappears.
    if (cTesto == u"$SITUAZIONE-URBANISTICA$")
        return SituazioneUrbanistica(pratica);
    // This and the next variable differ only in the flag, which selects the side whose names are
    // listed.
    if (cTesto == u"$DANTICAUSA-NOMINATIVI$")
        return Nominativi(pratica, false);
    if (cTesto == u"$AVENTICAUSA-NOMINATIVI$")
        return Nominativi(pratica, true);
    // An unknown name is returned unchanged and stays in the text.
    return cTesto;
}

// The folder is dropped, so the comparisons with the names of the special texts hold wherever the
// file is kept.
QString TComponiTestiBase::nomeTesto() const
{
    return QFileInfo(cFileName).fileName();
}

// Lists the placeholders that RisolviVariabile knows. The two must be kept in step: a name added
// only here would be returned unresolved, while one added only there would be missing from this
// list.
const std::vector<QString> &VariabiliTestiBase()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<QString> nomi = [] {
        std::vector<QString> v;
        // Counted from 1, the order gives the numbers used in RisolviVariabile: the letterhead's
        // fields are 11 to 23 and the long texts 30 to 33. A name inserted in the middle would
        // shift them.
        for (const char *nome : {"$ILSOTTOSCRITTOPROFESSIONISTA$",
                                 "$DATI-PROFESSIONISTA$",
                                 "$DATI-SOGGETTO$",
                                 "$COMUNE-IMMOBILE$",
                                 "$INDIRIZZO-IMMOBILE$",
                                 "$DATI-CATASTALI$",
                                 "$INTESTA-IMMOBILE$",
                                 "$LUOGOSTUDIO$",
                                 "$LUOGOSTAMPA$",
                                 "$DATASTAMPA$",
                                 "$INTESTAZIONE-RAGIONESOCIALE$",
                                 "$INTESTAZIONE-SEDE$",
                                 "$INTESTAZIONE-PROVINCIA$",
                                 "$INTESTAZIONE-CAP$",
                                 "$INTESTAZIONE-INDIRIZZO$",
                                 "$INTESTAZIONE-NCIVICO$",
                                 "$INTESTAZIONE-CODICEFISCALE$",
                                 "$INTESTAZIONE-PARTITAIVA$",
                                 "$INTESTAZIONE-TELEFONO$",
                                 "$INTESTAZIONE-FAX$",
                                 "$INTESTAZIONE-EMAIL$",
                                 "$INTESTAZIONE-SITOWEB$",
                                 "$INTESTAZIONE-TITOLARE-PRIVACY$",
                                 "$ILSOTTOSCRITTO$",
                                 "$DATI-CATASTALI-CT$",
                                 "$DIRETTO-INTERESSATO$",
                                 "$SITUAZIONE-URBANISTICA$",
                                 "$DANTICAUSA-NOMINATIVI$",
                                 "$AVENTICAUSA-NOMINATIVI$",
                                 "$IMMOBILE-DESCRIZIONE_E_CONFINI$",
                                 "$IMMOBILE-STATODICONSERVAZIONE$",
                                 "$IMMOBILE-IMPIANTITECNOLOGICI$",
                                 "$IMMOBILE-PARTICOMUNI$"})
            v.push_back(QLatin1String(nome));
        return v;
    }();
    return nomi;
}
