"""The built-in contract models (article trees) and the conformity statement."""

from __future__ import annotations

import os

import contract_texts as texts
import datapacket
import rtf
import schema

HEADING = 0
ARTICLE = 1
ROOT = 1
ARTICLE_OPENING = "Art. $ARTICOLO$ - $TITOLO$."

ATTESTAZIONE_FILE = "Attestazione di conformità.rtf"


def article_rtf(article: texts.Article) -> str:
    """The article's text: the italic opening, then its paragraphs, justified."""
    first, *others = article.paragraphs
    body = [rtf.formatted_paragraph(rtf.italic(ARTICLE_OPENING) + " " + rtf.escape(first))]
    body.extend(rtf.paragraph(text) for text in others)
    return rtf.document(body)


def heading_rtf(model: texts.Model) -> str:
    return rtf.document([rtf.paragraph(model.opening, align="c")])


def model_rows(model: texts.Model) -> list[dict]:
    rows = [
        {
            "IDUNICO": ROOT,
            "PADRE": 0,
            "ORDINE": 0,
            "TIPONODO": HEADING,
            "DESCRIZIONE": model.title,
            "TESTO": heading_rtf(model),
            "DASTAMPARE": True,
        }
    ]
    for order, article in enumerate(model.articles, start=1):
        rows.append(
            {
                "IDUNICO": ROOT + order,
                "PADRE": ROOT,
                "ORDINE": order,
                "TIPONODO": ARTICLE,
                "DESCRIZIONE": article.title,
                "TESTO": article_rtf(article),
                "DASTAMPARE": article.printed,
            }
        )
    return rows


def attestazione_rtf() -> str:
    body = [
        rtf.formatted_paragraph(rtf.bold(texts.ATTESTAZIONE_TITLE), align="c"),
        rtf.paragraph(texts.ATTESTAZIONE_SUBTITLE, align="c"),
        rtf.formatted_paragraph(""),
    ]
    for align, text in texts.ATTESTAZIONE:
        body.append(rtf.paragraph(text, align=align))
    return rtf.document(body, size_points=12)


def generate(root: str) -> list[str]:
    written = [
        datapacket.write(root, schema.MODELLO_PRELIMINARE, model_rows(texts.PRELIMINARE)),
        datapacket.write(root, schema.MODELLO_PROPOSTA, model_rows(texts.PROPOSTA)),
    ]
    # RTF is ASCII once escaped; the file is plain bytes.
    path = os.path.join(root, ATTESTAZIONE_FILE)
    written.append(datapacket.write_bytes(path, attestazione_rtf().encode("ascii")))
    return written
