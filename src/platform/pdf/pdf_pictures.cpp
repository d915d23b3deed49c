#include "platform/pdf/pdf_pictures.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <poppler/qt6/poppler-qt6.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace pdf
{

namespace
{

std::vector<QPDFObjectHandle> filtersOf(QPDFObjectHandle dict)
{
    auto filter = dict.getKey("/Filter");
    if (filter.isArray())
        return filter.getArrayAsVector();
    if (filter.isNull())
        return {};
    return {filter};
}

// Filters that give back the samples themselves (with their abbreviations
// of inline images); the others (DCT, JPX, JBIG2, CCITT) are picture
// encodings the kit does not decode as samples.
bool generalFilters(const std::vector<QPDFObjectHandle> &filters)
{
    static const std::set<std::string> general = {
        "/FlateDecode",    "/Fl",  "/LZWDecode",     "/LZW", "/RunLengthDecode", "/RL",
        "/ASCIIHexDecode", "/AHx", "/ASCII85Decode", "/A85"};
    for (auto f : filters)
        if (!f.isName() || !general.count(f.getName()))
            return false;
    return true;
}

bool samplesFilters(QPDFObjectHandle dict)
{
    return generalFilters(filtersOf(dict));
}

int componentsOf(QPDFObjectHandle space)
{
    if (space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/CalGray"))
        return 1;
    if (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/CalRGB"))
        return 3;
    if (space.isNameAndEquals("/DeviceCMYK"))
        return 4;
    if (space.isArray() && space.getArrayNItems() >= 2 &&
        space.getArrayItem(0).isNameAndEquals("/ICCBased") && space.getArrayItem(1).isStream()) {
        auto n = space.getArrayItem(1).getDict().getKey("/N");
        const int count = n.isInteger() ? n.getIntValueAsInt() : 0;
        return count == 1 || count == 3 || count == 4 ? count : 0;
    }
    if (space.isArray() && space.getArrayNItems() >= 1 &&
        (space.getArrayItem(0).isNameAndEquals("/CalRGB") ||
         space.getArrayItem(0).isNameAndEquals("/CalGray")))
        return space.getArrayItem(0).isNameAndEquals("/CalRGB") ? 3 : 1;
    return 0;
}

// What decoding the samples of an image needs: 8-bit grey, RGB, CMYK or an
// indexed palette over one of them, or 1-bit grey.
struct SampleLayout {
    int width = 0, height = 0, bits = 8, components = 0, paletteComponents = 0;
    QPDFObjectHandle lookup;
    size_t stride() const
    {
        return bits == 8 ? size_t(width) * size_t(components) : (size_t(width) + 7) / 8;
    }
    size_t size() const { return stride() * size_t(height); }
};

int intKey(QPDFObjectHandle dict, const char *key, int fallback)
{
    auto value = dict.getKey(key);
    return value.isInteger() ? value.getIntValueAsInt() : fallback;
}

bool withinLimit(int width, int height)
{
    return width > 0 && height > 0 && qint64(width) * qint64(height) <= kMaxImagePixels;
}

std::optional<SampleLayout> sampleLayout(QPDFObjectHandle dict)
{
    SampleLayout layout;
    layout.width = intKey(dict, "/Width", 0);
    layout.height = intKey(dict, "/Height", 0);
    layout.bits = intKey(dict, "/BitsPerComponent", 8);
    if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue())
        return std::nullopt;
    auto cs = dict.getKey("/ColorSpace");
    if (cs.isArray() && cs.getArrayNItems() == 4 &&
        cs.getArrayItem(0).isNameAndEquals("/Indexed")) {
        layout.paletteComponents = componentsOf(cs.getArrayItem(1));
        layout.lookup = cs.getArrayItem(3);
        layout.components = layout.paletteComponents ? 1 : 0;
        if (!layout.lookup.isStream() && !layout.lookup.isString())
            return std::nullopt;
    } else {
        layout.components = componentsOf(cs);
    }
    const bool depthKnown = layout.bits == 8 || (layout.bits == 1 && layout.components == 1 &&
                                                 !layout.paletteComponents);
    if (!withinLimit(layout.width, layout.height) || layout.components == 0 || !depthKnown)
        return std::nullopt;
    return layout;
}

// Keeps the first `limit` bytes of a stream's decoded data and stops the
// decoding when more arrive: an untrusted stream may inflate without end.
class BoundedBuffer : public Pipeline
{
public:
    explicit BoundedBuffer(size_t limit) : Pipeline("bounded", nullptr), fLimit(limit) {}
    struct Overflow {
    };
    void write(unsigned char const *data, size_t len) override
    {
        if (len > fLimit - fData.size())
            throw Overflow();
        fData.append(reinterpret_cast<const char *>(data), len);
    }
    void finish() override {}
    const std::string &data() const { return fData; }

private:
    size_t fLimit;
    std::string fData;
};

// The decoded data, or nothing when it is longer than `limit` or damaged.
std::optional<std::string> decodedData(QPDFObjectHandle stream, size_t limit)
{
    BoundedBuffer sink(limit);
    try {
        if (!stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true))
            return std::nullopt;
    } catch (const BoundedBuffer::Overflow &) {
        return std::nullopt;
    }
    return sink.data();
}

// Writers pad a stream's end with a few bytes; more than this is not
// an image of the declared size.
constexpr size_t kSamplesSlack = 4096;

QImage decodeSamples(QPDFObjectHandle stream)
{
    auto layout = sampleLayout(stream.getDict());
    if (!layout)
        return QImage();
    std::string palette;
    if (layout->paletteComponents) {
        if (layout->lookup.isStream()) {
            const auto table = decodedData(layout->lookup, 256 * 4 + kSamplesSlack);
            if (!table)
                return QImage();
            palette = *table;
        } else {
            palette = layout->lookup.getStringValue();
        }
    }
    const auto data = decodedData(stream, layout->size() + kSamplesSlack);
    if (!data || data->size() < layout->size())
        return QImage();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data->data());
    const int w = layout->width, h = layout->height, components = layout->components;
    const int paletteComponents = layout->paletteComponents;
    const size_t stride = layout->stride();
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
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
            if (layout->bits == 1) {
                line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else if (paletteComponents) {
                const size_t at = size_t(row[x]) * size_t(paletteComponents);
                line[x] = at + size_t(paletteComponents) <= palette.size()
                              ? toRgb(reinterpret_cast<const unsigned char *>(palette.data()) + at,
                                      paletteComponents)
                              : qRgb(0, 0, 0);
            } else {
                line[x] = toRgb(row + size_t(x) * size_t(components), components);
            }
        }
    }
    return image;
}

// A JPEG behind general filters ([/ASCII85Decode /DCTDecode],
// [/FlateDecode /DCTDecode]) is decoded up to the DCT stage within this
// bound; no photograph of the limit's size needs more.
constexpr size_t kMaxJpegBytes = 64 << 20;

bool isDct(QPDFObjectHandle filter)
{
    return filter.isNameAndEquals("/DCTDecode") || filter.isNameAndEquals("/DCT");
}

// The filters before a final DCT stage, all of them general ones; nothing
// when the image is no JPEG so filtered.
std::optional<std::vector<QPDFObjectHandle>> filtersBeforeDct(QPDFObjectHandle dict)
{
    auto filters = filtersOf(dict);
    if (filters.empty() || !isDct(filters.back()))
        return std::nullopt;
    filters.pop_back();
    if (!generalFilters(filters))
        return std::nullopt;
    return filters;
}

// A JPEG's data: its stream as stored (which the file's size bounds) when
// DCT is its only filter, else the stream decoded by the filters before it.
// Its frame header must declare a size within the limit.
QByteArray jpegData(QPDFObjectHandle stream)
{
    auto dict = stream.getDict();
    const auto before = filtersBeforeDct(dict);
    if (!before)
        return QByteArray();
    auto raw = stream.getRawStreamData();
    if (before->empty())
        return QByteArray(reinterpret_cast<const char *>(raw->getBuffer()),
                          qsizetype(raw->getSize()));
    // A stream of the same data that stops at the DCT stage, its decode
    // parameters cut the same way.
    QPDFObjectHandle upToDct = QPDFObjectHandle::newStream(stream.getOwningQPDF(), raw);
    upToDct.getDict().replaceKey("/Filter", QPDFObjectHandle::newArray(*before));
    auto parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && size_t(parms.getArrayNItems()) > before->size()) {
        auto all = parms.getArrayAsVector();
        all.resize(before->size());
        upToDct.getDict().replaceKey("/DecodeParms", QPDFObjectHandle::newArray(all));
    }
    const auto decoded = decodedData(upToDct, kMaxJpegBytes);
    return decoded ? QByteArray::fromStdString(*decoded) : QByteArray();
}

bool jpegWithinLimit(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    const QSize size = QImageReader(&buffer, "JPEG").size();
    return size.isValid() && withinLimit(size.width(), size.height());
}

QImage decodeJpeg(QPDFObjectHandle stream)
{
    const QByteArray data = jpegData(stream);
    if (!jpegWithinLimit(data))
        return QImage();
    return QImage::fromData(data, "JPEG");
}

// The kind is known from the dictionary and, for samples, from decoding
// them within their bound (without keeping them): a picture listed as
// readable is one that can be read.
PdfImageKind kindOf(QPDFObjectHandle stream)
{
    auto dict = stream.getDict();
    if (!withinLimit(intKey(dict, "/Width", 0), intKey(dict, "/Height", 0)))
        return PdfImageKind::Other;
    if (filtersBeforeDct(dict))
        return jpegWithinLimit(jpegData(stream)) ? PdfImageKind::Jpeg : PdfImageKind::Other;
    if (!samplesFilters(dict))
        return PdfImageKind::Other;
    const auto layout = sampleLayout(dict);
    if (!layout)
        return PdfImageKind::Other;
    const auto data = decodedData(stream, layout->size() + kSamplesSlack);
    return data && data->size() >= layout->size() ? PdfImageKind::Bitmap : PdfImageKind::Other;
}

struct FoundImage {
    PdfImageInfo info;
    QPDFObjectHandle stream;
};

// Kinds cost a decoding of the samples: they are found only when asked.
std::vector<FoundImage> findImages(const PdfDocument &doc, bool withKinds)
{
    std::vector<FoundImage> found;
    int pageNo = 0;
    for (auto &page : QPDFPageDocumentHelper(doc.qpdf()).getAllPages()) {
        ++pageNo;
        std::set<QPDFObjGen> seen;
        page.forEachImage(true,
                          [&](QPDFObjectHandle &obj, QPDFObjectHandle &, const std::string &key) {
                              if (obj.isIndirect() && !seen.insert(obj.getObjGen()).second)
                                  return;
                              auto dict = obj.getDict();
                              PdfImageInfo info;
                              info.page = pageNo;
                              info.name = QString::fromStdString(key.substr(key.empty() ? 0 : 1));
                              info.width = intKey(dict, "/Width", 0);
                              info.height = intKey(dict, "/Height", 0);
                              if (withKinds)
                                  info.kind = kindOf(obj);
                              found.push_back({info, obj});
                          });
    }
    return found;
}

} // namespace

std::vector<PdfImageInfo> ListImages(const PdfDocument &doc)
{
    std::vector<PdfImageInfo> out;
    try {
        for (auto &f : findImages(doc, true))
            out.push_back(f.info);
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(doc.path()));
    }
    return out;
}

QImage ExtractImage(const PdfDocument &doc, int index)
{
    try {
        auto found = findImages(doc, false);
        if (index < 0 || index >= int(found.size()))
            return QImage();
        const auto &image = found[size_t(index)];
        switch (kindOf(image.stream)) {
        case PdfImageKind::Jpeg:
            return decodeJpeg(image.stream);
        case PdfImageKind::Bitmap:
            return decodeSamples(image.stream);
        case PdfImageKind::Other:
            break;
        }
        return QImage();
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(doc.path()));
    }
}

QImage RenderPage(const QString &path, int page, double dpi, qint64 maxPixels)
{
    return PageRenderer(path).Render(page, dpi, maxPixels);
}

struct PageRenderer::Document {
    std::unique_ptr<Poppler::Document> poppler;
};

PageRenderer::PageRenderer(const QString &path) : fPath(path), fDoc(std::make_unique<Document>())
{
    if (!QFileInfo(path).isFile())
        throw EPdfError(missingMessage(path));
    fDoc->poppler = Poppler::Document::load(path);
    if (!fDoc->poppler)
        throw EPdfError(damagedMessage(path));
    if (fDoc->poppler->isLocked())
        throw EPdfError(passwordMessage(path));
    fDoc->poppler->setRenderHint(Poppler::Document::Antialiasing);
    fDoc->poppler->setRenderHint(Poppler::Document::TextAntialiasing);
    fDoc->poppler->setPaperColor(Qt::white);
}

PageRenderer::~PageRenderer() = default;

int PageRenderer::PageCount() const
{
    return fDoc->poppler->numPages();
}

QImage PageRenderer::Render(int page, double dpi, qint64 maxPixels, int maxMillis) const
{
    if (page < 1 || page > PageCount())
        throw EPdfError(
            QStringLiteral("Il file PDF \"%1\" non ha la pagina %2").arg(fPath).arg(page));
    const auto p = fDoc->poppler->page(page - 1);
    if (!p)
        throw EPdfError(damagedMessage(fPath));
    // A huge media box at the asked resolution would need more memory than
    // any picture of a practice: the page is drawn as large as the limit
    // allows instead.
    const QSizeF points = p->pageSizeF();
    const auto pixels = [&](double d) {
        return std::ceil(points.width() * d / 72) * std::ceil(points.height() * d / 72);
    };
    if (points.width() > 0 && points.height() > 0 && pixels(dpi) > double(maxPixels)) {
        dpi = 72 * std::sqrt(double(maxPixels) / (points.width() * points.height()));
        while (dpi > 0 && pixels(dpi) > double(maxPixels))
            dpi *= 0.999;
    }
    // The renderer repairs damaged files on its own terms, so content that
    // measured small may still draw without end: the drawing stops at its
    // time bound, and a page cut short is no picture.
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    struct Deadline {
        QElapsedTimer *clock;
        int maxMillis;
        bool *stopped;
    } deadline{&clock, maxMillis, &stopped};
    const auto abort = [](const QVariant &payload) {
        const auto *d = static_cast<const Deadline *>(payload.value<void *>());
        *d->stopped = d->clock->elapsed() > d->maxMillis;
        return *d->stopped;
    };
    QImage image = p->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr,
                                    nullptr, abort, QVariant::fromValue<void *>(&deadline));
    if (stopped)
        throw EPdfTooLarge(tooLargeMessage(fPath));
    if (image.isNull())
        throw EPdfError(damagedMessage(fPath));
    return image;
}

} // namespace pdf
