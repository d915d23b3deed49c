#include "platform/office/office_converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <poppler-document.h>

#include <memory>

namespace office
{

namespace
{

// LibreOffice refuses to run twice on one profile and mixes up concurrent
// conversions; within the program they queue here.
QMutex conversionMutex;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The filter LibreOffice needs for the formats whose extension alone is
// ambiguous to it.
QString convertTarget(const QString &suffix)
{
    if (suffix == QLatin1String("doc"))
        return QStringLiteral("doc:MS Word 97");
    if (suffix == QLatin1String("docx"))
        return QStringLiteral("docx:MS Word 2007 XML");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("pdf:writer_pdf_Export");
    if (suffix == QLatin1String("rtf"))
        return QStringLiteral("rtf:Rich Text Format");
    return suffix;
}

} // namespace

QString missingOfficeMessage()
{
    return QStringLiteral("LibreOffice Writer non è installato correttamente su questo PC "
                          "(pacchetto libreoffice-writer-nogui). Impossibile proseguire");
}

QString officeProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool convertDocument(const QString &input, const QString &output, QString *error, int timeoutMs)
{
    const QString program = officeProgram();
    if (program.isEmpty()) {
        setError(error, missingOfficeMessage());
        return false;
    }
    if (!QFileInfo(input).isFile()) {
        setError(error, QStringLiteral("File non trovato: %1").arg(input));
        return false;
    }
    QMutexLocker lock(&conversionMutex);
    QTemporaryDir work;
    if (!work.isValid()) {
        setError(error,
                 QStringLiteral("Impossibile creare la cartella di lavoro per la conversione"));
        return false;
    }
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    // The input goes in under a plain name: LibreOffice names its output
    // after the input and stumbles on some characters.
    const QFileInfo inInfo(input);
    const QString source = work.filePath(QStringLiteral("documento.") + inInfo.suffix().toLower());
    if (!QFile::copy(input, source)) {
        setError(error, QStringLiteral("Impossibile leggere il file %1").arg(input));
        return false;
    }
    const QString suffix = QFileInfo(output).suffix().toLower();
    QProcess process;
    process.setProgram(program);
    process.setArguments(
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), convertTarget(suffix),
         QStringLiteral("--outdir"), outDir, source});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(30000)) {
        setError(error, missingOfficeMessage());
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        setError(error,
                 QStringLiteral("La conversione del documento non è terminata nel tempo previsto"));
        return false;
    }
    // The exit code says nothing reliable: the output file is the answer.
    const QString produced = QDir(outDir).filePath(QStringLiteral("documento.") + suffix);
    // What LibreOffice prints is English and meant for its developers: the
    // user is told what did not happen.
    if (!QFileInfo(produced).isFile() || QFileInfo(produced).size() == 0) {
        setError(error, QStringLiteral("Conversione del documento %1 non riuscita: LibreOffice "
                                       "non ha prodotto alcun file")
                            .arg(inInfo.fileName()));
        return false;
    }
    const QString staged = output + QStringLiteral(".tmp-conversione");
    QFile::remove(staged);
    if (!QFile::copy(produced, staged)) {
        setError(error, QStringLiteral("Impossibile scrivere il file %1").arg(output));
        return false;
    }
    QFile::remove(output);
    if (!QFile::rename(staged, output)) {
        QFile::remove(staged);
        setError(error, QStringLiteral("Impossibile scrivere il file %1").arg(output));
        return false;
    }
    return true;
}

int documentPageCount(const QString &file, QString *error)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        setError(error,
                 QStringLiteral("Impossibile creare la cartella di lavoro per la conversione"));
        return -1;
    }
    const QString pdf = work.filePath(QStringLiteral("pagine.pdf"));
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QFile::copy(file, pdf);
    } else if (!convertDocument(file, pdf, error)) {
        return -1;
    }
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(pdf).toStdString()));
    if (!doc) {
        setError(error, QStringLiteral("Impossibile contare le pagine del documento"));
        return -1;
    }
    return doc->pages();
}

} // namespace office
