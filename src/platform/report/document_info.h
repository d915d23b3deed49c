#pragma once
// Document information of a PDF file, written into both the Info dictionary
// and the XMP metadata so that the two agree (a PDF/A file requires it).

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace report
{

struct DocumentInfo {
    QString title, author, creator, producer, subject;
};

// A PDF that could not be written or read; the message is for the user.
class EPdfError : public std::runtime_error
{
public:
    explicit EPdfError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Rewrites the file's document information. With pdfA the XMP packet also
// declares PDF/A-1b conformance. The file is replaced only once the new one
// is complete; on failure it is left as it was and EPdfError is raised.
void writeDocumentInfo(const QString &path, const DocumentInfo &info, bool pdfA,
                       const QDateTime &when = QDateTime::currentDateTime());

// The XMP packet for the information (exposed for the checks of the tests).
QByteArray xmpPacket(const DocumentInfo &info, bool pdfA, const QDateTime &when);

} // namespace report
