"""The five base texts of the base-text folder, resources/testi."""

from __future__ import annotations

import os

import base_texts
import datapacket
import rtf

# Each copy of a text composed once per party begins on a new page.
PAGE_END = "\\page\\par "


def text_rtf(paragraphs, new_page: bool, size_points: int) -> str:
    body = []
    for align, text in paragraphs:
        if align == "b":
            body.append(rtf.formatted_paragraph(rtf.bold(text), align="c"))
        else:
            body.append(rtf.paragraph(text, align=align))
    if new_page:
        body.append(PAGE_END)
    return rtf.document(body, size_points=size_points)


def generate(root: str) -> list[str]:
    written = []
    for name, paragraphs, new_page, size_points in base_texts.TEXTS:
        # RTF is ASCII once escaped; the file is plain bytes.
        source = text_rtf(paragraphs, new_page, size_points).encode("ascii")
        written.append(datapacket.write_bytes(os.path.join(root, name), source))
    return written
