"""Settings and reference tables of the system folder (all but COMUNI and the
contract models): multipliers, usufruct coefficients, land qualities, the
variables catalogue, the one-record option tables and the tables the user fills.
"""

from __future__ import annotations

import datetime as dt

import datapacket
import rtf
import schema
import variables

BUILDING_REVALUATION = "1.05"
LAND_REVALUATION = "1.25"


def _categories(group: str, count: int) -> list[str]:
    return [f"{group}/{n}" for n in range(1, count + 1)]


# Registration-tax multipliers by cadastral category: (first home, otherwise).
# Luxury dwellings (A/1, A/8, A/9) have no first-home relief.
_MULTIPLIERS = [
    (["A/1", "A/8", "A/9"], ("120", "120")),
    ([f"A/{n}" for n in (2, 3, 4, 5, 6, 7, 11)], ("110", "120")),
    (["A/10"], ("60", "60")),
    (_categories("B", 8), ("140", "140")),
    (["C/1"], ("40.8", "40.8")),
    (["C/2", "C/6", "C/7"], ("110", "120")),
    (["C/3", "C/4", "C/5"], ("120", "120")),
    (_categories("D", 12), ("60", "60")),
    (_categories("E", 12), ("40.8", "40.8")),
]


def _category_order(category: str) -> tuple[str, int]:
    group, number = category.split("/")
    return group, int(number)


def multi_rows() -> list[dict]:
    rows = []
    for categories, (first_home, other) in _MULTIPLIERS:
        for category in categories:
            rows.append(
                {
                    "CATEGORIA": category,
                    "MULTIPC": first_home,
                    "MULTIALTRO": other,
                    "RIVALUTA": BUILDING_REVALUATION,
                }
            )
    rows.sort(key=lambda row: _category_order(row["CATEGORIA"]))
    rows.append({"CATEGORIA": "TERRENI", "MULTIPC": "90", "MULTIALTRO": "90", "RIVALUTA": LAND_REVALUATION})
    return rows


# Value of the usufruct as a percentage of the full value, by the usufructuary's
# age.  The official table stops at 99; the last band runs on to 120 so that a
# usufructuary of a hundred still splits the value.
_USUFRUCT = [
    (0, 20, 95),
    (21, 30, 90),
    (31, 40, 85),
    (41, 45, 80),
    (46, 50, 75),
    (51, 53, 70),
    (54, 56, 65),
    (57, 60, 60),
    (61, 63, 55),
    (64, 66, 50),
    (67, 69, 45),
    (70, 72, 40),
    (73, 75, 35),
    (76, 78, 30),
    (79, 82, 25),
    (83, 86, 20),
    (87, 92, 15),
    (93, 120, 10),
]


def usu_rows() -> list[dict]:
    return [{"DAETA": low, "AETA": high, "COEFF": coeff} for low, high, coeff in _USUFRUCT]


# Legal interest: the yearly rate from 1 January of each year until the next
# year listed; the last rate holds on.  A new rate is one more line.
_LEGAL_INTEREST = [
    (2008, "3.00"),
    (2010, "1.00"),
    (2011, "1.50"),
    (2012, "2.50"),
    (2014, "1.00"),
    (2015, "0.50"),
    (2016, "0.20"),
    (2017, "0.10"),
    (2018, "0.30"),
    (2019, "0.80"),
    (2020, "0.05"),
    (2021, "0.01"),
    (2022, "1.25"),
    (2023, "5.00"),
    (2024, "2.50"),
    (2025, "2.00"),
    (2026, "1.60"),
]


def interessi_rows() -> list[dict]:
    rows = []
    for n, (year, rate) in enumerate(_LEGAL_INTEREST):
        row = {"DADATA": dt.date(year, 1, 1), "TASSO": rate}
        if n + 1 < len(_LEGAL_INTEREST):
            row["ADATA"] = dt.date(_LEGAL_INTEREST[n + 1][0], 1, 1) - dt.timedelta(days=1)
        rows.append(row)
    return rows


# The late-payment correction's bands. Up to 31 August 2024 the sanctions
# law as it was (art. 69 of DPR 131/1986 in the text of D.Lgs. 158/2015, the
# reductions of art. 13 of D.Lgs. 472/1997): a due date up to 31 January
# 2011 and a payment before 2015 kept the earlier reductions. For a due date
# from 1 September 2024 (art. 5 of D.Lgs. 87/2024: violations committed from
# that day) the reform leaves a correction later than a year at a seventh
# of the minimum, a sixth no longer; the other bands stay as they were.
_ONE_YEAR, _TWO_YEARS = -1, -2
_REGISTRO, _BOLLO = 1, 2
_GENNAIO_2011, _RIFORMA = dt.date(2011, 1, 31), dt.date(2024, 9, 1)
_DAL_2015 = dt.date(2015, 1, 1)


def _registro(periodo, versamento, bande):
    dal, al = periodo
    vdal, val = versamento
    rows = []
    for limit, denominator, percent in bande:
        row = {"IMPOSTA": _REGISTRO, "DENOMINATORE": denominator, "PERCENTUALE": percent}
        row.update({k: v for k, v in (("DADATA", dal), ("ADATA", al), ("VERSDADATA", vdal),
                                      ("VERSADATA", val), ("FINOGIORNI", limit)) if v is not None})
        if limit == 30:
            row["MINIMO"] = "20.00"
        rows.append(row)
    return rows


def _bollo(periodo, oltre_due_anni):
    dal, al = periodo
    bande = [(14, "0.66", True), (30, "10.00", False), (90, "11.11", False),
             (_ONE_YEAR, "12.50", False), (_TWO_YEARS, "14.28", False), (None, oltre_due_anni, False)]
    rows = []
    for limit, percent, per_day in bande:
        row = {"IMPOSTA": _BOLLO, "DENOMINATORE": 1, "PERCENTUALE": percent, "PERGIORNO": per_day}
        row.update({k: v for k, v in (("DADATA", dal), ("ADATA", al), ("FINOGIORNI", limit))
                    if v is not None})
        rows.append(row)
    return rows


def sanzioni_rows() -> list[dict]:
    prima_2015 = (None, _DAL_2015 - dt.timedelta(days=1))
    dal_2015 = (_DAL_2015, None)
    fino_2011 = (None, _GENNAIO_2011)
    fino_riforma = (_GENNAIO_2011 + dt.timedelta(days=1), _RIFORMA - dt.timedelta(days=1))
    riforma = (_RIFORMA, None)
    trenta = (30, 10, "60.00")
    return (
        _registro(fino_2011, prima_2015,
                  [trenta, (90, 12, "120.00"), (_ONE_YEAR, 10, "120.00"), (None, 0, "0.00")])
        + _registro(fino_2011, dal_2015,
                    [trenta, (90, 10, "120.00"), (_ONE_YEAR, 10, "120.00"),
                     (_TWO_YEARS, 7, "120.00"), (None, 6, "120.00")])
        + _registro(fino_riforma, prima_2015,
                    [trenta, (90, 10, "120.00"), (_ONE_YEAR, 8, "120.00"), (None, 0, "0.00")])
        + _registro(fino_riforma, dal_2015,
                    [trenta, (90, 10, "120.00"), (_ONE_YEAR, 8, "120.00"),
                     (_TWO_YEARS, 7, "120.00"), (None, 6, "120.00")])
        + _registro(riforma, (None, None),
                    [trenta, (90, 10, "120.00"), (_ONE_YEAR, 8, "120.00"), (None, 7, "120.00")])
        + _bollo((None, _RIFORMA - dt.timedelta(days=1)), "16.66")
        + _bollo(riforma, "14.28")
    )


# Land qualities: the abbreviation printed by cadastral surveys, and the name
# the program shows and stores for the parcel.
_LAND_QUALITIES = [
    ("SEMINATIVO", "Seminativo"),
    ("SEMIN ARBOR", "Seminativo arborato"),
    ("SEMIN IRRIG", "Seminativo irriguo"),
    ("SEM IRR ARB", "Seminativo irriguo arborato"),
    ("PRATO", "Prato"),
    ("PRATO ARBOR", "Prato arborato"),
    ("PRATO IRRIG", "Prato irriguo"),
    ("PRAT IRR AR", "Prato irriguo arborato"),
    ("PASCOLO", "Pascolo"),
    ("PASCOLO ARB", "Pascolo arborato"),
    ("PASC CESPUG", "Pascolo cespugliato"),
    ("RISAIA STAB", "Risaia stabile"),
    ("VIGNETO", "Vigneto"),
    ("ULIVETO", "Uliveto"),
    ("FRUTTETO", "Frutteto"),
    ("AGRUMETO", "Agrumeto"),
    ("ORTO", "Orto"),
    ("ORTO IRRIG", "Orto irriguo"),
    ("GELSETO", "Gelseto"),
    ("NOCCIOLETO", "Noccioleto"),
    ("MANDORLETO", "Mandorleto"),
    ("CARRUBETO", "Carrubeto"),
    ("SUGHERETA", "Sughereta"),
    ("PIOPPETO", "Pioppeto"),
    ("CAST FRUTTO", "Castagneto da frutto"),
    ("BOSCO CEDUO", "Bosco ceduo"),
    ("BOSCO ALTO", "Bosco d'alto fusto"),
    ("BOSCO MISTO", "Bosco misto"),
    ("CANNETO", "Canneto"),
    ("INCOLT PROD", "Incolto produttivo"),
    ("INCOLT STER", "Incolto sterile"),
    ("STAGNO", "Stagno"),
    ("ENTE URBANO", "Ente urbano"),
    ("AREA RURALE", "Area rurale"),
    ("FABB RURALE", "Fabbricato rurale"),
    ("FABB DIRUTO", "Fabbricato diruto"),
    ("AREA FAB DM", "Area di fabbricato demolito"),
    ("FU D ACCERT", "Fabbricato urbano da accertare"),
]


def qualita_rows() -> list[dict]:
    return [
        {"IDUNICO": n, "DESCRIZIONE": name, "DESCVOLTURA": abbreviation}
        for n, (abbreviation, name) in enumerate(_LAND_QUALITIES, start=1)
    ]


def _tip(description: str) -> str:
    return rtf.document([rtf.paragraph(description, align="l")], font="Tahoma", size_points=8)


def variabili_rows() -> list[dict]:
    rows = []
    for order, entry in enumerate(variables.catalogue(), start=1):
        row = {"TIPO": entry.kind, "ORDINE": order, "IDUNICO": order, "NOME": entry.name}
        if entry.is_group:
            row["SEPARATOR"] = True
        else:
            row["SEPARATOR"] = False
            row["DESCRIZIONE"] = _tip(entry.description)
        rows.append(row)
    return rows


def opzioni_row() -> dict:
    return {
        "STAMPAEUROESTESO": False,
        "INDICAEE": False,
        "FASCICOLOFONTNAME": "Times New Roman",
        "FASCICOLOALLEGATI": True,
        "FASCICOLODIVISORI": True,
        "USESKIN": True,
        "STAMPAATTESTAZIONE": True,
        "TIPOWP": "2",
        "STAMPAPDFA": False,
        "ARRIMMEURO": False,
        "STAMPAFIRMAFSPZ": True,
        "STAMPAFIRMAFSPZALLEGATI": True,
    }


def intestazione_row() -> dict:
    # The professional fills the letterhead in the settings dialog; the sex is
    # what an installation without a fiscal code gets on its upgrade.
    return {"SESSO": "MASCHILE"}


# A last check on a fixed day keeps the automatic check off: an empty date would
# switch it to monthly at the first start.
SHIPPED_LAST_UPDATE = dt.datetime(2026, 1, 1)


def autoupdate_row() -> dict:
    return {"LASTUPDATE": SHIPPED_LAST_UPDATE, "FREQUENZA": 0}


SILVER = 0x00C0C0C0


def parametri_row() -> dict:
    return {
        "FONTNAME": "Times New Roman",
        "FONTSIZE": 11,
        "FINCATURE": True,
        "FINCATUREDISPARI": False,
        "FINCATURECOLORE": SILVER,
        "STAMPANUMEROPAGINE": False,
    }


def tables() -> list[tuple[datapacket.Table, list[dict]]]:
    filled = [
        (schema.MULTI, multi_rows()),
        (schema.USU, usu_rows()),
        (schema.INTERESSILEGALI, interessi_rows()),
        (schema.SANZIONIRAVVEDIMENTO, sanzioni_rows()),
        (schema.QUALITATERRENI, qualita_rows()),
        (schema.VARIABILI, variabili_rows()),
        (schema.OPZIONI, [opzioni_row()]),
        (schema.INTESTAZIONE, [intestazione_row()]),
        (schema.AUTOUPDATE, [autoupdate_row()]),
        (schema.PARAMETRI_PRELIMINARI, [parametri_row()]),
        (schema.PARAMETRI_PROPOSTE, [parametri_row()]),
    ]
    return filled + [(table, []) for table in schema.EMPTY_TABLES]


def generate(root: str) -> list[str]:
    return [datapacket.write(root, table, rows) for table, rows in tables()]
