/*
 * Reads an unpacked valuation in two stages: first its properties become a tree to choose from,
 * then the chosen parts are copied into the practice. ImportaDaQV3 drives the second stage through
 * one ImportaQV3 object, which lists the tables and fields it will read, has them verified, and
 * writes only after that. The list in letture and the copying in esegui test the same choices, so
 * a change to what one reads has to be made in both. Rows are found by property id through ranges
 * on sorted tables, in the order of the ids given.
 */
#include "imports/copies/importa_qv3.h"

#include "common/clessidra.h"
#include "imports/cadastre/tipologia_categoria.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"

#include <algorithm>

namespace
{

// The field pointer is used without a null check, so a field read through here belongs in the list
// given to VerificaDocumento beforehand.
QString testo(const TDataSet &d, const char *cCampo)
{
    return d.FieldByName(QLatin1String(cCampo))->AsString();
}

QStringList nomi(std::initializer_list<const char *> campi)
{
    QStringList out;
    for (const char *c : campi)
        out << QLatin1String(c);
    return out;
}

// Covers the sort keys and what DescrizioneImmobileQV3 reads. IDLOTTO is added separately, for
// documents that have lots.
const QStringList kCampiAlbero = nomi({"IDUNICO", "ORDINE", "TIPO", "COMUNE", "PROVINCIA",
                                       "FRAZIONE", "INDIRIZZO", "NCIVICO", "PIANO", "INTERNO"});
// Serves both the check in letture and the copy in ubicazione, so a field added here is verified
// and copied together.
const QStringList kCampiUbicazione = nomi({"COMUNE", "PROVINCIA", "CAP", "FRAZIONE", "INDIRIZZO",
                                           "NCIVICO", "PIANO", "SCALA", "INTERNO"});
// Has to match the source fields named in datiGenerali.
const QStringList kCampiDescrizione =
    nomi({"IDUNICO", "DESCRIZIONE", "STATOCONSERVAZIONE", "IMPIANTITECNOLOGICI"});
const QStringList kCampiRighe = nomi({"IDIMMOBILE", "ORDINE", "IDUNICO"});
// IDIMMOBILE leads the order because the ranges below select on it; ORDINE and then IDUNICO settle
// the sequence within one property.
const QString kOrdineRighe = QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO");

// The position in this table is also the index into aSezioni, so the entries must keep the order
// of SezioneQV3. VINCOLI and SERVITU leave the last two members at their defaults.
const SezioneDocumento kSezioni[QV3NumeroSezioni] = {
    {"ATTI", &TPratica::ClientDataSetATTI, "$ATT$", "$ATT$"},
    {"IPOCATASTALE", &TPratica::ClientDataSetIPOCATASTALE, "$IPO$", "$IPO$"},
    {"URBANISTICA", &TPratica::ClientDataSetURBANISTICA, "$URB$", "$URB$"},
    {"VINCOLI", &TPratica::ClientDataSetVINCOLI},
    {"SERVITU", &TPratica::ClientDataSetSERVITU},
    {"CERTIFICAZIONI", &TPratica::ClientDataSetCERTIFICAZIONI, "$CER$", "$CER$"},
    {"SOPRALLUOGHI", &TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$", "$SOP$"},
    {"DOCFOTO", &TPratica::ClientDataSetDOCFOTO, "$DOC$", "$DOC$"},
    {"ALTRO", &TPratica::ClientDataSetALTRO, "$ALT$", "$ALT$"},
};

// The position goes in front of the description: the first property, if it has no municipality,
// reads "1) Immobile".
NodoQV3 nodoImmobile(const TDataSet &immobili, int nPosizione)
{
    const int nTipo = immobili.FieldByName(QStringLiteral("TIPO"))->AsInteger();
    return {nTipo,
            QString::number(nPosizione) + QStringLiteral(") ") + DescrizioneImmobileQV3(immobili),
            IdUnico(immobili)};
}

// The work of a single import. It keeps references to the practice, the document, the choices and
// the ids, so all of them must outlive it. letture is meant to be checked before esegui runs.
class ImportaQV3
{
public:
    ImportaQV3(TPratica &pratica, const DocumentoEstratto &documento,
               const ScelteImportaQV3 &scelte, bool lDivisione, const std::vector<int> &aId)
        : fPratica(pratica), fDocumento(documento), fScelte(scelte), fDivisione(lDivisione),
          fId(aId)
    {
    }

    // Names what the current choices will read, and nothing more, so a document lacking a table
    // that no choice needs can still be imported.
    std::vector<LetturaTabella> letture() const
    {
        std::vector<LetturaTabella> out;
        if (fScelte.nSoggetti > 0)
            out.push_back({QStringLiteral("SOGGETTI"), {}});
        if (fScelte.nDatiCatastali > 0) {
            out.push_back(
                {QStringLiteral("DATICATASTALI"), kCampiRighe + nomi({"CATASTO", "CATEGORIA"})});
            // A division project reads the properties table for the location of the cadastral
            // rows, any other practice for the general description. The two cases exclude each
            // other, so IMMOBILI is listed at most once.
            if (fDivisione)
                out.push_back({QStringLiteral("IMMOBILI"),
                               QStringList{QStringLiteral("IDUNICO")} + kCampiUbicazione});
        }
        if (!fDivisione && fScelte.nImmobile == 1)
            out.push_back({QStringLiteral("IMMOBILI"), kCampiDescrizione});
        for (int k = 0; k < QV3NumeroSezioni; ++k)
            if (fScelte.aSezioni[size_t(k)] > 0)
                out.push_back({QLatin1String(kSezioni[k].cTabella), kCampiRighe});
        return out;
    }

    // Writes the chosen parts: parties, then general and cadastral data, then the sections. It
    // reports no failure, which is why the check has to come first.
    void esegui()
    {
        // The 9 is the number of sections, each of which advances by the number of properties in a
        // division project: three properties make 27 of those steps. A new section would change
        // both figures.
        const int nMassimo = fDivisione ? 9 * int(fId.size()) + 1 : 11;
        AvanzamentoImportazione avanzamento(fPratica, nMassimo);
        const AggiornamentoSospeso sospeso(fPratica);
        // A division project ignores nLato and passes 1; elsewhere nLato 1 becomes 2.
        if (fScelte.nSoggetti > 0)
            CopiaSoggettiDocumento(fPratica, fDocumento, fScelte.nSoggetti,
                                   fDivisione ? 1 : fScelte.nLato + 1, fDivisione);
        avanzamento.Avanza();
        if (fDivisione) {
            if (fScelte.nDatiCatastali > 0)
                datiCatastali();
        } else {
            if (fScelte.nImmobile == 1)
                datiGenerali();
            avanzamento.Avanza();
            if (fScelte.nDatiCatastali > 0)
                datiCatastali();
        }
        avanzamento.Avanza();
        for (int k = 0; k < QV3NumeroSezioni; ++k) {
            if (fScelte.aSezioni[size_t(k)] > 0)
                sezione(kSezioni[k], fScelte.aSezioni[size_t(k)]);
            // Advances for sections that were not chosen too, so the bar moves by the same amount
            // whatever the choices.
            avanzamento.Avanza(fDivisione ? int(fId.size()) : 1);
        }
    }

private:
    // Copies three texts of one property into the practice's general data. It takes the first id
    // alone, as it runs outside division projects, where one property is imported.
    void datiGenerali()
    {
        TClientDataSet immobili;
        fDocumento.Carica(immobili, QStringLiteral("IMMOBILI"));
        // Locate also moves the cursor to the property that is read below. With no id or no match
        // the method leaves before Edit, and the practice's data stay untouched.
        if (fId.empty() || !immobili.Locate(QStringLiteral("IDUNICO"), fId.front()))
            return;
        TClientDataSet &dati = fPratica.ClientDataSetDATI;
        dati.Edit();
        // Source field on the left, practice field on the right. The value is replaced even when
        // the source is blank.
        const std::pair<const char *, const char *> campi[] = {
            {"DESCRIZIONE", "IMMOBILIDESCRIZIONECONFINI"},
            {"STATOCONSERVAZIONE", "IMMOBILISTATO"},
            {"IMPIANTITECNOLOGICI", "IMMOBILIIMPIANTI"},
        };
        for (const auto &[da, a] : campi)
            dati.FieldByName(QLatin1String(a))
                ->SetAsVariant(immobili.FieldByName(QLatin1String(da))->AsVariant());
        dati.Post();
    }

    // Appends the cadastral rows of each chosen property to the practice's properties. gestori is
    // created before the first change to the destination, and Fatto is called after the last.
    void datiCatastali()
    {
        TClientDataSet immobili, catastali;
        if (fDivisione)
            fDocumento.Carica(immobili, QStringLiteral("IMMOBILI"), QStringLiteral("IDUNICO"));
        fDocumento.Carica(catastali, QStringLiteral("DATICATASTALI"), kOrdineRighe);
        TClientDataSet &destinazione = fPratica.ClientDataSetIMMOBILI;
        GestoriDataSetStaccati gestori(fPratica, destinazione,
                                       {QStringLiteral("CATASTO"),
                                        QStringLiteral("CALVALORECATASTALE"),
                                        QStringLiteral("VALORESTIMATO")});
        // Lifts any range still set on the practice's table, so that what follows works on the
        // whole table.
        destinazione.CancelRange();
        // Emptied once, ahead of the loop: inside it, each property would wipe out the rows of the
        // one before. Any other choice that reaches this point keeps the existing rows and adds to
        // them.
        if (fScelte.nDatiCatastali == Sovrascrivi)
            destinazione.EmptyDataSet();
        for (const int nId : fId) {
            // False also when a division project's id is not in the properties table; its rows are
            // then copied without a location.
            const bool lImmobile = fDivisione && immobili.Locate(QStringLiteral("IDUNICO"), nId);
            // Equal bounds limit the table to the rows of this property: for id 7, those with
            // IDIMMOBILE 7. No such rows means that the inner loop does nothing.
            catastali.SetRange({nId}, {nId});
            for (catastali.First(); !catastali.Eof(); catastali.Next()) {
                CopiaRiga(catastali, destinazione);
                // In a division project the row takes its location from the property. Elsewhere a
                // row whose CATASTO is "CF" gets its TIPOLOGIA worked out from the category.
                if (lImmobile)
                    ubicazione(immobili, destinazione);
                else if (!fDivisione && testo(catastali, "CATASTO") == QLatin1String("CF"))
                    destinazione.FieldByName(QStringLiteral("TIPOLOGIA"))
                        ->SetAsString(TipologiaDaCategoria(testo(catastali, "CATEGORIA")));
                // ORDINE takes the row's own IDUNICO, read once the row has been posted, hence the
                // second Edit and Post. A row with id 12 ends up with ORDINE 12, not the order it
                // had in the valuation.
                destinazione.Post();
                destinazione.Edit();
                destinazione.FieldByName(QStringLiteral("ORDINE"))
                    ->SetAsInteger(IdUnico(destinazione));
                destinazione.Post();
            }
        }
        gestori.Fatto();
    }

    // Where a division project's property is, from the valuation's
    // property: the address goes into the location, the rest by name.
    static void ubicazione(const TDataSet &immobile, TDataSet &destinazione)
    {
        // INDIRIZZO lands in UBICAZIONE, while COMUNE, for example, keeps its name. A field that
        // the destination lacks is skipped, but the source must have them all, as letture
        // requires.
        for (const QString &nome : kCampiUbicazione) {
            const QString cDestinazione =
                nome == QLatin1String("INDIRIZZO") ? QStringLiteral("UBICAZIONE") : nome;
            if (TField *a = destinazione.FindField(cDestinazione))
                a->SetAsVariant(immobile.FieldByName(nome)->AsVariant());
        }
    }

    // Copies one section's rows and attached files for all the chosen properties. The destination
    // is picked through the pointer to member in the section table, so the same code serves all
    // nine.
    void sezione(const SezioneDocumento &s, int nScelta)
    {
        TClientDataSet altri;
        fDocumento.Carica(altri, QLatin1String(s.cTabella), kOrdineRighe);
        TClientDataSet &destinazione = fPratica.*s.dataSet;
        GestoriDataSetStaccati gestori(fPratica, destinazione);
        // Done before the loop, so that the rows of several properties add up instead of replacing
        // each other.
        if (nScelta == Sovrascrivi)
            SvuotaSezione(fPratica, s);
        // Each property's rows and files through a map of their own.
        for (const int nId : fId) {
            altri.SetRange({nId}, {nId});
            MappaIdentificativi mappa;
            CopiaRigheSezione(fPratica, s, altri, fDocumento.Cartella(), mappa);
        }
        gestori.Fatto();
    }

    TPratica &fPratica;
    const DocumentoEstratto &fDocumento;
    const ScelteImportaQV3 &fScelte;
    bool fDivisione;
    const std::vector<int> &fId;
};

} // namespace

// Builds the text piece by piece, leaving out what is empty. Pisa, PI, Via Roma, number 5 and
// floor 2 give "Pisa (PI), Via Roma 5, piano 2".
QString DescrizioneImmobileQV3(const TDataSet &immobile)
{
    const QString cComune = testo(immobile, "COMUNE");
    if (cComune.isEmpty())
        return QStringLiteral("Immobile");
    QString cTesto = cComune + QStringLiteral(" (") + testo(immobile, "PROVINCIA") + u')';
    const QString cFrazione = testo(immobile, "FRAZIONE");
    // The hamlet is added for kind 2 alone; for other kinds it is left out even when filled in.
    if (immobile.FieldByName(QStringLiteral("TIPO"))->AsInteger() == 2 && !cFrazione.isEmpty())
        cTesto += QStringLiteral(", ") + cFrazione;
    const QString cIndirizzo = testo(immobile, "INDIRIZZO");
    // Number, floor and interior hang on the street: without an address they are not shown, even
    // if present.
    if (!cIndirizzo.isEmpty()) {
        cTesto += QStringLiteral(", ") + cIndirizzo;
        const std::pair<const char *, const char *> parti[] = {
            {" ", "NCIVICO"}, {", piano ", "PIANO"}, {", int. ", "INTERNO"}};
        for (const auto &[prima, campo] : parti) {
            const QString cParte = testo(immobile, campo);
            if (!cParte.isEmpty())
                cTesto += QLatin1String(prima) + cParte;
        }
    }
    return cTesto;
}

// The tree is cleared first, so a failed load does not leave the nodes of an earlier document
// behind.
bool DocumentoQV3::CaricaAlberoImmobili(const QString &cFile)
{
    Albero.clear();
    if (!fDocumento.Apri(cFile))
        return false;
    // Lots are optional. Their table decides which fields are required, how the properties are
    // sorted and whether the tree has one level or two.
    const bool lLotti = fDocumento.HaTabella(QStringLiteral("LOTTI"));
    std::vector<LetturaTabella> letture = {
        {QStringLiteral("IMMOBILI"),
         kCampiAlbero + (lLotti ? QStringList{QStringLiteral("IDLOTTO")} : QStringList())}};
    if (lLotti)
        letture.push_back({QStringLiteral("LOTTI"), nomi({"IDUNICO", "DESCRIZIONE"})});
    TClientDataSet immobili, lotti;
    // When the check fails nothing is loaded, so the table stays inactive and takes the same way
    // out as an empty one. With lots, IDLOTTO leads the sort because the ranges below select on
    // it.
    if (VerificaDocumento(fDocumento.Cartella(), letture).isEmpty()) {
        fDocumento.Carica(immobili, QStringLiteral("IMMOBILI"),
                          lLotti ? QStringLiteral("IDLOTTO;ORDINE;IDUNICO")
                                 : QStringLiteral("ORDINE;IDUNICO"));
    }
    if (!immobili.Active() || immobili.IsEmpty()) {
        // Nothing to show: the unpacked copy goes at once.
        fDocumento.Elimina();
        return false;
    }
    if (!lLotti) {
        int n = 0;
        for (immobili.First(); !immobili.Eof(); immobili.Next())
            Albero.push_back(nodoImmobile(immobili, ++n));
        return true;
    }
    fDocumento.Carica(lotti, QStringLiteral("LOTTI"));
    for (lotti.First(); !lotti.Eof(); lotti.Next()) {
        NodoQV3 lotto{2, testo(lotti, "DESCRIZIONE"), IdUnico(lotti)};
        // Limits the properties to those of this lot and numbers them from 1 again, so two lots
        // can each have a "1)". A lot without properties still becomes a node, with no children.
        immobili.SetRange({lotto.nId}, {lotto.nId});
        int n = 0;
        for (immobili.First(); !immobili.Eof(); immobili.Next())
            lotto.Figli.push_back(nodoImmobile(immobili, ++n));
        Albero.push_back(std::move(lotto));
    }
    return true;
}

// Returns the ids in tree order. A lot's own tick adds nothing here; it counts through its
// children, which are ticked along with it.
std::vector<int> ImmobiliSpuntati(const std::vector<NodoQV3> &albero)
{
    std::vector<int> out;
    for (const NodoQV3 &cima : albero)
        for (const NodoQV3 &figlio : cima.Figli)
            if (figlio.lCheck)
                out.push_back(figlio.nId);
    return out;
}

// The same object supplies the list to check and then does the copying, so both see the same
// choices. A failed check returns before the first write; on success cErrore is left empty.
bool ImportaDaQV3(TPratica &pratica, const DocumentoQV3 &documento, const ScelteImportaQV3 &scelte,
                  bool lDivisione, const std::vector<int> &aIdImmobili, QString &cErrore)
{
    const Clessidra clessidra;
    ImportaQV3 importa(pratica, documento.Documento(), scelte, lDivisione, aIdImmobili);
    cErrore = VerificaDocumento(documento.Documento().Cartella(), importa.letture());
    if (!cErrore.isEmpty())
        return false;
    importa.esegui();
    return true;
}
