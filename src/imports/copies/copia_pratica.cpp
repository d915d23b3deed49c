/*
 * Copies chosen parts of another practice, unpacked from a file, into the open one.
 * CopiaDatiDaPratica opens the document, clears the choices that do not suit the kind of practice,
 * has the tables listed by letture verified, and only then lets esegui write. A copied row may
 * have another identifier here, so the steps record old and new ones in maps, and later steps use
 * these to redirect references. That fixes the order: parties, then properties, then valuation
 * rows, then lots.
 */
#include "imports/copies/copia_pratica.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/lots/lotti.h"
#include "practice/shares/quote.h"
#include "practice/texts/descrizione_lotto.h"

namespace
{

using Sezione = SezioneDocumento;

const QString kIdUnico = QStringLiteral("IDUNICO");

TField *campo(const TDataSet &dataSet, const char *cNome)
{
    return dataSet.FieldByName(QLatin1String(cNome));
}

// Removes the rows of one kind (TIPO) of the practice's table.
void EliminaRigheTipo(TDataSet &destinazione, int nTipo)
{
    // Delete leaves the cursor on the row that followed the deleted one, so Next is called only
    // when nothing was removed. Calling it in both cases would skip the second of two adjacent
    // rows of this kind.
    for (destinazione.First(); !destinazione.Eof();) {
        if (campo(destinazione, "TIPO")->AsInteger() == nTipo)
            destinazione.Delete();
        else
            destinazione.Next();
    }
}

// The copy, step by step, over the unpacked document.
class CopiaPratica
{
public:
    CopiaPratica(TPratica &pratica, const DocumentoEstratto &documento,
                 const ScelteCopiaPratica &scelte)
        : fPratica(pratica), fDocumento(documento), fScelte(scelte)
    {
    }

    std::vector<LetturaTabella> letture() const;
    void esegui();

private:
    void datiGenerali();
    void soggetti(int nTipo, int nScelta);
    void immobili(AvanzamentoImportazione &avanzamento);
    void valutazione();
    void lotti();
    void sezioni(AvanzamentoImportazione &avanzamento);
    void datiDocumento(int nDocumento);
    void righeTipo(TClientDataSet &destinazione, const char *cTabella, const char *cIndice,
                   int nTipo);
    void testoDocumento(TClientDataSet &destinazione, const char *cTabella);
    QString quoteTradotte(const QString &cQuote) const;

    // These are references, so the practice, the document and the choices must outlive this
    // object.
    TPratica &fPratica;
    const DocumentoEstratto &fDocumento;
    const ScelteCopiaPratica &fScelte;
    // From identifiers in the document to those in the practice. soggetti, immobili and
    // valutazione fill them; quoteTradotte, valutazione and lotti read them.
    MappaIdentificativi fSoggetti, fImmobili, fValutazione;
};

// Names the tables, and the fields in them, that the chosen steps rely on, so that the caller can
// check the document before the first write.
std::vector<LetturaTabella> CopiaPratica::letture() const
{
    std::vector<LetturaTabella> out;
    const ScelteCopiaPratica &s = fScelte;
    // No field is required of DATI, because the steps that copy it look fields up with FindField
    // and pass over the missing ones.
    if (s.nDati > 0 || s.nPropostaDati > 0 || s.nPreliminareDati > 0)
        out.push_back({QStringLiteral("DATI"), {}});
    if (s.nDanti > 0 || s.nAventi > 0)
        out.push_back({QStringLiteral("SOGGETTI"),
                       {QStringLiteral("TIPO"), QStringLiteral("COGNOME-RAGSOC"),
                        QStringLiteral("NOME"), kIdUnico}});
    // Valuation rows and lots are asked for only along with the properties, since esegui reaches
    // them only through immobili.
    if (s.nImmobili > 0) {
        out.push_back({QStringLiteral("IMMOBILI"), {kIdUnico}});
        if (s.nValutazione > 0)
            out.push_back(
                {QStringLiteral("DETTAGLIOVALUTAZIONE"), {kIdUnico, QStringLiteral("IDIMMOBILE")}});
        if (s.nLotti > 0)
            out.push_back(
                {QStringLiteral("LOTTI"),
                 {kIdUnico, QStringLiteral("PADRE"), QStringLiteral("TIPO"),
                  QStringLiteral("IDTIPO"), QStringLiteral("IDPADRE"), QStringLiteral("DIVENDO"),
                  QStringLiteral("DIVORE"), QStringLiteral("QUOTA"), QStringLiteral("VALORE")}});
    }
    // aSezioni and SezioniCopiaPratica are matched by position, so both must keep the same order.
    for (size_t k = 0; k < SezioniCopiaPratica().size(); ++k) {
        if (s.aSezioni[k] > 0)
            out.push_back({QLatin1String(SezioniCopiaPratica()[k].cTabella), {kIdUnico}});
    }
    // The fields are those of the indexes with which righeTipo opens these two tables.
    if (s.nPropostaDati > 0 || s.nPreliminareDati > 0) {
        out.push_back({QStringLiteral("ACCONTI"),
                       {QStringLiteral("TIPO"), QStringLiteral("DATA"), kIdUnico}});
        out.push_back({QStringLiteral("VARIABILI"),
                       {QStringLiteral("TIPO"), QStringLiteral("ORDINE"), kIdUnico}});
    }
    if (s.nPropostaTesto > 0)
        out.push_back({QStringLiteral("PROPOSTA"), {kIdUnico, QStringLiteral("PADRE")}});
    if (s.nPreliminareTesto > 0)
        out.push_back({QStringLiteral("PRELIMINARE"), {kIdUnico, QStringLiteral("PADRE")}});
    return out;
}

void CopiaPratica::esegui()
{
    TClientDataSet altri;
    // Loaded here only for its row count, which the progress total needs; immobili loads the table
    // again for the copy.
    if (fScelte.nImmobili > 0)
        fDocumento.Carica(altri, QStringLiteral("IMMOBILI"));
    const int nImmobili = fScelte.nImmobili > 0 ? altri.RecordCount() : 0;
    // The 19 fixed steps are 3 for general data and parties, 2 inside immobili besides one per
    // property, 10 for the sections and 4 for the two documents. Skipped parts advance as well, so
    // the total is reached whatever was chosen. A new section or step must be added to this
    // number.
    AvanzamentoImportazione avanzamento(fPratica, nImmobili + 19);
    if (fScelte.nDati == 1)
        datiGenerali();
    avanzamento.Avanza();
    soggetti(1, fScelte.nDanti);
    avanzamento.Avanza();
    soggetti(2, fScelte.nAventi);
    avanzamento.Avanza();
    if (fScelte.nImmobili > 0)
        immobili(avanzamento);
    else
        avanzamento.Avanza(2);
    sezioni(avanzamento);
    if (fScelte.nPropostaDati == 1)
        datiDocumento(1);
    avanzamento.Avanza();
    if (fScelte.nPropostaTesto == 1)
        testoDocumento(fPratica.ClientDataSetPROPOSTA, "PROPOSTA");
    avanzamento.Avanza();
    if (fScelte.nPreliminareDati == 1)
        datiDocumento(2);
    avanzamento.Avanza();
    if (fScelte.nPreliminareTesto == 1)
        testoDocumento(fPratica.ClientDataSetPRELIMINARE, "PRELIMINARE");
    avanzamento.Avanza();
}

void CopiaPratica::datiGenerali()
{
    TClientDataSet dati;
    fDocumento.Carica(dati, QStringLiteral("DATI"));
    // The numbered fields of both documents stay out, as datiDocumento copies them under choices
    // of their own.
    QStringList esclusi = CampiNumeratiDocumento(1) + CampiNumeratiDocumento(2);
    TClientDataSet &destinazione = fPratica.ClientDataSetDATI;
    destinazione.Edit();
    for (int k = 0; k < dati.FieldCount(); ++k) {
        const TField *da = dati.Fields(k);
        TField *a = destinazione.FindField(da->FieldName());
        // Fields unknown to this practice are passed over, and an auto-increment field keeps the
        // value it has here. The excluded names are in capitals, hence toUpper.
        if (!a || a->DataType() == ftAutoInc || esclusi.contains(da->FieldName().toUpper()))
            continue;
        a->SetAsVariant(da->AsVariant());
    }
    // Posted at once: a record left in edit would be lost to any cancel
    // before the practice is saved.
    destinazione.Post();
}

void CopiaPratica::soggetti(int nTipo, int nScelta)
{
    if (nScelta <= 0)
        return;
    TClientDataSet altri;
    // TIPO leads the index because SetRange below selects the rows by it.
    fDocumento.Carica(altri, QStringLiteral("SOGGETTI"),
                      QStringLiteral("TIPO;COGNOME-RAGSOC;NOME;IDUNICO"));
    altri.SetRange({nTipo}, {nTipo});
    TClientDataSet &destinazione = fPratica.ClientDataSetSOGGETTI;
    // Any range left on the table is lifted first, so that the deletion sees all its rows.
    destinazione.CancelRange();
    // Only the rows of this side are removed; the parties of the other TIPO stay.
    if (nScelta == Sovrascrivi)
        EliminaRigheTipo(destinazione, nTipo);
    // Both sides go into one map: the shares of a property name parties of
    // either side.
    for (altri.First(); !altri.Eof(); altri.Next()) {
        CopiaRiga(altri, destinazione);
        destinazione.Post();
        fSoggetti.Aggiungi(IdUnico(altri), IdUnico(destinazione));
    }
}

// Rewrites the party identifier that opens each line of a QUOTES text and keeps everything from
// the tab on. If party 7 was copied as 31, a line made of 7, a tab and a share comes back as 31,
// the tab and the same share. Lines are split and joined on the same break, so their number and
// order do not change.
QString CopiaPratica::quoteTradotte(const QString &cQuote) const
{
    QStringList righe = cQuote.split(QStringLiteral("\r\n"));
    for (QString &riga : righe) {
        const std::vector<RigaQuota> lette = LeggiQuote(riga);
        // A line whose party was not copied stays as stored.
        if (lette.size() != 1 || !fSoggetti.Contiene(lette.front().nIDSoggetto))
            continue;
        const qsizetype tab = riga.indexOf(u'\t');
        riga = QString::number(fSoggetti.Traduci(lette.front().nIDSoggetto)) + riga.mid(tab);
    }
    return righe.join(QStringLiteral("\r\n"));
}

void CopiaPratica::immobili(AvanzamentoImportazione &avanzamento)
{
    TClientDataSet &destinazione = fPratica.ClientDataSetIMMOBILI;
    // This object and the next last until the end of the method, so they also span the calls to
    // valutazione and lotti. Fatto is reached only if no step has thrown.
    const AggiornamentoSospeso sospeso(fPratica);
    GestoriDataSetStaccati gestori(fPratica, destinazione,
                                   {QStringLiteral("CATASTO"), QStringLiteral("CALVALORECATASTALE"),
                                    QStringLiteral("VALORESTIMATO")});
    TClientDataSet altri;
    fDocumento.Carica(altri, QStringLiteral("IMMOBILI"));
    if (fScelte.nImmobili == Sovrascrivi)
        destinazione.EmptyDataSet();
    // The estimated value is copied only when the valuation is copied as well.
    const QStringList esclusi =
        fScelte.nValutazione == 1 ? QStringList() : QStringList{QStringLiteral("VALORESTIMATO")};
    // Looked up once: the field object follows the table's current row, so the same pointer serves
    // every copied property. It is null when the table has no such field.
    TField *quote = destinazione.FindField(QStringLiteral("QUOTE"));
    for (altri.First(); !altri.Eof(); altri.Next()) {
        CopiaRiga(altri, destinazione, esclusi);
        if (quote)
            quote->SetAsString(quoteTradotte(quote->AsString()));
        destinazione.Post();
        fImmobili.Aggiungi(IdUnico(altri), IdUnico(destinazione));
        avanzamento.Avanza();
    }
    // Must come before lotti, which translates portions through the map filled here.
    if (fScelte.nValutazione == 1)
        valutazione();
    avanzamento.Avanza();
    if (fScelte.nLotti == 1)
        lotti();
    avanzamento.Avanza();
    gestori.Fatto();
}

void CopiaPratica::valutazione()
{
    TClientDataSet &destinazione = fPratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    {
        // The inner block ends the life of this object before the range is set again below.
        GestoriDataSetStaccati gestori(fPratica, destinazione,
                                       {QStringLiteral("UNITAMISURA"), QStringLiteral("SUPERFICIE"),
                                        QStringLiteral("VALOREMQ")});
        destinazione.CancelRange();
        TClientDataSet altri;
        fDocumento.Carica(altri, QStringLiteral("DETTAGLIOVALUTAZIONE"));
        // The choice made for the properties decides here too: when they are overwritten, the
        // valuation rows of the old ones go with them.
        if (fScelte.nImmobili == Sovrascrivi)
            destinazione.EmptyDataSet();
        TField *idImmobile = campo(destinazione, "IDIMMOBILE");
        for (altri.First(); !altri.Eof(); altri.Next()) {
            CopiaRiga(altri, destinazione);
            // The row arrives with the property's identifier from the document, and is pointed to
            // the copied property before it is posted.
            idImmobile->SetAsInteger(fImmobili.Traduci(idImmobile->AsInteger()));
            destinazione.Post();
            fValutazione.Aggiungi(IdUnico(altri), IdUnico(destinazione));
        }
        gestori.Fatto();
    }
    TClientDataSet &immobili = fPratica.ClientDataSetIMMOBILI;
    // CancelRange above lifted the range of this table. It is set again to the rows of the current
    // property, or left off when there is no property.
    if (!immobili.IsEmpty()) {
        const int id = IdUnico(immobili);
        destinazione.SetRange({id}, {id});
    }
}

// Copies the lots tree in two passes: the first adds the nodes and redirects what each one refers
// to, the second sets the parents.
void CopiaPratica::lotti()
{
    TClientDataSet &destinazione = fPratica.ClientDataSetLOTTI;
    GestoriDataSetStaccati gestori(fPratica, destinazione);
    TClientDataSet altri;
    fDocumento.Carica(altri, QStringLiteral("LOTTI"), QStringLiteral("PADRE;IDUNICO"));
    destinazione.CancelRange();
    if (fScelte.nImmobili == Sovrascrivi)
        destinazione.EmptyDataSet();
    MappaIdentificativi nodi;
    std::vector<TBookmark> copiati;
    for (altri.First(); !altri.Eof(); altri.Next()) {
        const int nTipo = campo(altri, "TIPO")->AsInteger();
        // Asked before CopiaRiga starts the new row, while the table holds posted rows only, among
        // them the lots copied earlier in this loop.
        const int nLotto = nTipo == NodoLotto ? NuovoNumeroLotto(destinazione) : 0;
        CopiaRiga(altri, destinazione);
        TField *idTipo = campo(destinazione, "IDTIPO");
        // What IDTIPO refers to depends on the kind of node, so each kind uses its own map:
        // properties, valuation rows or parties. Lots and kinds not named here keep the copied
        // value.
        switch (nTipo) {
        case NodoLotto: {
            // A copied lot takes a number of this practice, not its old one. With nLotto 3 the
            // base becomes "LOTTO 3", and the description is built again from it and from the
            // copied quota and value.
            const QString cBase = QStringLiteral("LOTTO ") + QString::number(nLotto);
            campo(destinazione, "DESCRIZIONEBASE")->SetAsString(cBase);
            campo(destinazione, "DESCRIZIONE")
                ->SetAsString(
                    DescrizioneValoreLotto(cBase, campo(destinazione, "DIVENDO")->AsInteger(),
                                           campo(destinazione, "DIVORE")->AsInteger(),
                                           campo(destinazione, "VALORE")->AsFloat(),
                                           campo(destinazione, "QUOTA")->AsFloat(), nTipo));
            break;
        }
        case NodoImmobile:
            idTipo->SetAsInteger(fImmobili.Traduci(idTipo->AsInteger()));
            break;
        case NodoPorzione: {
            // A portion names its valuation row and, as the lots tree reads
            // it, the property that row belongs to.
            idTipo->SetAsInteger(fValutazione.Traduci(idTipo->AsInteger()));
            TField *idPadre = campo(destinazione, "IDPADRE");
            idPadre->SetAsInteger(fImmobili.Traduci(idPadre->AsInteger()));
            break;
        }
        case NodoSoggetto:
            idTipo->SetAsInteger(fSoggetti.Traduci(idTipo->AsInteger()));
            break;
        default:
            break;
        }
        destinazione.Post();
        nodi.Aggiungi(IdUnico(altri), IdUnico(destinazione));
        // Remembered so that the second pass touches the copied nodes only. Lots already in the
        // practice may still be there, and their parents must not be translated.
        copiati.push_back(destinazione.GetBookmark());
    }
    // Parents are translated once every node is there, so a child stored
    // before its parent still finds it.
    for (const TBookmark &b : copiati) {
        destinazione.GotoBookmark(b);
        TField *padre = campo(destinazione, "PADRE");
        const int nPadre = padre->AsInteger();
        destinazione.Edit();
        // A parent below 1 names no node and is written as 0.
        padre->SetAsInteger(nPadre < 1 ? 0 : nodi.Traduci(nPadre));
        destinazione.Post();
    }
    gestori.Fatto();
}

void CopiaPratica::sezioni(AvanzamentoImportazione &avanzamento)
{
    const AggiornamentoSospeso sospeso(fPratica);
    for (size_t k = 0; k < SezioniCopiaPratica().size(); ++k) {
        const Sezione &sezione = SezioniCopiaPratica()[k];
        const int nScelta = fScelte.aSezioni[k];
        if (nScelta > 0) {
            TClientDataSet altri;
            fDocumento.Carica(altri, QLatin1String(sezione.cTabella));
            // The section holds a pointer to a member of TPratica, which gives the table of this
            // practice.
            TClientDataSet &destinazione = fPratica.*sezione.dataSet;
            GestoriDataSetStaccati gestori(fPratica, destinazione);
            if (nScelta == Sovrascrivi)
                SvuotaSezione(fPratica, sezione);
            // A new map for each section, because identifiers are unique within one table only.
            MappaIdentificativi mappa;
            CopiaRigheSezione(fPratica, sezione, altri, fDocumento.Cartella(), mappa);
            gestori.Fatto();
        }
        // Outside the test, so a section that is not copied counts as a step too.
        avanzamento.Avanza();
    }
}

// Copies the numbered fields of document 1, the proposal, or 2, the preliminary contract, then its
// ACCONTI and VARIABILI rows. A field missing on either side keeps its present value.
void CopiaPratica::datiDocumento(int nDocumento)
{
    TClientDataSet dati;
    fDocumento.Carica(dati, QStringLiteral("DATI"));
    TClientDataSet &destinazione = fPratica.ClientDataSetDATI;
    destinazione.Edit();
    for (const QString &nome : CampiNumeratiDocumento(nDocumento)) {
        const TField *da = dati.FindField(nome);
        TField *a = destinazione.FindField(nome);
        if (da && a)
            a->SetAsVariant(da->AsVariant());
    }
    destinazione.Post();
    righeTipo(fPratica.ClientDataSetACCONTI, "ACCONTI", "TIPO;DATA;IDUNICO", nDocumento);
    righeTipo(fPratica.ClientDataSetVARIABILI, "VARIABILI", "TIPO;ORDINE;IDUNICO", nDocumento);
}

// Replaces the rows of one TIPO and leaves those of the other document alone. There is no adding
// to the existing rows here. cIndice must begin with TIPO, as SetRange selects by it.
void CopiaPratica::righeTipo(TClientDataSet &destinazione, const char *cTabella,
                             const char *cIndice, int nTipo)
{
    TClientDataSet altri;
    fDocumento.Carica(altri, QLatin1String(cTabella), QLatin1String(cIndice));
    altri.SetRange({nTipo}, {nTipo});
    GestoriDataSetStaccati gestori(fPratica, destinazione);
    destinazione.CancelRange();
    EliminaRigheTipo(destinazione, nTipo);
    for (altri.First(); !altri.Eof(); altri.Next()) {
        CopiaRiga(altri, destinazione);
        destinazione.Post();
    }
    gestori.Fatto();
}

// Replaces the whole text: the table is emptied, the rows are added, and a second pass sets the
// parents.
void CopiaPratica::testoDocumento(TClientDataSet &destinazione, const char *cTabella)
{
    TClientDataSet altri;
    fDocumento.Carica(altri, QLatin1String(cTabella));
    const ControlliDisabilitati controlli(destinazione);
    GestoriDataSetStaccati gestori(fPratica, destinazione);
    destinazione.CancelRange();
    destinazione.EmptyDataSet();
    MappaIdentificativi nodi;
    std::vector<TBookmark> copiati;
    for (altri.First(); !altri.Eof(); altri.Next()) {
        CopiaRiga(altri, destinazione);
        destinazione.Post();
        nodi.Aggiungi(IdUnico(altri), IdUnico(destinazione));
        copiati.push_back(destinazione.GetBookmark());
    }
    // The tree keeps its shape: each article goes under the copy of its
    // parent, whatever the order the rows were stored in.
    for (const TBookmark &b : copiati) {
        destinazione.GotoBookmark(b);
        TField *padre = campo(destinazione, "PADRE");
        const int nPadre = padre->AsInteger();
        // A parent that is not among the copied rows, such as the one a top node carries, stays as
        // it was stored.
        if (!nodi.Contiene(nPadre))
            continue;
        destinazione.Edit();
        padre->SetAsInteger(nodi.Traduci(nPadre));
        destinazione.Post();
    }
    // The second pass leaves the cursor on the last copied row, so it is brought back to the
    // start.
    destinazione.First();
    gestori.Fatto();
}

} // namespace

// The position in this table is the index into aSezioni. The last three entries give no third and
// fourth value, which are then left at their defaults.
const std::array<SezioneDocumento, ScelteCopiaPratica::nSezioni> &SezioniCopiaPratica()
{
    static const std::array<SezioneDocumento, ScelteCopiaPratica::nSezioni> sezioni = {{
        {"IPOCATASTALE", &TPratica::ClientDataSetIPOCATASTALE, "$IPO$", "$IPO$"},
        {"URBANISTICA", &TPratica::ClientDataSetURBANISTICA, "$URB$", "$URB$"},
        {"ATTI", &TPratica::ClientDataSetATTI, "$ATT$", "$ATT$"},
        {"CERTIFICAZIONI", &TPratica::ClientDataSetCERTIFICAZIONI, "$CER$", "$CER$"},
        {"SOPRALLUOGHI", &TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$", "$SOP$"},
        {"ALTRO", &TPratica::ClientDataSetALTRO, "$ALT$", "$ALT$"},
        {"DOCFOTO", &TPratica::ClientDataSetDOCFOTO, "$DOC$", "$DOC$"},
        {"SERVITU", &TPratica::ClientDataSetSERVITU},
        {"VINCOLI", &TPratica::ClientDataSetVINCOLI},
        {"DICHIARAZIONEPARTI", &TPratica::ClientDataSetDICHIARAZIONEPARTI},
    }};
    return sezioni;
}

// Appends the document's number to each name, so 2 gives "PREZZO2". The last two fields carry no
// number and belong to document 1 only. Names must be in capitals, since datiGenerali compares
// them with upper-cased ones.
QStringList CampiNumeratiDocumento(int nDocumento)
{
    QStringList campi;
    for (const char *nome :
         {"DATASTIPULA", "LUOGOSTIPULA", "PREZZO", "CAPARRAIMPORTO", "CAPARRAMEZZO",
          "DATAPREVISTAATTO", "CAPARRANUMERO", "CAPARRADATA", "CAPARRABANCA"})
        campi << QLatin1String(nome) + QString::number(nDocumento);
    if (nDocumento == 1)
        campi << QStringLiteral("DATASCADENZAPROPOSTA")
              << QStringLiteral("DATAPREVISTAPRELIMINARE");
    return campi;
}

// A contract of type 4 is a division. A practice without the field counts as not being one.
bool ImportaInDivisione(TPratica &pratica)
{
    const TField *tipo = pratica.ClientDataSetDATI.FindField(QStringLiteral("TIPOCONTRATTO"));
    return tipo && tipo->AsInteger() == 4;
}

// Returns false with the reason in cErrore when the document does not open or fails verification.
// Both exits come before esegui, so no row has been copied by then. On success cErrore is empty.
bool CopiaDatiDaPratica(TPratica &pratica, const QString &cFile, const ScelteCopiaPratica &scelte,
                        QString &cErrore)
{
    const Clessidra clessidra;
    DocumentoEstratto documento;
    if (!documento.Apri(cFile, &cErrore, &pratica))
        return false;
    // A copy is adjusted, so the caller's choices stay as given. A division takes no second side
    // and neither document; any other practice takes no valuation and no lots.
    ScelteCopiaPratica effettive = scelte;
    // What the dialog hides for this kind of practice is not copied.
    if (ImportaInDivisione(pratica)) {
        effettive.nAventi = effettive.nPropostaDati = effettive.nPreliminareDati = 0;
        effettive.nPropostaTesto = effettive.nPreliminareTesto = 0;
    } else {
        effettive.nValutazione = effettive.nLotti = 0;
    }
    // Built on the adjusted choices, so the list that is verified and the steps that run follow
    // the same ones.
    CopiaPratica copia(pratica, documento, effettive);
    cErrore = VerificaDocumento(documento.Cartella(), copia.letture());
    if (!cErrore.isEmpty())
        return false;
    copia.esegui();
    return true;
}
