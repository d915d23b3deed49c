#!/usr/bin/python3
"""The same survey by subject printed by two writers: reportlab (one text
operation per cell, as the cadastre's own print) and cairo (what browsers,
PDF printers and Ghostscript-based tools make: the cells of a line in one
operation, moved apart by offsets).

    visure_pdf.py FOLDER   writes visura_reportlab.pdf and visura_cairo.pdf
"""
import os
import sys

import cairo
from reportlab.pdfgen import canvas

PAGE = (842, 595)

# (x, text) cells, one line of the print each.
SURVEY = [
    [(40, "Visura per soggetto"), (600, "Data: 12/03/2025 - Ora: 10.15.02")],
    [(40, "Soggetto individuato"), (150, "BIANCHI Lucia nata a PESARO il 03/04/1970"),
     (420, "BNCLCU70D43G479X")],
    [(150, "Immobili siti nel Comune di PESARO (Codice G479)")],
    [(40, "Catasto Fabbricati")],
    [(36, "N."), (118, "Foglio"), (165, "Particella"), (206, "Sub"), (238, "Zona"),
     (306, "Categoria"), (350, "Classe"), (382, "Consistenza"), (505, "Rendita"),
     (562, "Indirizzo")],
    [(36, "1"), (118, "12"), (165, "400"), (206, "3"), (238, "1"), (306, "A/2"), (350, "3"),
     (382, "5,5 vani"), (505, "Euro 1.022,80"), (562, "VIA ROMA n. 10 piano T-1;")],
    [(36, "2"), (118, "13"), (165, "9"), (306, "C/6"), (350, "U"), (382, "18 m2"),
     (505, "Euro 98,50"), (562, "VIA MOLINO n. 2 piano S1;")],
    [(40, "Catasto dei Terreni")],
    [(36, "3"), (65, "7"), (100, "88"), (190, "PRATO"), (240, "2"), (270, "1"),
     (292, "23"), (316, "45"), (388, "Euro 12,30"), (460, "Euro 4,50")],
    [(40, "Intestazione degli immobili indicati al n. 1 e 2")],
    [(36, "1"), (60, "ROSSI Mario nato a URBINO il 01/02/1960"), (420, "RSSMRA60B01L500K"),
     (600, "(1) Proprieta' 1/2")],
]
SIZE = 8


def lines():
    y = 60
    for cells in SURVEY:
        yield y, cells
        y += 14


def by_reportlab(path):
    c = canvas.Canvas(path, pagesize=PAGE)
    c.setFont("Helvetica", SIZE)
    for y, cells in lines():
        for x, text in cells:
            c.drawString(x, PAGE[1] - y, text)
    c.showPage()
    c.save()


def by_cairo(path):
    surface = cairo.PDFSurface(path, *PAGE)
    ctx = cairo.Context(surface)
    ctx.select_font_face("Liberation Sans")
    ctx.set_font_size(SIZE)
    for y, cells in lines():
        for x, text in cells:
            ctx.move_to(x, y)
            ctx.show_text(text)
    surface.finish()


def main(folder):
    by_reportlab(os.path.join(folder, "visura_reportlab.pdf"))
    by_cairo(os.path.join(folder, "visura_cairo.pdf"))


if __name__ == "__main__":
    main(sys.argv[1])
