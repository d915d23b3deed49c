"""Client-dataset XML data packets: the writer of the shipped tables and a small
reader used by the generators (to keep identities stable) and by the checks.

The dialect is the one the client dataset itself writes:

    <?xml version="1.0" encoding="UTF-8" standalone="yes"?>  <DATAPACKET Version="2.0">
    <METADATA><FIELDS><FIELD attrname=".." fieldtype=".." .../></FIELDS>
    <PARAMS .../></METADATA><ROWDATA><ROW NAME="value" .../></ROWDATA></DATAPACKET>

all on one line.  A null value is an absent attribute; Booleans are TRUE/FALSE,
dates yyyymmdd, date-times yyyymmddThh:nn:sszzz, decimals use a point.
Wide strings carry their WIDTH in bytes (two per character), as the client
dataset stores them.
"""

from __future__ import annotations

import datetime as _dt
import decimal
import os
import tempfile
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from typing import Any, Iterable, Mapping, Sequence

ITALIAN_LCID = 1040


@dataclass(frozen=True)
class Field:
    """One column of a table, in the platform's own terms."""

    name: str
    kind: str  # see _KINDS
    size: int = 0  # characters for texts
    decimals: int = 0  # for "bcd"

    def attributes(self) -> list[tuple[str, str]]:
        spec = _KINDS[self.kind]
        attrs = [("attrname", self.name), ("fieldtype", spec.fieldtype)]
        if spec.readonly:
            attrs.append(("readonly", "true"))
        if spec.subtype:
            attrs.append(("SUBTYPE", spec.subtype))
        if self.kind == "bcd":
            attrs.append(("DECIMALS", str(self.decimals)))
            attrs.append(("WIDTH", str(self.size or 32)))
        elif self.kind in ("text", "widetext"):
            if self.size <= 0:
                raise ValueError(f"field {self.name}: a text needs a size")
            attrs.append(("WIDTH", str(self.size * spec.bytes_per_char)))
        return attrs


@dataclass(frozen=True)
class _Kind:
    fieldtype: str
    subtype: str = ""
    readonly: bool = False
    bytes_per_char: int = 1


_KINDS = {
    "text": _Kind("string"),
    "widetext": _Kind("string.uni", bytes_per_char=2),
    "integer": _Kind("i4"),
    "autoinc": _Kind("i4", subtype="Autoinc", readonly=True),
    "boolean": _Kind("boolean"),
    "date": _Kind("date"),
    "datetime": _Kind("dateTime"),
    "bcd": _Kind("fixed"),
    "memo": _Kind("bin.hex", subtype="Text"),
    "widememo": _Kind("bin.hex", subtype="WideText"),
    "picture": _Kind("bin.hex", subtype="Graphics"),
}


def text(name: str, size: int) -> Field:
    return Field(name, "text", size)


def widetext(name: str, size: int) -> Field:
    return Field(name, "widetext", size)


def bcd(name: str, decimals: int, precision: int = 32) -> Field:
    return Field(name, "bcd", precision, decimals)


def plain(name: str, kind: str) -> Field:
    if kind not in _KINDS or kind in ("text", "widetext", "bcd"):
        raise ValueError(f"field {name}: {kind} needs its own constructor")
    return Field(name, kind)


@dataclass(frozen=True)
class Table:
    """A table's definition: its file name (relative to the system folder) and fields."""

    path: str
    fields: tuple[Field, ...]

    @property
    def autoinc(self) -> Field | None:
        return next((f for f in self.fields if f.kind == "autoinc"), None)


def _format_value(field: Field, value: Any) -> str:
    kind = field.kind
    if kind in ("text", "widetext", "memo", "widememo"):
        if not isinstance(value, str):
            raise TypeError(f"{field.name}: text expected, got {value!r}")
        if kind in ("text", "widetext") and len(value) > field.size:
            raise ValueError(f"{field.name}: {value!r} is longer than {field.size}")
        if kind in ("text", "memo"):
            # Single-byte fields hold Windows-1252 text: refuse what would be lost.
            value.encode("cp1252")
        return value
    if kind in ("integer", "autoinc"):
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"{field.name}: integer expected, got {value!r}")
        if not -(2**31) <= value < 2**31:
            raise ValueError(f"{field.name}: {value} out of range")
        return str(value)
    if kind == "boolean":
        if not isinstance(value, bool):
            raise TypeError(f"{field.name}: Boolean expected, got {value!r}")
        return "TRUE" if value else "FALSE"
    if kind == "date":
        if not isinstance(value, _dt.date) or isinstance(value, _dt.datetime):
            raise TypeError(f"{field.name}: date expected, got {value!r}")
        return value.strftime("%Y%m%d")
    if kind == "datetime":
        if not isinstance(value, _dt.datetime):
            raise TypeError(f"{field.name}: date and time expected, got {value!r}")
        return value.strftime("%Y%m%dT%H:%M:%S") + f"{value.microsecond // 1000:03d}"
    if kind == "bcd":
        number = decimal.Decimal(str(value))
        quantum = decimal.Decimal(1).scaleb(-field.decimals)
        if number.quantize(quantum) != number:
            raise ValueError(f"{field.name}: {value} has more than {field.decimals} decimals")
        return _plain_decimal(number)
    raise TypeError(f"{field.name}: values of kind {kind} are not written here")


def _plain_decimal(number: decimal.Decimal) -> str:
    digits = format(number.normalize(), "f")
    return "0" if digits in ("-0", "") else digits


_ATTRIBUTE_ESCAPES = {
    "&": "&amp;",
    "<": "&lt;",
    ">": "&gt;",
    '"': "&quot;",
    "'": "&apos;",
    "\r": "&#13;",
    "\n": "&#10;",
    "\t": "&#9;",
}


def _escape(value: str) -> str:
    for ch in value:
        if ord(ch) < 0x20 and ch not in "\r\n\t":
            raise ValueError(f"control character {ord(ch):#x} cannot be stored in a packet")
    return "".join(_ATTRIBUTE_ESCAPES.get(ch, ch) for ch in value)


def _attrs(pairs: Iterable[tuple[str, str]]) -> str:
    return "".join(f' {name}="{_escape(value)}"' for name, value in pairs)


def render(table: Table, rows: Sequence[Mapping[str, Any]], next_autoinc: int = 0) -> bytes:
    """The packet of the table with these rows, as the bytes of the file.

    next_autoinc raises the table's next auto-increment value above the highest
    one in use, so that numbers of rows removed earlier are never handed out again.
    """
    names = {f.name for f in table.fields}
    if len(names) != len(table.fields):
        raise ValueError(f"{table.path}: duplicate field names")
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>  <DATAPACKET Version="2.0">']
    out.append("<METADATA><FIELDS>")
    out.extend(f"<FIELD{_attrs(f.attributes())}/>" for f in table.fields)
    out.append("</FIELDS>")
    params: list[tuple[str, str]] = []
    autoinc = table.autoinc
    if autoinc is not None:
        if any(row.get(autoinc.name) is None for row in rows):
            raise ValueError(f"{table.path}: every row needs its {autoinc.name}")
        used = [row[autoinc.name] for row in rows]
        if len(set(used)) != len(used):
            raise ValueError(f"{table.path}: {autoinc.name} values repeat")
        params.append(("AUTOINCVALUE", str(max([next_autoinc - 1, 0, *used]) + 1)))
    params.append(("LCID", str(ITALIAN_LCID)))
    out.append(f"<PARAMS{_attrs(params)}/></METADATA><ROWDATA>")
    for row in rows:
        unknown = set(row) - names
        if unknown:
            raise ValueError(f"{table.path}: unknown fields {sorted(unknown)}")
        values = [
            (f.name, _format_value(f, row[f.name]))
            for f in table.fields
            if row.get(f.name) is not None and row.get(f.name) != ""
        ]
        out.append(f"<ROW{_attrs(values)}/>")
    out.append("</ROWDATA></DATAPACKET>")
    return "".join(out).encode("utf-8")


def write(root: str, table: Table, rows: Sequence[Mapping[str, Any]], next_autoinc: int = 0) -> str:
    """Writes the table under root, replacing the file only when complete."""
    return write_bytes(os.path.join(root, table.path), render(table, rows, next_autoinc))


def write_bytes(path: str, data: bytes) -> str:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, temporary = tempfile.mkstemp(prefix=".tmp-", dir=os.path.dirname(path))
    try:
        with os.fdopen(fd, "wb") as stream:
            stream.write(data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise
    return path


@dataclass
class Packet:
    """What the checks need of a packet read back: field attributes, params, rows."""

    fields: list[dict[str, str]]
    params: dict[str, str]
    rows: list[dict[str, str]]

    def field_names(self) -> list[str]:
        return [f["attrname"] for f in self.fields]


def read(path: str) -> Packet:
    tree = ET.parse(path)
    packet = tree.getroot()
    if packet.tag != "DATAPACKET" or packet.get("Version") != "2.0":
        raise ValueError(f"{path}: not a version 2.0 data packet")
    fields = [dict(f.attrib) for f in packet.findall("./METADATA/FIELDS/FIELD")]
    params_node = packet.find("./METADATA/PARAMS")
    params = dict(params_node.attrib) if params_node is not None else {}
    rows = [dict(r.attrib) for r in packet.findall("./ROWDATA/ROW")]
    return Packet(fields, params, rows)
