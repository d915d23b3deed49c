"""The standard variables offered by the text editors, in the order of their menus.

Kind "01": contracts and practice texts; "10": base texts; "11": both.  Each
group opens with a caption row of its own kind, and the groups shared by both
editors come last, so that every editor shows its own groups first and the
shared ones after them.
"""

from __future__ import annotations

from dataclasses import dataclass

CONTRACTS = "01"
BASE_TEXTS = "10"
BOTH = "11"


@dataclass(frozen=True)
class Entry:
    kind: str
    name: str
    description: str = ""

    @property
    def is_group(self) -> bool:
        return not self.name.startswith("$")


def _group(kind: str, caption: str, variables: list[tuple[str, str]]) -> list[Entry]:
    return [Entry(kind, caption)] + [Entry(kind, name, text) for name, text in variables]


_CONTRACT_GROUPS = [
    (
        "Articoli",
        [
            ("$ARTICOLO$", "Numero progressivo dell'articolo: ogni occorrenza prende il numero successivo."),
            ("$TITOLO$", "Titolo dell'articolo (descrizione del nodo del contratto)."),
            ("$RAGIONE-SOCIALE$", "Ragione sociale dello studio, dai dati di intestazione."),
        ],
    ),
    (
        "Parti",
        [
            ("$DANTICAUSA$", "Elenco descrittivo dei danti causa (parte venditrice), uno per riga."),
            ("$DANTICAUSA-DENOMINATO$", "\"denominato\", \"denominata\", \"denominati\" o \"denominate\" secondo i danti causa."),
            ("$AVENTICAUSA$", "Elenco descrittivo degli aventi causa (parte acquirente), uno per riga."),
            ("$AVENTICAUSA-DENOMINATO$", "\"denominato\", \"denominata\", \"denominati\" o \"denominate\" secondo gli aventi causa."),
            ("$AVENTICAUSA-SOTTOSCRITTO$", "\"Il sottoscritto\", \"La sottoscritta\", \"I sottoscritti\" o \"Le sottoscritte\" secondo gli aventi causa."),
            ("$AVENTICAUSA-PROPONE$", "\"PROPONE\" per un solo avente causa, \"PROPONGONO\" per più aventi causa."),
        ],
    ),
    (
        "Immobile",
        [
            ("$DATI-IMMOBILE$", "Ubicazione, composizione e dati catastali dell'unità immobiliare."),
            ("$ATTI-PROVENIENZA$", "Elenco degli atti di provenienza."),
            ("$ELENCO-IPOTECHE$", "Formalità pregiudizievoli ancora attive; un punto se non ve ne sono."),
            ("$IMMOBILE-LOCATO$", "Frase sulla locazione in corso o sulla consegna dell'immobile libero da persone."),
        ],
    ),
    (
        "Proposta di acquisto",
        [
            ("$LUOGO-PROPOSTA$", "Luogo di sottoscrizione della proposta."),
            ("$DATA-PROPOSTA$", "Data della proposta, in lettere."),
            ("$PREZZO-PROPOSTO$", "Prezzo proposto, in cifre."),
            ("$PREZZO-PROPOSTO-IN-LETTERE$", "Prezzo proposto, in lettere."),
            ("$SOMMA-A-GARANZIA$", "Somma versata a garanzia della proposta, in cifre."),
            ("$SOMMA-A-GARANZIA-IN-LETTERE$", "Somma versata a garanzia della proposta, in lettere."),
            ("$MEZZO-PAGAMENTO-GARANZIA$", "Mezzo di pagamento della somma a garanzia, con numero, data e banca."),
            ("$ACCONTI-PROPOSTA$", "Totale degli acconti previsti dalla proposta, in cifre."),
            ("$ACCONTI-PROPOSTA-IN-LETTERE$", "Totale degli acconti previsti dalla proposta, in lettere."),
            ("$TABELLA-ACCONTI-PROPOSTA$", "Elenco degli acconti della proposta con importi, mezzi e date."),
            ("$SALDO-PROPOSTA$", "Saldo del prezzo proposto, in cifre."),
            ("$SALDO-PROPOSTA-IN-LETTERE$", "Saldo del prezzo proposto, in lettere."),
            ("$DURATA-GG-PROPOSTA$", "Giorni di validità della proposta, dalla data della proposta alla scadenza."),
            ("$DATA-FINE-PROPOSTA$", "Data di scadenza della proposta, in lettere."),
            ("$DATA-PREVISTA-PRELIMINARE$", "Data prevista per il contratto preliminare, in lettere."),
            ("$DATA-PREVISTA-ATTO-PROPOSTA$", "Data prevista per l'atto notarile secondo la proposta, in lettere."),
        ],
    ),
    (
        "Preliminare di compravendita",
        [
            ("$LUOGO-PRELIMINARE$", "Luogo di sottoscrizione del preliminare."),
            ("$DATA-PRELIMINARE$", "Data del preliminare, in lettere."),
            ("$PREZZO-PATTUITO$", "Prezzo pattuito, in cifre."),
            ("$PREZZO-PATTUITO-IN-LETTERE$", "Prezzo pattuito, in lettere."),
            ("$CAPARRA$", "Caparra confirmatoria, in cifre."),
            ("$CAPARRA-IN-LETTERE$", "Caparra confirmatoria, in lettere."),
            ("$MEZZO-PAGAMENTO-CAPARRA$", "Mezzo di pagamento della caparra, con numero, data e banca."),
            ("$ACCONTI-PRELIMINARE$", "Totale degli acconti previsti dal preliminare, in cifre."),
            ("$ACCONTI-PRELIMINARE-IN-LETTERE$", "Totale degli acconti previsti dal preliminare, in lettere."),
            ("$TABELLA-ACCONTI-PRELIMINARE$", "Elenco degli acconti del preliminare con importi, mezzi e date."),
            ("$SALDO-PRELIMINARE$", "Saldo del prezzo pattuito, in cifre."),
            ("$SALDO-PRELIMINARE-IN-LETTERE$", "Saldo del prezzo pattuito, in lettere."),
            ("$DATA-PREVISTA-ATTO-PRELIMINARE$", "Data prevista per l'atto notarile secondo il preliminare, in lettere."),
            ("$DEPOSITO-PREZZO$", "Dichiarazione della parte promissaria acquirente sul deposito del prezzo presso il notaio."),
        ],
    ),
]

_BASE_TEXT_GROUPS = [
    (
        "Professionista",
        [
            ("$ILSOTTOSCRITTOPROFESSIONISTA$", "\"Il sottoscritto\" o \"La sottoscritta\" secondo il professionista."),
            ("$DATI-PROFESSIONISTA$", "Titolo, nome, albo, studio, recapiti e codice fiscale del professionista."),
            ("$LUOGOSTUDIO$", "Comune dello studio del professionista."),
            ("$INTESTAZIONE-RAGIONESOCIALE$", "Ragione sociale dello studio."),
            ("$INTESTAZIONE-SEDE$", "Comune della sede dello studio."),
            ("$INTESTAZIONE-PROVINCIA$", "Provincia della sede dello studio."),
            ("$INTESTAZIONE-CAP$", "Codice di avviamento postale della sede dello studio."),
            ("$INTESTAZIONE-INDIRIZZO$", "Indirizzo della sede dello studio."),
            ("$INTESTAZIONE-NCIVICO$", "Numero civico della sede dello studio."),
            ("$INTESTAZIONE-CODICEFISCALE$", "Codice fiscale dello studio."),
            ("$INTESTAZIONE-PARTITAIVA$", "Partita IVA dello studio."),
            ("$INTESTAZIONE-TELEFONO$", "Telefono dello studio."),
            ("$INTESTAZIONE-FAX$", "Fax dello studio."),
            ("$INTESTAZIONE-EMAIL$", "Indirizzo di posta elettronica dello studio."),
            ("$INTESTAZIONE-SITOWEB$", "Sito web dello studio."),
            ("$INTESTAZIONE-TITOLARE-PRIVACY$", "Titolare del trattamento dei dati personali."),
        ],
    ),
    (
        "Soggetti",
        [
            ("$DATI-SOGGETTO$", "Descrizione dei soggetti selezionati nella composizione."),
            ("$ILSOTTOSCRITTO$", "\"il sottoscritto\" o \"la sottoscritta\" secondo il soggetto."),
            ("$DIRETTO-INTERESSATO$", "\"diretto interessato\" o \"diretta interessata\" secondo il soggetto."),
            ("$INTESTA-IMMOBILE$", "\"quale intestatario\", \"quale intestataria\" o \"quali intestatari\"."),
            ("$LUOGOSTAMPA$", "Comune del primo dante causa richiedente."),
            ("$DATASTAMPA$", "Data di stampa, in lettere."),
        ],
    ),
    (
        "Dati dell'immobile",
        [
            ("$COMUNE-IMMOBILE$", "Comune in cui si trova l'immobile."),
            ("$INDIRIZZO-IMMOBILE$", "Indirizzo e numero civico dell'immobile."),
            ("$DATI-CATASTALI$", "Dati catastali delle unità del catasto fabbricati, una per riga."),
            ("$DATI-CATASTALI-CT$", "Dati catastali delle particelle del catasto terreni, una per riga."),
            ("$SITUAZIONE-URBANISTICA$", "Note urbanistiche, titoli edilizi e attestazione di conformità urbanistica."),
        ],
    ),
]

_SHARED_GROUPS = [
    (
        "Nominativi e descrizione dell'immobile",
        [
            ("$DANTICAUSA-NOMINATIVI$", "Nomi dei danti causa (\"Rossi Mario, Bianchi Anna e Verdi Luca\")."),
            ("$AVENTICAUSA-NOMINATIVI$", "Nomi degli aventi causa (\"Rossi Mario, Bianchi Anna e Verdi Luca\")."),
            ("$IMMOBILE-DESCRIZIONE_E_CONFINI$", "Descrizione e confini dell'immobile, dalla relazione tecnica."),
            ("$IMMOBILE-STATODICONSERVAZIONE$", "Stato di conservazione e manutenzione, dalla relazione tecnica."),
            ("$IMMOBILE-IMPIANTITECNOLOGICI$", "Impianti tecnologici, dalla relazione tecnica."),
            ("$IMMOBILE-PARTICOMUNI$", "Parti comuni, dalla relazione tecnica."),
        ],
    ),
]


def catalogue() -> list[Entry]:
    entries: list[Entry] = []
    for kind, groups in ((CONTRACTS, _CONTRACT_GROUPS), (BASE_TEXTS, _BASE_TEXT_GROUPS), (BOTH, _SHARED_GROUPS)):
        for caption, variables in groups:
            entries.extend(_group(kind, caption, variables))
    return entries
