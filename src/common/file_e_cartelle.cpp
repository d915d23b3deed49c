/*
 * Deletes and lists folders and picks the path for a new document. VerificaRegistroDocumenti tests
 * names through esiste, which ignores letter case, and either frees the plain name with the
 * rimuovi callback or moves on to numbered ones. It creates no file, so a returned name is not
 * reserved until the caller writes it.
 */
#include "common/file_e_cartelle.h"

#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include <QFile>
#include <QFileInfo>

void EliminaCartella(const QString &cCartella)
{
    platform::removeFolderTree(cCartella, TempPath);
}

void CercaFile(const QString &cCartella, const QString &cMaschera, QStringList &slElenco,
               bool lRicorsivo)
{
    // Everything is listed and the mask applied afterwards, because a subfolder whose name does
    // not match must still be entered.
    const QStringList nomi = platform::listFolder(cCartella, QStringLiteral("*"));
    for (const QString &nome : nomi)
        if (platform::matchesMask(nome, cMaschera))
            slElenco << platform::joinPath(cCartella, nome);
    if (!lRicorsivo)
        return;
    for (const QString &nome : nomi) {
        const QFileInfo voce(platform::joinPath(cCartella, nome));
        // Links to folders are not entered: they could lead out or in circles.
        if (voce.isDir() && !voce.isSymLink())
            CercaFile(voce.filePath(), cMaschera, slElenco, true);
    }
}

bool rimuoviOgniVariante(const QString &cFile)
{
    const QFileInfo file(cFile);
    bool rimossi = true;
    // The removal stands before the &&, so the remaining spellings are still tried after one
    // fails. With no file present the result is true.
    for (const QString &nome : platform::caseVariants(file.path(), file.fileName()))
        rimossi = QFile::remove(platform::joinPath(file.path(), nome)) && rimossi;
    return rimossi;
}

namespace
{

bool esiste(const QString &cFile)
{
    const QFileInfo file(cFile);
    return !platform::caseVariants(file.path(), file.fileName()).isEmpty();
}

QString nomeNumerato(const QString &cBase, const QString &cEstensione, int n)
{
    return QStringLiteral("%1 (%2).%3").arg(cBase).arg(n).arg(cEstensione);
}

QString primoLibero(const QString &cBase, const QString &cEstensione)
{
    int n = 1;
    while (esiste(nomeNumerato(cBase, cEstensione, n)))
        ++n;
    return nomeNumerato(cBase, cEstensione, n);
}

QString sostituisci(const QString &cBase, const QString &cEstensione, const RimuoviFile &rimuovi)
{
    const QString semplice = cBase + u'.' + cEstensione;
    if (esiste(semplice))
        rimuovi(semplice);
    // The disk is asked again instead of relying on the callback's answer: the name is used once
    // no spelling of it is left.
    if (!esiste(semplice))
        return semplice;
    for (int n = 1;; ++n) {
        const QString numerato = nomeNumerato(cBase, cEstensione, n);
        // The callback runs just for a numbered name that exists. If "Atto.pdf" cannot be removed,
        // "Atto (1).pdf" is taken when free or once removed, otherwise the search goes on with 2.
        if (!esiste(numerato) || (rimuovi(numerato) && !esiste(numerato)))
            return numerato;
    }
}

} // namespace

QString VerificaRegistroDocumenti(const QString &cBase, const QString &cEstensione,
                                  bool lSostituisci, bool lChiedi, const RimuoviFile &rimuovi)
{
    if (lSostituisci)
        return sostituisci(cBase, cEstensione, rimuovi);
    const QString semplice = cBase + u'.' + cEstensione;
    if (!esiste(semplice))
        return semplice;
    // Found before asking, because the question shows the name that No would give.
    const QString alternativo = primoLibero(cBase, cEstensione);
    if (!lChiedi)
        return alternativo;

    // Cuts the extension and its point: "Atto (1).pdf" loses 4 characters and is shown as "Atto
    // (1)".
    const QString proposto = QFileInfo(alternativo).fileName().chopped(cEstensione.size() + 1);
    const int risposta = DomandaSiNoAnnulla(
        QStringLiteral("Documento già esistente nel registro documenti. Sovrascrivere? "
                       "(Premendo NO verrà creato il documento \"%1\")")
            .arg(proposto),
        platform::Button::Yes);
    if (risposta == platform::mrYes)
        return sostituisci(cBase, cEstensione, rimuovi);
    if (risposta == platform::mrNo)
        return alternativo;
    // Any answer other than Yes or No ends here. The text is not a path, so callers must compare
    // the result with OperazioneAnnullata before writing.
    return QString::fromUtf16(OperazioneAnnullata);
}

bool EsisteFile(const QString &cFile)
{
    return QFileInfo(cFile).isFile();
}

bool ModelloDiSistema(const QString &cNomeModello)
{
    // The mark is looked for anywhere in the text, so a name with its folder in front is
    // recognised too.
    return cNomeModello.contains(QStringLiteral("01 -"));
}
