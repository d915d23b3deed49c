/*
 * Defines the practice commands as a table and registers each entry as an action with its steps
 * and, where there is one, its availability test. The steps reach prints, imports and dialogs
 * through registered service slots that may be empty; many call them without a check, relying on
 * the test of their entry. Prints run under a Congelamento whose scope sets how long it lasts. The
 * contract and dossier prints close that scope before they reload the documentation.
 */
#include "practice/rows/azioni_comandi.h"

#include "practice/rows/congelamento.h"

#include "common/apri_file.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
#include "practice/archives/tabelle_archivio.h"
#include "practice/attachments/rinomina_allegato.h"
#include "practice/document/pratica.h"
#include "practice/fields/versamento_registro.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/properties/ricerca_immobile.h"
#include "practice/properties/valutazione_immobili.h"
#include "practice/rows/azioni_importazioni.h"
#include "practice/texts/opzioni_stampa.h"

#include <vector>

namespace
{

using Passi = std::function<void(TPratica &pratica, TAzionePratica &azione)>;

// The registry is asked again at each call, so the tests and the steps see the slots as they are
// then, not as they were when the table was built.
const ServiziComandi &servizi()
{
    return ServiziComandiRegistrati();
}

// True while every slot named is filled.
template <typename... Slot> std::function<bool()> pronti(Slot ServiziComandi::*...slot)
{
    // The slots are captured as pointers to members and looked at on each call. With two slots
    // named, one empty slot is enough to make the result false.
    return [=] {
        const ServiziComandi &s = servizi();
        return (bool(s.*slot) && ...);
    };
}

bool divisione(const TPratica &pratica)
{
    // FindField gives null for a missing field where a plain lookup would need it to exist, so a
    // practice without a contract type, or with DATI closed, is no division.
    const TField *tipo = pratica.ClientDataSetDATI.Active()
                             ? pratica.ClientDataSetDATI.FindField(QStringLiteral("TIPOCONTRATTO"))
                             : nullptr;
    return tipo && tipo->AsInteger() == 4;
}

// A practice report after the full freeze, with the lots rebuilt first
// when it lists them.
Passi stampaPratica(ServiziComandi::Stampa ServiziComandi::*stampa, int nTipo, bool lLotti)
{
    // The arguments are captured by value because the registered action runs long after this
    // function has returned.
    return [=](TPratica &pratica, TAzionePratica &) {
        Congelamento congelata(pratica, false);
        // Called without a check: the table entries that pass true for lLotti wrap their test in
        // conLotti, and a new entry has to do the same.
        if (lLotti)
            servizi().AggiornaLotti(pratica, true);
        (servizi().*stampa)(pratica, nTipo);
    };
}

// The command table pairs nFormato 1 to 5 with the commands named PDF, RTF, DOC A3, ODT and DOC
// A4, and nDocumento with the 1 or 2 in their names: DOC2A4 passes 5 and 2.
Passi stampaContratto(int nFormato, int nDocumento)
{
    return [=](TPratica &pratica, TAzionePratica &) {
        {
            // The inner block ends the Congelamento as soon as the print returns, so that the
            // reload below runs without it.
            Congelamento congelata(pratica, true);
            servizi().EseguiStampaPreliminare(pratica, nFormato, nDocumento);
        }
        servizi().CaricaDocumentazione(pratica);
    };
}

// The F23 of a deed that is paid with the F24: tells the user so and offers
// the F24 instead. The form to print (2 or 3), 0 when the user cancels.
int modelloDiPagamento(TPratica &pratica)
{
    const QDate atto = DataAttoDocumento(pratica, 2);
    // A deed outside the F24 rule goes straight to form 2, with no question asked.
    if (!VersamentoConF24(atto))
        return 2;
    const int risposta = MessaggioPulsanti(
        QStringLiteral("Dal %1 le imposte di registrazione delle scritture private si versano "
                       "solo con il modello F24 (codici tributo 1550-1554): il modello F23 non "
                       "vale per un atto del %2.\n\nStampare il modello F24?")
            .arg(InizioVersamentoF24().toString(QStringLiteral("dd/MM/yyyy")),
                 atto.toString(QStringLiteral("dd/MM/yyyy"))),
        platform::MessageKind::Warning,
        {platform::Button::Yes, platform::Button::No, platform::Button::Cancel},
        QStringLiteral("Modello F23"), {QStringLiteral("Si"), QStringLiteral("No")},
        {QStringLiteral("Stampa F24"), QStringLiteral("Stampa F23")});
    if (risposta == platform::mrYes)
        return 3;
    // Any answer other than yes or no counts as a cancel.
    return risposta == platform::mrNo ? 2 : 0;
}

// Modello 69 (1), F23 (2), F24 (3): always those of the preliminary.
void stampaModello(TPratica &pratica, int nTipo)
{
    const ServiziComandi &s = servizi();
    // The condition also replaces nTipo: an F23 request answered with the F24 goes on as 3, and 0
    // stops before anything is frozen. The question is asked only when the F24 print exists,
    // because the test of the F23 command looks at its own print slot alone.
    if (nTipo == 2 && s.StampaModelloF24 && (nTipo = modelloDiPagamento(pratica)) == 0)
        return;
    Congelamento congelata(pratica, false);
    OpzioniModello opzioni;
    // This must follow the question above, so that an F23 request turned into an F24 gets its
    // payer as well.
    if (nTipo == 3)
        opzioni.cPagante = DescrizionePaganteF24(pratica);
    const int nRisultato = s.EseguiStampaPDFModificabile(nTipo, opzioni);
    if (nRisultato == 0)
        return;
    // The options dialog gives 0 for a cancel and 2 for an editable form; any other result prints
    // a form that cannot be edited.
    const bool lModificabile = nRisultato == 2;
    if (nTipo == 1) {
        s.StampaModello69(pratica, 2, lModificabile, opzioni);
    } else {
        // The taxes have to be worked out before the print that shows them. Modello 69 takes the
        // other branch and needs no calculation.
        CalcoliPraticaRegistrati().CalcolaImpostePreliminare(pratica, 2);
        (nTipo == 2 ? s.StampaModelloF23 : s.StampaModelloF24)(pratica, 2, lModificabile, opzioni);
    }
    s.CaricaDocumentazione(pratica);
}

std::function<bool()> modelloPronto(
    bool lImposte,
    std::function<void(TPratica &, int, bool, const OpzioniModello &)> ServiziComandi::*stampa)
{
    return [=] {
        const ServiziComandi &s = servizi();
        // The print slot is the only part that changes from form to form. The tax hook is required
        // only where lImposte is true, as for the F23 and the F24, so Modello 69 stays available
        // without it.
        return s.EseguiStampaPDFModificabile && bool(s.*stampa) && s.CaricaDocumentazione &&
               (!lImposte || CalcoliPraticaRegistrati().CalcolaImpostePreliminare);
    };
}

// Serves two commands that differ only in nTipo: 1 for the one named ActionStampaFascicolo, 2 for
// ActionComponiRelazione.
void stampaFascicolo(TPratica &pratica, int nTipo)
{
    const ServiziComandi &s = servizi();
    if (pratica.Vista.MostraPagina)
        pratica.Vista.MostraPagina(QStringLiteral("cxTabSheetDATI"));
    // Comes before the services below read the practice, so that they work on the form's data once
    // it has been saved.
    pratica.SalvaDataSetForm();
    {
        Congelamento congelata(pratica, false);
        s.CaricaIndiceAllegati(pratica);
        OpzioniStampaPredefinite(pratica);
        // Unlike stampaPratica, the choice depends on the practice: only a division rebuilds its
        // lots, although the test of both commands asks for the slot in any case.
        if (divisione(pratica))
            s.AggiornaLotti(pratica, true);
        s.EseguiStampaFascicolo(pratica, nTipo);
    }
    s.CaricaDocumentazione(pratica);
}

void cambiaModello(TPratica &pratica, int nTipo)
{
    QString cResult;
    // The call requires a text for its result, but the command does nothing with it. The table
    // passes type 2 for the preliminary and 1 for the purchase proposal.
    servizi().EseguiSelezionePreliminare(&pratica, nTipo, -1, false, cResult);
}

void appendiDaArchivio(TPratica &pratica, TAzionePratica &)
{
    // The page in view chooses the archive. The command has no availability test, so it can also
    // be run on another page, where it does nothing.
    const QString cPagina = pratica.Vista.cPagina;
    if (cPagina == QLatin1String("cxTabSheetALTRO"))
        EseguiTabellaAltraDocumentazione(&pratica, false);
    else if (cPagina == QLatin1String("cxTabSheetDICHIARAZIONEPARTI"))
        EseguiTabellaDichiarazioneParti(&pratica, false);
    else if (cPagina == QLatin1String("cxTabSheetSERVITU"))
        EseguiTabellaServitu(&pratica, false);
    else if (cPagina == QLatin1String("cxTabSheetVINCOLI"))
        EseguiTabellaVincoli(&pratica);
}

void ricercaImmobile(TPratica &pratica, TAzionePratica &)
{
    const QString cPagina = pratica.Vista.cPagina;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // The command is registered without an availability test, so the page and the rows are checked
    // here: the search needs a property to start from.
    if ((cPagina != QLatin1String("cxTabSheetIMMOBILI") &&
         cPagina != QLatin1String("cxTabSheetVALUTAZIONEIMMOBILI")) ||
        !immobili.Active() || immobili.IsEmpty())
        return;
    // The view is told to select the row only after a confirmed search with a result; a cancelled
    // one leaves the selection alone.
    if (EseguiRicercaImmobile(immobili) && pratica.Vista.SelezionaRigaCorrente)
        pratica.Vista.SelezionaRigaCorrente(immobili);
}

struct Voce {
    // The key the action is registered under. The codes have gaps, such as 11 followed by 13, so
    // they cannot be derived from the position in the table.
    int nCodice;
    const char *cNome;
    const char *cCaption; // null: the caption is the name, never shown
    // Null for a command without a shortcut, otherwise the key in Qt's portable notation, such as
    // "Ctrl+F".
    const char *cTasto;
    Passi passi;
    // Empty when the command has no test; its steps then have to cope with a missing page or row
    // by themselves.
    std::function<bool()> disponibile;
};

// Adapts a command that needs only the practice to the signature of the table; the action is
// dropped.
Passi semplice(void (*passo)(TPratica &))
{
    return [passo](TPratica &pratica, TAzionePratica &) { passo(pratica); };
}

std::vector<Voce> voci()
{
    using S = ServiziComandi;
    // Names the two services that stampaContratto calls unchecked, and is shared by all the
    // entries built with it.
    const auto contratto = pronti(&S::EseguiStampaPreliminare, &S::CaricaDocumentazione);
    // Adds the lots service to another test. The inner test is captured by value, as the result
    // outlives this function.
    auto conLotti = [](std::function<bool()> a) {
        return [a] { return a() && bool(servizi().AggiornaLotti); };
    };
    // A service that a step calls without checking has to be named in the test of the same entry,
    // or the command would be offered and then call an empty function. Several entries share one
    // service and differ by an argument: 39 and 41 pass 1 and 2 to the same print.
    return {
        {11, "ActionStampaBrogliaccioImmobili", "Stampa brogliaccio immobili ...", nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().EseguiStampaBrogliaccioImmobili(p, 1); },
         pronti(&S::EseguiStampaBrogliaccioImmobili)},
        {13, "ActionImportaVisuraPDF", "Importa da visura catastale (PDF) ...", nullptr,
         ActionImportaVisuraPDFExecute,
         pronti(&S::EseguiImportaVisure, &S::EseguiImportaSoggettiVisure)},
        {14, "ActionImportaAventiCausaZEPRA", "Importa da ZEPRA Studio Tecnico ...", nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().ImportaDaZepra(p, true); },
         pronti(&S::ImportaDaZepra)},
        {15, "ActionImportaDantiCausaZEPRA", "Importa da ZEPRA Studio Tecnico ...", nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().ImportaDaZepra(p, false); },
         pronti(&S::ImportaDaZepra)},
        {16, "ActionImportaRUVEL", "Importa da RUVEL ...", nullptr, ActionImportaRUVELExecute,
         pronti(&S::EseguiImportaRuvel)},
        {17, "ActionCambiaModelloPreliminare",
         "Carica un diverso modello di preliminare di compravendita ...", nullptr,
         [](TPratica &p, TAzionePratica &) { cambiaModello(p, 2); },
         pronti(&S::EseguiSelezionePreliminare)},
        {18, "ActionStampaDocumentoPDF1", nullptr, nullptr, stampaContratto(1, 1), contratto},
        {19, "ActionStampaDocumentoRTF1", nullptr, nullptr, stampaContratto(2, 1), contratto},
        {20, "ActionStampaDocumentoDOC1A3", nullptr, nullptr, stampaContratto(3, 1), contratto},
        {21, "ActionStampaDocumentoODT1", nullptr, nullptr, stampaContratto(4, 1), contratto},
        {22, "ActionRinomina", "Rinomina ...", "F2",
         [](TPratica &p, TAzionePratica &) { ActionRinominaExecute(p); }, nullptr},
        {23, "ActionStampaModello69", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { stampaModello(p, 1); },
         modelloPronto(false, &S::StampaModello69)},
        {24, "ActionStampaFascicolo", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { stampaFascicolo(p, 1); },
         pronti(&S::EseguiStampaFascicolo, &S::CaricaIndiceAllegati, &S::AggiornaLotti,
                &S::CaricaDocumentazione)},
        {25, "ActionStampaModelloF23", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { stampaModello(p, 2); },
         modelloPronto(true, &S::StampaModelloF23)},
        {27, "ActionComposizioneTestiBase", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &a) {
             {
                 // As in stampaContratto, the block ends the Congelamento before the documentation
                 // is reloaded.
                 Congelamento congelata(p, false);
                 // The Hint is read from the action when the command runs, so the text passed is
                 // the one it carries at that moment.
                 servizi().EseguiComponiTestiBase(p, a.Hint);
             }
             servizi().CaricaDocumentazione(p);
         },
         pronti(&S::EseguiComponiTestiBase, &S::CaricaDocumentazione)},
        {28, "ActionStampaDocumentoPDF2", nullptr, nullptr, stampaContratto(1, 2), contratto},
        {29, "ActionStampaDocumentoRTF2", nullptr, nullptr, stampaContratto(2, 2), contratto},
        {30, "ActionStampaDocumentoDOC2A3", nullptr, nullptr, stampaContratto(3, 2), contratto},
        {31, "ActionStampaDocumentoODT2", nullptr, nullptr, stampaContratto(4, 2), contratto},
        {32, "ActionImportazioneDaAltraPraticaQV1", nullptr, nullptr,
         ActionImportazioneDaAltraPraticaQV1Execute, pronti(&S::EseguiCopyDatidaDocQV1)},
        {33, "ActionCambiaModelloProposta", "Carica un diverso modello di proposta di acquisto ...",
         nullptr, [](TPratica &p, TAzionePratica &) { cambiaModello(p, 1); },
         pronti(&S::EseguiSelezionePreliminare)},
        {34, "ActionStampaDocumentoDOC1A4", nullptr, nullptr, stampaContratto(5, 1), contratto},
        {35, "ActionStampaDocumentoDOC2A4", nullptr, nullptr, stampaContratto(5, 2), contratto},
        {36, "ActionAppendiArchivio", "Appendi da archivio ...", nullptr, appendiDaArchivio,
         nullptr},
        {37, "ActionStampaQuote", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().EseguiStampaQuote(p); },
         pronti(&S::EseguiStampaQuote)},
        {38, "ActionComponiRelazione", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { stampaFascicolo(p, 2); },
         pronti(&S::EseguiStampaFascicolo, &S::CaricaIndiceAllegati, &S::AggiornaLotti,
                &S::CaricaDocumentazione)},
        {39, "ActionStampaSchedeImmobili", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaSchedeImmobili, 1, false),
         pronti(&S::EseguiStampaSchedeImmobili)},
        {40, "ActionStampaDettagliLotti", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaDettagliLotti, 1, true),
         conLotti(pronti(&S::EseguiStampaDettagliLotti))},
        {41, "ActionComposizioneSchedeImmobili", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaSchedeImmobili, 2, false),
         pronti(&S::EseguiStampaSchedeImmobili)},
        {42, "ActionComposizioneDettagliLotti", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaDettagliLotti, 2, true),
         conLotti(pronti(&S::EseguiStampaDettagliLotti))},
        {43, "ActionEsportaBrogliaccioXLS", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().EseguiStampaBrogliaccioImmobili(p, 2); },
         pronti(&S::EseguiStampaBrogliaccioImmobili)},
        {44, "ActionStampaAssegnazioneLotti", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaAssegnazioneLotti, 1, true),
         conLotti(pronti(&S::EseguiStampaAssegnazioneLotti))},
        {45, "ActionComposizioneAssegnazioneLotti", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaAssegnazioneLotti, 2, true),
         conLotti(pronti(&S::EseguiStampaAssegnazioneLotti))},
        {46, "ActionRicercaImmobile", "Ricerca immobile ...", "Ctrl+F", ricercaImmobile, nullptr},
        {47, "ActionImportaVisuraXML", "Importa da visura catastale (XML) ...", nullptr,
         ActionImportaVisuraXMLExecute, pronti(&S::EseguiImportaVisure)},
        {48, "ActionImportazioneDaQV3", nullptr, nullptr, ActionImportazioneDaQV3Execute,
         pronti(&S::EseguiImportaDaQV3)},
        {49, "ActionStampaImmobiliNonAssegnati", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaImmobiliNonAssegnati, 1, true),
         conLotti(pronti(&S::EseguiStampaImmobiliNonAssegnati))},
        {50, "ActionComposizioneImmobiliNonAssegnati", nullptr, nullptr,
         stampaPratica(&S::EseguiStampaImmobiliNonAssegnati, 2, true),
         conLotti(pronti(&S::EseguiStampaImmobiliNonAssegnati))},
        {51, "ActionAppendiDettaglioNPUSU", "Appendi dettaglio per nuda proprietà e usufrutto ...",
         nullptr, semplice(ActionAppendiDettaglioNPUSUExecute),
         [] { return bool(CalcoliPraticaRegistrati().EseguiCalcolaEta); }},
        {52, "ActionStampaDocDaRichiedereVenditore", nullptr, nullptr,
         [](TPratica &, TAzionePratica &) { ApriDocumentazioneDaRichiedere(true); }, nullptr},
        {53, "ActionStampaDocDaRichiedereAcquirente", nullptr, nullptr,
         [](TPratica &, TAzionePratica &) { ApriDocumentazioneDaRichiedere(false); }, nullptr},
        {55, "ActionStampaModelloF24", "Stampa modello F24", nullptr,
         [](TPratica &p, TAzionePratica &) { stampaModello(p, 3); },
         modelloPronto(true, &S::StampaModelloF24)},
        {56, "ActionImportazioneDaQV6", nullptr, nullptr,
         [](TPratica &p, TAzionePratica &) { servizi().EseguiImportaDaQV6(p); },
         pronti(&S::EseguiImportaDaQV6)},
        {57, "ActionAppendiDettaglioSUP", "Appendi dettaglio da superficie/consistenza", nullptr,
         semplice(ActionAppendiDettaglioSUPExecute), nullptr},
        {58, "ActionORDINAIMMOBILI", "Ordina immobili", nullptr,
         semplice(ActionORDINAIMMOBILIExecute), nullptr},
    };
}

} // namespace

void RegistraAzioniComandi()
{
    // The table is a temporary that lives until the loop ends; what an action needs is copied into
    // it before it is registered.
    for (const Voce &voce : voci()) {
        // A new action for each entry, so that the shortcut of one command cannot carry over to
        // the next, which may have none.
        TAzionePratica azione;
        azione.Name = QLatin1String(voce.cNome);
        // Captions hold accented letters, as in "proprietà", and are read as UTF-8; the names are
        // plain ASCII.
        azione.Caption = voce.cCaption ? QString::fromUtf8(voce.cCaption) : azione.Name;
        // The portable format keeps "Ctrl+F" readable whatever the language of the interface.
        if (voce.cTasto)
            azione.ShortCut = QKeySequence(QLatin1String(voce.cTasto), QKeySequence::PortableText);
        azione.OnExecute = voce.passi;
        azione.Disponibile = voce.disponibile;
        RegistraAzionePratica(voce.nCodice, azione);
    }
}

void ApriDocumentazioneDaRichiedere(bool lVenditore)
{
    const QString cNome = lVenditore
                              ? QStringLiteral("Documentazione da richiedere venditore.pdf")
                              : QStringLiteral("Documentazione da richiedere acquirente.pdf");
    // The names are fixed and the lookup ignores case, so the file is found even where the file
    // system tells capitals apart and the folder is spelt differently.
    ApriFile(
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("DOCUMENTAZIONE/") + cNome));
}
