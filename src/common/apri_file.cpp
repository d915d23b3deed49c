/*
 * Hands a path or a web or mail address to the desktop and explains a failure in a message box.
 * ApriFile chooses between openUrl and openFile by the scheme of the text, then motivo turns the
 * outcome into an Italian reason, where an empty reason stands for success. A local file without
 * an associated program also leads to an offer to open its folder.
 */
#include "common/apri_file.h"

#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "platform/system/file_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace
{

bool indirizzo(const QString &cFile)
{
    // A drive letter in front of a path, as in C:\doc.pdf, is not one of these four schemes, so
    // such a path goes to openFile.
    const QString schema = QUrl(cFile).scheme().toLower();
    return schema == u"http" || schema == u"https" || schema == u"ftp" || schema == u"mailto";
}

QString estensione(const QString &cFile)
{
    const QString suffisso = QFileInfo(cFile).suffix();
    return suffisso.isEmpty() ? QString() : u'.' + suffisso;
}

QString motivo(platform::OpenOutcome esito, const QString &cFile)
{
    using platform::OpenOutcome;
    switch (esito) {
    case OpenOutcome::Opened:
        return {};
    case OpenOutcome::FileNotFound:
        return QStringLiteral("File non trovato");
    case OpenOutcome::PathNotFound:
        return QStringLiteral("Percorso del file non valido");
    case OpenOutcome::AccessDenied:
        return QStringLiteral("Accesso al file non consentito");
    case OpenOutcome::NoAssociation:
        return VerificaProgrammaAssociato(estensione(cFile));
    }
    // Reached only by a value outside the cases above; ApriFile then takes the empty text as
    // success and stays silent.
    return {};
}

} // namespace

void ApriFile(const QString &cFile)
{
    platform::FileOpener &opener = platform::fileOpener();
    const platform::OpenOutcome esito =
        indirizzo(cFile) ? opener.openUrl(QUrl(cFile)) : opener.openFile(cFile);
    const QString spiegazione = motivo(esito, cFile);
    if (spiegazione.isEmpty())
        return;
    MessaggioErrore(QStringLiteral("Impossibile avviare il file\r\n") + spiegazione);
    // The file is there, but nothing shows it: the user is told where it is
    // (often a working folder he would never find) and may open the folder.
    if (esito != platform::OpenOutcome::NoAssociation || indirizzo(cFile))
        return;
    const QFileInfo file(cFile);
    // absolutePath completes a relative name from the current folder, so the question shows a full
    // path and the URL below is complete.
    const QString cartella = file.absolutePath();
    if (DomandaSiNo(QStringLiteral("Il file \"%1\" si trova nella cartella\r\n%2\r\n\r\n"
                                   "Aprire la cartella?")
                        .arg(file.fileName(), QDir::toNativeSeparators(cartella)),
                    platform::Button::Yes) &&
        opener.openUrl(QUrl::fromLocalFile(cartella)) != platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile aprire la cartella %1")
                            .arg(QDir::toNativeSeparators(cartella)));
}

QString VerificaProgrammaAssociato(const QString &cEstensione)
{
    // Capitals let ".pdf" and ".PDF" match alike; the general message shows the extension in
    // capitals too.
    const QString estensione = Maiuscolo(cEstensione);
    if (estensione == u".PDF")
        return QStringLiteral("Acrobat Reader non installato correttamente");
    if (estensione == u".PNL")
        return QStringLiteral("Penlow non installato correttamente");
    return QStringLiteral("Nessun programma associato a questo tipo di file (%1)").arg(estensione);
}
