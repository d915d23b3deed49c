#pragma once
// The lots chart written out as a picture or a PDF file
// (MenuItemESPORTABMPClick): the file is chosen in the temporary folder,
// the whole expanded chart is drawn into one picture, and the user may
// open the file at once.

#include <QImage>
#include <QString>

class OrgChart;
class TPratica;

enum class TFormatoGrafico { Bmp, Jpg, Pdf };

// "Lotti e porzioni (<document name without extension>)", or "Lotti e
// porzioni" for a practice without a document file.
QString NomeGraficoLotti(const QString &cNomeFilePraticaQV);

// Writes the picture to cFile: a BMP as it is; a JPG or a PDF of one page
// of the picture's size through a BMP in a working folder, so that only the
// name chosen is written, in the user's own spelling. True when cFile
// exists afterwards.
bool SalvaGraficoLotti(const QImage &picture, const QString &cFile, TFormatoGrafico formato);

void MenuItemESPORTABMPClick(OrgChart &chart, const TPratica &pratica, TFormatoGrafico formato);
