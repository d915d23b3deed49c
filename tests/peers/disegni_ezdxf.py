#!/usr/bin/python3
"""Drawings written by ezdxf, as architects' programs of 2000 and later
write them: the header's negative variables, the objects section's visual
styles, a solid hatch with a polyline boundary and one with edges.

    disegni_ezdxf.py FOLDER   writes pianta_r2000.dxf, pianta_r2018.dxf and
                              pianta_troncata.dxf (cut in its entities)
"""
import os
import sys

import ezdxf


def pianta(version):
    doc = ezdxf.new(version)
    doc.layers.add("MURI", color=1)
    doc.layers.add("ARREDI", color=3)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 5), (0, 5)], close=True,
                       dxfattribs={"layer": "MURI"})
    msp.add_line((5, 0), (5, 5), dxfattribs={"layer": "MURI"})
    msp.add_circle((2.5, 2.5), 1, dxfattribs={"layer": "ARREDI"})
    # A solid hatch of 2 x 2 by a polyline boundary, one of 1 x 1 by edges.
    pavimento = msp.add_hatch(color=2, dxfattribs={"layer": "ARREDI"})
    pavimento.paths.add_polyline_path([(6, 1), (8, 1), (8, 3), (6, 3)], is_closed=True)
    tappeto = msp.add_hatch(color=5, dxfattribs={"layer": "ARREDI"})
    bordo = tappeto.paths.add_edge_path()
    for a, b in [((8.5, 3.5), (9.5, 3.5)), ((9.5, 3.5), (9.5, 4.5)),
                 ((9.5, 4.5), (8.5, 4.5)), ((8.5, 4.5), (8.5, 3.5))]:
        bordo.add_line(a, b)
    msp.add_text("Cucina", dxfattribs={"layer": "ARREDI", "height": 0.5}).set_placement((1, 4))
    return doc


def main(folder):
    pianta("R2000").saveas(os.path.join(folder, "pianta_r2000.dxf"))
    intera = os.path.join(folder, "pianta_r2018.dxf")
    pianta("R2018").saveas(intera)
    with open(intera, "rb") as f:
        data = f.read()
    # Cut at the first hatch, as a download that stopped there.
    cut = data.index(b"\nHATCH\n")
    with open(os.path.join(folder, "pianta_troncata.dxf"), "wb") as f:
        f.write(data[:cut])


if __name__ == "__main__":
    main(sys.argv[1])
