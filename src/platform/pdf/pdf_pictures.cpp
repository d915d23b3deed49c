#include "platform/pdf/pdf_pictures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <poppler/qt6/poppler-qt6.h>

#include <QFileInfo>

#include <set>

namespace pdf
{

namespace
{

struct FoundImage {
    PdfImageInfo info;
    QPDFObjectHandle stream;
};

std::vector<FoundImage> findImages(const PdfDocument &doc)
{
    std::vector<FoundImage> found;
    int pageNo = 0;
    for (auto &page : QPDFPageDocumentHelper(doc.qpdf()).getAllPages()) {
        ++pageNo;
        std::set<QPDFObjGen> seen;
        page.forEachImage(true, [&](QPDFObjectHandle &obj, QPDFObjectHandle &,
                                    const std::string &key) {
            if (obj.isIndirect() && !seen.insert(obj.getObjGen()).second)
                return;
            auto dict = obj.getDict();
            PdfImageInfo info;
            info.page = pageNo;
            info.name = QString::fromStdString(key.substr(key.empty() ? 0 : 1));
            info.width =
                dict.getKey("/Width").isInteger() ? dict.getKey("/Width").getIntValueAsInt() : 0;
            info.height =
                dict.getKey("/Height").isInteger() ? dict.getKey("/Height").getIntValueAsInt() : 0;
            found.push_back({info, obj});
        });
    }
    return found;
}

bool onlyFilter(QPDFObjectHandle dict, const char *name)
{
    auto filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    return filter.isNameAndEquals(name);
}

// Samples of 8 bits (or 1-bit grey) in grey, RGB, CMYK or an indexed
// palette over one of them.
QImage decodeSamples(QPDFObjectHandle stream)
{
    auto dict = stream.getDict();
    const int w = dict.getKey("/Width").getIntValueAsInt();
    const int h = dict.getKey("/Height").getIntValueAsInt();
    const int bpc = dict.getKey("/BitsPerComponent").isInteger()
                        ? dict.getKey("/BitsPerComponent").getIntValueAsInt()
                        : 8;
    if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue())
        return QImage();
    auto cs = dict.getKey("/ColorSpace");
    QByteArray palette;
    int paletteComponents = 0;
    int components = 0;
    const auto componentsOf = [](QPDFObjectHandle space) {
        if (space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/CalGray"))
            return 1;
        if (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/CalRGB"))
            return 3;
        if (space.isNameAndEquals("/DeviceCMYK"))
            return 4;
        if (space.isArray() && space.getArrayNItems() >= 2 &&
            space.getArrayItem(0).isNameAndEquals("/ICCBased"))
            return space.getArrayItem(1).getDict().getKey("/N").getIntValueAsInt();
        if (space.isArray() && space.getArrayNItems() >= 1 &&
            (space.getArrayItem(0).isNameAndEquals("/CalRGB") ||
             space.getArrayItem(0).isNameAndEquals("/CalGray")))
            return space.getArrayItem(0).isNameAndEquals("/CalRGB") ? 3 : 1;
        return 0;
    };
    if (cs.isArray() && cs.getArrayNItems() == 4 &&
        cs.getArrayItem(0).isNameAndEquals("/Indexed")) {
        paletteComponents = componentsOf(cs.getArrayItem(1));
        auto lookup = cs.getArrayItem(3);
        const std::string bytes = lookup.isStream()
                                      ? [&] {
                                            auto b = lookup.getStreamData(qpdf_dl_generalized);
                                            return std::string(reinterpret_cast<const char *>(b->getBuffer()), b->getSize());
                                        }()
                                      : lookup.getStringValue();
        palette = QByteArray::fromStdString(bytes);
        components = 1;
    } else {
        components = componentsOf(cs);
    }
    if (w <= 0 || h <= 0 || components == 0 ||
        (bpc != 8 && !(bpc == 1 && components == 1 && !paletteComponents)))
        return QImage();
    const auto data = stream.getStreamData(qpdf_dl_generalized);
    const auto *bytes = data->getBuffer();
    const size_t size = data->getSize();
    const size_t stride = bpc == 8 ? size_t(w) * size_t(components) : (size_t(w) + 7) / 8;
    if (size < stride * size_t(h))
        return QImage();
    QImage image(w, h, QImage::Format_RGB32);
    const auto toRgb = [](const unsigned char *p, int n) -> QRgb {
        switch (n) {
        case 1:
            return qRgb(p[0], p[0], p[0]);
        case 3:
            return qRgb(p[0], p[1], p[2]);
        case 4: {
            const int k = 255 - p[3];
            return qRgb((255 - p[0]) * k / 255, (255 - p[1]) * k / 255, (255 - p[2]) * k / 255);
        }
        }
        return qRgb(0, 0, 0);
    };
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = bytes + stride * size_t(y);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (bpc == 1) {
                line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else if (paletteComponents) {
                const int at = row[x] * paletteComponents;
                line[x] =
                    at + paletteComponents <= palette.size()
                        ? toRgb(reinterpret_cast<const unsigned char *>(palette.constData()) + at,
                                paletteComponents)
                        : qRgb(0, 0, 0);
            } else {
                line[x] = toRgb(row + size_t(x) * size_t(components), components);
            }
        }
    }
    return image;
}

} // namespace

std::vector<PdfImageInfo> ListImages(const PdfDocument &doc)
{
    std::vector<PdfImageInfo> out;
    try {
        for (auto &f : findImages(doc))
            out.push_back(f.info);
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(doc.path()));
    }
    return out;
}

QImage ExtractImage(const PdfDocument &doc, int index)
{
    try {
        auto found = findImages(doc);
        if (index < 0 || index >= int(found.size()))
            return QImage();
        auto stream = found[size_t(index)].stream;
        if (onlyFilter(stream.getDict(), "/DCTDecode")) {
            auto raw = stream.getRawStreamData();
            return QImage::fromData(QByteArray(reinterpret_cast<const char *>(raw->getBuffer()),
                                               qsizetype(raw->getSize())),
                                    "JPEG");
        }
        return decodeSamples(stream);
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(doc.path()));
    }
}

QImage RenderPage(const QString &path, int page, double dpi)
{
    if (!QFileInfo(path).isFile())
        throw EPdfError(missingMessage(path));
    auto doc = Poppler::Document::load(path);
    if (!doc)
        throw EPdfError(damagedMessage(path));
    if (doc->isLocked())
        throw EPdfError(passwordMessage(path));
    if (page < 1 || page > doc->numPages())
        throw EPdfError(
            QStringLiteral("Il file PDF \"%1\" non ha la pagina %2").arg(path).arg(page));
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    doc->setPaperColor(Qt::white);
    const auto p = doc->page(page - 1);
    QImage image = p ? p->renderToImage(dpi, dpi) : QImage();
    if (image.isNull())
        throw EPdfError(damagedMessage(path));
    return image;
}

} // namespace pdf
