/*
 * Keeps the wording of two checklists for a property sale, one for the seller's papers and one for
 * the buyer's, as constant data compiled into the program. Each function builds its own nested
 * list on the first call and afterwards hands out a reference to that same object. A list goes
 * from file name, title and subtitle down to groups, and from each group to its entries. The two
 * lists share no data, so they can be asked for in either order, and a change to one leaves the
 * other as it was.
 */
#include "elenchi.h"

// Callers get a read-only reference to the one list, not a copy, so repeated calls cost nothing
// after the first. A caller that wants to alter the list must copy it first; the copy gets its own
// vectors, while the text pointers still lead to the same string literals, which live as long as
// the program and must not be freed.
const ElencoDocumenti &ElencoVenditore()
{
    // Values are matched to the struct's members by position: file name, title, subtitle, groups.
    // The first three are all plain strings, so swapping two of them still compiles. Neighbouring
    // literals with no comma between them join into one entry: "rilasciato " followed by "dal
    // Comune" reads "rilasciato dal Comune", and needs the space before the closing quote. A comma
    // dropped between two entries silently merges them, and one added inside an entry splits it.
    // As written, "Dati personali" spreads over several source lines but holds five entries.
    static const ElencoDocumenti elenco{
        "Documentazione da richiedere venditore.pdf",
        "Documentazione da richiedere al venditore",
        "Compravendita immobiliare: documenti da raccogliere prima del preliminare e della stipula",
        {
            {"Dati personali",
             {"Documento di identità in corso di validità e codice fiscale di ciascun venditore.",
              "Stato civile e regime patrimoniale: estratto per riassunto dell'atto di matrimonio "
              "con le annotazioni, eventuali convenzioni matrimoniali, sentenza di separazione o "
              "di divorzio, unione civile.",
              "Cittadini stranieri: permesso o carta di soggiorno.",
              "Società ed enti: visura camerale aggiornata, statuto, delibera o verbale che "
              "autorizza la vendita, documento e codice fiscale del legale rappresentante.",
              "Procura speciale o generale, quando il venditore interviene per mezzo di un "
              "rappresentante."}},
            {"Provenienza",
             {"Copia dell'atto di provenienza (compravendita, donazione, divisione, permuta) con "
              "gli estremi di registrazione e di trascrizione.",
              "Immobile ereditato: dichiarazione di successione, certificato di morte, eventuale "
              "testamento pubblicato, trascrizione dell'accettazione dell'eredità.",
              "Provenienza da donazione: dati dei legittimari ed eventuale rinuncia all'azione di "
              "restituzione, per valutare la commerciabilità del bene.",
              "Eventuali atti di rettifica, di identificazione catastale o di riunione di "
              "usufrutto."}},
            {"Documenti catastali",
             {"Visura catastale storica e aggiornata di ogni unità, fabbricati e terreni.",
              "Planimetria catastale depositata, conforme allo stato di fatto (conformità "
              "catastale da dichiarare in atto).",
              "Estratto di mappa; per i terreni, certificato di destinazione urbanistica "
              "rilasciato "
              "dal Comune, valido un anno."}},
            {"Documenti urbanistici ed edilizi",
             {"Titolo edilizio originario (licenza, concessione, permesso di costruire) o "
              "dichiarazione che la costruzione è iniziata prima del 1° settembre 1967.",
              "Titoli successivi per modifiche e ristrutturazioni (DIA, SCIA, CILA) con le "
              "eventuali varianti.",
              "Permessi in sanatoria o domande di condono con le ricevute dei versamenti.",
              "Certificato di agibilità o segnalazione certificata di agibilità.",
              "Relazione di un tecnico sulla conformità urbanistica e catastale (consigliata)."}},
            {"Impianti ed energia",
             {"Attestato di prestazione energetica (APE) in corso di validità, da allegare "
              "all'atto.",
              "Dichiarazioni di conformità o di rispondenza degli impianti elettrico, del gas, "
              "di riscaldamento e di condizionamento.",
              "Libretto dell'impianto termico e ultimo rapporto di controllo di efficienza."}},
            {"Condominio",
             {"Dichiarazione dell'amministratore sulla regolarità dei pagamenti delle spese "
              "condominiali e sulle liti in corso.",
              "Regolamento di condominio e tabelle millesimali.",
              "Delibere di lavori straordinari già approvati e ripartizione delle relative spese.",
              "Ultimo rendiconto e ultimo preventivo approvati."}},
            {"Ipoteche, vincoli e occupazione",
             {"Contratto di mutuo e conteggio del debito residuo rilasciato dalla banca; impegno "
              "all'estinzione e alla cancellazione dell'ipoteca alla stipula.",
              "Contratti di locazione o di comodato in corso, con le eventuali disdette; "
              "dichiarazione sulla libertà dell'immobile alla consegna.",
              "Servitù, vincoli e diritti di prelazione (beni culturali, fondi agricoli "
              "confinanti, "
              "conduttore).",
              "Edilizia convenzionata o agevolata: convenzione con il Comune, prezzo massimo di "
              "cessione, eventuale affrancazione."}},
            {"Aspetti fiscali e pagamenti",
             {"Data e prezzo di acquisto, fatture delle spese che hanno aumentato il valore, per "
              "la verifica dell'eventuale plusvalenza.",
              "Detrazioni fiscali in corso per ristrutturazione o risparmio energetico, per "
              "decidere in atto a chi restano le rate residue.",
              "Ricevute IMU e TARI dell'anno in corso.",
              "Coordinate bancarie (IBAN) del conto su cui ricevere caparra, acconti e saldo.",
              "Dati del mediatore intervenuto e importo della provvigione pagata."}},
        }};
    // The reference stays good after the return because the list is static. As an ordinary local
    // it would be destroyed here and the caller would be left with a dangling reference. It is
    // destroyed at program exit, so code that runs after that must not use it.
    return elenco;
}

// Works like ElencoVenditore but with a separate object. The subtitle is the same sentence typed
// in both lists, so a new wording has to be entered twice. Both lists also open with a group
// called "Dati personali", so a group title alone does not tell which list it came from.
const ElencoDocumenti &ElencoAcquirente()
{
    // Built once, even if several threads make the first call together, since the language guards
    // the initialisation of a local static; should it throw, the next call tries again. Groups and
    // entries keep the order written here, because vectors preserve it. The last group's first
    // entry sums up by hand the papers gathered from the seller, so a new kind of document added
    // to the seller's list must be added to that sentence too.
    static const ElencoDocumenti elenco{
        "Documentazione da richiedere acquirente.pdf",
        "Documentazione da richiedere al promittente acquirente",
        "Compravendita immobiliare: documenti da raccogliere prima del preliminare e della stipula",
        {
            {"Dati personali",
             {"Documento di identità in corso di validità e codice fiscale di ciascun acquirente.",
              "Stato civile e regime patrimoniale: in comunione legale, dati e documento del "
              "coniuge; eventuale dichiarazione di acquisto di bene personale.",
              "Cittadini stranieri: permesso o carta di soggiorno, per la verifica della "
              "condizione di reciprocità.",
              "Società ed enti: visura camerale aggiornata, delibera che autorizza l'acquisto, "
              "documento e codice fiscale del legale rappresentante.",
              "Procura, quando l'acquirente interviene per mezzo di un rappresentante."}},
            {"Agevolazioni fiscali",
             {"Requisiti per le agevolazioni prima casa: residenza nel Comune dell'immobile o "
              "impegno a trasferirla entro diciotto mesi; dichiarazione di non possedere altra "
              "abitazione acquistata con le stesse agevolazioni.",
              "Abitazione già acquistata con le agevolazioni da vendere entro un anno: copia del "
              "relativo atto, anche per il credito d'imposta.",
              "Imprenditore agricolo professionale o coltivatore diretto: certificazione di "
              "iscrizione, per le agevolazioni sui terreni.",
              "Richiesta di applicazione del criterio del prezzo-valore, per le abitazioni "
              "acquistate da persone fisiche."}},
            {"Proposta e preliminare",
             {"Copia della proposta d'acquisto accettata e del contratto preliminare.",
              "Ricevute di registrazione del preliminare e dei versamenti delle imposte "
              "(modello F24 o modello 69).",
              "Estremi degli assegni e dei bonifici di caparra e acconti già versati."}},
            {"Pagamento del prezzo",
             {"Modalità di pagamento del saldo: estremi degli assegni circolari o del bonifico, "
              "come richiede la tracciabilità dei pagamenti.",
              "Dati dell'eventuale mediatore: agenzia, iscrizione al registro, importo della "
              "provvigione e modo del suo pagamento."}},
            {"Mutuo",
             {"Delibera di concessione del mutuo, dati della banca e del suo referente.",
              "Perizia di stima dell'immobile disposta dalla banca.",
              "Polizze assicurative richieste dalla banca."}},
            {"Verifiche sull'immobile",
             {"Copia dei documenti raccolti dal venditore: provenienza, visure e planimetrie "
              "catastali, titoli edilizi, agibilità, attestato di prestazione energetica.",
              "Dichiarazione dell'amministratore di condominio sulle spese e sui lavori "
              "deliberati.",
              "Visure ipotecarie aggiornate sull'immobile e sul venditore.",
              "Verbale di sopralluogo e letture dei contatori alla consegna, per le volture "
              "delle utenze."}},
        }};
    // Nothing changes the list after it is built, so pointers and references to its groups and
    // entries stay valid until program exit, and threads may read it together without a lock.
    return elenco;
}
