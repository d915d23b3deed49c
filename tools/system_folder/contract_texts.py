"""Texts of the two built-in contract models.

An article is its title (printed through $TITOLO$) and its paragraphs.  The
first paragraph follows the article's opening "Art. $ARTICOLO$ - $TITOLO$.".
A paragraph that is a placeholder listing parties, deeds or formalities stands
on its own, because the composition expands it into paragraphs of its own.
Articles never refer to each other by number: the user may leave an article
out of the print, and the numbering follows the printed ones.
"""

from __future__ import annotations

from dataclasses import dataclass


@dataclass(frozen=True)
class Article:
    title: str
    paragraphs: tuple[str, ...]
    printed: bool = True


@dataclass(frozen=True)
class Model:
    title: str
    opening: str
    articles: tuple[Article, ...]


def _article(title: str, *paragraphs: str, printed: bool = True) -> Article:
    return Article(title, paragraphs, printed)


_APPURTENANCES = (
    "con tutti i diritti, gli accessori, le accessioni, le pertinenze, le servitù attive e passive "
    "legalmente costituite e la proporzionale quota di comproprietà delle parti comuni dell'edificio "
    "ai sensi dell'articolo 1117 del codice civile, nello stato di fatto e di diritto in cui attualmente "
    "si trova"
)

_PRIVACY = _article(
    "TRATTAMENTO DEI DATI PERSONALI",
    "Le parti si danno reciprocamente atto che i dati personali contenuti nel presente atto saranno "
    "trattati, anche con strumenti informatici, esclusivamente per le finalità connesse alla sua "
    "esecuzione e per l'adempimento degli obblighi di legge, nel rispetto del Regolamento (UE) 2016/679 "
    "e del D.Lgs. 30 giugno 2003, n. 196.",
)

PROPOSTA = Model(
    title="PROPOSTA IRREVOCABILE DI ACQUISTO IMMOBILIARE",
    opening="(articoli 1326 e 1329 del codice civile)",
    articles=(
        _article(
            "PARTE PROPONENTE",
            "$AVENTICAUSA-SOTTOSCRITTO$",
            "$AVENTICAUSA$,",
            "di seguito $AVENTICAUSA-DENOMINATO$ «parte proponente», con la presente $AVENTICAUSA-PROPONE$ "
            "in modo irrevocabile di acquistare da $DANTICAUSA-NOMINATIVI$, di seguito «parte venditrice», "
            "l'immobile sotto descritto, alle condizioni tutte della presente proposta.",
        ),
        _article(
            "OGGETTO DELLA PROPOSTA",
            "La proposta ha per oggetto la piena ed esclusiva proprietà del seguente immobile:",
            "$DATI-IMMOBILE$,",
            _APPURTENANCES + ", ben noto alla parte proponente, che dichiara di averlo visionato e di "
            "trovarlo di proprio gradimento.",
        ),
        _article(
            "PROVENIENZA E LIBERTÀ DA PESI",
            "La parte venditrice dovrà garantire la piena ed esclusiva proprietà e disponibilità "
            "dell'immobile, pervenutole in forza dei seguenti titoli:",
            "$ATTI-PROVENIENZA$",
            "L'immobile dovrà essere trasferito libero da ipoteche, privilegi anche fiscali, pignoramenti, "
            "sequestri, trascrizioni e iscrizioni pregiudizievoli, oneri reali e vincoli di qualsiasi "
            "natura$ELENCO-IPOTECHE$",
            "Le formalità pregiudizievoli eventualmente esistenti dovranno essere cancellate a cura e spese "
            "della parte venditrice entro la stipula dell'atto di compravendita.",
        ),
        _article(
            "PREZZO E MODALITÀ DI PAGAMENTO",
            "Il prezzo offerto per l'acquisto è di $PREZZO-PROPOSTO$ ($PREZZO-PROPOSTO-IN-LETTERE$), che la "
            "parte proponente si obbliga a corrispondere come segue:",
            "a) quanto a $SOMMA-A-GARANZIA$ ($SOMMA-A-GARANZIA-IN-LETTERE$), versati alla sottoscrizione "
            "della presente proposta a garanzia della sua serietà, come di seguito precisato;",
            "b) quanto a $ACCONTI-PROPOSTA$ ($ACCONTI-PROPOSTA-IN-LETTERE$), a titolo di ulteriori acconti "
            "sul prezzo, con le seguenti modalità:$TABELLA-ACCONTI-PROPOSTA$",
            "c) quanto al saldo di $SALDO-PROPOSTA$ ($SALDO-PROPOSTA-IN-LETTERE$), contestualmente alla "
            "stipula dell'atto pubblico di compravendita.",
            "Ogni pagamento sarà eseguito con mezzi tracciabili, che le parti indicheranno analiticamente "
            "nell'atto di compravendita.",
        ),
        _article(
            "SOMMA VERSATA A GARANZIA",
            "A garanzia della serietà della presente proposta, la parte proponente versa la somma di "
            "$SOMMA-A-GARANZIA$ ($SOMMA-A-GARANZIA-IN-LETTERE$) a mezzo $MEZZO-PAGAMENTO-GARANZIA$. Il titolo "
            "di pagamento, intestato alla parte venditrice, è consegnato in deposito fiduciario a "
            "$RAGIONE-SOCIALE$, che lo custodirà senza porlo all'incasso fino all'accettazione della proposta.",
            "In caso di accettazione, la somma sarà consegnata alla parte venditrice e si intenderà versata a "
            "titolo di caparra confirmatoria ai sensi dell'articolo 1385 del codice civile, da imputarsi al "
            "prezzo alla stipula dell'atto di compravendita. In caso di mancata accettazione nel termine "
            "stabilito, la somma sarà restituita alla parte proponente senza interessi né altri oneri, e "
            "nessuna delle parti potrà avanzare pretese di sorta nei confronti dell'altra.",
        ),
        _article(
            "IRREVOCABILITÀ E DURATA DELLA PROPOSTA",
            "La presente proposta è irrevocabile, ai sensi dell'articolo 1329 del codice civile, per "
            "$DURATA-GG-PROPOSTA$ giorni dalla sua sottoscrizione, e quindi fino al $DATA-FINE-PROPOSTA$ "
            "compreso. Decorso tale termine senza che la parte proponente abbia avuto conoscenza "
            "dell'accettazione, la proposta perderà ogni efficacia.",
        ),
        _article(
            "ACCETTAZIONE",
            "Il contratto si intenderà concluso nel momento in cui la parte proponente avrà conoscenza "
            "dell'accettazione della parte venditrice, ai sensi dell'articolo 1326 del codice civile. "
            "L'accettazione sarà comunicata alla parte proponente con la consegna di un originale della "
            "presente proposta sottoscritto per accettazione, ovvero con lettera raccomandata con avviso di "
            "ricevimento o messaggio di posta elettronica certificata.",
            "Con l'accettazione le parti resteranno obbligate a stipulare il contratto preliminare e l'atto "
            "di compravendita alle condizioni della presente proposta.",
        ),
        _article(
            "CONTRATTO PRELIMINARE E ATTO DI COMPRAVENDITA",
            "Le parti si obbligano a sottoscrivere entro il $DATA-PREVISTA-PRELIMINARE$ un contratto "
            "preliminare di compravendita che recepisca le condizioni della presente proposta, e a stipulare "
            "l'atto pubblico di compravendita entro il $DATA-PREVISTA-ATTO-PROPOSTA$, avanti a un notaio "
            "scelto dalla parte proponente.",
            "La parte venditrice consegnerà al notaio, in tempo utile per la stipula, i titoli di "
            "provenienza, la documentazione catastale e urbanistica, l'attestato di prestazione energetica e "
            "le dichiarazioni di conformità degli impianti, ove esistenti.",
        ),
        _article(
            "CONSEGNA DELL'IMMOBILE",
            "Il possesso e il godimento dell'immobile saranno trasferiti alla parte proponente alla stipula "
            "dell'atto pubblico di compravendita, con la consegna delle chiavi. $IMMOBILE-LOCATO$",
        ),
        _article(
            "GARANZIE DELLA PARTE VENDITRICE",
            "La parte venditrice garantirà con l'atto di compravendita:",
            "- la regolarità urbanistica ed edilizia dell'immobile, rendendo le dichiarazioni previste "
            "dall'articolo 46 del D.P.R. 6 giugno 2001, n. 380 e dall'articolo 40 della legge 28 febbraio "
            "1985, n. 47;",
            "- la conformità dei dati catastali e delle planimetrie allo stato di fatto, ai sensi "
            "dell'articolo 29, comma 1-bis, della legge 27 febbraio 1985, n. 52;",
            "- la consegna dell'attestato di prestazione energetica redatto ai sensi del D.Lgs. 19 agosto "
            "2005, n. 192;",
            "- il pagamento delle spese condominiali, delle imposte e degli oneri di qualsiasi natura "
            "relativi all'immobile maturati fino alla consegna, anche se accertati o richiesti "
            "successivamente.",
        ),
        _article(
            "SPESE E IMPOSTE",
            "Le spese notarili, le imposte e le tasse relative all'atto di compravendita sono a carico della "
            "parte proponente, ad eccezione di quelle che per legge gravano sulla parte venditrice. Sono "
            "altresì a carico della parte proponente le imposte dovute per la registrazione della presente "
            "proposta, una volta accettata. Le spese per la cancellazione delle formalità pregiudizievoli e "
            "per l'eventuale regolarizzazione dell'immobile restano a carico della parte venditrice.",
        ),
        _PRIVACY,
        _article(
            "DISPOSIZIONI FINALI",
            "Per quanto non espressamente previsto si applicano le disposizioni del codice civile. Ai sensi e "
            "per gli effetti degli articoli 1341 e 1342 del codice civile, la parte proponente dichiara di "
            "approvare specificamente le clausole relative alla somma versata a garanzia, all'irrevocabilità "
            "e alla durata della proposta e alle spese.",
            "Letto, confermato e sottoscritto.",
            "$LUOGO-PROPOSTA$, $DATA-PROPOSTA$",
            "La parte proponente ________________________________",
            "Per specifica approvazione delle clausole sopra indicate ________________________________",
            "ACCETTAZIONE DELLA PARTE VENDITRICE",
            "La parte venditrice, $DANTICAUSA-NOMINATIVI$, dichiara di accettare la presente proposta in ogni "
            "sua parte e di ricevere la somma versata a garanzia alle condizioni sopra indicate.",
            "Luogo e data ________________________________",
            "La parte venditrice ________________________________",
        ),
    ),
)

# The wording of the price-deposit article is the one the program gives older
# installations when it adds the article, so that every installation prints
# the same sentence.
DEPOSITO_PREZZO = _article(
    "DEPOSITO PREZZO",
    "Per quanto concerne la possibilità del deposito prezzo ai sensi della legge n. 147/2013 e successive "
    "modifiche, la parte promissaria acquirente dichiara di $DEPOSITO-PREZZO$",
)

PRELIMINARE = Model(
    title="CONTRATTO PRELIMINARE DI COMPRAVENDITA IMMOBILIARE",
    opening="stipulato a $LUOGO-PRELIMINARE$ il $DATA-PRELIMINARE$",
    articles=(
        _article(
            "PARTI CONTRAENTI",
            "Tra:",
            "$DANTICAUSA$,",
            "di seguito $DANTICAUSA-DENOMINATO$ «parte promittente venditrice»,",
            "e",
            "$AVENTICAUSA$,",
            "di seguito $AVENTICAUSA-DENOMINATO$ «parte promissaria acquirente»,",
            "si conviene e si stipula quanto segue.",
        ),
        _article(
            "OGGETTO DEL CONTRATTO",
            "La parte promittente venditrice promette di vendere alla parte promissaria acquirente, che "
            "promette di acquistare, la piena ed esclusiva proprietà del seguente immobile: "
            "$DATI-IMMOBILE$,",
            _APPURTENANCES + ", che la parte promissaria acquirente dichiara di conoscere e di accettare "
            "per averlo visionato.",
        ),
        _article(
            "PROVENIENZA",
            "La parte promittente venditrice dichiara che l'immobile le è pervenuto in forza dei seguenti "
            "titoli:",
            "$ATTI-PROVENIENZA$",
        ),
        _article(
            "LIBERTÀ DA PESI E FORMALITÀ PREGIUDIZIEVOLI",
            "La parte promittente venditrice garantisce di essere piena ed esclusiva proprietaria "
            "dell'immobile e che lo stesso è libero da ipoteche, privilegi anche fiscali, pignoramenti, "
            "sequestri, trascrizioni e iscrizioni pregiudizievoli, oneri reali, diritti di prelazione e "
            "vincoli di qualsiasi natura$ELENCO-IPOTECHE$",
            "La parte promittente venditrice si obbliga a cancellare a propria cura e spese le formalità "
            "pregiudizievoli eventualmente esistenti entro la stipula dell'atto definitivo, anche "
            "utilizzando a tal fine parte del prezzo, e garantisce la parte promissaria acquirente da ogni "
            "evizione e molestia.",
        ),
        _article(
            "PREZZO E MODALITÀ DI PAGAMENTO",
            "Il prezzo della compravendita è convenuto tra le parti in $PREZZO-PATTUITO$ "
            "($PREZZO-PATTUITO-IN-LETTERE$), che la parte promissaria acquirente si obbliga a corrispondere "
            "alla parte promittente venditrice come segue:",
            "a) quanto a $CAPARRA$ ($CAPARRA-IN-LETTERE$), alla sottoscrizione del presente contratto, a "
            "titolo di caparra confirmatoria;",
            "b) quanto a $ACCONTI-PRELIMINARE$ ($ACCONTI-PRELIMINARE-IN-LETTERE$), a titolo di acconto sul "
            "prezzo, con le seguenti modalità:$TABELLA-ACCONTI-PRELIMINARE$",
            "c) quanto al saldo di $SALDO-PRELIMINARE$ ($SALDO-PRELIMINARE-IN-LETTERE$), contestualmente "
            "alla stipula dell'atto definitivo di compravendita.",
            "Ogni pagamento sarà eseguito con mezzi tracciabili; le parti si obbligano a indicarne "
            "analiticamente le modalità nell'atto definitivo, ai sensi dell'articolo 35, comma 22, del D.L. "
            "4 luglio 2006, n. 223, convertito dalla legge 4 agosto 2006, n. 248.",
        ),
        _article(
            "CAPARRA CONFIRMATORIA",
            "La somma di $CAPARRA$ ($CAPARRA-IN-LETTERE$), versata dalla parte promissaria acquirente alla "
            "sottoscrizione del presente contratto a mezzo $MEZZO-PAGAMENTO-CAPARRA$, è corrisposta e "
            "ricevuta a titolo di caparra confirmatoria ai sensi dell'articolo 1385 del codice civile; con "
            "la sottoscrizione del presente contratto la parte promittente venditrice ne rilascia quietanza, "
            "salvo buon fine. La caparra sarà imputata al prezzo alla stipula dell'atto definitivo.",
            "Se inadempiente sarà la parte promissaria acquirente, la parte promittente venditrice potrà "
            "recedere dal contratto e trattenere la caparra; se inadempiente sarà la parte promittente "
            "venditrice, la parte promissaria acquirente potrà recedere dal contratto ed esigere il doppio "
            "della caparra. Resta salva la facoltà della parte non inadempiente di domandare l'esecuzione o "
            "la risoluzione del contratto, con il risarcimento del danno regolato dalle norme generali.",
        ),
        DEPOSITO_PREZZO,
        _article(
            "ATTO DEFINITIVO",
            "L'atto pubblico di compravendita sarà stipulato entro il $DATA-PREVISTA-ATTO-PRELIMINARE$ avanti "
            "a un notaio scelto dalla parte promissaria acquirente, che comunicherà alla parte promittente "
            "venditrice il nome del notaio, il luogo, il giorno e l'ora della stipula con un preavviso di "
            "almeno quindici giorni, a mezzo lettera raccomandata con avviso di ricevimento o posta "
            "elettronica certificata.",
            "La parte promittente venditrice consegnerà al notaio, in tempo utile per la stipula, i titoli "
            "di provenienza, la documentazione catastale e urbanistica, l'attestato di prestazione "
            "energetica e le dichiarazioni di conformità degli impianti, ove esistenti.",
        ),
        _article(
            "CONSEGNA E POSSESSO",
            "Il possesso giuridico e materiale dell'immobile sarà trasferito alla parte promissaria "
            "acquirente alla stipula dell'atto definitivo, con la consegna delle chiavi; da tale data "
            "decorreranno gli effetti attivi e passivi della compravendita. $IMMOBILE-LOCATO$",
            "Fino alla consegna la parte promittente venditrice custodirà l'immobile con la diligenza del "
            "buon padre di famiglia e lo consegnerà nello stato in cui si trova alla data del presente "
            "contratto, salvo il normale deperimento d'uso.",
        ),
        _article(
            "SITUAZIONE URBANISTICA E CATASTALE",
            "La parte promittente venditrice dichiara e garantisce che l'immobile è stato costruito e "
            "successivamente modificato in conformità ai titoli abilitativi edilizi e che su di esso non "
            "sono state eseguite opere per le quali occorra un provvedimento in sanatoria; si obbliga a "
            "rendere nell'atto definitivo le dichiarazioni previste dall'articolo 46 del D.P.R. 6 giugno "
            "2001, n. 380 e dall'articolo 40 della legge 28 febbraio 1985, n. 47.",
            "Dichiara altresì che i dati catastali e le planimetrie depositate in catasto sono conformi allo "
            "stato di fatto, ai sensi dell'articolo 29, comma 1-bis, della legge 27 febbraio 1985, n. 52, e "
            "si obbliga a eseguire a propria cura e spese, prima della stipula dell'atto definitivo, le "
            "variazioni catastali che si rendessero necessarie.",
        ),
        _article(
            "IMPIANTI E PRESTAZIONE ENERGETICA",
            "La parte promittente venditrice si obbliga a consegnare alla parte promissaria acquirente, entro "
            "la stipula dell'atto definitivo, l'attestato di prestazione energetica dell'immobile redatto ai "
            "sensi del D.Lgs. 19 agosto 2005, n. 192, e le dichiarazioni di conformità degli impianti "
            "previste dal D.M. 22 gennaio 2008, n. 37, ove disponibili. In mancanza di queste ultime, le "
            "parti ne daranno atto nell'atto definitivo, regolando la garanzia di conformità degli impianti.",
        ),
        _article(
            "DESCRIZIONE E STATO DELL'IMMOBILE",
            "Le parti si danno atto della descrizione, dei confini, dello stato di conservazione, degli "
            "impianti e delle parti comuni dell'immobile, come di seguito riportati:",
            "$IMMOBILE-DESCRIZIONE_E_CONFINI$",
            "$IMMOBILE-STATODICONSERVAZIONE$",
            "$IMMOBILE-IMPIANTITECNOLOGICI$",
            "$IMMOBILE-PARTICOMUNI$",
            printed=False,
        ),
        _article(
            "ONERI CONDOMINIALI, IMPOSTE E TASSE",
            "Sono a carico della parte promittente venditrice le spese condominiali, le imposte, le tasse e "
            "gli oneri di qualsiasi natura relativi all'immobile maturati fino alla consegna, anche se "
            "accertati o richiesti successivamente, comprese le spese dei lavori condominiali deliberati "
            "prima della data del presente contratto; sono a carico della parte promissaria acquirente "
            "quelli maturati successivamente. La parte promittente venditrice dichiara di essere in regola "
            "con il pagamento degli oneri condominiali.",
        ),
        _article(
            "SPESE, REGISTRAZIONE E TRASCRIZIONE",
            "Le spese notarili, le imposte e le tasse relative all'atto definitivo sono a carico della parte "
            "promissaria acquirente, ad eccezione di quelle che per legge gravano sulla parte promittente "
            "venditrice.",
            "Il presente contratto sarà registrato nei termini di legge; le imposte di registrazione, "
            "comprese quelle dovute sulla caparra e sugli acconti, sono a carico della parte promissaria "
            "acquirente. Ciascuna parte potrà chiedere la trascrizione del contratto ai sensi dell'articolo "
            "2645-bis del codice civile, previa autenticazione delle sottoscrizioni, a proprie spese.",
        ),
        _PRIVACY,
        _article(
            "DISPOSIZIONI FINALI",
            "Il presente contratto sostituisce ogni precedente accordo tra le parti sul medesimo oggetto, "
            "compresa l'eventuale proposta di acquisto accettata. Ogni modifica dovrà risultare da atto "
            "scritto. Per quanto non espressamente previsto si applicano le disposizioni del codice civile.",
            "Letto, confermato e sottoscritto.",
            "$LUOGO-PRELIMINARE$, $DATA-PRELIMINARE$",
            "La parte promittente venditrice ________________________________",
            "La parte promissaria acquirente ________________________________",
            "Ai sensi e per gli effetti degli articoli 1341 e 1342 del codice civile, le parti dichiarano di "
            "approvare specificamente le clausole relative alla caparra confirmatoria, al deposito del "
            "prezzo, al termine per la stipula dell'atto definitivo e alle spese.",
            "La parte promittente venditrice ________________________________",
            "La parte promissaria acquirente ________________________________",
        ),
    ),
)


ATTESTAZIONE_TITLE = "ATTESTAZIONE DI CONFORMITÀ CATASTALE"
ATTESTAZIONE_SUBTITLE = "(articolo 29, comma 1-bis, della legge 27 febbraio 1985, n. 52)"

# (alignment, text) of the conformity statement; its placeholders are those of
# the base texts.
ATTESTAZIONE = (
    ("j", "$ILSOTTOSCRITTOPROFESSIONISTA$ $DATI-PROFESSIONISTA$, tecnico abilitato alla presentazione "
          "degli atti di aggiornamento catastale, su incarico di $DANTICAUSA-NOMINATIVI$,"),
    ("j", "esaminate le planimetrie e le visure catastali ed eseguito il sopralluogo presso "
          "l'immobile,"),
    ("c", ""),
    ("c", "ATTESTA"),
    ("c", ""),
    ("j", "che i dati catastali e le planimetrie depositate presso l'Agenzia delle Entrate, Ufficio "
          "Provinciale - Territorio, relativi all'immobile sito nel Comune di $COMUNE-IMMOBILE$, "
          "$INDIRIZZO-IMMOBILE$, identificato al Catasto Fabbricati come segue:"),
    ("l", "$DATI-CATASTALI$"),
    ("j", "sono conformi allo stato di fatto, sulla base delle disposizioni vigenti in materia catastale, "
          "e che non sussistono difformità rilevanti tali da influire sul calcolo della rendita catastale "
          "e da dar luogo all'obbligo di presentazione di una nuova planimetria."),
    ("j", "La presente attestazione è rilasciata ai sensi e per gli effetti dell'articolo 29, comma 1-bis, "
          "della legge 27 febbraio 1985, n. 52, in sostituzione della dichiarazione di conformità degli "
          "intestatari, per essere allegata all'atto di trasferimento dell'immobile."),
    ("l", ""),
    ("l", "$LUOGOSTUDIO$, $DATASTAMPA$"),
    ("l", ""),
    ("r", "Il tecnico (timbro e firma)"),
    ("r", "________________________________"),
)
