/*
 * Brings pictures into database fields or files as JPEG, reads them back as bitmaps, and works out
 * their resolution, printed size and date. AllegaImmagine chooses the route by file extension;
 * without a field the result goes to a ".JPG" beside the source. PDF and DXF files go to services
 * registered beforehand through RegistraServiziImmagini. New files are written under a temporary
 * name and moved into place when complete.
 */
#include "common/immagini.h"

#include "base/little_endian.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/image/exif_dates.h"
#include "platform/system/atomic_file.h"
#include "platform/system/clock.h"
#include "platform/system/file_helpers.h"
#include "platform/ui/dialog_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace
{

constexpr double kPixelsPerMetrePerDpi = 39.370079;

QString withoutExtension(const QString &path)
{
    // Cuts the last suffix and its point: "foto.casa.bmp" gives "foto.casa".
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    return suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
}

[[noreturn]] void invalidPicture(const QString &path)
{
    throw image::EInvalidGraphic(QStringLiteral("Il file \"%1\" non contiene un'immagine valida")
                                     .arg(QDir::toNativeSeparators(path)));
}

image::TBitmap loadPicture(const QString &path)
{
    image::TBitmap bitmap;
    if (!bitmap.LoadFromFile(path))
        invalidPicture(path);
    return bitmap;
}

void storeInField(TField *field, const QByteArray &jpeg)
{
    // Edit and Post are done here, so callers store a picture without touching the dataset's
    // state.
    field->DataSet()->Edit();
    field->SetAsBytes(jpeg);
    field->DataSet()->Post();
}

int resolution(const image::TBitmap &bitmap, int fallback)
{
    const int32_t ppm = image::bmpPixelsPerMetre(bitmap.SaveToBmp());
    // Zero means the bitmap records no resolution. Otherwise pixels per metre become dots per
    // inch: 2835 / 39.370079 is 72.009, rounded to 72.
    if (ppm == 0)
        return fallback;
    return int(std::lround(ppm / kPixelsPerMetrePerDpi));
}

double millimetres(int pixels, int dpi)
{
    // 720 pixels at 72 dpi are 10 inches, so 254 mm. A resolution of zero or less gives 0 instead
    // of a division by it.
    return dpi > 0 ? pixels / double(dpi) * 25.4 : 0;
}

// A picture field of a table written by the Windows platform may hold its
// 8-byte graphic header (count 1, kind 0x0100, size of the rest) in front
// of the picture, as the platform's own picture fields read and skip it.
QByteArray datiImmagine(const TField &field)
{
    const QByteArray data = field.AsBytes();
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    // The size is tested first so that the reads stay within the data. The length must match
    // exactly: in a field of 108 bytes the header has to say 100.
    const bool header = data.size() >= 8 && base::getU16(p) == 1 && base::getU16(p + 2) == 0x0100 &&
                        base::getU32(p + 4) == uint32_t(data.size() - 8);
    return header ? data.mid(8) : data;
}

ServiziImmagini &servizi()
{
    // Created at the first call, so registration does not depend on the order in which globals are
    // initialised.
    static ServiziImmagini registered;
    return registered;
}

} // namespace

void storeAsJpeg(const QString &path, const QImage &picture, TField *field)
{
    const QByteArray jpeg = image::toJpeg(picture);
    if (field) {
        storeInField(field, jpeg);
        return;
    }
    // Written beside its place and moved there once complete, so that a
    // failed write leaves an earlier ".JPG" as it was.
    const QString target = withoutExtension(path) + QStringLiteral(".JPG");
    const QString part = platform::partFileFor(target);
    QFile out(part);
    // The write is buffered, so an error such as a full disk may show only at the flush; all three
    // results count.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         out.write(jpeg) == jpeg.size() && out.flush();
    // Closed before the file is removed or moved, which Windows refuses for a file still open this
    // way.
    out.close();
    if (!written)
        QFile::remove(part);
    if (!written || !platform::commitPart(part, target))
        throw image::EInvalidGraphic(QStringLiteral("Impossibile scrivere il file \"%1\"")
                                         .arg(QDir::toNativeSeparators(target)));
}

void RegistraServiziImmagini(ServiziImmagini nuovi)
{
    // Replaces the whole set: a service left empty in the new one is no longer available, even if
    // registered earlier.
    servizi() = std::move(nuovi);
}

// Returns false when no file is chosen, the extension is not handled, or the needed service is not
// registered or reports failure. A BMP, PNG or JPEG that cannot be read throws EInvalidGraphic
// instead. BMP and PNG sources are left in place.
bool AllegaImmagine(QString cFile, TField *field)
{
    if (cFile.isEmpty()) {
        platform::FileRequest request;
        request.filters = {QStringLiteral("Tutti i file (*.BMP *.JPG *.JPEG *.DXF)"),
                           QStringLiteral("Formato Bitmap (*.BMP)"),
                           QStringLiteral("Formato JPEG (*.JPG *.JPEG)"),
                           QStringLiteral("Formato DXF (*.DXF)")};
        cFile = platform::dialogs().openFile(request);
        if (cFile.isEmpty() || !QFileInfo::exists(cFile))
            return false;
    }
    const QString ext = QStringLiteral(".") + QFileInfo(cFile).suffix().toUpper();
    if (ext == QLatin1String(".PDF"))
        return servizi().EseguiExtractImagesFromPDF &&
               servizi().EseguiExtractImagesFromPDF(field, cFile);
    if (ext == QLatin1String(".DXF"))
        return servizi().EseguiImportCAD && servizi().EseguiImportCAD(field, cFile);
    if (ext == QLatin1String(".BMP")) {
        storeAsJpeg(cFile, loadPicture(cFile).picture, field);
        return true;
    }
    if (ext == QLatin1String(".PNG")) {
        const QImage png = loadPicture(cFile).picture;
        // JPEG has no transparency, so the picture is painted on white, which then shows through
        // its transparent parts.
        QImage canvas(png.size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        // The temporary painter ends with this statement, so the canvas is finished before it is
        // encoded.
        QPainter(&canvas).drawImage(0, 0, png);
        storeAsJpeg(cFile, canvas, field);
        return true;
    }
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")) {
        if (field) {
            QFile in(cFile);
            QImage probe;
            if (!in.open(QIODevice::ReadOnly))
                invalidPicture(cFile);
            const QByteArray jpeg = in.readAll();
            // Decoded only as a check: the field gets the file's own bytes, with no loss from a
            // second compression.
            if (!probe.loadFromData(jpeg, "JPEG"))
                invalidPicture(cFile);
            storeInField(field, jpeg);
        } else if (ext == QLatin1String(".JPEG")) {
            platform::renameNoReplace(cFile, withoutExtension(cFile) + QStringLiteral(".JPG"));
        }
        return true;
    }
    return false;
}

// Replaces the picture file by a one-page PDF. The source is removed only after the PDF is in
// place, so a failure leaves it there.
bool ImmagineInPDF(const QString &cFile)
{
    QImage picture;
    if (!picture.load(cFile) || picture.isNull())
        return false;
    const QString target = withoutExtension(cFile) + QStringLiteral(".PDF");
    const QString part = platform::partFileFor(target);
    {
        // The inner block destroys the painter and the writer, which closes the file before it is
        // moved.
        QPdfWriter writer(part);
        // At 72 dpi a pixel is one point: a picture of 800 by 600 pixels fills a page of 800 by
        // 600 points.
        writer.setResolution(72);
        writer.setPageLayout(
            // Exactly the picture's size: a size near a paper format must not
            // be taken as that format.
            QPageLayout(QPageSize(QSizeF(picture.width(), picture.height()), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.drawImage(QRectF(0, 0, picture.width(), picture.height()), picture);
        if (!painter.end()) {
            QFile::remove(part);
            return false;
        }
    }
    if (!platform::commitPart(part, target))
        return false;
    QFile::remove(cFile);
    return true;
}

// Only shrinks, and a limit of zero or less does not apply. 4000 by 3000 within 800 by 500 first
// becomes 800 by 600, then about 667 by 500; the second step reduces the width further, so the
// first limit still holds.
void AdattaProporzioni(double &nWidth, double &nHeight, double nMaxWidth, double nMaxHeight)
{
    if (nHeight == 0)
        return;
    const double r = nWidth / nHeight;
    if (nMaxWidth > 0 && nMaxWidth < nWidth) {
        nWidth = nMaxWidth;
        nHeight = nMaxWidth / r;
    }
    if (nMaxHeight > 0 && nMaxHeight < nHeight) {
        nHeight = nMaxHeight;
        nWidth = nMaxHeight * r;
    }
}

int RisoluzioneBitmap(const image::TBitmap &bitmap)
{
    return resolution(bitmap, 72);
}

// Differs from RisoluzioneBitmap only in the value used when no resolution is recorded, 96 instead
// of 72.
int RisoluzioneBitmap32(const image::TBitmap &bitmap)
{
    return resolution(bitmap, 96);
}

double LarghezzaBitmapMM(const image::TBitmap &bitmap)
{
    return millimetres(bitmap.Width(), RisoluzioneBitmap(bitmap));
}

double AltezzaBitmapMM(const image::TBitmap &bitmap)
{
    return millimetres(bitmap.Height(), RisoluzioneBitmap(bitmap));
}

double LarghezzaBitmap32MM(const image::TBitmap &bitmap)
{
    return millimetres(bitmap.Width(), RisoluzioneBitmap32(bitmap));
}

bool ImmagineValida(TField *field)
{
    try {
        // Tests for BMP data only, so CampoInBitmap tries JPEG when this fails. An exception while
        // reading the field counts as no valid picture.
        return field && !field->IsNull() && image::isBmpData(datiImmagine(*field));
    } catch (...) {
        return false;
    }
}

void CampoInBitmap(TField *field, image::TBitmap &bitmap)
{
    if (ImmagineValida(field)) {
        bitmap.LoadFromData(datiImmagine(*field));
        return;
    }
    QImage jpeg;
    if (!field || !jpeg.loadFromData(datiImmagine(*field), "JPEG"))
        throw image::EInvalidGraphic(QStringLiteral("Il campo non contiene un'immagine valida"));
    bitmap.picture = jpeg.convertToFormat(QImage::Format_RGB32);
    // Clears any resolution the caller's bitmap had before; none is taken from the JPEG.
    bitmap.pixelsPerMetre = 0;
}

QDateTime DataFotografia(const QString &cFile)
{
    const QDateTime today(platform::Clock::today(), QTime(0, 0));
    if (!QFileInfo::exists(cFile))
        return today;
    const image::ExifDates dates = image::readExifDates(cFile);
    const QDateTime since(QDate(2000, 1, 1), QTime(0, 0));
    // Dates up to the start of 2000 are not accepted as evidence of a real date; if neither
    // passes, today at midnight is returned.
    const auto usable = [&](const QDateTime &d) { return d.isValid() && d > since; };
    if (!usable(dates.dateTime) && !usable(dates.dateTimeOriginal))
        return today;
    return dates.dateTimeOriginal.isValid() ? dates.dateTimeOriginal : dates.dateTime;
}
