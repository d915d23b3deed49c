/*
 * Stores, resizes and shows the pictures of a practice. CopiaFotografia copies a new picture into
 * the working folder under the row's number and has it made a JPEG; AdattaFotografia then replaces
 * that JPEG, if wanted, by one resampled to the print width. Both go through AllegaImmagine and
 * remove the intermediate file whether it succeeds or throws. CopiaFotografia and DatiFotografia
 * work on the current photo row, so the caller has to be on the right one; AdattaFotografie walks
 * the whole table and returns to its starting row if that bookmark is still valid.
 */
#include "practice/attachments/fotografie.h"

#include "common/clessidra.h"
#include "common/immagini.h"
#include "common/messaggi.h"
#include "platform/image/resample.h"
#include "platform/system/file_helpers.h"
#include "platform/ui/dialog_service.h"
#include "practice/attachments/allegati.h"
#include "practice/attachments/visualizzatore_immagini.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace
{

constexpr double kPixelsPerMetrePerDpi = 39.370079;
constexpr int kDpiPredefiniti = 96;

// The resolution in dpi stated by the data, or 96 when there is none. A BMP is known by its first
// two bytes, not by its extension, and stores pixels per metre: 2835 / 39.370079 rounds to 72. The
// rounding matters because AdattaFotografia compares the result with exactly 72.
int risoluzione(const QByteArray &dati)
{
    if (dati.startsWith("BM")) {
        const int32_t ppm = image::bmpPixelsPerMetre(dati);
        return ppm > 0 ? int(std::lround(ppm / kPixelsPerMetrePerDpi)) : kDpiPredefiniti;
    }
    const int dpi = image::jpegDotsPerInch(dati);
    return dpi > 0 ? dpi : kDpiPredefiniti;
}

// Decodes the picture from the bytes in memory and applies its EXIF orientation, so width and
// height are those of the upright picture: a 4000 x 3000 photo tagged with a quarter turn comes
// out 3000 x 4000.
QImage immagineDritta(const QString &cFile, const QByteArray &dati)
{
    QBuffer buffer;
    buffer.setData(dati);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw image::EInvalidGraphic(
            QStringLiteral("Il file \"%1\" non contiene un'immagine valida")
                .arg(QDir::toNativeSeparators(cFile)));
    return picture;
}

// The last call of the progress hides the bar.
void avanzamento(TPratica &pratica, int nPosizione, int nMassimo)
{
    if (pratica.Vista.Avanzamento)
        pratica.Vista.Avanzamento(nPosizione, nMassimo);
}

} // namespace

bool AdattaFotografia(const QString &cFile)
{
    QFile file(cFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dati = file.readAll();
    file.close();
    const QImage picture = immagineDritta(cFile, dati);
    const int dpi = risoluzione(dati);
    // 3000 pixels at 300 dpi are 254 mm, so the divisor is 254 / 150 = 1.693 and the new width
    // 1771 pixels; at 72 dpi they are 1058.3 mm, the divisor is 3.528 and the width 850. A divisor
    // below 1 enlarges a small picture. Both sides share the divisor, which keeps the proportions.
    const double larghezzaMM = picture.width() / double(dpi) * 25.4;
    const double divisore = larghezzaMM / (dpi == 72 ? 300.0 : 150.0);
    image::TBitmap bitmap;
    bitmap.picture = image::resampleCubic(picture, std::max(1, int(picture.width() / divisore)),
                                          std::max(1, int(picture.height() / divisore)));
    bitmap.pixelsPerMetre = int32_t(std::lround(dpi * kPixelsPerMetrePerDpi));
    // Swaps the last three characters, so the name has to end in a three-letter extension:
    // "$DOC$007.JPG" gives "$DOC$007.BMP".
    const QString bmp = cFile.left(cFile.size() - 3) + QStringLiteral("BMP");
    QFile out(bmp);
    const QByteArray bmpData = bitmap.SaveToBmp();
    if (!out.open(QIODevice::WriteOnly) || out.write(bmpData) != bmpData.size())
        throw image::EInvalidGraphic(QStringLiteral("Impossibile scrivere il file \"%1\"")
                                         .arg(QDir::toNativeSeparators(bmp)));
    out.close();
    const QString jpeg = cFile.left(cFile.size() - 3) + QStringLiteral("JPG");
    // The BMP is just the input of AllegaImmagine and must not stay in the folder, so it is also
    // removed before an exception goes on.
    try {
        AllegaImmagine(bmp, nullptr);
    } catch (...) {
        QFile::remove(bmp);
        throw;
    }
    QFile::remove(bmp);
    // A photo written ".jpg" now has its ".JPG" beside it: one of them goes.
    if (jpeg != cFile)
        QFile::remove(cFile);
    return true;
}

void AdattaFotografie(TPratica &pratica)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    if (!foto.Active())
        return;
    QString errore;
    {
        const TBookmark posto = foto.GetBookmark();
        // These two objects last until the inner block closes, ahead of the messages below.
        const ControlliDisabilitati controlli(foto);
        const Clessidra clessidra;
        const int nFoto = foto.RecordCount();
        avanzamento(pratica, 0, nFoto);
        try {
            int n = 0;
            for (foto.First(); !foto.Eof(); foto.Next()) {
                avanzamento(pratica, ++n, nFoto);
                if (foto.FieldByName(QStringLiteral("PAGINAINTERA"))->AsBoolean())
                    continue;
                const QString file =
                    FileFotografia(pratica.cArchivioPath,
                                   foto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
                if (!file.isEmpty())
                    AdattaFotografia(file);
            }
        } catch (const image::EInvalidGraphic &e) {
            // The first picture that raises this error ends the loop. Photos done before it stay
            // resized, and the error is shown once the table is back on its row.
            errore = e.message();
        }
        if (foto.BookmarkValid(posto))
            foto.GotoBookmark(posto);
        avanzamento(pratica, -1, nFoto);
    }
    Messaggio(QStringLiteral("Operazione completata"));
    if (!errore.isEmpty())
        MessaggioErrore(errore);
    if (pratica.Vista.CaricaFotografia)
        pratica.Vista.CaricaFotografia();
}

void MenuItemADATTAMENTOFOTOClick(TPratica &pratica)
{
    if (DomandaSiNo(QStringLiteral("La funzione adatterà la dimensione di tutte le fotografie "
                                   "presenti nella pratica. Proseguire?"),
                    platform::Button::No))
        AdattaFotografie(pratica);
}

bool CopiaFotografia(TPratica &pratica, const QString &cSorgente, bool lAdatta)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    if (!foto.Active() || foto.IsEmpty())
        return false;
    const int id = foto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    const QFileInfo sorgente(cSorgente);
    const QString ext = sorgente.suffix().isEmpty() ? QString() : u'.' + sorgente.suffix();
    const QString copia = CopiaNelFascicolo(cSorgente, pratica.cArchivioPath,
                                            QStringLiteral("$DOC$") + NumeroAllegato(id) + ext);
    // A ".JPG" in any letter case is already the photo. Other extensions, ".jpeg" included, are
    // converted and the first copy goes: "casa.png" on row 7 is stored as "$DOC$007.png" until its
    // JPEG is made.
    if (!copia.isEmpty() && ext.toUpper() != QLatin1String(".JPG")) {
        try {
            AllegaImmagine(copia, nullptr);
        } catch (...) {
            QFile::remove(copia);
            throw;
        }
        QFile::remove(copia);
    }
    // Looked up by row number, since after a conversion the JPEG no longer has the name of the
    // copy.
    const QString jpeg = FileFotografia(pratica.cArchivioPath, id);
    if (!jpeg.isEmpty() && lAdatta &&
        !foto.FieldByName(QStringLiteral("PAGINAINTERA"))->AsBoolean())
        AdattaFotografia(jpeg);
    return !jpeg.isEmpty();
}

// Needs a current row to edit. The date is taken from the source file, not from the stored copy,
// so the order with CopiaFotografia is free: InserisciFotografia calls this after it,
// AllegaFotoTrascinata before.
void DatiFotografia(TPratica &pratica, const QString &cSorgente, bool lNote)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    foto.Edit();
    foto.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(DataFotografia(cSorgente));
    if (lNote)
        foto.FieldByName(QStringLiteral("NOTE"))
            ->SetAsString(QFileInfo(cSorgente).completeBaseName());
    foto.Post();
}

void InserisciFotografia(TPratica &pratica)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    if (!foto.Active() || foto.IsEmpty())
        return;
    platform::FileRequest request;
    request.filters = {QStringLiteral("Immagini (*.JPG *.JPEG *.BMP *.PNG)")};
    const QString file = platform::dialogs().openFile(request);
    if (file.isEmpty())
        return;
    // The flag is tested first, so the question is not asked for a full-page row, which
    // CopiaFotografia would not resize anyway.
    const bool lAdatta =
        !foto.FieldByName(QStringLiteral("PAGINAINTERA"))->AsBoolean() &&
        DomandaSiNo(QStringLiteral(
                        "Adattare automaticamente la dimensione della foto al formato di stampa?"),
                    platform::Button::Yes);
    CopiaFotografia(pratica, file, lAdatta);
    DatiFotografia(pratica, file, false);
    if (pratica.Vista.CaricaFotografia)
        pratica.Vista.CaricaFotografia();
}

QImage ImmagineFrontespizio(TPratica &pratica)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    if (!opzioni.Active() || opzioni.IsEmpty())
        return {};
    TField *campo = opzioni.FieldByName(QStringLiteral("IMMAGINEFSPZ"));
    if (campo->IsNull())
        return {};
    image::TBitmap bitmap;
    // An unreadable picture counts as none: VisualizzaImmagine1Click tests for a null image and
    // then shows nothing.
    try {
        CampoInBitmap(campo, bitmap);
    } catch (const image::EInvalidGraphic &) {
        return {};
    }
    return bitmap.picture;
}

void VisualizzaImmagine1Click(TPratica &pratica)
{
    const QImage immagine = ImmagineFrontespizio(pratica);
    if (!immagine.isNull())
        EseguiViewImg(immagine);
}
