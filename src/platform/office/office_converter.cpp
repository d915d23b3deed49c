/*
 * Runs LibreOffice as a child process to convert documents, set a text into a template, write a
 * template and count pages. A conversion works on copies in a temporary folder: the input is
 * staged there, LibreOffice runs with a profile in the same folder, and the file it produced then
 * replaces the output. Where the command line's own conversion is not enough, a Basic module is
 * first put into that profile and called in a second run. The mutex is held from staging to
 * delivery; page counting takes it only through convertDocument.
 */
#include "platform/office/office_converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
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

// The pointer may be null, for callers who want only the result.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The filter LibreOffice needs for the formats whose extension alone is
// ambiguous to it.
QString convertTarget(const QString &suffix)
{
    // The answer is the extension, a colon and the filter name. convertDocument passes it whole,
    // while the macros get only the part after the colon: "dot" gives them "MS Word 97 Vorlage".
    // The comparisons are case-sensitive, so the suffix has to come in lower case.
    if (suffix == QLatin1String("doc"))
        return QStringLiteral("doc:MS Word 97");
    if (suffix == QLatin1String("dot"))
        return QStringLiteral("dot:MS Word 97 Vorlage");
    // LibreOffice writes the old StarWriter template no more: under that
    // name goes an OpenDocument text template, which it reads by content.
    if (suffix == QLatin1String("stw"))
        return QStringLiteral("stw:writer8_template");
    if (suffix == QLatin1String("docx"))
        return QStringLiteral("docx:MS Word 2007 XML");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("pdf:writer_pdf_Export");
    if (suffix == QLatin1String("rtf"))
        return QStringLiteral("rtf:Rich Text Format");
    // Other extensions, odt among them, go through without a colon, and the choice of the filter
    // is left to LibreOffice.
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

namespace
{

// A LibreOffice run in `work`, with its own profile there; false with the
// reason when it cannot start or does not end in time.
bool runOffice(const QTemporaryDir &work, const QStringList &arguments, int timeoutMs,
               QString *error)
{
    // The profile lies in the work folder, so a second run with the same folder finds what was put
    // there after the first: installMacro counts on this.
    const QString profile = work.filePath(QStringLiteral("profile"));
    QProcess process;
    process.setProgram(officeProgram());
    process.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") +
                                         QUrl::fromLocalFile(profile).toString(),
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--nolockcheck")} +
                         arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(30000)) {
        setError(error, missingOfficeMessage());
        return false;
    }
    // Only a time-out is a failure here. A LibreOffice that crashes or exits with an error has
    // finished too and gives true, so the caller has to look for the files it expected.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process time to end before the caller's QTemporaryDir removes the
        // folder it was working in.
        process.waitForFinished(5000);
        setError(error,
                 QStringLiteral("La conversione del documento non è terminata nel tempo previsto"));
        return false;
    }
    return true;
}

// The input copied into the working folder under a plain name: LibreOffice
// names its output after the input and stumbles on some characters.
QString stageInput(const QTemporaryDir &work, const QString &input, const QString &name,
                   QString *error)
{
    if (!QFileInfo(input).isFile()) {
        setError(error, QStringLiteral("File non trovato: %1").arg(input));
        return {};
    }
    // The extension is kept, in lower case, as a sign of the format: "Relazione 5.DOC" staged as
    // documento becomes documento.doc. Two inputs in one work folder need different names, because
    // QFile::copy does not overwrite.
    const QString source = work.filePath(name + '.' + QFileInfo(input).suffix().toLower());
    if (!QFile::copy(input, source)) {
        setError(error, QStringLiteral("Impossibile leggere il file %1").arg(input));
        return {};
    }
    return source;
}

// What LibreOffice produced moved to `output`, replacing it. The exit code
// says nothing reliable: the file is the answer, and what LibreOffice
// prints is English and meant for its developers, so the user is told what
// did not happen.
bool deliver(const QString &produced, const QString &inputName, const QString &output,
             QString *error)
{
    if (!QFileInfo(produced).isFile() || QFileInfo(produced).size() == 0) {
        setError(error, QStringLiteral("Conversione del documento %1 non riuscita: LibreOffice "
                                       "non ha prodotto alcun file")
                            .arg(inputName));
        return false;
    }
    // The copy is made beside the output because the work folder may be on another file system.
    // The old output stays in place until the copy is complete, and what remains is a rename
    // within one folder.
    const QString staged = output + QStringLiteral(".tmp-conversione");
    // A leftover from an interrupted run would make the copy below fail.
    QFile::remove(staged);
    if (!QFile::copy(produced, staged)) {
        setError(error, QStringLiteral("Impossibile scrivere il file %1").arg(output));
        return false;
    }
    // QFile::rename does not overwrite either, so the old output has to go first.
    QFile::remove(output);
    if (!QFile::rename(staged, output)) {
        QFile::remove(staged);
        setError(error, QStringLiteral("Impossibile scrivere il file %1").arg(output));
        return false;
    }
    return true;
}

// The conversions call this before they take the mutex, so a missing program or work folder is
// reported without waiting for another conversion to end.
bool prepare(const QTemporaryDir &work, QString *error)
{
    if (officeProgram().isEmpty()) {
        setError(error, missingOfficeMessage());
        return false;
    }
    if (!work.isValid()) {
        setError(error,
                 QStringLiteral("Impossibile creare la cartella di lavoro per la conversione"));
        return false;
    }
    return true;
}

// An existing file is replaced, which installMacro needs for the library's index. A short write
// gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// One of our macro modules, by its resource name, in the profile's own
// library: LibreOffice fills a new profile on its first start, so it starts
// once before the module goes in.
bool installMacro(const QTemporaryDir &work, const QString &name, int timeoutMs, QString *error)
{
    if (!runOffice(work, {QStringLiteral("--terminate_after_init")}, timeoutMs, error))
        return false;
    // runOffice does not tell whether the first start went well, so the existence of this folder
    // is the proof that the profile was created.
    const QDir library(work.filePath(QStringLiteral("profile/user/basic/Standard")));
    QFile macro(QStringLiteral(":/office/") + name);
    if (!library.exists() || !macro.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Impossibile preparare LibreOffice per il documento"));
        return false;
    }
    // The Basic source becomes the text of an XML element, so its quotes, ampersands and angle
    // brackets have to be escaped, or the module would not parse. The name Lantica has to agree
    // here, in the index below, in the file name and in the callers' macro addresses, or
    // LibreOffice does not find the module.
    const QByteArray module =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
        "\"module.dtd\">\n"
        "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
        "script:name=\"Lantica\" script:language=\"StarBasic\">" +
        QString::fromUtf8(macro.readAll()).toHtmlEscaped().toUtf8() + "</script:module>\n";
    // LibreOffice takes a library's modules from this index, not from the files in the folder, so
    // the module has to be listed. It replaces any index the new profile already has.
    const QByteArray index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE library:library PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
        "\"library.dtd\">\n"
        "<library:library xmlns:library=\"http://openoffice.org/2000/library\" "
        "library:name=\"Standard\" library:readonly=\"false\" "
        "library:passwordprotected=\"false\">\n"
        " <library:element library:name=\"Lantica\"/>\n</library:library>\n";
    if (!writeFile(library.filePath(QStringLiteral("Lantica.xba")), module) ||
        !writeFile(library.filePath(QStringLiteral("script.xlb")), index)) {
        setError(error, QStringLiteral("Impossibile preparare LibreOffice per il documento"));
        return false;
    }
    return true;
}

} // namespace

bool convertDocument(const QString &input, const QString &output, QString *error, int timeoutMs)
{
    QTemporaryDir work;
    if (!prepare(work, error))
        return false;
    QMutexLocker lock(&conversionMutex);
    const QString source = stageInput(work, input, QStringLiteral("documento"), error);
    if (source.isEmpty())
        return false;
    // A folder apart from the staged source keeps the two from colliding: from doc to doc, both
    // are called documento.doc.
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (!runOffice(work,
                   {QStringLiteral("--convert-to"), convertTarget(suffix),
                    QStringLiteral("--outdir"), outDir, source},
                   timeoutMs, error))
        return false;
    // LibreOffice joins the input's base name to the target extension, so documento.rtf converted
    // to pdf is looked for as documento.pdf.
    return deliver(QDir(outDir).filePath(QStringLiteral("documento.") + suffix),
                   QFileInfo(input).fileName(), output, error);
}

// Two LibreOffice runs share one work folder under one lock: the first creates the profile that
// receives the macro, the second calls it. The time-out counts for each run, so the default of
// 180000 ms allows about six minutes in all.
bool composeOnTemplate(const QString &templateFile, const QString &bodyRtf, const QString &output,
                       const TemplateBody &options, QString *error, int timeoutMs)
{
    QTemporaryDir work;
    if (!prepare(work, error))
        return false;
    QMutexLocker lock(&conversionMutex);
    const QString model = stageInput(work, templateFile, QStringLiteral("modello"), error);
    // The body is staged only when the template was, so the first reason stays in the error text
    // and the one test below covers both inputs.
    const QString body =
        model.isEmpty() ? QString() : stageInput(work, bodyRtf, QStringLiteral("corpo"), error);
    if (body.isEmpty() ||
        !installMacro(work, QStringLiteral("componi_su_modello.bas"), timeoutMs, error))
        return false;
    const QString suffix = QFileInfo(output).suffix().toLower();
    const QString produced = work.filePath(QStringLiteral("documento.") + suffix);
    // The macro gets the filter name alone: docx gives "MS Word 2007 XML". For odt convertTarget
    // has no colon and the part after it would be empty, so the name is set here.
    const QString filter = suffix == QLatin1String("odt")
                               ? QStringLiteral("writer8")
                               : convertTarget(suffix).section(QLatin1Char(':'), 1);
    // The paths are the working folder's own and hold no quote.
    const QString call =
        QStringLiteral("macro:///Standard.Lantica.ComponiSuModello(\"%1\",\"%2\",\"%3\",\"%4\","
                       "\"%5\",\"%6\")")
            .arg(model, body, produced, filter,
                 options.exactTemplateSpacing ? QStringLiteral("1") : QStringLiteral("0"))
            .arg(options.padPagesToMultipleOf);
    // A macro that fails does not show in this result; deliver finds out when it looks for the
    // produced file.
    if (!runOffice(work, {call}, timeoutMs, error))
        return false;
    return deliver(produced, QFileInfo(templateFile).fileName(), output, error);
}

// Follows the same steps as composeOnTemplate with a single input and another macro, so here too
// the time-out counts for each of the two runs.
bool writeTemplate(const QString &source, const QString &output, QString *error, int timeoutMs)
{
    QTemporaryDir work;
    if (!prepare(work, error))
        return false;
    QMutexLocker lock(&conversionMutex);
    const QString staged = stageInput(work, source, QStringLiteral("sorgente"), error);
    if (staged.isEmpty() ||
        !installMacro(work, QStringLiteral("scrivi_modello.bas"), timeoutMs, error))
        return false;
    const QString suffix = QFileInfo(output).suffix().toLower();
    const QString produced = work.filePath(QStringLiteral("modello.") + suffix);
    // The paths are the working folder's own and hold no quote.
    const QString call =
        QStringLiteral("macro:///Standard.Lantica.ScriviModello(\"%1\",\"%2\",\"%3\")")
            .arg(staged, produced, convertTarget(suffix).section(QLatin1Char(':'), 1));
    if (!runOffice(work, {call}, timeoutMs, error))
        return false;
    return deliver(produced, QFileInfo(source).fileName(), output, error);
}

// Takes no lock of its own: convertDocument locks the same mutex, which is not recursive, so
// holding it here would block for ever.
int documentPageCount(const QString &file, QString *error)
{
    QTemporaryDir work;
    // Only the folder is tested, not the program: a PDF is counted without LibreOffice, and for
    // other formats convertDocument makes its own check.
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
    // The caller owns what load_from_file returns, hence the unique_ptr. It is null when the file
    // cannot be opened or read as a PDF. QFile::encodeName turns the path into the bytes the file
    // system uses.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(pdf).toStdString()));
    if (!doc) {
        setError(error, QStringLiteral("Impossibile contare le pagine del documento"));
        return -1;
    }
    return doc->pages();
}

} // namespace office
