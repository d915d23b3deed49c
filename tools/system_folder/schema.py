"""Definitions of the settings tables of the system folder.

Sizes of the fields that the program itself creates follow the program's own
definitions (LDINAS wide text(80), TIPOWP wide text(1), ...); the fields that
only the shipped tables define get sizes that fit the data they hold, in line
with the matching fields of the practice tables (COMUNE 40, PROVINCIA 2, CAP 5,
office code 5, office town 150).
"""

from datapacket import Table, bcd, plain, text, widetext


def boolean(name):
    return plain(name, "boolean")


def integer(name):
    return plain(name, "integer")


def autoinc(name):
    return plain(name, "autoinc")


def date(name):
    return plain(name, "date")


def widememo(name):
    return plain(name, "widememo")


OPZIONI = Table(
    "OPZIONI.CDS",
    (
        boolean("STAMPAEUROESTESO"),
        boolean("INDICAEE"),
        text("FASCICOLOFONTNAME", 100),
        boolean("FASCICOLOALLEGATI"),
        boolean("FASCICOLODIVISORI"),
        boolean("USESKIN"),
        boolean("STAMPAATTESTAZIONE"),
        widetext("TIPOWP", 1),
        boolean("STAMPAPDFA"),
        boolean("ARRIMMEURO"),
        boolean("STAMPAFIRMAFSPZ"),
        boolean("STAMPAFIRMAFSPZALLEGATI"),
    ),
)

INTESTAZIONE = Table(
    "INTESTAZIONE.CDS",
    (
        widetext("RAGIONESOCIALE", 100),
        widetext("LSEDELEG", 80),
        widetext("PSEDELEG", 2),
        widetext("CAPSEDELEG", 5),
        widetext("ISEDELEG", 80),
        widetext("NCIVICOSEDELEG", 10),
        widetext("CODFIS", 16),
        widetext("PIVA", 13),
        widetext("NUMTEL", 30),
        widetext("FAX", 30),
        widetext("EMAIL", 80),
        widetext("SITOWEB", 80),
        widetext("TITOLAREPRIVACY", 100),
        widetext("TITOLOPROFESSIONALE", 50),
        widetext("NOME", 80),
        widetext("ALBO", 100),
        widetext("NUMEROALBO", 20),
        date("DATAALBO"),
        widetext("PDINAS", 2),
        date("DDINAS"),
        plain("FIGURA", "picture"),
        widetext("LDINAS", 80),
        widetext("LDIRES", 80),
        widetext("PDIRES", 2),
        widetext("CAPDIRES", 5),
        widetext("IDIRES", 80),
        widetext("NCIVICODIRES", 10),
        widetext("TIPODOCCCF", 30),
        widetext("NUMDOCCCF", 20),
        widetext("AUTDOCCCF", 35),
        date("DATADOCCCF"),
        widetext("SESSO", 9),
    ),
)

AUTOUPDATE = Table(
    "AUTOUPDATE.CDS",
    (plain("LASTUPDATE", "datetime"), integer("FREQUENZA")),
)

COMUNI = Table(
    "COMUNI.CDS",
    (
        autoinc("AUTOINC"),
        widetext("CODICE", 4),
        widetext("COMUNE", 40),
        widetext("PROVINCIA", 2),
        widetext("CAP", 5),
        boolean("SOPPRESSO"),
    ),
)

UFFICI = Table(
    "UFFICI.CDS",
    (widetext("CODICE", 5), widetext("CITTA", 150), widetext("PROVINCIA", 2)),
)

QUALITATERRENI = Table(
    "QUALITATERRENI.CDS",
    (autoinc("IDUNICO"), widetext("DESCRIZIONE", 60), widetext("DESCVOLTURA", 20)),
)

ZONEURBANISTICHE = Table(
    "ZONEURBANISTICHE.CDS",
    (autoinc("IDUNICO"), integer("IDCOMUNE"), widetext("ZONA", 100)),
)

SEZCT = Table("SEZCT.CDS", (widetext("NOME", 100), widetext("SIGLA", 5)))

MULTI = Table(
    "MULTI.CDS",
    (
        widetext("CATEGORIA", 10),
        bcd("MULTIPC", 2),
        bcd("MULTIALTRO", 2),
        bcd("RIVALUTA", 4),
    ),
)

USU = Table("USU.CDS", (integer("DAETA"), integer("AETA"), bcd("COEFF", 2)))

# Yearly legal interest rate of each period, both ends included; the last
# period has no end.
INTERESSILEGALI = Table("INTERESSILEGALI.CDS", (date("DADATA"), date("ADATA"), bcd("TASSO", 2)))

# The bands of the late-payment correction's sanctions, read in order: the
# first row of the tax (1 registration tax, 2 stamp duty) whose due-date and
# payment-date periods hold the correction's dates and whose limit the delay
# does not pass. FINOGIORNI is the band's last day of delay: -1 one year
# from the due date, -2 two years, empty no limit. The sanction is the tax /
# DENOMINATORE x PERCENTUALE % (per day of delay with PERGIORNO), at least
# MINIMO; DENOMINATORE 0 means no sanction in the band.
SANZIONIRAVVEDIMENTO = Table(
    "SANZIONIRAVVEDIMENTO.CDS",
    (
        integer("IMPOSTA"),
        date("DADATA"),
        date("ADATA"),
        date("VERSDADATA"),
        date("VERSADATA"),
        integer("FINOGIORNI"),
        integer("DENOMINATORE"),
        bcd("PERCENTUALE", 2),
        bcd("MINIMO", 2),
        boolean("PERGIORNO"),
    ),
)

VARIABILI = Table(
    "VARIABILI.CDS",
    (
        text("TIPO", 2),
        integer("ORDINE"),
        autoinc("IDUNICO"),
        widememo("DESCRIZIONE"),
        widetext("NOME", 60),
        boolean("SEPARATOR"),
    ),
)

DICHIARAZIONEPARTI = Table(
    "DICHIARAZIONEPARTI.CDS",
    (boolean("SELEZIONATO"), widememo("DESCRIZIONE"), widememo("NOTE")),
)

ALTRADOCUMENTAZIONE = Table(
    "ALTRADOCUMENTAZIONE.CDS",
    (boolean("SELEZIONATO"), widememo("DESCRIZIONE"), widememo("NOTE")),
)

SERVITU = Table("SERVITU.CDS", (boolean("SELEZIONATO"), widememo("DESCRIZIONE")))

VINCOLI = Table(
    "VINCOLI.CDS",
    (autoinc("IDUNICO"), widetext("DESCRIZIONE", 50), widememo("NOTE")),
)


def _parametri(folder):
    return Table(
        f"{folder}/PARAMETRI.CDS",
        (
            text("FONTNAME", 100),
            integer("FONTSIZE"),
            boolean("FINCATURE"),
            boolean("FINCATUREDISPARI"),
            integer("FINCATURECOLORE"),
            boolean("STAMPANUMEROPAGINE"),
        ),
    )


PARAMETRI_PRELIMINARI = _parametri("PRELIMINARI")
PARAMETRI_PROPOSTE = _parametri("PROPOSTE")


def contract_model(path):
    """An article tree: the heading (IDUNICO 1) and its articles."""
    return Table(
        path,
        (
            autoinc("IDUNICO"),
            integer("PADRE"),
            integer("ORDINE"),
            integer("TIPONODO"),
            widetext("DESCRIZIONE", 100),
            plain("TESTO", "memo"),
            boolean("DASTAMPARE"),
        ),
    )


MODELLO_PRELIMINARE = contract_model("PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML")
MODELLO_PROPOSTA = contract_model("PROPOSTE/01 - PROPOSTA DI ACQUISTO.XML")

EMPTY_TABLES = (
    UFFICI,
    SEZCT,
    ZONEURBANISTICHE,
    DICHIARAZIONEPARTI,
    ALTRADOCUMENTAZIONE,
    SERVITU,
    VINCOLI,
)
