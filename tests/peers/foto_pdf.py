#!/usr/bin/python3
"""One-page scans whose photo is a JPEG behind a filter chain.

    foto_pdf.py FOLDER   writes foto_reportlab.pdf (reportlab's own
                         [/ASCII85Decode /DCTDecode]) and foto_flate.pdf
                         ([/FlateDecode /DCTDecode], written by hand as
                         some scanners write it); the photo is 64 x 48,
                         red (200, 20, 20)
"""
import io
import os
import sys
import zlib

from PIL import Image
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas


def photo():
    out = io.BytesIO()
    Image.new("RGB", (64, 48), (200, 20, 20)).save(out, "JPEG", quality=95)
    return out.getvalue()


def by_reportlab(path, jpeg):
    c = canvas.Canvas(path, pagesize=(200, 150))
    c.drawImage(ImageReader(io.BytesIO(jpeg)), 20, 20, width=160, height=120)
    c.showPage()
    c.save()


def by_hand(path, jpeg):
    data = zlib.compress(jpeg)
    content = b"q 160 0 0 120 20 20 cm /Im0 Do Q"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 150] "
        b"/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceRGB "
        b"/BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode] /Length %d >>\nstream\n"
        % len(data) + data + b"\nendstream",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def main(folder):
    jpeg = photo()
    by_reportlab(os.path.join(folder, "foto_reportlab.pdf"), jpeg)
    by_hand(os.path.join(folder, "foto_flate.pdf"), jpeg)


if __name__ == "__main__":
    main(sys.argv[1])
