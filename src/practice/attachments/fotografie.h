#pragma once
// The photos of the practice: one JPEG file per photo row ("$DOC$007.JPG"),
// stored from a picture file and resized to the print format, 150 mm wide at
// its own resolution (300 mm for a 72 dpi picture).

#include <QImage>
#include <QString>

class TPratica;

// Resizes the photo file; false when there is no such file. A photo is
// first turned upright by its EXIF orientation, since the new JPEG carries
// none. A picture that cannot be read raises image::EInvalidGraphic.
bool AdattaFotografia(const QString &cFile);

// Resizes the photo of every row not printed full page, with the progress
// shown, then "Operazione completata", also after an error.
void AdattaFotografie(TPratica &pratica);
// The operations item: asks first, No as the default.
void MenuItemADATTAMENTOFOTOClick(TPratica &pratica);

// Makes the picture the photo of the current photo row: copied as "$DOC$" +
// the row's number + its own extension (never over an existing file), made
// JPEG when it is not, and resized when `lAdatta` and the row is not printed
// full page. True when the row has its JPEG photo afterwards.
bool CopiaFotografia(TPratica &pratica, const QString &cSorgente, bool lAdatta);
// The row's DATA becomes the photo's date and, with `lNote`, NOTE the file
// name without its extension; posted.
void DatiFotografia(TPratica &pratica, const QString &cSorgente, bool lNote);

// Append with the photo focused: asks for a picture, stores it, asks whether
// to resize it.
void InserisciFotografia(TPratica &pratica);

// The cover picture of the print options (OPZIONISTAMPA.IMMAGINEFSPZ): its
// bitmap, or its JPEG; null when there is none or it cannot be read.
QImage ImmagineFrontespizio(TPratica &pratica);
// "Visualizza immagine": the cover picture in the picture viewer; nothing
// without one.
void VisualizzaImmagine1Click(TPratica &pratica);
