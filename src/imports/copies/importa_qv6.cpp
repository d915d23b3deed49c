/*
 * Copies the chosen parts of an unpacked document into a practice. ImportaDaQV6 opens the
 * document, asks letture() which tables and fields the choices need, has VerificaDocumento check
 * them, and only then lets esegui() write. The kSezioni table and CampiDatiQV6 serve both the
 * check and the copy, so the two stay in step. A choice of 0 skips its part; Sovrascrivi empties
 * the properties, or a section whose lSvuota is set, before copying.
 */
#include "imports/copies/importa_qv6.h"

#include "common/clessidra.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"

namespace
{

// A section of the document: what it is copied as, and the choice that
// selects it.
struct SezioneQV6Riga {
    SezioneDocumento sezione;
    // Indexes aSezioni. It is stored because this table's order is not that of the enum, and
    // because several rows can share one choice.
    SezioneQV6 nScelta;
};

// The four analyses come after the other documents and add to them.
const SezioneQV6Riga kSezioni[] = {
    {{"SOPRALLUOGHI", &TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$", "$SOP$"}, QV6Sopralluoghi},
    {{"ATTI", &TPratica::ClientDataSetATTI, "$ATT$", "$ATT$"}, QV6Atti},
    {{"VINCOLI", &TPratica::ClientDataSetVINCOLI}, QV6Vincoli},
    {{"SERVITU", &TPratica::ClientDataSetSERVITU}, QV6Servitu},
    {{"IPOCATASTALE", &TPratica::ClientDataSetIPOCATASTALE, "$IPO$", "$IPO$"}, QV6Ipocatastale},
    {{"URBANISTICA", &TPratica::ClientDataSetURBANISTICA, "$URB$", "$URB$"}, QV6Urbanistica},
    {{"CERTIFICAZIONI", &TPratica::ClientDataSetCERTIFICAZIONI, "$CER$", "$CER$"},
     QV6Certificazioni},
    {{"ALTRO", &TPratica::ClientDataSetALTRO, "$ALT$", "$ALT$"}, QV6Altro},
    {{"STRUTTURALE", &TPratica::ClientDataSetALTRO, "$STR$", "$ALT$", false}, QV6Altro},
    {{"SICUREZZA", &TPratica::ClientDataSetALTRO, "$SIC$", "$ALT$", false}, QV6Altro},
    {{"AMBIENTE", &TPratica::ClientDataSetALTRO, "$AMB$", "$ALT$", false}, QV6Altro},
    {{"MANUTENZIONE", &TPratica::ClientDataSetALTRO, "$MAN$", "$ALT$", false}, QV6Altro},
    {{"DOCFOTO", &TPratica::ClientDataSetDOCFOTO, "$DOC$", "$DOC$"}, QV6DocFoto},
};

// The fields required of an analysis table. completaAnalisi reads all but IDUNICO by name, so a
// field it comes to need must be added here to be checked before the import writes.
const QStringList kCampiAnalisi = {QStringLiteral("IDUNICO"), QStringLiteral("TIPOLOGIA"),
                                   QStringLiteral("REDATTORE"), QStringLiteral("DATA"),
                                   QStringLiteral("NOTE")};

// The field must exist, since the result of FieldByName is used without a test; letture() asks for
// the fields read this way.
QString testo(const TDataSet &d, const char *cCampo)
{
    return d.FieldByName(QLatin1String(cCampo))->AsString();
}

// An analysis row becomes an other document described by its typology,
// its notes followed by who wrote it and when.
void completaAnalisi(TDataSet &riga, TDataSet &copia)
{
    // Works on the row already copied into the destination. If either field is absent there, the
    // row keeps what the plain copy gave it.
    TField *descrizione = copia.FindField(QStringLiteral("DESCRIZIONE"));
    TField *note = copia.FindField(QStringLiteral("NOTE"));
    if (!descrizione || !note)
        return;
    descrizione->SetAsString(testo(riga, "TIPOLOGIA"));
    QString cNote = testo(riga, "NOTE");
    const QString cRedazione = TestoRedazione(testo(riga, "REDATTORE"), testo(riga, "DATA"));
    // The line break goes in only between two texts. Notes "N" with redactor "R" and date "D" give
    // "N", a line break, then "Redatto da R in data D"; empty notes give the authoring text alone.
    if (!cRedazione.isEmpty())
        cNote += (cNote.isEmpty() ? QString() : QStringLiteral("\r\n")) + cRedazione;
    note->SetAsString(cNote);
}

// One import, used in two steps: letture() to check, then esegui() to write.
class ImportaQV6
{
public:
    ImportaQV6(TPratica &pratica, const DocumentoEstratto &documento,
               const ScelteImportaQV6 &scelte, bool lDivisione)
        : fPratica(pratica), fDocumento(documento), fScelte(scelte), fDivisione(lDivisione)
    {
    }

    // Must follow the same conditions as esegui(): a table copied there but not listed here would
    // be found missing only after other parts had been written.
    std::vector<LetturaTabella> letture() const
    {
        std::vector<LetturaTabella> out;
        // DATI is required only when some choice takes a field from it.
        const QStringList campi = CampiDatiQV6(fScelte);
        if (!campi.isEmpty())
            out.push_back({QStringLiteral("DATI"), campi});
        // An empty field list asks only that the table be present and readable; the same holds for
        // IMMOBILI below.
        if (fScelte.nSoggetti > 0)
            out.push_back({QStringLiteral("SOGGETTI"), {}});
        if (fScelte.nImmobili > 0)
            out.push_back({QStringLiteral("IMMOBILI"), {}});
        for (const SezioneQV6Riga &r : kSezioni) {
            // QV6Altro selects five rows, so choosing it requires ALTRO and the four analysis
            // tables together.
            if (fScelte.aSezioni[r.nScelta] > 0)
                out.push_back(
                    {QLatin1String(r.sezione.cTabella),
                     r.sezione.lSvuota ? QStringList{QStringLiteral("IDUNICO")} : kCampiAnalisi});
        }
        return out;
    }

    void esegui()
    {
        AvanzamentoImportazione avanzamento(fPratica, 17);
        // Held until the method ends, also when a copy throws.
        const AggiornamentoSospeso sospeso(fPratica);
        dati();
        avanzamento.Avanza();
        // The box index becomes the side by adding one: index 0 gives 1 and index 1 gives 2. A
        // division project passes 1 whatever nLato holds.
        if (fScelte.nSoggetti > 0)
            CopiaSoggettiDocumento(fPratica, fDocumento, fScelte.nSoggetti,
                                   fDivisione ? 1 : fScelte.nLato + 1, fDivisione);
        avanzamento.Avanza();
        if (fScelte.nImmobili > 0)
            immobili();
        avanzamento.Avanza();
        // The table order counts: ALTRO must have emptied and filled the shared dataset before the
        // analyses add their rows to it.
        for (const SezioneQV6Riga &r : kSezioni) {
            const int nScelta = fScelte.aSezioni[r.nScelta];
            if (nScelta > 0)
                sezione(r.sezione, nScelta);
            // Skipped sections advance too, so the number of steps does not depend on the choices.
            avanzamento.Avanza();
        }
    }

private:
    // Overwrites single fields of the current DATI record. There is no adding here: any choice
    // above 0 replaces the values of its fields.
    void dati()
    {
        const QStringList campi = CampiDatiQV6(fScelte);
        if (campi.isEmpty())
            return;
        TClientDataSet dati;
        fDocumento.Carica(dati, QStringLiteral("DATI"));
        TClientDataSet &destinazione = fPratica.ClientDataSetDATI;
        destinazione.Edit();
        for (const QString &nome : campi) {
            const QString cDestinazione =
                nome == QLatin1String("NOTEMANUTENZIONE") ? QStringLiteral("IMMOBILISTATO") : nome;
            // A field the practice lacks is passed over, while the source field must exist, as
            // letture() has required.
            if (TField *a = destinazione.FindField(cDestinazione))
                a->SetAsVariant(dati.FieldByName(nome)->AsVariant());
        }
        // Posted at once, so that no cancel loses it before the save.
        destinazione.Post();
    }

    void immobili()
    {
        TClientDataSet altri;
        // Loaded before the destination is emptied, so that a failed load does not cost the
        // practice its rows.
        fDocumento.Carica(altri, QStringLiteral("IMMOBILI"));
        TClientDataSet &destinazione = fPratica.ClientDataSetIMMOBILI;
        GestoriDataSetStaccati gestori(fPratica, destinazione,
                                       {QStringLiteral("CATASTO"),
                                        QStringLiteral("CALVALORECATASTALE"),
                                        QStringLiteral("VALORESTIMATO")});
        if (fScelte.nImmobili == Sovrascrivi)
            destinazione.EmptyDataSet();
        // The imported properties have no shares.
        const QStringList esclusi = {QStringLiteral("QUOTETESTO"), QStringLiteral("QUOTE")};
        for (altri.First(); !altri.Eof(); altri.Next()) {
            CopiaRiga(altri, destinazione, esclusi);
            destinazione.Post();
        }
        // Reached only when every row has been copied; an exception leaves through the destructor
        // of gestori without this call.
        gestori.Fatto();
    }

    void sezione(const SezioneDocumento &s, int nScelta)
    {
        TClientDataSet altri;
        fDocumento.Carica(altri, QLatin1String(s.cTabella));
        // The member pointer picks the practice's dataset, which for ALTRO and the four analyses
        // is the same one.
        TClientDataSet &destinazione = fPratica.*s.dataSet;
        GestoriDataSetStaccati gestori(fPratica, destinazione);
        // Without the lSvuota test, overwriting with STRUTTURALE would delete the rows that ALTRO
        // had just copied.
        if (nScelta == Sovrascrivi && s.lSvuota)
            SvuotaSezione(fPratica, s);
        // A new map for each section, so identifiers recorded for one table do not carry over to
        // the next.
        MappaIdentificativi mappa;
        // lSvuota also tells the analyses from the rest: when it is false each row is completed by
        // completaAnalisi, otherwise an empty function is passed.
        CopiaRigheSezione(fPratica, s, altri, fDocumento.Cartella(), mappa,
                          s.lSvuota ? std::function<void(TDataSet &, TDataSet &)>()
                                    : completaAnalisi);
        gestori.Fatto();
    }

    // The three references are not copies: the practice, the document and the choices must outlive
    // this object.
    TPratica &fPratica;
    const DocumentoEstratto &fDocumento;
    const ScelteImportaQV6 &fScelte;
    bool fDivisione;
};

} // namespace

// Called by letture() for the check and by dati() for the copy, so a field added here is both
// required and copied.
QStringList CampiDatiQV6(const ScelteImportaQV6 &scelte)
{
    QStringList campi;
    if (scelte.nImmobili > 0)
        campi << QStringLiteral("COMUNE") << QStringLiteral("PROVINCIA") << QStringLiteral("CAP")
              << QStringLiteral("FRAZIONE") << QStringLiteral("INDIRIZZO")
              << QStringLiteral("NCIVICO") << QStringLiteral("PIANO") << QStringLiteral("SCALA")
              << QStringLiteral("INTERNO") << QStringLiteral("CODICECOMUNE")
              << QStringLiteral("IMMOBILELOCATO") << QStringLiteral("DATASCADENZALOCAZIONE")
              << QStringLiteral("IMMOBILIDESCRIZIONECONFINI") << QStringLiteral("NOTEMANUTENZIONE");
    // QV6Altro has no notes field here. Chosen alone, with properties and parties at 0, it gives
    // an empty list and dati() leaves the record untouched.
    const std::pair<SezioneQV6, QStringList> note[] = {
        {QV6Atti, {QStringLiteral("NOTEATTIPROVENIENZA")}},
        {QV6Servitu, {QStringLiteral("NOTESERVITU")}},
        {QV6Vincoli, {QStringLiteral("NOTEVINCOLI")}},
        {QV6Ipocatastale,
         {QStringLiteral("NOTEIPOCATASTALI1"), QStringLiteral("NOTEIPOCATASTALI2"),
          QStringLiteral("NOTEIPOCATASTALI3"), QStringLiteral("NOTEIPOCATASTALI4")}},
        {QV6Urbanistica, {QStringLiteral("NOTEURBANISTICA")}},
        {QV6Certificazioni, {QStringLiteral("NOTECERTIFICAZIONI")}},
        {QV6Sopralluoghi, {QStringLiteral("NOTESOPRALLUOGHI")}},
        {QV6DocFoto, {QStringLiteral("NOTEDOCFOTO")}},
    };
    for (const auto &[sezione, nomi] : note)
        if (scelte.aSezioni[sezione] > 0)
            campi << nomi;
    return campi;
}

// Both arguments empty give an empty text, which completaAnalisi takes as nothing to append.
QString TestoRedazione(const QString &cRedattore, const QString &cData)
{
    QString testo;
    if (!cRedattore.isEmpty())
        testo = QStringLiteral("Redatto da ") + cRedattore;
    if (!cData.isEmpty())
        testo += (cRedattore.isEmpty() ? QStringLiteral("Redatto in data ")
                                       : QStringLiteral(" in data ")) +
                 cData;
    return testo;
}

bool ImportaDaQV6(TPratica &pratica, const QString &cFile, const ScelteImportaQV6 &scelte,
                  bool lDivisione, QString &cErrore)
{
    const Clessidra clessidra;
    // Declared before the importer, which keeps a reference to it and so is destroyed first.
    DocumentoEstratto documento;
    if (!documento.Apri(cFile, &cErrore, &pratica))
        return false;
    ImportaQV6 importa(pratica, documento, scelte, lDivisione);
    // An empty message means that the check passed, and it also clears whatever the caller's
    // string held.
    cErrore = VerificaDocumento(documento.Cartella(), importa.letture());
    if (!cErrore.isEmpty())
        return false;
    importa.esegui();
    return true;
}
