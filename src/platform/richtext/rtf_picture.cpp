#include "platform/richtext/rtf_picture.h"

#include "platform/richtext/metafile_picture.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace richtext
{

namespace
{

constexpr double MaxDrawnSide = 2400;

bool isMetafile(const QByteArray &kind)
{
    return kind == "wmetafile" || kind == "emfblip";
}

// The pixel size a bitmap's header gives, without decoding it.
QSize bitmapSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    return reader.size();
}

// The pictures of one document waiting to be drawn; it lives as long as the
// document, whose resource provider asks it.
class PictureStore : public QObject
{
public:
    explicit PictureStore(QTextDocument *document) : QObject(document) {}

    void add(const QUrl &name, const RtfPicture &picture, QSizeF twips)
    {
        m_pictures.insert(name, Entry{picture, twips});
    }

    void clear() { m_pictures.clear(); }

    QVariant draw(const QUrl &name) const
    {
        const auto it = m_pictures.constFind(name);
        if (it == m_pictures.constEnd())
            return {};
        const QImage image = decodePicture(it->picture, it->twips);
        return image.isNull() ? placeholderPicture(it->twips) : image;
    }

private:
    struct Entry {
        RtfPicture picture;
        QSizeF twips;
    };
    QHash<QUrl, Entry> m_pictures;
};

PictureStore *existingStore(QTextDocument *document)
{
    for (QObject *child : document->children()) {
        if (auto *store = dynamic_cast<PictureStore *>(child))
            return store;
    }
    return nullptr;
}

PictureStore *pictureStore(QTextDocument *document)
{
    if (PictureStore *store = existingStore(document))
        return store;
    auto *store = new PictureStore(document);
    document->setResourceProvider([store = QPointer<PictureStore>(store)](const QUrl &name) {
        return store ? store->draw(name) : QVariant();
    });
    return store;
}

QAtomicInt pictureCounter;

} // namespace

QImage decodePicture(const RtfPicture &picture, QSizeF twips)
{
    if (isMetafile(picture.kind)) {
        // Drawn at twice the screen's resolution so that it prints well, up
        // to a size that any page needs.
        const double scale =
            std::min(1.0 / 7.5, MaxDrawnSide / std::max(twips.width(), twips.height()));
        return drawMetafilePicture(picture.kind, picture.data,
                                   QSize(std::max(1, int(twips.width() * scale)),
                                         std::max(1, int(twips.height() * scale))));
    }
    // PNG, JPEG, and other bitmap kinds that QImage may still recognise
    // (a device-independent bitmap without its file header it does not).
    return QImage::fromData(picture.data);
}

QSizeF pictureSizeTwips(const RtfPicture &picture)
{
    double w = picture.goalw;
    double h = picture.goalh;
    if (w <= 0 || h <= 0) {
        const QSize pixels = isMetafile(picture.kind) ? QSize() : bitmapSize(picture.data);
        if (isMetafile(picture.kind)) {
            w = picture.picw * 1440.0 / 2540.0;
            h = picture.pich * 1440.0 / 2540.0;
        } else if (pixels.isValid()) {
            w = pixels.width() * 15.0;
            h = pixels.height() * 15.0;
        } else {
            w = picture.picw * 15.0;
            h = picture.pich * 15.0;
        }
    }
    w = w * std::clamp(picture.scalex, 1, 10000) / 100.0;
    h = h * std::clamp(picture.scaley, 1, 10000) / 100.0;
    // A picture with no usable size still takes a visible square.
    if (w <= 0 || h <= 0)
        return QSizeF(1440, 1440);
    return QSizeF(std::min(w, 1440.0 * 30), std::min(h, 1440.0 * 30));
}

QImage placeholderPicture(QSizeF twips)
{
    // The frame is drawn small and scaled to the picture's size on the page.
    const double scale = std::min(1.0, 400.0 / std::max(twips.width() / 15, twips.height() / 15));
    const QSize pixels(std::max(2, int(twips.width() / 15 * scale)),
                       std::max(2, int(twips.height() / 15 * scale)));
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawRect(QRect(QPoint(0, 0), pixels - QSize(1, 1)));
    return image;
}

QString addPictureResource(QTextDocument *document, const RtfPicture &picture, QSizeF twips)
{
    const QString name =
        QStringLiteral("rtfpicture:%1").arg(pictureCounter.fetchAndAddRelaxed(1) + 1);
    pictureStore(document)->add(QUrl(name), picture, twips);
    return name;
}

void clearPictureResources(QTextDocument *document)
{
    if (PictureStore *store = existingStore(document))
        store->clear();
}

} // namespace richtext
