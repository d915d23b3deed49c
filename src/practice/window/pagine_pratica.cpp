/*
 * Prepares the practice for each entry of the navigation bar and tells the window how to lay the
 * page out. Tables list the entries by group, and lookups map a page to its document number,
 * dataset and sheet name, or decide by contract type whether it is offered. dxNavBar1LinkClick
 * ties them together: it writes pending edits, records the new sheet, sets the tags and ranges the
 * page needs, runs its calculations and returns a TLayoutPagina. Several pages share one dataset
 * and differ only by tag and range, so a page must be entered through that function to see its own
 * rows.
 */
#include "practice/window/pagine_pratica.h"

#include "practice/document/pratica.h"
#include "practice/fields/versamento_registro.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/properties/tipologie.h"
#include "practice/texts/opzioni_stampa.h"

#include "common/dataset_helpers.h"

#include <utility>

namespace
{

using P = TPaginaPratica;

// Holds the entries of both variants of this group. VoceNavigazioneVisibile picks among them: a
// division (type 4) shows Soggetti, Valutazione and Lotti in place of DantiCausa, AventiCausa and
// CalcoloImposte.
const TVoceNavigazione kTrasferimento[] = {
    {P::DatiGenerali, "Dati generali", "document-properties"},
    {P::DantiCausa, "Danti causa", "system-users"},
    {P::AventiCausa, "Aventi causa", "system-users"},
    {P::Soggetti, "Soggetti", "system-users"},
    {P::Immobili, "Immobili", "go-home"},
    {P::CalcoloImposte, "Calcolo imposte", "accessories-calculator"},
    {P::Valutazione, "Valutazione degli immobili", "accessories-calculator"},
    {P::Lotti, "Lotti e porzioni", "x-office-spreadsheet"},
};
const TVoceNavigazione kRelazione[] = {
    {P::Sopralluoghi, "Sopralluoghi e rilievi", "edit-find"},
    {P::IpoCatastale, "Situazione ipo-catastale", "x-office-address-book"},
    {P::Urbanistica, "Situazione urbanistica", "x-office-drawing"},
    {P::Atti, "Atti di provenienza", "text-x-generic"},
    {P::Vincoli, "Vincoli", "dialog-warning"},
    {P::Servitu, "Servitù", "network-workgroup"},
    {P::Certificazioni, "Certificazioni", "application-certificate"},
    {P::Altro, "Altra documentazione", "folder"},
    {P::Dichiarazioni, "Dichiarazioni delle parti", "mail-message-new"},
    {P::Foto, "Documentazione fotografica", "camera-photo"},
};
const TVoceNavigazione kProposta[] = {
    {P::DatiProposta, "Dati generali", "document-properties"},
    {P::TestoProposta, "Testo del documento", "accessories-text-editor"},
    {P::RegistrazioneProposta, "Registrazione", "x-office-document"},
};
const TVoceNavigazione kPreliminare[] = {
    {P::DatiPreliminare, "Dati generali", "document-properties"},
    {P::TestoPreliminare, "Testo del documento", "accessories-text-editor"},
    {P::RegistrazionePreliminare, "Registrazione", "x-office-document"},
};
const TVoceNavigazione kGestione[] = {
    {P::RegistroDocumenti, "Registro documenti", "folder-open"},
    {P::OpzioniStampa, "Opzioni di stampa", "document-print"},
};

// The position in this table is the group number that GruppoNavigazioneVisibile compares with
// kGruppoProposta and kGruppoPreliminare, so reordering the rows means changing those constants
// too.
const TGruppoNavigazione kGruppi[] = {
    {"Dettaglio trasferimento", kTrasferimento}, {"Relazione tecnica", kRelazione},
    {"Proposta di acquisto", kProposta},         {"Preliminare compravendita", kPreliminare},
    {"Gestione documenti", kGestione},
};

const char *const kCampiDatiDocumento[] = {"DATASTIPULA",   "LUOGOSTIPULA", "CAPARRAIMPORTO",
                                           "PREZZO",        "CAPARRAMEZZO", "DATAPREVISTAATTO",
                                           "CAPARRANUMERO", "CAPARRADATA",  "CAPARRABANCA"};

// Names carry no document number. The number is appended where a single document is meant, as
// paginaRegistrazione does in its hints: UFFICIO becomes UFFICIO1 for the proposal and UFFICIO2
// for the preliminary contract.
const char *const kCampiRegistrazione[] = {"CAPARRASOGGETTAREGISTRO",
                                           "CAPARRAIMPORTO",
                                           "CAPARRAIMPOSTA",
                                           "NUMEROPAGINEDOC",
                                           "NUMEROCOPIEDOC",
                                           "UFFICIO",
                                           "CODICEUFFICIO",
                                           "CONCESSIONARIOF23",
                                           "DELEGAF23",
                                           "AGENZIAF23",
                                           "PROVINCIAF23",
                                           "CCBANCARIOF23",
                                           "ABIF23",
                                           "CABF23",
                                           "DATAVERSAMENTO",
                                           "AZIENDA",
                                           "AZIENDACAB",
                                           "IMPOSTADIBOLLOALLEGATI",
                                           "IMPOSTADIBOLLO",
                                           "IMPOSTAFISSA",
                                           "ACCCAPIMPOSTA",
                                           "IMPOSTAREGTOT",
                                           "RAVVOPESANZIONI",
                                           "RAVVOPESANZIONIBOLLO",
                                           "RAVVOPEINTERESSI",
                                           "RAVVOPEINTERESSIBOLLO"};

// Uses the same value as lower and upper bound, so only rows whose leading index field equals
// nTipo stay visible. A closed dataset is skipped and the range is not remembered: the page has to
// be entered again once the data is open.
void impostaRange(TClientDataSet &dataSet, int nTipo)
{
    if (dataSet.Active())
        dataSet.SetRange({nTipo}, {nTipo});
}

// Runs the after-scroll handler by hand, since opening a page does not by itself move the cursor,
// and what depends on the current row would otherwise not be refreshed.
void scorri(TPratica &pratica, TDataSet &dataSet)
{
    if (dataSet.Active())
        ClientDataSetAfterScroll(pratica, dataSet);
}

// The party page: the side shown, its list caption and detail items.
void paginaSoggetti(TPratica &pratica, TPaginaPratica pagina, TLayoutPagina &layout)
{
    const bool lAventi = pagina == P::AventiCausa;
    // The tag counts from 0 and the range from 1: recipients give tag 1 and range 2, while both
    // DantiCausa and the joint Soggetti page give tag 0 and range 1. Both are set before the
    // detail is refreshed, so that the refresh finds the rows of the side being shown.
    pratica.TagSOGGETTI = lAventi ? 1 : 0;
    impostaRange(pratica.ClientDataSetSOGGETTI, pratica.TagSOGGETTI + 1);
    if (pratica.AggiornaDettaglio)
        pratica.AggiornaDettaglio(pratica.ClientDataSetSOGGETTI);
    layout.cTitoloElenco =
        pagina == P::DantiCausa    ? QStringLiteral("Elenco dei soggetti danti causa")
        : pagina == P::AventiCausa ? QStringLiteral("Elenco dei soggetti aventi causa")
                                   : QStringLiteral("Elenco dei soggetti");
    layout.lAgevolazione = lAventi;
    layout.lCommittente = !lAventi;
    // Kinship matters only for the recipients of a donation, contract type 3.
    layout.lParentela = lAventi && TipoContratto(pratica) == 3;
    // Each optional row adds 29 to the height: 234 with neither, 263 for recipients with the tax
    // relief row, 292 when a donation adds the kinship row as well.
    layout.nAltezzaDettaglio = !lAventi ? 234 : layout.lParentela ? 292 : 263;
    layout.selezione = &pratica.ClientDataSetSOGGETTI;
}

bool paginaImposte(TPratica &pratica, TLayoutPagina &layout)
{
    // The tax figures rest on the rebuilt deeds, so a failed rebuild stops here, before any
    // calculation. The false result makes dxNavBar1LinkClick leave the page unshown.
    if (!RicostruisciNegozi(pratica))
        return false;
    // The calculation is a registered hook and may be absent; the page then opens without
    // recalculating.
    if (const auto &calcola = CalcoliPraticaRegistrati().CalcolaImposte)
        calcola(pratica, false);
    layout.cEtichettaImposta = TipoContratto(pratica) == 3 ? QStringLiteral("Imposta donazione:")
                                                           : QStringLiteral("Imposta di registro:");
    layout.selezione = &pratica.ClientDataSetNEGOZI;
    return true;
}

void paginaDatiDocumento(TPratica &pratica, int n, TLayoutPagina &layout)
{
    const bool lProposta = n == 1;
    layout.cTitoloCaparra = lProposta ? QStringLiteral("Dati della somma a garanzia della proposta")
                                      : QStringLiteral("Dati della caparra");
    layout.cTitoloContratto =
        lProposta ? QStringLiteral("Dati della proposta") : QStringLiteral("Dati del preliminare");
    layout.cEtichettaPrezzo =
        lProposta ? QStringLiteral("Prezzo proposto:") : QStringLiteral("Prezzo pattuito:");
    layout.lDateProposta = lProposta;
    layout.lDepositoPrezzo = !lProposta;
    // Tags count from 0 but the rows are numbered by document: n = 2 gives tag 1 and the range 2
    // to 2.
    pratica.TagACCONTI = n - 1;
    pratica.TagVARIABILI = n - 1;
    impostaRange(pratica.ClientDataSetACCONTI, n);
    impostaRange(pratica.ClientDataSetVARIABILI, n);
    // The after-post handler is called without a post, and only after the tags and ranges have
    // selected the document, so that it works on this document's rows.
    pratica.ClientDataSetAfterPost(pratica.ClientDataSetACCONTI);
    layout.selezione = &pratica.ClientDataSetACCONTI;
}

void paginaRegistrazione(TPratica &pratica, int n, TLayoutPagina &layout)
{
    pratica.TagRIEPILOGOACCONTI = n - 1;
    // The data page filters this same dataset, possibly for the other document, so the range is
    // set again on each visit.
    impostaRange(pratica.ClientDataSetACCONTI, n);
    const QString cN = QString::number(n);
    // A command followed by the fields it concerns, separated by semicolons. For n = 2 the text is
    // "TROVACODICEUFFICIO;UFFICIO2;CODICEUFFICIO2".
    layout.cHintUfficio =
        QStringLiteral("TROVACODICEUFFICIO;UFFICIO") + cN + QStringLiteral(";CODICEUFFICIO") + cN;
    layout.cHintAgenzia =
        QStringLiteral("TROVAPROVINCIA;AGENZIAF23") + cN + QStringLiteral(";PROVINCIAF23") + cN;
    layout.cTitoloVersamento = VersamentoConF24(pratica, n)
                                   ? QStringLiteral("Versamento con modello F24")
                                   : QStringLiteral("Versamento con modello F23");
    if (const auto &calcola = CalcoliPraticaRegistrati().CalcolaImpostePreliminare)
        calcola(pratica, n);
    layout.selezione = &pratica.ClientDataSetACCONTI;
}

void paginaTesto(TPratica &pratica, int n, TLayoutPagina &layout)
{
    // Points at a dataset owned by the practice; nothing is copied. Both text pages share one
    // sheet, so this pointer decides which document's articles they work on.
    pratica.DataSourceDOCUMENTO =
        n == 1 ? &pratica.ClientDataSetPROPOSTA : &pratica.ClientDataSetPRELIMINARE;
    layout.cTitoloAlbero = n == 1 ? QStringLiteral("Articoli della proposta di acquisto")
                                  : QStringLiteral("Articoli del preliminare di compravendita");
}

} // namespace

// Answers 1 while the data is closed or has no row, so callers get the ordinary layout instead of
// reading a missing record. The codes with special treatment here are 3, donation, and 4,
// division.
int TipoContratto(TPratica &pratica)
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    if (!dati.Active() || dati.IsEmpty())
        return 1;
    return dati.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger();
}

// The span refers to a static table, so it stays valid for the whole run. An element's index is
// the nGruppo expected by GruppoNavigazioneVisibile.
std::span<const TGruppoNavigazione> GruppiNavigazione()
{
    return kGruppi;
}

// Judges the single entry only; whether its group is shown at all is decided by
// GruppoNavigazioneVisibile, and a caller needs both answers.
bool VoceNavigazioneVisibile(TPaginaPratica pagina, int nTipoContratto)
{
    const bool lDivisione = nTipoContratto == 4;
    switch (pagina) {
    case P::DantiCausa:
    case P::AventiCausa:
    case P::CalcoloImposte:
        return !lDivisione;
    case P::Soggetti:
    case P::Valutazione:
    case P::Lotti:
        return lDivisione;
    // Hidden whatever the contract type, unlike its counterpart for the preliminary contract.
    case P::RegistrazioneProposta:
        return false;
    default:
        return true;
    }
}

bool GruppoNavigazioneVisibile(int nGruppo, int nTipoContratto)
{
    // A donation (3) and a division (4) have neither proposal nor preliminary contract; every
    // other type shows both groups.
    if (nGruppo == kGruppoProposta || nGruppo == kGruppoPreliminare)
        return nTipoContratto != 3 && nTipoContratto != 4;
    return true;
}

// The number doubles as range value and field suffix: 1 for the proposal, 2 for the preliminary
// contract, 0 for pages tied to neither.
int DocumentoPagina(TPaginaPratica pagina)
{
    switch (pagina) {
    case P::DatiProposta:
    case P::TestoProposta:
    case P::RegistrazioneProposta:
        return 1;
    case P::DatiPreliminare:
    case P::TestoPreliminare:
    case P::RegistrazionePreliminare:
        return 2;
    default:
        return 0;
    }
}

// Returns the page's main dataset without opening or filtering it, so the rows seen depend on the
// last range set. It can differ from the layout's selezione: Valutazione gives the properties
// here, but dxNavBar1LinkClick selects the valuation detail.
TDataSet *DataSetPagina(TPratica &pratica, TPaginaPratica pagina)
{
    switch (pagina) {
    case P::DantiCausa:
    case P::AventiCausa:
    case P::Soggetti:
        return &pratica.ClientDataSetSOGGETTI;
    case P::Immobili:
    case P::Valutazione:
        return &pratica.ClientDataSetIMMOBILI;
    case P::CalcoloImposte:
        return &pratica.ClientDataSetNEGOZI;
    case P::Sopralluoghi:
        return &pratica.ClientDataSetSOPRALLUOGHI;
    case P::IpoCatastale:
        return &pratica.ClientDataSetIPOCATASTALE;
    case P::Urbanistica:
        return &pratica.ClientDataSetURBANISTICA;
    case P::Atti:
        return &pratica.ClientDataSetATTI;
    case P::Vincoli:
        return &pratica.ClientDataSetVINCOLI;
    case P::Servitu:
        return &pratica.ClientDataSetSERVITU;
    case P::Certificazioni:
        return &pratica.ClientDataSetCERTIFICAZIONI;
    case P::Altro:
        return &pratica.ClientDataSetALTRO;
    case P::Dichiarazioni:
        return &pratica.ClientDataSetDICHIARAZIONEPARTI;
    case P::Foto:
        return &pratica.ClientDataSetDOCFOTO;
    case P::DatiProposta:
    case P::DatiPreliminare:
    case P::RegistrazioneProposta:
    case P::RegistrazionePreliminare:
        return &pratica.ClientDataSetACCONTI;
    case P::TestoProposta:
        return &pratica.ClientDataSetPROPOSTA;
    case P::TestoPreliminare:
        return &pratica.ClientDataSetPRELIMINARE;
    case P::Lotti:
        return &pratica.ClientDataSetLOTTI;
    default:
        // General data, the document register and the print options have no dataset of their own,
        // so callers must allow for null.
        return nullptr;
    }
}

// Several pages share a sheet, so the name alone does not tell the proposal from the preliminary
// contract, or one side's parties from the other's; the tags do that.
QString FoglioPagina(TPaginaPratica pagina)
{
    switch (pagina) {
    case P::DatiGenerali:
        return QStringLiteral("cxTabSheetDATI");
    case P::DantiCausa:
    case P::AventiCausa:
    case P::Soggetti:
        return QStringLiteral("cxTabSheetSOGGETTI");
    case P::Immobili:
        return QStringLiteral("cxTabSheetIMMOBILI");
    case P::CalcoloImposte:
        return QStringLiteral("cxTabSheetCALCOLOIMPOSTE");
    case P::Valutazione:
        return QStringLiteral("cxTabSheetVALUTAZIONEIMMOBILI");
    case P::Lotti:
        return QStringLiteral("cxTabSheetLOTTI");
    case P::Sopralluoghi:
        return QStringLiteral("cxTabSheetSOPRALLUOGHI");
    case P::IpoCatastale:
        return QStringLiteral("cxTabSheetIPOCATASTALE");
    case P::Urbanistica:
        return QStringLiteral("cxTabSheetURBANISTICA");
    case P::Atti:
        return QStringLiteral("cxTabSheetATTI");
    case P::Vincoli:
        return QStringLiteral("cxTabSheetVINCOLI");
    case P::Servitu:
        return QStringLiteral("cxTabSheetSERVITU");
    case P::Certificazioni:
        return QStringLiteral("cxTabSheetCERTIFICAZIONI");
    case P::Altro:
        return QStringLiteral("cxTabSheetALTRO");
    case P::Dichiarazioni:
        return QStringLiteral("cxTabSheetDICHIARAZIONEPARTI");
    case P::Foto:
        return QStringLiteral("cxTabSheetDOCUMENTAZIONEFOTO");
    case P::DatiProposta:
    case P::DatiPreliminare:
        return QStringLiteral("cxTabSheetDATIGENERALI");
    case P::TestoProposta:
    case P::TestoPreliminare:
        return QStringLiteral("cxTabSheetDOCUMENTO");
    case P::RegistrazioneProposta:
    case P::RegistrazionePreliminare:
        return QStringLiteral("cxTabSheetREGISTRAZIONE");
    case P::RegistroDocumenti:
        return QStringLiteral("cxTabSheetALLEGATI");
    case P::OpzioniStampa:
        return QStringLiteral("cxTabSheetOPZIONISTAMPA");
    }
    // The switch has no default, which lets the compiler warn when a new page is left out; this
    // line serves only values outside the list.
    return QString();
}

std::span<const char *const> CampiDatiDocumento()
{
    return kCampiDatiDocumento;
}
std::span<const char *const> CampiRegistrazione()
{
    return kCampiRegistrazione;
}

namespace
{

// Only mortgage inspections are active or not; the detail shows while the
// tab has a row.
void mostraIpotecaAttiva(TPratica &pratica)
{
    // Tags count from 0, so inspections are the third tab, whose rows carry the value 3.
    const bool lIspezioni = pratica.TagIPOCATASTALE == 2;
    // One flag drives two items, the field's editor and the column of the same name in the list,
    // so that they appear and vanish together.
    if (pratica.Vista.AggiornaLayout)
        pratica.Vista.AggiornaLayout(
            {{QStringLiteral("IPOCATASTALE.IPOTECAATTIVA"), lIspezioni, {}, {}, {}},
             {QStringLiteral("cxGridIPOCATASTALE.IPOTECAATTIVA"), lIspezioni, {}, {}, {}}});
    if (pratica.AggiornaDettaglio)
        pratica.AggiornaDettaglio(pratica.ClientDataSetIPOCATASTALE);
}

} // namespace

// nScheda counts only for the IpoCatastale page. The caller must check mostrata before using the
// result: when the deeds cannot be rebuilt, pagina and nDocumento are filled in although the page
// was not opened.
TLayoutPagina dxNavBar1LinkClick(TPratica &pratica, TPaginaPratica pagina, int nScheda)
{
    TLayoutPagina layout;
    layout.pagina = pagina;
    layout.nDocumento = DocumentoPagina(pagina);
    // What is being typed belongs to the fields the editors show now.
    if (pratica.OnScriviEditor)
        pratica.OnScriviEditor();
    DataSetAttivo(&pratica.ClientDataSetDATI);
    // The handlers run below see the page being shown.
    const QString cPrecedente = std::exchange(pratica.Vista.cPagina, FoglioPagina(pagina));
    switch (pagina) {
    case P::DantiCausa:
    case P::AventiCausa:
    case P::Soggetti:
        paginaSoggetti(pratica, pagina, layout);
        break;
    case P::Immobili:
        scorri(pratica, pratica.ClientDataSetIMMOBILI);
        layout.selezione = &pratica.ClientDataSetIMMOBILI;
        break;
    case P::CalcoloImposte:
        if (!paginaImposte(pratica, layout)) {
            // The sheet name was already switched for the handlers, so it is put back: the window
            // is still on the previous page.
            pratica.Vista.cPagina = cPrecedente;
            return layout;
        }
        break;
    case P::DatiProposta:
    case P::DatiPreliminare:
        paginaDatiDocumento(pratica, layout.nDocumento, layout);
        break;
    case P::RegistrazioneProposta:
    case P::RegistrazionePreliminare:
        paginaRegistrazione(pratica, layout.nDocumento, layout);
        break;
    case P::TestoProposta:
    case P::TestoPreliminare:
        paginaTesto(pratica, layout.nDocumento, layout);
        break;
    case P::IpoCatastale:
        // Keeps the tab within the four that exist: -1 becomes 0 and 7 becomes 3, giving range
        // values 1 to 4.
        pratica.TagIPOCATASTALE = qBound(0, nScheda, 3);
        impostaRange(pratica.ClientDataSetIPOCATASTALE, pratica.TagIPOCATASTALE + 1);
        scorri(pratica, pratica.ClientDataSetIPOCATASTALE);
        layout.selezione = &pratica.ClientDataSetIPOCATASTALE;
        // Comes last because it reads the tag set above and refreshes the detail from the rows the
        // new range leaves.
        mostraIpotecaAttiva(pratica);
        break;
    case P::Urbanistica:
    case P::Atti:
    case P::Certificazioni:
    case P::Altro:
    case P::Sopralluoghi:
        // DataSetPagina has a dataset for each of these five pages, so the pointer can be
        // dereferenced; a page added to this group needs its case there first.
        layout.selezione = DataSetPagina(pratica, pagina);
        scorri(pratica, *layout.selezione);
        break;
    case P::Foto:
        pratica.ClientDataSetAfterPost(pratica.ClientDataSetDOCFOTO);
        scorri(pratica, pratica.ClientDataSetDOCFOTO);
        layout.selezione = &pratica.ClientDataSetDOCFOTO;
        break;
    case P::OpzioniStampa:
        OpzioniStampaPredefinite(pratica);
        layout.lGruppoDivisione = TipoContratto(pratica) == 4;
        break;
    case P::Valutazione:
        scorri(pratica, pratica.ClientDataSetIMMOBILI);
        // The after-scroll handler runs on the properties, while the selection goes to the
        // valuation rows of the detail.
        layout.selezione = &pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        break;
    case P::Lotti:
        if (pratica.AggiornaLotti)
            pratica.AggiornaLotti(true);
        break;
    // Pages such as general data, constraints, easements and the document register need no
    // preparation; they still count as shown, with no selection set here.
    default:
        break;
    }
    // Set only at the end, so the early return of the tax page is the one path that leaves it
    // untouched.
    layout.mostrata = true;
    return layout;
}
