#pragma once
// PDF files made for the picture tests, written straight with qpdf: each
// page a media box and the images it draws, in the order given.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

struct ImmagineFixture {
    std::string dictionary; // the image's keys in PDF syntax
    std::string data;       // its stream as stored
};

struct PaginaFixture {
    std::vector<ImmagineFixture> immagini;
    std::vector<double> mediaBox{0, 0, 200, 100};
    // When not empty, zlib data of a further content stream drawn after the
    // images.
    std::string contenutoFlate = {};
};

void scriviPdfImmagini(const QString &path, const std::vector<PaginaFixture> &pages);

// An image of the given colour, w x h, as a JPEG-encoded PDF image.
ImmagineFixture immagineJpeg(int w, int h, QColor colour);
// An RGB image of one colour, Flate-encoded.
ImmagineFixture immagineRgb(int w, int h, QColor colour);
// An image whose Flate stream inflates to `inflated` zero bytes, far more
// than its declared size needs.
ImmagineFixture immagineInfinita(int w, int h, size_t inflated);
// zlib data of the bytes.
std::string flate(const std::string &bytes);
// zlib data of `unit` repeated until `inflated` bytes, made without holding
// them: a few hundred kilobytes that unpack to as much as asked.
std::string flateRipetuto(const std::string &unit, size_t inflated);
