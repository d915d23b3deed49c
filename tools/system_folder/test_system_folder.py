"""Tests of the system-folder generators.

    python3 -m unittest discover -s tools/system_folder -p 'test_*.py'
"""

from __future__ import annotations

import datetime as dt
import filecmp
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check  # noqa: E402
import datapacket  # noqa: E402
import make_comuni  # noqa: E402
import make_models  # noqa: E402
import make_settings  # noqa: E402
import make_testi  # noqa: E402
import base_texts  # noqa: E402
import rtf  # noqa: E402
import variables  # noqa: E402
from datapacket import Field, Table  # noqa: E402

COMMITTED = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "resources", "system")
COMMITTED_TESTI = os.path.join(os.path.dirname(COMMITTED), "testi")


def _rendered(table: Table, rows, next_autoinc: int = 0) -> str:
    return datapacket.render(table, rows, next_autoinc).decode("utf-8")


class PacketWriterTest(unittest.TestCase):
    def test_field_definitions_use_the_platform_spelling(self):
        cases = [
            (Field("A", "text", 10), '<FIELD attrname="A" fieldtype="string" WIDTH="10"/>'),
            (Field("A", "widetext", 40), '<FIELD attrname="A" fieldtype="string.uni" WIDTH="80"/>'),
            (Field("A", "autoinc"), '<FIELD attrname="A" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>'),
            (Field("A", "bcd", 32, 2), '<FIELD attrname="A" fieldtype="fixed" DECIMALS="2" WIDTH="32"/>'),
            (Field("A", "widememo"), '<FIELD attrname="A" fieldtype="bin.hex" SUBTYPE="WideText"/>'),
            (Field("A", "memo"), '<FIELD attrname="A" fieldtype="bin.hex" SUBTYPE="Text"/>'),
            (Field("A", "picture"), '<FIELD attrname="A" fieldtype="bin.hex" SUBTYPE="Graphics"/>'),
            (Field("A", "datetime"), '<FIELD attrname="A" fieldtype="dateTime"/>'),
            (Field("A", "integer"), '<FIELD attrname="A" fieldtype="i4"/>'),
        ]
        for field, expected in cases:
            with self.subTest(field=field):
                self.assertIn(expected, _rendered(Table("T.CDS", (field,)), []))

    def test_values_are_written_in_the_packet_formats(self):
        cases = [
            (Field("V", "boolean"), True, 'V="TRUE"'),
            (Field("V", "boolean"), False, 'V="FALSE"'),
            (Field("V", "date"), dt.date(2024, 3, 1), 'V="20240301"'),
            (Field("V", "datetime"), dt.datetime(2024, 3, 1, 9, 5, 7, 250000), 'V="20240301T09:05:07250"'),
            (Field("V", "bcd", 32, 2), "40.80", 'V="40.8"'),
            (Field("V", "bcd", 32, 2), 120, 'V="120"'),
            (Field("V", "widetext", 40), 'Sant\'Elena & "Co" <x>', 'V="Sant&apos;Elena &amp; &quot;Co&quot; &lt;x&gt;"'),
            (Field("V", "widememo"), "riga uno\r\nriga\tdue", 'V="riga uno&#13;&#10;riga&#9;due"'),
            (Field("V", "widetext", 5), "Città", 'V="Città"'),
        ]
        for field, value, expected in cases:
            with self.subTest(value=value):
                self.assertIn(f"<ROW {expected}/>", _rendered(Table("T.CDS", (field,)), [{"V": value}]))

    def test_nulls_and_empty_texts_are_left_out_of_the_row(self):
        table = Table("T.CDS", (Field("A", "widetext", 5), Field("B", "integer")))
        self.assertIn("<ROW/>", _rendered(table, [{"A": "", "B": None}]))

    def test_values_that_would_be_lost_are_refused(self):
        cases = [
            (Field("V", "widetext", 4), "Milano"),  # longer than the field
            (Field("V", "text", 10), "Ł"),  # not in Windows-1252
            (Field("V", "bcd", 32, 2), "1.005"),  # more decimals than the field
            (Field("V", "integer"), 2**31),
            (Field("V", "integer"), True),
            (Field("V", "widememo"), "bell\x07"),
        ]
        for field, value in cases:
            with self.subTest(value=value), self.assertRaises((ValueError, TypeError, UnicodeEncodeError)):
                datapacket.render(Table("T.CDS", (field,)), [{"V": value}])

    def test_next_auto_increment_follows_the_highest_and_never_goes_back(self):
        table = Table("T.CDS", (Field("ID", "autoinc"),))
        self.assertIn('AUTOINCVALUE="1"', _rendered(table, []))
        self.assertIn('AUTOINCVALUE="8"', _rendered(table, [{"ID": 7}, {"ID": 2}]))
        self.assertIn('AUTOINCVALUE="12"', _rendered(table, [{"ID": 7}], next_autoinc=12))
        with self.assertRaises(ValueError):
            datapacket.render(table, [{"ID": 3}, {"ID": 3}])
        with self.assertRaises(ValueError):
            datapacket.render(table, [{}])

    def test_a_written_packet_reads_back(self):
        table = Table("SUB/T.CDS", (Field("ID", "autoinc"), Field("NOME", "widetext", 10), Field("OK", "boolean")))
        with tempfile.TemporaryDirectory() as root:
            datapacket.write(root, table, [{"ID": 1, "NOME": "Forlì", "OK": True}, {"ID": 2}])
            packet = datapacket.read(os.path.join(root, "SUB", "T.CDS"))
            with open(os.path.join(root, "SUB", "T.CDS"), "rb") as stream:
                head = stream.read(90)
        self.assertTrue(head.startswith(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>  <DATAPACKET'))
        self.assertEqual(packet.field_names(), ["ID", "NOME", "OK"])
        self.assertEqual(packet.rows, [{"ID": "1", "NOME": "Forlì", "OK": "TRUE"}, {"ID": "2"}])
        self.assertEqual(packet.params, {"AUTOINCVALUE": "3", "LCID": "1040"})


class RtfTest(unittest.TestCase):
    def test_text_is_escaped(self):
        cases = [
            ("a\\b", "a\\\\b"),
            ("{x}", "\\{x\\}"),
            ("città", "citt\\u224?"),
            ("€ 10", "\\u8364? 10"),
            ("«ok»", "\\u171?ok\\u187?"),
            ("\ufb01", "\\u-1279?"),  # above 32767: the signed value
            ("\U0001F600", "\\u-10179?\\u-8704?"),  # two UTF-16 halves
            ("$PREZZO-PATTUITO$", "$PREZZO-PATTUITO$"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(rtf.escape(text), expected)


class GeneratedFolderTest(unittest.TestCase):
    """The committed folder is what the generators write, and it passes the checks."""

    def test_generators_reproduce_the_committed_files(self):
        with tempfile.TemporaryDirectory() as root:
            written = make_settings.generate(root) + make_models.generate(root)
            for path in written:
                relative = os.path.relpath(path, root)
                with self.subTest(file=relative):
                    self.assertTrue(filecmp.cmp(path, os.path.join(COMMITTED, relative), shallow=False))

    def test_committed_folder_passes_the_checks(self):
        self.assertEqual(check.check_folder(COMMITTED), [])
        self.assertEqual(check.check_testi(COMMITTED_TESTI), [])

    def test_base_texts_are_reproduced(self):
        with tempfile.TemporaryDirectory() as root:
            for path in make_testi.generate(root):
                name = os.path.basename(path)
                with self.subTest(file=name):
                    self.assertTrue(filecmp.cmp(path, os.path.join(COMMITTED_TESTI, name), shallow=False))


class BaseTextsTest(unittest.TestCase):
    def test_base_texts_use_the_base_text_names_only_and_faults_are_found(self):
        self.assertEqual(len(check.base_text_placeholders()), 33)
        cases = [
            (None, "missing"),
            (b"{\\rtf1 $DATI-SOGGETTO$ $PREZZO-PATTUITO$}", "unknown placeholders"),
            (b"{\\rtf1 $DATI-SOGGETTO$", "well-formed"),
            ("{\\rtf1 citt\u00e0}".encode("utf-8"), "unescaped"),
        ]
        for data, finding in cases:
            with self.subTest(finding=finding), tempfile.TemporaryDirectory() as root:
                written = make_testi.generate(root)
                if data is None:
                    os.unlink(written[1])
                else:
                    with open(written[1], "wb") as stream:
                        stream.write(data)
                problems = check.check_testi(root)
                self.assertTrue(any(finding in p for p in problems), problems)

    def test_the_privacy_notice_alone_ends_each_copy_on_a_new_page(self):
        for name, paragraphs, new_page, size_points in base_texts.TEXTS:
            with self.subTest(file=name):
                source = make_testi.text_rtf(paragraphs, new_page, size_points)
                self.assertEqual(source.endswith(make_testi.PAGE_END + "}"), name == base_texts.INFORMATIVA_FILE)


class CheckFindsFaultsTest(unittest.TestCase):
    """Each damage to a good folder is reported."""

    def fresh_folder(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        make_settings.generate(self.root)
        make_models.generate(self.root)
        shutil.copyfile(os.path.join(COMMITTED, "COMUNI.CDS"), os.path.join(self.root, "COMUNI.CDS"))

    def _rewrite(self, name, fields=None, rows=None):
        path = os.path.join(self.root, name)
        packet = datapacket.read(path)
        kept = fields or [Field(f["attrname"], "widememo") for f in packet.fields]
        names = {f.name for f in kept}
        new_rows = rows if rows is not None else [{k: v for k, v in r.items() if k in names} for r in packet.rows]
        datapacket.write_bytes(path, datapacket.render(Table(name, tuple(kept)), new_rows))

    def test_damage_is_reported(self):
        preliminare = "PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML"
        model_fields = [
            Field("IDUNICO", "autoinc"), Field("PADRE", "integer"), Field("ORDINE", "integer"),
            Field("TIPONODO", "integer"), Field("DESCRIZIONE", "widetext", 100), Field("TESTO", "memo"),
            Field("DASTAMPARE", "boolean"),
        ]
        article = {"PADRE": 1, "ORDINE": 1, "TIPONODO": 1, "DESCRIZIONE": "X", "DASTAMPARE": True}
        root = {"IDUNICO": 1, "PADRE": 0, "ORDINE": 0, "TIPONODO": 0, "DESCRIZIONE": "T", "TESTO": "{\\rtf1 }"}
        good = "{\\rtf1 Art. $ARTICOLO$ - $TITOLO$. $DEPOSITO-PREZZO$}"
        cases = [
            ("OPZIONI.CDS", [Field("STAMPAEUROESTESO", "widememo")], None, "fields"),
            ("OPZIONI.CDS", None, [], "records instead of one"),
            ("UFFICI.CDS", None, [{"CODICE": "T6D", "CITTA": "Milano", "PROVINCIA": "MI"}], "ship empty"),
            (preliminare, model_fields, [dict(root, IDUNICO=4), dict(article, IDUNICO=5, TESTO=good)], "root"),
            (preliminare, model_fields, [root, dict(article, IDUNICO=2, TESTO="{\\rtf1 Testo}")], "does not open"),
            (preliminare, model_fields, [root, dict(article, IDUNICO=2, TESTO=good.replace("$DEPOSITO", "$DEPOSTO"))],
             "unknown placeholders"),
            (preliminare, model_fields, [root, dict(article, IDUNICO=2, TESTO=good + "}")], "well-formed"),
            (preliminare, model_fields, [root, dict(article, IDUNICO=2, TESTO=good, DESCRIZIONE="Deposito prezzo")],
             "DEPOSITO PREZZO"),
        ]
        for name, fields, rows, finding in cases:
            with self.subTest(file=name, finding=finding):
                self.fresh_folder()
                self._rewrite(name, fields, rows)
                problems = check.check_folder(self.root)
                self.assertTrue(any(finding in p for p in problems), problems)

    def test_legal_interest_periods_out_of_order_or_broken_are_reported(self):
        fields = [Field("DADATA", "date"), Field("ADATA", "date"), Field("TASSO", "bcd", 32, 2)]
        year = lambda y: dt.date(y, 1, 1)  # noqa: E731
        end = lambda y: dt.date(y, 12, 31)  # noqa: E731
        cases = [
            ([{"DADATA": year(2021), "ADATA": end(2021), "TASSO": "1"}, {"DADATA": year(2020), "TASSO": "2"}],
             "does not follow"),
            ([{"DADATA": year(2020), "ADATA": end(2020), "TASSO": "1"}, {"DADATA": year(2022), "TASSO": "2"}],
             "does not follow"),
            ([{"DADATA": year(2020), "TASSO": "1"}, {"DADATA": year(2021), "TASSO": "2"}], "is not the last"),
            ([{"DADATA": year(2020), "ADATA": end(2020), "TASSO": "1"}], "must have no end"),
            ([{"DADATA": year(2020), "ADATA": end(2019), "TASSO": "1"}, {"DADATA": year(2020), "TASSO": "2"}],
             "ends before it starts"),
            ([{"ADATA": end(2020), "TASSO": "1"}, {"DADATA": year(2021), "TASSO": "2"}], "without its start"),
            ([], "no period"),
        ]
        for rows, finding in cases:
            with self.subTest(finding=finding):
                self.fresh_folder()
                self._rewrite("INTERESSILEGALI.CDS", fields, rows)
                problems = check.check_folder(self.root)
                self.assertTrue(any(finding in p for p in problems), problems)

    def test_municipalities_out_of_order_are_reported(self):
        fields = [Field("AUTOINC", "autoinc"), Field("CODICE", "widetext", 4), Field("COMUNE", "widetext", 40),
                  Field("PROVINCIA", "widetext", 2), Field("CAP", "widetext", 5), Field("SOPPRESSO", "boolean")]
        rows = [
            {"AUTOINC": 1, "CODICE": "I879", "COMUNE": "Sovizzo", "PROVINCIA": "VI", "SOPPRESSO": True},
            {"AUTOINC": 2, "CODICE": "M436", "COMUNE": "Sovizzo", "PROVINCIA": "VI", "SOPPRESSO": False},
            {"AUTOINC": 3, "CODICE": "Z110", "COMUNE": "Francia", "PROVINCIA": "FR", "SOPPRESSO": False},
        ]
        self.fresh_folder()
        self._rewrite("COMUNI.CDS", fields, rows)
        problems = check.check_folder(self.root)
        self.assertTrue(any("after a suppressed one" in p for p in problems), problems)
        self.assertTrue(any("out of name order" in p for p in problems), problems)
        self.assertTrue(any("Z110 with province 'FR'" in p for p in problems), problems)


# The placeholder vocabularies the compositions resolve.
CONTRACT_PLACEHOLDERS = {
    "$ARTICOLO$", "$TITOLO$", "$DATA-PROPOSTA$", "$DATA-PRELIMINARE$", "$LUOGO-PROPOSTA$",
    "$LUOGO-PRELIMINARE$", "$AVENTICAUSA$", "$DANTICAUSA$", "$AVENTICAUSA-DENOMINATO$",
    "$DANTICAUSA-DENOMINATO$", "$AVENTICAUSA-SOTTOSCRITTO$", "$AVENTICAUSA-PROPONE$", "$DATI-IMMOBILE$",
    "$ATTI-PROVENIENZA$", "$PREZZO-PROPOSTO$", "$PREZZO-PROPOSTO-IN-LETTERE$", "$PREZZO-PATTUITO$",
    "$PREZZO-PATTUITO-IN-LETTERE$", "$SOMMA-A-GARANZIA$", "$SOMMA-A-GARANZIA-IN-LETTERE$", "$CAPARRA$",
    "$CAPARRA-IN-LETTERE$", "$MEZZO-PAGAMENTO-GARANZIA$", "$MEZZO-PAGAMENTO-CAPARRA$", "$ACCONTI-PROPOSTA$",
    "$ACCONTI-PROPOSTA-IN-LETTERE$", "$ACCONTI-PRELIMINARE$", "$ACCONTI-PRELIMINARE-IN-LETTERE$",
    "$SALDO-PROPOSTA$", "$SALDO-PROPOSTA-IN-LETTERE$", "$SALDO-PRELIMINARE$", "$SALDO-PRELIMINARE-IN-LETTERE$",
    "$DURATA-GG-PROPOSTA$", "$DATA-FINE-PROPOSTA$", "$RAGIONE-SOCIALE$", "$DATA-PREVISTA-ATTO-PROPOSTA$",
    "$DATA-PREVISTA-ATTO-PRELIMINARE$", "$DATA-PREVISTA-PRELIMINARE$", "$ELENCO-IPOTECHE$", "$IMMOBILE-LOCATO$",
    "$TABELLA-ACCONTI-PROPOSTA$", "$TABELLA-ACCONTI-PRELIMINARE$", "$DANTICAUSA-NOMINATIVI$",
    "$AVENTICAUSA-NOMINATIVI$", "$IMMOBILE-DESCRIZIONE_E_CONFINI$", "$IMMOBILE-STATODICONSERVAZIONE$",
    "$IMMOBILE-IMPIANTITECNOLOGICI$", "$IMMOBILE-PARTICOMUNI$", "$DEPOSITO-PREZZO$",
}
BASE_TEXT_PLACEHOLDERS = {
    "$ILSOTTOSCRITTOPROFESSIONISTA$", "$DATI-PROFESSIONISTA$", "$DATI-SOGGETTO$", "$COMUNE-IMMOBILE$",
    "$INDIRIZZO-IMMOBILE$", "$DATI-CATASTALI$", "$INTESTA-IMMOBILE$", "$LUOGOSTUDIO$", "$LUOGOSTAMPA$",
    "$DATASTAMPA$", "$INTESTAZIONE-RAGIONESOCIALE$", "$INTESTAZIONE-SEDE$", "$INTESTAZIONE-PROVINCIA$",
    "$INTESTAZIONE-CAP$", "$INTESTAZIONE-INDIRIZZO$", "$INTESTAZIONE-NCIVICO$", "$INTESTAZIONE-CODICEFISCALE$",
    "$INTESTAZIONE-PARTITAIVA$", "$INTESTAZIONE-TELEFONO$", "$INTESTAZIONE-FAX$", "$INTESTAZIONE-EMAIL$",
    "$INTESTAZIONE-SITOWEB$", "$INTESTAZIONE-TITOLARE-PRIVACY$", "$ILSOTTOSCRITTO$", "$DATI-CATASTALI-CT$",
    "$DIRETTO-INTERESSATO$", "$SITUAZIONE-URBANISTICA$", "$DANTICAUSA-NOMINATIVI$", "$AVENTICAUSA-NOMINATIVI$",
    "$IMMOBILE-DESCRIZIONE_E_CONFINI$", "$IMMOBILE-STATODICONSERVAZIONE$", "$IMMOBILE-IMPIANTITECNOLOGICI$",
    "$IMMOBILE-PARTICOMUNI$",
}


class VariablesCatalogueTest(unittest.TestCase):
    def offered(self, editor_kind):
        # What an editor lists: its own kind and "11", in ORDINE order.
        rows = make_settings.variabili_rows()
        return [r for r in sorted(rows, key=lambda r: r["ORDINE"]) if r["TIPO"] in (editor_kind, "11")]

    def test_each_editor_offers_exactly_its_placeholders(self):
        for kind, expected in (("01", CONTRACT_PLACEHOLDERS), ("10", BASE_TEXT_PLACEHOLDERS)):
            with self.subTest(editor=kind):
                names = [r["NOME"] for r in self.offered(kind) if not r["SEPARATOR"]]
                self.assertEqual(len(names), len(set(names)))
                self.assertEqual(set(names), expected)

    def test_every_editor_list_opens_with_a_group_and_every_variable_has_a_tip(self):
        for kind in ("01", "10"):
            rows = self.offered(kind)
            with self.subTest(editor=kind):
                self.assertTrue(rows[0]["SEPARATOR"])
                for row in rows:
                    if not row["SEPARATOR"]:
                        self.assertTrue(row["DESCRIZIONE"].startswith("{\\rtf1"), row["NOME"])

    def test_kinds_are_the_three_codes(self):
        self.assertEqual({e.kind for e in variables.catalogue()}, {"01", "10", "11"})


class ReferenceTablesTest(unittest.TestCase):
    def test_multipliers_cover_every_category_and_land(self):
        expected = {f"{g}/{n}" for g, count in (("A", 11), ("B", 8), ("C", 7), ("D", 12), ("E", 12))
                    for n in range(1, count + 1)} | {"TERRENI"}
        rows = {r["CATEGORIA"]: r for r in make_settings.multi_rows()}
        self.assertEqual(set(rows), expected)
        cases = [("A/1", "120", "120"), ("A/2", "110", "120"), ("A/10", "60", "60"), ("C/1", "40.8", "40.8"),
                 ("C/6", "110", "120"), ("C/3", "120", "120"), ("E/12", "40.8", "40.8"), ("TERRENI", "90", "90")]
        for category, first_home, other in cases:
            with self.subTest(category=category):
                self.assertEqual((rows[category]["MULTIPC"], rows[category]["MULTIALTRO"]), (first_home, other))
        self.assertEqual(rows["TERRENI"]["RIVALUTA"], "1.25")
        self.assertEqual({r["RIVALUTA"] for c, r in rows.items() if c != "TERRENI"}, {"1.05"})

    def test_usufruct_bands_cover_every_age_once(self):
        covered = []
        for row in make_settings.usu_rows():
            covered.extend(range(row["DAETA"], row["AETA"] + 1))
        self.assertEqual(covered, list(range(0, 121)))

    def test_legal_interest_runs_from_2008_one_period_a_rate(self):
        rows = make_settings.interessi_rows()
        cases = [
            (0, dt.date(2008, 1, 1), dt.date(2009, 12, 31), "3.00"),
            (3, dt.date(2012, 1, 1), dt.date(2013, 12, 31), "2.50"),
            (11, dt.date(2021, 1, 1), dt.date(2021, 12, 31), "0.01"),
            (12, dt.date(2022, 1, 1), dt.date(2022, 12, 31), "1.25"),
            (13, dt.date(2023, 1, 1), dt.date(2023, 12, 31), "5.00"),
            (14, dt.date(2024, 1, 1), dt.date(2024, 12, 31), "2.50"),
            (15, dt.date(2025, 1, 1), dt.date(2025, 12, 31), "2.00"),
            (16, dt.date(2026, 1, 1), None, "1.60"),
        ]
        self.assertEqual(len(rows), 17)
        for n, start, end, rate in cases:
            with self.subTest(period=start):
                self.assertEqual((rows[n]["DADATA"], rows[n].get("ADATA"), rows[n]["TASSO"]), (start, end, rate))

    def test_land_qualities_are_unique(self):
        rows = make_settings.qualita_rows()
        for field in ("DESCRIZIONE", "DESCVOLTURA", "IDUNICO"):
            values = [r[field] for r in rows]
            self.assertEqual(len(values), len(set(values)), field)


def _sources(municipalities, cadastral):
    return {
        "municipalities": [
            {"code": c, "name": n, "province": p, "postcodes": caps} for c, n, p, caps in municipalities
        ],
        "cadastral": [{"code": c, "name": n, "province": p, "expires": e} for c, n, p, e in cadastral],
    }


VALID = "9999-12-31"


class MunicipalitiesTest(unittest.TestCase):
    def by_code(self, sources):
        return {m.code: m for m in make_comuni.merge(sources)}

    def test_the_more_recent_register_decides_which_municipalities_exist(self):
        sources = _sources(
            [("I879", "Sovizzo", "VI", ["36050"]), ("A001", "Abano Terme", "PD", ["35031"])],
            [
                ("I879", "Sovizzo", "VI", "2024-01-21"),  # merged after the 2020 list
                ("M436", "Sovizzo", "VI", VALID),  # re-founded under a new code
                ("M437", "Setteville", "BL", VALID),  # new, unknown to the 2020 list
                ("A001", "Abano Terme", "PD", VALID),
                ("D831", "Fusine In Valromana", "UD", "1928-06-16"),
                ("Z110", "Francia", None, VALID),
                ("Z105", "Cecoslovacchia", None, "1993-01-01"),
            ],
        )
        got = self.by_code(sources)
        cases = [
            ("I879", "Sovizzo", "VI", "36050", True),
            ("M436", "Sovizzo", "VI", "36050", False),  # inherits the postcode of its predecessor
            ("M437", "Setteville", "BL", "", False),
            ("A001", "Abano Terme", "PD", "35031", False),
            ("D831", "Fusine in Valromana", "UD", "", True),
            ("Z110", "Francia", "EE", "", False),
            ("Z105", "Cecoslovacchia", "EE", "", True),
        ]
        for code, name, province, postcode, suppressed in cases:
            with self.subTest(code=code):
                m = got[code]
                self.assertEqual((m.name, m.province, m.postcode, m.suppressed), (name, province, postcode, suppressed))

    def test_look_up_by_name_finds_the_current_municipality_first(self):
        sources = _sources(
            [("I879", "Sovizzo", "VI", ["36050"])],
            [("I879", "Sovizzo", "VI", "2024-01-21"), ("M436", "Sovizzo", "VI", VALID),
             ("G258", "Palau", "SS", VALID), ("Z734", "Palau", None, VALID), ("A002", "Abbadia", "CO", "1928-01-01")],
        )
        names = [(m.name, m.code) for m in make_comuni.ordered(make_comuni.merge(sources))]
        self.assertEqual(names, [("Abbadia", "A002"), ("Palau", "G258"), ("Palau", "Z734"),
                                 ("Sovizzo", "M436"), ("Sovizzo", "I879")])

    def test_renaming_is_taken_only_from_a_register_entry_of_the_same_province(self):
        sources = _sources(
            [("B418", "Calliano", "AT", ["14031"]), ("I126", "San Ponso", "TO", ["10080"]),
             ("L379", "Trentola Ducenta", "CE", ["81038"])],
            [("B418", "Calliano Monferrato", "AT", VALID), ("I126", "San Ponso Canavese", "AO", VALID),
             ("L379", "Trentola", "NA", VALID)],
        )
        got = self.by_code(sources)
        self.assertEqual([got[c].name for c in ("B418", "I126", "L379")],
                         ["Calliano Monferrato", "San Ponso", "Trentola Ducenta"])

    def test_names_are_repaired_and_written_in_italian_capitalisation(self):
        cases = [
            ("Arzeno D'oneglia", "Arzeno d'Oneglia"),
            ("Bevilacqua-boschi", "Bevilacqua-Boschi"),
            ("Borgo Sant'agata", "Borgo Sant'Agata"),
            ("Ca' De' Stefani", "Ca' de' Stefani"),
            ("Castel Di Sasso Al Monte", "Castel di Sasso al Monte"),
            ("D'Arco", "D'Arco"),
            ("CittÃ\xa0 della Pieve", "Città della Pieve"),
            ("ContÃ", "Contà"),
            ("Santa Maria la CaritĂ", "Santa Maria la Carità"),
            ("Monte Di MezzodÃ¬", "Monte di Mezzodì"),
        ]
        for raw, expected in cases:
            with self.subTest(raw=raw):
                self.assertEqual(make_comuni.normal_name(raw), expected)

    def test_generic_postcode_or_the_first(self):
        cases = [(["00118", "00100", "00119"], "00100"), (["38013", "38020"], "38013"), (["36050"], "36050"),
                 (["20100"], "20100"), ([], "")]
        for postcodes, expected in cases:
            with self.subTest(postcodes=postcodes):
                self.assertEqual(make_comuni.generic_postcode(postcodes), expected)

    def test_identities_survive_a_rerun(self):
        first = _sources([("A001", "Abano Terme", "PD", ["35031"]), ("B002", "Bbb", "PD", ["35000"])],
                         [("A001", "Abano Terme", "PD", VALID), ("B002", "Bbb", "PD", VALID),
                          ("C003", "Ccc", "PD", VALID)])
        rows, next_autoinc = make_comuni.rows(make_comuni.merge(first), {}, 1)
        identities = {r["CODICE"]: r["AUTOINC"] for r in rows}
        self.assertEqual((identities, next_autoinc), ({"A001": 1, "B002": 2, "C003": 3}, 4))

        # B002 disappears, a new code sorts before the others: old numbers stay,
        # the new one gets a fresh number and B002's is not handed out again.
        second = _sources([("A001", "Abano Terme", "PD", ["35031"])],
                          [("A001", "Abano Terme", "PD", VALID), ("C003", "Ccc", "PD", VALID),
                           ("A000", "Aaa", "PD", VALID)])
        rows, next_autoinc = make_comuni.rows(make_comuni.merge(second), identities, next_autoinc)
        self.assertEqual({r["CODICE"]: r["AUTOINC"] for r in rows}, {"A000": 4, "A001": 1, "C003": 3})
        self.assertEqual(next_autoinc, 5)

    def test_identities_are_read_back_from_the_written_table(self):
        with tempfile.TemporaryDirectory() as root:
            sources = _sources([], [("A001", "Abano Terme", "PD", VALID), ("C003", "Ccc", "PD", VALID)])
            make_comuni.generate(root, sources)
            with open(os.path.join(root, "COMUNI.CDS"), "rb") as stream:
                before = stream.read()
            make_comuni.generate(root, sources)
            with open(os.path.join(root, "COMUNI.CDS"), "rb") as stream:
                self.assertEqual(stream.read(), before)
            identities, next_autoinc = make_comuni.previous_identities(os.path.join(root, "COMUNI.CDS"))
        self.assertEqual((identities, next_autoinc), ({"A001": 1, "C003": 2}, 3))

    def test_a_name_longer_than_the_field_stops_the_script(self):
        sources = _sources([], [("X001", "Un nome davvero troppo lungo per il campo COMUNE", "PD", VALID)])
        with self.assertRaises(ValueError):
            make_comuni.merge(sources)


class CommittedMunicipalitiesTest(unittest.TestCase):
    """Facts of the shipped table that the program's look-ups rely on."""

    @classmethod
    def setUpClass(cls):
        cls.rows = datapacket.read(os.path.join(COMMITTED, "COMUNI.CDS")).rows

    def first_named(self, name):
        return next(r for r in self.rows if r["COMUNE"] == name)

    def test_first_row_of_a_name_is_the_current_municipality(self):
        cases = [("Roma", "H501", "RM"), ("Sovizzo", "M436", "VI"), ("Montalcino", "M378", "SI"),
                 ("Francia", "Z110", "EE"), ("Palau", "G258", "SS")]
        for name, code, province in cases:
            with self.subTest(name=name):
                row = self.first_named(name)
                self.assertEqual((row["CODICE"], row["PROVINCIA"], row["SOPPRESSO"]), (code, province, "FALSE"))

    def test_every_current_italian_municipality_has_a_postcode_but_the_newest(self):
        missing = {r["CODICE"] for r in self.rows
                   if r["SOPPRESSO"] == "FALSE" and r["PROVINCIA"] != "EE" and "CAP" not in r}
        self.assertLessEqual(missing, {"M432", "M433", "M434", "M435", "M437", "M438"})


if __name__ == "__main__":
    unittest.main()
