"""Checks a written system folder: every table holds the fields the program
reads, the one-record tables hold one complete record, the contract models
have the program's tree shape and only known placeholders, and the
municipalities keep the invariants the look-ups rely on."""

from __future__ import annotations

import datetime as _dt
import os
import re

import base_texts
import datapacket
import variables
from make_comuni import name_key

# The fields the program defines, reads or writes in each table, in order.
EXPECTED_FIELDS = {
    "OPZIONI.CDS": [
        "STAMPAEUROESTESO", "INDICAEE", "FASCICOLOFONTNAME", "FASCICOLOALLEGATI", "FASCICOLODIVISORI",
        "USESKIN", "STAMPAATTESTAZIONE", "TIPOWP", "STAMPAPDFA", "ARRIMMEURO", "STAMPAFIRMAFSPZ",
        "STAMPAFIRMAFSPZALLEGATI",
    ],
    "INTESTAZIONE.CDS": [
        "RAGIONESOCIALE", "LSEDELEG", "PSEDELEG", "CAPSEDELEG", "ISEDELEG", "NCIVICOSEDELEG", "CODFIS",
        "PIVA", "NUMTEL", "FAX", "EMAIL", "SITOWEB", "TITOLAREPRIVACY", "TITOLOPROFESSIONALE", "NOME",
        "ALBO", "NUMEROALBO", "DATAALBO", "PDINAS", "DDINAS", "FIGURA", "LDINAS", "LDIRES", "PDIRES",
        "CAPDIRES", "IDIRES", "NCIVICODIRES", "TIPODOCCCF", "NUMDOCCCF", "AUTDOCCCF", "DATADOCCCF", "SESSO",
    ],
    "AUTOUPDATE.CDS": ["LASTUPDATE", "FREQUENZA"],
    "COMUNI.CDS": ["AUTOINC", "CODICE", "COMUNE", "PROVINCIA", "CAP", "SOPPRESSO"],
    "UFFICI.CDS": ["CODICE", "CITTA", "PROVINCIA"],
    "QUALITATERRENI.CDS": ["IDUNICO", "DESCRIZIONE", "DESCVOLTURA"],
    "ZONEURBANISTICHE.CDS": ["IDUNICO", "IDCOMUNE", "ZONA"],
    "SEZCT.CDS": ["NOME", "SIGLA"],
    "MULTI.CDS": ["CATEGORIA", "MULTIPC", "MULTIALTRO", "RIVALUTA"],
    "USU.CDS": ["DAETA", "AETA", "COEFF"],
    "INTERESSILEGALI.CDS": ["DADATA", "ADATA", "TASSO"],
    "SANZIONIRAVVEDIMENTO.CDS": [
        "IMPOSTA", "DADATA", "ADATA", "VERSDADATA", "VERSADATA", "FINOGIORNI", "DENOMINATORE",
        "PERCENTUALE", "MINIMO", "PERGIORNO",
    ],
    "VARIABILI.CDS": ["TIPO", "ORDINE", "IDUNICO", "DESCRIZIONE", "NOME", "SEPARATOR"],
    "DICHIARAZIONEPARTI.CDS": ["SELEZIONATO", "DESCRIZIONE", "NOTE"],
    "ALTRADOCUMENTAZIONE.CDS": ["SELEZIONATO", "DESCRIZIONE", "NOTE"],
    "SERVITU.CDS": ["SELEZIONATO", "DESCRIZIONE"],
    "VINCOLI.CDS": ["IDUNICO", "DESCRIZIONE", "NOTE"],
    "PRELIMINARI/PARAMETRI.CDS": [
        "FONTNAME", "FONTSIZE", "FINCATURE", "FINCATUREDISPARI", "FINCATURECOLORE", "STAMPANUMEROPAGINE",
    ],
    "PROPOSTE/PARAMETRI.CDS": [
        "FONTNAME", "FONTSIZE", "FINCATURE", "FINCATUREDISPARI", "FINCATURECOLORE", "STAMPANUMEROPAGINE",
    ],
    "PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML": [
        "IDUNICO", "PADRE", "ORDINE", "TIPONODO", "DESCRIZIONE", "TESTO", "DASTAMPARE",
    ],
    "PROPOSTE/01 - PROPOSTA DI ACQUISTO.XML": [
        "IDUNICO", "PADRE", "ORDINE", "TIPONODO", "DESCRIZIONE", "TESTO", "DASTAMPARE",
    ],
}

# One record; these must have every field set (the program reads them all).
COMPLETE_RECORD = ("OPZIONI.CDS", "AUTOUPDATE.CDS", "PRELIMINARI/PARAMETRI.CDS", "PROPOSTE/PARAMETRI.CDS")
ONE_RECORD = COMPLETE_RECORD + ("INTESTAZIONE.CDS",)
EMPTY = (
    "UFFICI.CDS", "SEZCT.CDS", "ZONEURBANISTICHE.CDS", "DICHIARAZIONEPARTI.CDS",
    "ALTRADOCUMENTAZIONE.CDS", "SERVITU.CDS", "VINCOLI.CDS",
)
MODELS = (
    "PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML",
    "PROPOSTE/01 - PROPOSTA DI ACQUISTO.XML",
)
ATTESTAZIONE = "Attestazione di conformità.rtf"

ARTICLE_OPENING = "Art. $ARTICOLO$ - $TITOLO$."
PLACEHOLDER = re.compile(r"\$[A-Z][A-Z0-9_-]*\$")
# Filled in by the practice's own variables, not by the catalogue.
PRACTICE_VARIABLES = {"$IMMOBILE-COMPOSIZIONE$"}


def check_folder(root: str) -> list[str]:
    problems: list[str] = []
    packets: dict[str, datapacket.Packet] = {}
    for name, fields in EXPECTED_FIELDS.items():
        path = os.path.join(root, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
            continue
        try:
            packet = datapacket.read(path)
        except Exception as error:  # any parse failure is a finding, not a crash
            problems.append(f"{name}: unreadable ({error})")
            continue
        packets[name] = packet
        if packet.field_names() != fields:
            problems.append(f"{name}: fields {packet.field_names()} instead of {fields}")
    problems += _check_records(packets)
    problems += _check_models(packets)
    problems += _check_comuni(packets.get("COMUNI.CDS"))
    problems += _check_interessi(packets.get("INTERESSILEGALI.CDS"))
    problems += _check_attestazione(os.path.join(root, ATTESTAZIONE))
    return problems


def _check_records(packets: dict[str, datapacket.Packet]) -> list[str]:
    problems = []
    for name in ONE_RECORD:
        packet = packets.get(name)
        if packet is None:
            continue
        if len(packet.rows) != 1:
            problems.append(f"{name}: {len(packet.rows)} records instead of one")
        elif name in COMPLETE_RECORD:
            unset = [f for f in packet.field_names() if f not in packet.rows[0]]
            if unset:
                problems.append(f"{name}: fields without a value {unset}")
    for name in EMPTY:
        packet = packets.get(name)
        if packet is not None and packet.rows:
            problems.append(f"{name}: should ship empty")
    return problems


def known_placeholders() -> set[str]:
    return {e.name for e in variables.catalogue() if not e.is_group} | PRACTICE_VARIABLES


def _check_rtf(name: str, source: str) -> list[str]:
    problems = []
    if not source.isascii():
        problems.append(f"{name}: RTF text with unescaped characters")
    depth = 0
    for match in re.finditer(r"\\.|[{}]", source):
        token = match.group()
        depth += token == "{"
        depth -= token == "}"
        if depth < 0:
            break
    if depth != 0 or not source.startswith("{\\rtf1"):
        problems.append(f"{name}: not a well-formed RTF document")
    return problems


def _check_models(packets: dict[str, datapacket.Packet]) -> list[str]:
    problems = []
    known = known_placeholders()
    for name in MODELS:
        packet = packets.get(name)
        if packet is None:
            continue
        rows = packet.rows
        roots = [r for r in rows if r.get("PADRE") == "0"]
        if len(roots) != 1 or roots[0].get("IDUNICO") != "1" or roots[0].get("TIPONODO") != "0":
            problems.append(f"{name}: the root must be the one node IDUNICO 1, PADRE 0, TIPONODO 0")
        for row in rows:
            label = f"{name} node {row.get('IDUNICO')}"
            problems += _check_rtf(label, row.get("TESTO", ""))
            unknown = set(PLACEHOLDER.findall(row.get("TESTO", ""))) - known
            if unknown:
                problems.append(f"{label}: unknown placeholders {sorted(unknown)}")
            if row.get("PADRE") == "0":
                continue
            if row.get("PADRE") != "1" or row.get("TIPONODO") != "1":
                problems.append(f"{label}: an article must sit under the root with TIPONODO 1")
            if ARTICLE_OPENING not in row.get("TESTO", ""):
                problems.append(f"{label}: does not open with {ARTICLE_OPENING!r}")
        if name.startswith("PRELIMINARI/") and not any(r.get("DESCRIZIONE") == "DEPOSITO PREZZO" for r in rows):
            problems.append(f"{name}: no article DEPOSITO PREZZO")
    return problems


def _check_comuni(packet: datapacket.Packet | None) -> list[str]:
    if packet is None:
        return []
    problems = []
    rows = packet.rows
    codes = [r.get("CODICE", "") for r in rows]
    numbers = [int(r["AUTOINC"]) for r in rows]
    if len(set(codes)) != len(codes):
        problems.append("COMUNI.CDS: repeated cadastral codes")
    if len(set(numbers)) != len(numbers):
        problems.append("COMUNI.CDS: repeated AUTOINC")
    if numbers and int(packet.params.get("AUTOINCVALUE", "0")) <= max(numbers):
        problems.append("COMUNI.CDS: AUTOINCVALUE does not follow the highest AUTOINC")
    for row in rows:
        code, province, postcode = row.get("CODICE", ""), row.get("PROVINCIA", ""), row.get("CAP", "")
        if not re.fullmatch(r"[A-Z][0-9]{3}", code):
            problems.append(f"COMUNI.CDS: cadastral code {code!r}")
        if code.startswith("Z") != (province == "EE"):
            problems.append(f"COMUNI.CDS: {code} with province {province!r}")
        if not re.fullmatch(r"[A-Z]{2}", province):
            problems.append(f"COMUNI.CDS: {code} without a province")
        if postcode and not re.fullmatch(r"[0-9]{5}", postcode):
            problems.append(f"COMUNI.CDS: {code} postcode {postcode!r}")
    previous = None
    for row in rows:
        key = (name_key(row.get("COMUNE", "")), row.get("COMUNE", ""))
        suppressed = row.get("SOPPRESSO") == "TRUE"
        if previous is not None:
            if key < previous[0]:
                problems.append(f"COMUNI.CDS: {row['COMUNE']!r} out of name order")
            elif key == previous[0] and previous[1] and not suppressed:
                problems.append(f"COMUNI.CDS: current {row['COMUNE']!r} after a suppressed one of that name")
        previous = (key, suppressed)
    return problems


def _check_interessi(packet: datapacket.Packet | None) -> list[str]:
    """The periods follow each other day after day, and only the last one is open."""
    if packet is None:
        return []
    name = "INTERESSILEGALI.CDS"
    rows = packet.rows
    if not rows:
        return [f"{name}: no period"]
    problems = []
    previous_end = None
    for n, row in enumerate(rows):
        start, end = row.get("DADATA"), row.get("ADATA")
        label = f"{name}: period {start}"
        if not start or not row.get("TASSO"):
            problems.append(f"{name}: period {n + 1} without its start or its rate")
            continue
        first = _dt.datetime.strptime(start, "%Y%m%d").date()
        if previous_end is not None and first != previous_end + _dt.timedelta(days=1):
            problems.append(f"{label} does not follow the previous period")
        if end is None:
            if n + 1 < len(rows):
                problems.append(f"{label} has no end but is not the last")
            previous_end = None
            continue
        previous_end = _dt.datetime.strptime(end, "%Y%m%d").date()
        if previous_end < first:
            problems.append(f"{label} ends before it starts")
    if rows[-1].get("ADATA") is not None:
        problems.append(f"{name}: the last period must have no end")
    return problems


def base_text_placeholders() -> set[str]:
    """The names base texts may hold: those the base-text editor offers."""
    return {
        e.name for e in variables.catalogue() if not e.is_group and e.kind in (variables.BASE_TEXTS, variables.BOTH)
    }


def check_testi(root: str) -> list[str]:
    """The base texts: each present, well formed, holding only base-text names."""
    problems = []
    known = base_text_placeholders()
    for name, *_ in base_texts.TEXTS:
        path = os.path.join(root, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
            continue
        with open(path, "rb") as stream:
            source = stream.read().decode("ascii", errors="replace")
        problems += _check_rtf(name, source)
        unknown = set(PLACEHOLDER.findall(source)) - known
        if unknown:
            problems.append(f"{name}: unknown placeholders {sorted(unknown)}")
    return problems


def _check_attestazione(path: str) -> list[str]:
    if not os.path.exists(path):
        return [f"{ATTESTAZIONE}: missing"]
    with open(path, "rb") as stream:
        source = stream.read().decode("ascii", errors="replace")
    problems = _check_rtf(ATTESTAZIONE, source)
    unknown = set(PLACEHOLDER.findall(source)) - known_placeholders()
    if unknown:
        problems.append(f"{ATTESTAZIONE}: unknown placeholders {sorted(unknown)}")
    return problems
