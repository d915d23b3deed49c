"""The words of the five base texts that come with the program.

Each text is a list of (alignment, text) paragraphs; a paragraph whose
alignment is "b" is a centred title in bold.  Only the placeholders of base
texts are used; a value that begins in lower case and opens a sentence sits
inside "PrimaLetteraMaiuscola[...]".
"""

from __future__ import annotations

import contract_texts

FIRMA = "________________________________"

INFORMATIVA_FILE = "Informativa relativa al trattamento dei dati personali.rtf"
DELEGA_FILE = "Delega per l'accesso agli atti urbanistici.rtf"
RICHIESTA_CDU_FILE = "Richiesta certificato di destinazione urbanistica.rtf"
CONFORMITA_CATASTALE_FILE = "Attestazione di conformità catastale.rtf"
CONFORMITA_URBANISTICA_FILE = "Attestazione di conformità urbanistica.rtf"

INFORMATIVA = (
    ("b", "INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI"),
    ("c", "(articoli 13 e 14 del Regolamento (UE) 2016/679 e decreto legislativo 30 giugno 2003, "
          "n. 196, come modificato dal decreto legislativo 10 agosto 2018, n. 101)"),
    ("l", ""),
    ("l", "Interessato:"),
    ("j", "$DATI-SOGGETTO$"),
    ("l", ""),
    ("j", "1. Titolare del trattamento. Titolare del trattamento è $INTESTAZIONE-TITOLARE-PRIVACY$ "
          "($INTESTAZIONE-RAGIONESOCIALE$), con sede in $INTESTAZIONE-INDIRIZZO$ "
          "$INTESTAZIONE-NCIVICO$, $INTESTAZIONE-CAP$ $INTESTAZIONE-SEDE$ ($INTESTAZIONE-PROVINCIA$), "
          "codice fiscale $INTESTAZIONE-CODICEFISCALE$, partita IVA $INTESTAZIONE-PARTITAIVA$, "
          "telefono $INTESTAZIONE-TELEFONO$, fax $INTESTAZIONE-FAX$, e-mail $INTESTAZIONE-EMAIL$, "
          "sito internet $INTESTAZIONE-SITOWEB$."),
    ("j", "2. Dati trattati e finalità. Sono trattati i dati anagrafici, fiscali e di contatto "
          "dell'interessato, i dati dei documenti di identità e i dati relativi agli immobili, "
          "forniti dall'interessato o acquisiti presso pubblici registri, per lo svolgimento "
          "dell'incarico professionale conferito (verifiche catastali, ipotecarie e urbanistiche, "
          "predisposizione della documentazione per il trasferimento degli immobili, pratiche presso "
          "gli uffici pubblici) e per l'adempimento degli obblighi di legge, anche fiscali e "
          "contabili, che ne derivano."),
    ("j", "3. Basi giuridiche. Il trattamento è necessario all'esecuzione dell'incarico di cui "
          "l'interessato è parte o di misure precontrattuali adottate su sua richiesta (articolo 6, "
          "paragrafo 1, lettera b, del Regolamento) e all'adempimento degli obblighi legali cui è "
          "soggetto il titolare (articolo 6, paragrafo 1, lettera c, del Regolamento). Il "
          "conferimento dei dati è necessario: senza di essi l'incarico non può essere svolto."),
    ("j", "4. Modalità del trattamento. I dati sono trattati con strumenti cartacei ed elettronici, "
          "dal titolare e dai collaboratori da lui autorizzati e istruiti, con misure tecniche e "
          "organizzative adeguate a garantirne la riservatezza, l'integrità e la disponibilità."),
    ("j", "5. Destinatari. I dati possono essere comunicati, nella misura necessaria all'incarico, "
          "al notaio incaricato dell'atto, all'Agenzia delle Entrate (anche per i servizi catastali "
          "e di pubblicità immobiliare), al Comune competente e agli altri uffici pubblici presso i "
          "quali vanno svolti gli adempimenti, nonché ai consulenti e ai fornitori di servizi del "
          "titolare designati responsabili del trattamento. I dati non sono diffusi."),
    ("j", "6. Trasferimento all'estero. I dati non sono trasferiti in Paesi al di fuori dell'Unione "
          "europea o dello Spazio economico europeo."),
    ("j", "7. Conservazione. I dati sono conservati per la durata dell'incarico e, dopo la sua "
          "conclusione, per dieci anni, termine di conservazione delle scritture e dei documenti "
          "previsto dalla legge; sono poi cancellati."),
    ("j", "8. Diritti dell'interessato. L'interessato può chiedere al titolare, ai recapiti sopra "
          "indicati, l'accesso ai propri dati, la loro rettifica o cancellazione, la limitazione del "
          "trattamento, la portabilità dei dati e opporsi al trattamento, nei casi e nei limiti "
          "previsti dagli articoli da 15 a 22 del Regolamento. Ha inoltre diritto di proporre "
          "reclamo al Garante per la protezione dei dati personali (articolo 77 del Regolamento)."),
    ("l", ""),
    ("j", "PrimaLetteraMaiuscola[$ILSOTTOSCRITTO$] dichiara di aver ricevuto e letto la presente "
          "informativa."),
    ("l", ""),
    ("l", "$LUOGOSTUDIO$, $DATASTAMPA$"),
    ("l", ""),
    ("r", "Firma dell'interessato"),
    ("r", FIRMA),
)

DELEGA = (
    ("r", "Spett.le Comune di $COMUNE-IMMOBILE$"),
    ("r", "Ufficio Tecnico - Settore Edilizia Privata"),
    ("l", ""),
    ("j", "Oggetto: delega per l'accesso ai documenti amministrativi relativi all'immobile sito in "
          "$COMUNE-IMMOBILE$, $INDIRIZZO-IMMOBILE$ (articoli 22 e seguenti della legge 7 agosto "
          "1990, n. 241, e decreto del Presidente della Repubblica 12 aprile 2006, n. 184)."),
    ("l", ""),
    ("j", "PrimaLetteraMaiuscola[$ILSOTTOSCRITTO$] $DATI-SOGGETTO$, $INTESTA-IMMOBILE$ "
          "dell'immobile sito in $COMUNE-IMMOBILE$, $INDIRIZZO-IMMOBILE$, identificato al Catasto "
          "Fabbricati come segue:"),
    ("l", "$DATI-CATASTALI$"),
    ("l", ""),
    ("c", "DELEGA"),
    ("l", ""),
    ("j", "$DATI-PROFESSIONISTA$, a presentare in sua vece l'istanza di accesso e a prendere "
          "visione ed estrarre copia degli atti e dei documenti relativi ai titoli edilizi "
          "dell'immobile sopra indicato (licenze, concessioni e permessi di costruire, "
          "autorizzazioni, denunce e segnalazioni di inizio attività, comunicazioni di inizio "
          "lavori, condoni edilizi, certificati di agibilità, con i relativi elaborati grafici), "
          "per la verifica della sua regolarità edilizia e urbanistica."),
    ("l", ""),
    ("l", "$LUOGOSTAMPA$, $DATASTAMPA$"),
    ("l", ""),
    ("r", "Il delegante"),
    ("r", FIRMA),
    ("l", ""),
    ("r", "Il delegato, per accettazione"),
    ("r", FIRMA),
)

RICHIESTA_CDU = (
    ("r", "Al Comune di $COMUNE-IMMOBILE$"),
    ("r", "Ufficio Urbanistica"),
    ("l", ""),
    ("l", "Marca da bollo da euro 16,00"),
    ("l", ""),
    ("j", "Oggetto: richiesta di certificato di destinazione urbanistica (articolo 30, comma 3, del "
          "decreto del Presidente della Repubblica 6 giugno 2001, n. 380)."),
    ("l", ""),
    ("l", "PrimaLetteraMaiuscola[$ILSOTTOSCRITTO$]"),
    ("j", "$DATI-SOGGETTO$,"),
    ("j", "in qualità di $DIRETTO-INTERESSATO$,"),
    ("l", ""),
    ("c", "CHIEDE"),
    ("l", ""),
    ("j", "il rilascio del certificato di destinazione urbanistica previsto dall'articolo 30, comma "
          "3, del decreto del Presidente della Repubblica 6 giugno 2001, n. 380, per i terreni siti "
          "nel Comune di $COMUNE-IMMOBILE$ identificati al Catasto Terreni come segue:"),
    ("l", "$DATI-CATASTALI-CT$"),
    ("j", "Il certificato è richiesto per la stipula di un atto di trasferimento dei terreni."),
    ("j", "Si allegano l'estratto di mappa catastale con l'indicazione dei terreni, l'attestazione "
          "del versamento dei diritti di segreteria dovuti al Comune e una marca da bollo da euro "
          "16,00 per il rilascio del certificato, oltre a quella apposta sulla presente richiesta."),
    ("l", ""),
    ("l", "$LUOGOSTAMPA$, $DATASTAMPA$"),
    ("l", ""),
    ("r", "Firma"),
    ("r", FIRMA),
)

CONFORMITA_URBANISTICA = (
    ("b", "ATTESTAZIONE DI CONFORMITÀ URBANISTICA"),
    ("c", "(stato legittimo dell'immobile, articolo 9-bis, comma 1-bis, del decreto del Presidente "
          "della Repubblica 6 giugno 2001, n. 380)"),
    ("l", ""),
    ("j", "$ILSOTTOSCRITTOPROFESSIONISTA$ $DATI-PROFESSIONISTA$, su incarico di:"),
    ("j", "$DATI-SOGGETTO$"),
    ("j", "esaminati i titoli edilizi reperiti presso il Comune di $COMUNE-IMMOBILE$ ed eseguito il "
          "sopralluogo presso l'immobile sito in $COMUNE-IMMOBILE$, $INDIRIZZO-IMMOBILE$, "
          "identificato al Catasto Fabbricati come segue:"),
    ("l", "$DATI-CATASTALI$"),
    ("l", ""),
    ("c", "ATTESTA"),
    ("l", ""),
    ("j", "che lo stato di fatto dell'immobile è conforme al suo stato legittimo, come definito "
          "dall'articolo 9-bis, comma 1-bis, del decreto del Presidente della Repubblica 6 giugno "
          "2001, n. 380, quale risulta dalla seguente situazione urbanistica:"),
    ("l", "$SITUAZIONE-URBANISTICA$"),
    ("j", "e che pertanto l'immobile può essere oggetto di atti di trasferimento, in quanto sono "
          "soddisfatte le condizioni dell'articolo 46 del decreto del Presidente della Repubblica 6 "
          "giugno 2001, n. 380, e dell'articolo 40 della legge 28 febbraio 1985, n. 47."),
    ("l", ""),
    ("l", "$LUOGOSTUDIO$, $DATASTAMPA$"),
    ("l", ""),
    ("r", "Il tecnico (timbro e firma)"),
    ("r", FIRMA),
)

# The cadastral attestation keeps the wording of the system folder's own.
CONFORMITA_CATASTALE = (
    (("b", contract_texts.ATTESTAZIONE_TITLE), ("c", contract_texts.ATTESTAZIONE_SUBTITLE), ("l", ""))
    + contract_texts.ATTESTAZIONE
)

# File name, paragraphs, whether each copy ends on a new page (the privacy
# notice is composed once per party, each copy on one page), text size in
# points.
TEXTS = (
    (INFORMATIVA_FILE, INFORMATIVA, True, 10),
    (DELEGA_FILE, DELEGA, False, 12),
    (RICHIESTA_CDU_FILE, RICHIESTA_CDU, False, 12),
    (CONFORMITA_CATASTALE_FILE, CONFORMITA_CATASTALE, False, 12),
    (CONFORMITA_URBANISTICA_FILE, CONFORMITA_URBANISTICA, False, 12),
)
