#pragma once
// The practice's pictures: photos and scans turned into JPEG data (inside an
// image field or as a ".JPG" file), pictures turned into one-page PDFs,
// sizes fitted into boxes, printed sizes of bitmaps and photo dates.

#include "platform/image/bitmap.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TField;

// The dialogs that take a picture from a PDF file or a DXF drawing belong to
// the imports library, above this one: it sets them here at start-up. Each
// gets the field (or none) and the file, and tells whether it stored one.
struct ServiziImmagini {
    std::function<bool(TField *field, const QString &cFile)> EseguiExtractImagesFromPDF;
    std::function<bool(TField *field, const QString &cFile)> EseguiImportCAD;
};
void RegistraServiziImmagini(ServiziImmagini servizi);

// Stores the picture file in the field (JPEG), or without a field converts
// it to a ".JPG" file beside it. An empty path asks for the file first.
// PDF files and DXF drawings go to their dialogs. False when nothing was
// stored (cancelled, unknown kind, no dialog set);
// a damaged picture raises image::EInvalidGraphic.
bool AllegaImmagine(QString cFile, TField *field);

// Stores the picture as JPEG (the encoder's default quality): in the field
// (edit, assign, post), or without one as the source's path without its
// extension + ".JPG", replacing an earlier one only once the new one is
// complete. A file that cannot be written raises image::EInvalidGraphic.
void storeAsJpeg(const QString &source, const QImage &picture, TField *field);

// Writes the picture as a one-page PDF beside it (extension ".PDF", one
// pixel per point) and deletes the picture. False, and nothing changed,
// when the file is not a picture.
bool ImmagineInPDF(const QString &cFile);

// Shrinks the pair to the maxima keeping its proportions; a maximum of 0
// or less imposes nothing, and the pair is never enlarged.
void AdattaProporzioni(double &nWidth, double &nHeight, double nMaxWidth, double nMaxHeight);

// Dots per inch of a bitmap, from the resolution its BMP header holds; 72
// without one (96 for the 32-bit bitmaps of the resampling routines).
int RisoluzioneBitmap(const image::TBitmap &bitmap);
int RisoluzioneBitmap32(const image::TBitmap &bitmap);
// Printed sizes in millimetres; 0 when the resolution is not positive.
double LarghezzaBitmapMM(const image::TBitmap &bitmap);
double AltezzaBitmapMM(const image::TBitmap &bitmap);
double LarghezzaBitmap32MM(const image::TBitmap &bitmap);

// True when the field holds a bitmap that can be read as one.
bool ImmagineValida(TField *field);
// The field's picture: its bitmap, or else its JPEG drawn on a bitmap of
// the same size. A field that holds neither raises image::EInvalidGraphic.
void CampoInBitmap(TField *field, image::TBitmap &bitmap);

// When the photo was taken, from its EXIF data; today's date for a file
// without a date after 1 January 2000.
QDateTime DataFotografia(const QString &cFile);
