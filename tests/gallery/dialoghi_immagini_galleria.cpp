// The dialogs that take a practice picture from a PDF file and from a DXF
// drawing, each on a file made here.
#include "fotografia.h"

#include "imports/pictures/disegno_cad_form.h"
#include "imports/pictures/immagini_pdf_form.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace
{

// Two pages: a photo-like picture with a caption, then text only.
QString pdfConFoto(const QString &path)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the coordinates below are points on an
    // A4 page. The 320 by 200 picture is drawn at one pixel per point.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QImage photo(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(80 + x / 3, 120 + y / 3, 200 - x / 4));
    painter.drawText(QPointF(60, 60), QStringLiteral("Documentazione fotografica - Foto 1"));
    painter.drawImage(QRectF(60, 80, 320, 200), photo);
    writer.newPage();
    painter.drawText(QPointF(60, 60), QStringLiteral("Pagina di solo testo"));
    // Ends the document, so the file is complete when the caller opens it.
    painter.end();
    return path;
}

// A DXF text is a series of pairs, a group code on one line and its value on the next. Here 62 is
// the colour, 10 and 20 the first point, 11 and 21 the second, 40 a radius or a text height.
QByteArray pianta()
{
    QByteArray dxf = "  0\nSECTION\n  2\nENTITIES\n";
    const auto line = [&](double x1, double y1, double x2, double y2, int colour) {
        dxf += "  0\nLINE\n  8\n0\n 62\n" + QByteArray::number(colour) + "\n 10\n" +
               QByteArray::number(x1) + "\n 20\n" + QByteArray::number(y1) + "\n 11\n" +
               QByteArray::number(x2) + "\n 21\n" + QByteArray::number(y2) + "\n";
    };
    // A 12 by 8 outline, a wall at x = 5 with an opening between y = 5 and 6.5, and a wall at y =
    // 4 to its right. The lower right room is 7 by 4, the 28 written in the text below.
    const double walls[][4] = {{0, 0, 12, 0}, {12, 0, 12, 8}, {12, 8, 0, 8}, {0, 8, 0, 0},
                               {5, 0, 5, 5},  {5, 6.5, 5, 8}, {5, 4, 12, 4}};
    for (const auto &w : walls)
        line(w[0], w[1], w[2], w[3], 7);
    dxf += "  0\nCIRCLE\n  8\n0\n 62\n1\n 10\n2.5\n 20\n4\n 40\n1\n";
    dxf += "  0\nTEXT\n  8\n0\n 62\n5\n 10\n6\n 20\n1.5\n 40\n0.6\n  1\nSoggiorno 28 m%%d\n";
    dxf += "  0\nENDSEC\n  0\nEOF\n";
    return dxf;
}

TEST(DialoghiImmagini, EstrazioneImmaginiPdf)
{
    QTemporaryDir dir;
    const QString file = pdfConFoto(dir.filePath(QStringLiteral("documento.pdf")));
    fotografaModale("estrazione_immagini_pdf_pagine");
    EseguiExtractImagesFromPDF(nullptr, file);
    // The second picture needs the other tab, so the function given here turns to it in the open
    // dialog.
    fotografaModale("estrazione_immagini_pdf_immagini", [](QWidget &w) {
        qobject_cast<TExtractImagesFromPDFForm *>(&w)->tabs->setCurrentIndex(1);
    });
    EseguiExtractImagesFromPDF(nullptr, file);

    // The picture chosen is left beside a copy of the file, to be looked at.
    const QString copia = QDir(cartellaGalleria()).filePath(QStringLiteral("documento.pdf"));
    // QFile::copy doesn't overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copia);
    QFile::copy(file, copia);
    // Set before the dialog opens: the timer fires in the dialog's own event loop, where the form
    // is the active modal widget. It chooses from the pictures' tab, and the routine must then
    // return true.
    QTimer::singleShot(400, [] {
        auto *form = qobject_cast<TExtractImagesFromPDFForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->tabs->setCurrentIndex(1);
        form->btnSeleziona->click();
    });
    EXPECT_TRUE(EseguiExtractImagesFromPDF(nullptr, copia));
}

TEST(DialoghiImmagini, ImportazioneDisegno)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pianta.dxf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pianta());
    // Closing writes out what is still buffered, before the dialog reads the file by its path.
    f.close();
    fotografaModale("importazione_disegno");
    EseguiImportCAD(nullptr, file);

    const QString copia = QDir(cartellaGalleria()).filePath(QStringLiteral("pianta.dxf"));
    QFile::remove(copia);
    QFile::copy(file, copia);
    QTimer::singleShot(400, [] {
        auto *form = qobject_cast<TImportCADForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Zooms in once before saving, so the picture is taken from a changed view.
        form->btnZOOMIN->click();
        form->btnSAVE->click();
    });
    EXPECT_TRUE(EseguiImportCAD(nullptr, copia));
}

} // namespace
