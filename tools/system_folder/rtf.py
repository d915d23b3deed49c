"""The small amount of RTF the shipped texts need.

Text is always escaped: backslash and braces get a backslash, every character
outside printable ASCII becomes \\uN? (N the signed 16-bit code, as RTF wants,
with "?" as the fallback for readers without Unicode).  Placeholders such as
$PREZZO-PATTUITO$ are plain ASCII and pass through unchanged, so the contract
composition finds them in the source.
"""

from __future__ import annotations

from typing import Iterable


def escape(text: str) -> str:
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\tab ")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code > 0xFFFF:
            # Outside the basic plane RTF takes the two UTF-16 halves.
            units = ch.encode("utf-16-le")
            for i in range(0, 4, 2):
                out.append(_unicode(int.from_bytes(units[i : i + 2], "little")))
        elif code < 0x20:
            raise ValueError(f"control character {code:#x} in RTF text")
        else:
            out.append(_unicode(code))
    return "".join(out)


def _unicode(code: int) -> str:
    return f"\\u{code - 0x10000 if code > 0x7FFF else code}?"


def header(font: str, size_points: int) -> str:
    """Opening of a document in one font, Italian language, the size in points."""
    return (
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
        + escape(font)
        + ";}}\\viewkind4\\uc1\\lang1040\\f0\\fs"
        + str(size_points * 2)
    )


def document(paragraphs: Iterable[str], font: str = "Times New Roman", size_points: int = 11) -> str:
    """A document of already formatted paragraphs (see paragraph())."""
    return header(font, size_points) + "".join(paragraphs) + "}"


def paragraph(text: str, align: str = "j", first_indent_twips: int = 0) -> str:
    """One paragraph of escaped plain text; align is l, c, r or j."""
    return formatted_paragraph(escape(text), align, first_indent_twips)


def formatted_paragraph(rtf_text: str, align: str = "j", first_indent_twips: int = 0) -> str:
    if align not in "lcrj" or len(align) != 1:
        raise ValueError(f"alignment {align!r}")
    indent = f"\\fi{first_indent_twips}" if first_indent_twips else ""
    return f"\\pard\\q{align}{indent} {rtf_text}\\par "


def bold(text: str) -> str:
    return "\\b " + escape(text) + "\\b0 "


def italic(text: str) -> str:
    return "\\i " + escape(text) + "\\i0 "
