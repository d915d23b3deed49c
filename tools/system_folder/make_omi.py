"""The OMI zone files of the system folder: one empty file per semester from
the second of 2013 to the last the agency published before this release, so
that the OMI calculator offers those semesters and asks the consultation site
for each municipality's zones (or reads what lantica-omi-csv installed)."""

from __future__ import annotations

from datapacket import Table, widetext
import datapacket
from schema import autoinc

# (year, semester), oldest first; a new release adds the semesters published since.
SEMESTERS = [(year, half) for year in range(2013, 2026) for half in (1, 2)][1:] + [(2026, 1)]


def zone_table(year: int, half: int) -> Table:
    return Table(
        f"OMI/ZONE{year}.{half:02d}.CDS",
        (widetext("CODICECOMUNE", 4), widetext("CODICE", 10), widetext("DESCRIZIONE", 250), autoinc("IDUNICO")),
    )


def generate(root: str) -> None:
    for year, half in SEMESTERS:
        datapacket.write(root, zone_table(year, half), [])
