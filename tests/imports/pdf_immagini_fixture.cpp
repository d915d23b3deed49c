/*
 * Builds small PDFs from qpdf objects and makes the image streams that go into them. The image
 * makers pair a dictionary in PDF syntax with data encoded to match its /Filter, and
 * scriviPdfImmagini stores that data as it stands, so a reader meets the very bytes made here.
 * Flate data come from flate when the samples are held in memory, and from flateRipetuto when the
 * inflated size is too large for that.
 */
#include "pdf_immagini_fixture.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFile>

#include <zlib.h>

#include <stdexcept>

void scriviPdfImmagini(const QString &path, const std::vector<PaginaFixture> &pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const auto &page : pages) {
        auto xobjects = QPDFObjectHandle::newDictionary();
        std::string content;
        int n = 0;
        for (const auto &image : page.immagini) {
            auto stream = QPDFObjectHandle::newStream(&pdf);
            auto dict = QPDFObjectHandle::parse(image.dictionary);
            // The data are already encoded: naming the filter here only declares it, qpdf does not
            // apply it.
            stream.replaceStreamData(image.data, dict.getKey("/Filter"),
                                     QPDFObjectHandle::newNull());
            // /Filter is set again to the same value; /Length stays the one qpdf wrote, as
            // imageDictionary names none.
            for (const auto &key : dict.getKeys())
                stream.getDict().replaceKey(key, dict.getKey(key));
            const std::string name = "/Im" + std::to_string(++n);
            xobjects.replaceKey(name, stream);
            // Draws the image 50 x 50 units large, moved right by 10 for each number: /Im1 at x =
            // 10, /Im2 at x = 20, overlapping.
            content += "q 50 0 0 50 " + std::to_string(n * 10) + " 0 cm " + name + " Do Q\n";
        }
        auto box = QPDFObjectHandle::newArray();
        for (double v : page.mediaBox)
            box.appendItem(QPDFObjectHandle::newReal(v, 2));
        auto object = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
        object.replaceKey("/MediaBox", box);
        auto resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        object.replaceKey("/Resources", resources);
        auto contents = QPDFObjectHandle::newArray();
        contents.appendItem(QPDFObjectHandle::newStream(&pdf, content));
        if (!page.contenutoFlate.empty()) {
            auto more = QPDFObjectHandle::newStream(&pdf);
            more.replaceStreamData(page.contenutoFlate, QPDFObjectHandle::newName("/FlateDecode"),
                                   QPDFObjectHandle::newNull());
            contents.appendItem(more);
        }
        object.replaceKey("/Contents", contents);
        helper.addPage(QPDFPageObjectHelper(object), false);
    }
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    // Without this the writer may compress or re-encode streams, and the file would no longer hold
    // the bytes given.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
}

static std::string imageDictionary(int w, int h, const char *extra)
{
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
           std::to_string(h) + " " + extra + " >>";
}

ImmagineFixture immagineJpeg(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    return {imageDictionary(w, h, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
            jpeg.toStdString()};
}

ImmagineFixture immagineRgb(int w, int h, QColor colour)
{
    std::string samples;
    // Three bytes a pixel and no row padding, as 8-bit DeviceRGB wants: 2 x 2 pixels make 12
    // bytes.
    for (int i = 0; i < w * h; ++i)
        samples += {char(colour.red()), char(colour.green()), char(colour.blue())};
    return {
        imageDictionary(w, h, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"),
        flate(samples)};
}

std::string flateRipetuto(const std::string &unit, size_t inflated)
{
    z_stream z{};
    deflateInit(&z, 9);
    std::string block;
    // The block ends on a whole unit, so its copies follow each other without a break. The unit
    // must not be empty, or the block would not grow.
    while (block.size() < (1 << 20))
        block += unit;
    std::string out;
    char buffer[1 << 16];
    for (size_t left = inflated; left > 0;) {
        const size_t chunk = std::min(left, block.size());
        // Lowered before deflate runs, so that the last chunk sees 0 and closes the stream with
        // Z_FINISH.
        left -= chunk;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.data()));
        z.avail_in = uInt(chunk);
        // A full output buffer may mean more is waiting; one left partly empty shows the chunk is
        // used up.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

ImmagineFixture immagineInfinita(int w, int h, size_t inflated)
{
    return {
        imageDictionary(w, h, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"),
        flateRipetuto(std::string(1, '\0'), inflated)};
}

std::string flate(const std::string &bytes)
{
    // The worst-case size; compress then sets it to the real one, to which the string is cut.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef *>(out.data()), &size,
                 reinterpret_cast<const Bytef *>(bytes.data()), uLong(bytes.size())) != Z_OK)
        throw std::runtime_error("compress");
    out.resize(size);
    return out;
}
