/*
 * Writes one set of document details into a PDF twice, as the trailer's Info dictionary and as an
 * XMP metadata stream. Both copies are built from the same fields and one time stamp, and both
 * leave out empty fields, so a change to one must be matched in the other. The source is opened,
 * the two objects are replaced in memory, and the result goes to a part file that takes the
 * original's place only after a complete write.
 */
#include "platform/report/document_info.h"

#include "platform/system/atomic_file.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QFile>

namespace report
{

namespace
{

// Turns the markup characters into entities that XML also predefines, so a title such as "A & B"
// keeps the packet well formed.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString offsetText(const QDateTime &when, const QString &sep, const QString &tail)
{
    // The offset is in minutes, and the sign is taken before the division so that the hours and
    // minutes can both use the absolute value. An offset of -210 gives "-", 210 / 60 = 3 and 210 %
    // 60 = 30, so a PDF date ends in -03'30' and an XMP date in -03:30. Zero counts as positive.
    const int offset = when.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? u'-' : u'+';
    return sign + QStringLiteral("%1").arg(std::abs(offset) / 60, 2, 10, QChar(u'0')) + sep +
           QStringLiteral("%1").arg(std::abs(offset) % 60, 2, 10, QChar(u'0')) + tail;
}

std::string pdfDate(const QDateTime &when)
{
    return (QStringLiteral("D:") + when.toString(QStringLiteral("yyyyMMddHHmmss")) +
            offsetText(when, QStringLiteral("'"), QStringLiteral("'")))
        .toStdString();
}

QString xmpDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           offsetText(when, QStringLiteral(":"), QString());
}

QPDFObjectHandle pdfText(const QString &text)
{
    // The library takes UTF-8 here and picks an encoding that PDF text strings allow, so accented
    // letters survive. The dates are plain ASCII and use newString instead.
    return QPDFObjectHandle::newUnicodeString(text.toStdString());
}

} // namespace

QByteArray xmpPacket(const DocumentInfo &info, bool pdfA, const QDateTime &when)
{
    QString x;
    // The begin attribute holds a byte order mark, which tells a reader the encoding, so the
    // packet has to leave this function as UTF-8.
    x += QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    x += QStringLiteral(
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:format>application/pdf</dc:format>\n");
    if (!info.title.isEmpty())
        x += QStringLiteral("<dc:title><rdf:Alt><rdf:li "
                            "xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
                 .arg(xmlEscaped(info.title));
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(xmlEscaped(info.author));
    if (!info.subject.isEmpty())
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li "
                            "xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:description>\n")
                 .arg(xmlEscaped(info.subject));
    x += QStringLiteral("</rdf:Description>\n");
    x += QStringLiteral(
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n");
    // The creator field is the program that made the document and goes to CreatorTool. The
    // similarly named dc:creator above holds the author.
    if (!info.creator.isEmpty())
        x +=
            QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(xmlEscaped(info.creator));
    // One arg call fills both places, as it replaces each occurrence of %1.
    x += QStringLiteral("<xmp:CreateDate>%1</xmp:CreateDate>\n<xmp:ModifyDate>%1</xmp:ModifyDate>\n"
                        "</rdf:Description>\n")
             .arg(xmpDate(when));
    x += QStringLiteral(
        "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n");
    if (!info.producer.isEmpty())
        x += QStringLiteral("<pdf:Producer>%1</pdf:Producer>\n").arg(xmlEscaped(info.producer));
    x += QStringLiteral("</rdf:Description>\n");
    if (pdfA)
        x += QStringLiteral(
            "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
            "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
            "</rdf:Description>\n");
    x += QStringLiteral("</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

void writeDocumentInfo(const QString &path, const DocumentInfo &info, bool pdfA,
                       const QDateTime &when)
{
    const QString part = platform::partFileFor(path);
    // Both copies of the dates are formatted from this value, in whole seconds, so they cannot
    // differ.
    const QDateTime stamp = when.addMSecs(-when.time().msec());
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The library reads objects from this file as it needs them, up to the end of the write,
        // so the output must go to another file.
        pdf.processFile(QFile::encodeName(path).constData());

        auto dict = QPDFObjectHandle::newDictionary();
        const std::pair<const char *, const QString *> keys[] = {
            {"/Title", &info.title},     {"/Author", &info.author},     {"/Subject", &info.subject},
            {"/Creator", &info.creator}, {"/Producer", &info.producer},
        };
        // The dictionary starts out empty and replaces the old one whole: a field left empty here
        // disappears from the file, it does not keep its earlier value.
        for (const auto &[key, value] : keys) {
            if (!value->isEmpty())
                dict.replaceKey(key, pdfText(*value));
        }
        dict.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdfDate(stamp)));
        dict.replaceKey("/ModDate", QPDFObjectHandle::newString(pdfDate(stamp)));
        // The trailer has to refer to Info as an indirect object, so the dictionary is registered
        // with the document first.
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dict));

        const QByteArray xmp = xmpPacket(info, pdfA, stamp);
        auto metadata = QPDFObjectHandle::newStream(&pdf, xmp.toStdString());
        metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", metadata);

        // qpdf keeps the name's pointer until the write: the bytes must live.
        const QByteArray partName = QFile::encodeName(part);
        QPDFWriter writer(pdf, partName.constData());
        // Object streams came with PDF 1.5, while PDF/A-1 is based on PDF 1.4 and does not allow
        // them.
        writer.setObjectStreamMode(qpdf_o_disable);
        // Only the dictionaries change: the streams are copied as they are,
        // without being decoded and compressed again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const std::exception &) {
        QFile::remove(part);
        throw EPdfError(QStringLiteral("Impossibile impostare le informazioni del documento \"%1\"")
                            .arg(QDir::toNativeSeparators(path)));
    }
    // The replacement waits until the block above has closed, which destroys the reader and the
    // writer and so releases their files.
    if (!platform::commitPart(part, path)) {
        throw EPdfError(QStringLiteral("Impossibile scrivere il file \"%1\"")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace report
