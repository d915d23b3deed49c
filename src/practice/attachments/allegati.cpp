/*
 * Ties files in a folder to records through their names alone, with no list kept elsewhere.
 * Reading goes from the folder listing through IdAllegato, which takes the record number out of a
 * name; writing goes through AllegaFile, which builds such a name, copies the file and turns
 * pictures into PDF. Both sides must agree on prefix, digits and "-", or a file just attached
 * would not be listed. What carries none of the known prefixes may count as a document of the
 * register.
 */
#include "practice/attachments/allegati.h"

#include "common/immagini.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

namespace
{

// Names beginning with one of these stay out of the register. An attachment prefix missing here
// would make its files appear there as well as under their record.
const char *const kPrefissi[] = {"$IPO$", "$URB$", "$ATT$", "$CER$",
                                 "$ALT$", "$DOC$", "$SOG$", "$SOP$"};

bool inizia(const QString &nome, const QString &inizio)
{
    return nome.startsWith(inizio, Qt::CaseInsensitive);
}

// The digits between the prefix and `fine`, as a record number; -1 when
// something else stands there.
int numeroTra(const QString &nome, qsizetype da, qsizetype fine)
{
    // Also catches a name without "-", where the search gives -1, and one with no digits before
    // it.
    if (fine <= da)
        return -1;
    const QStringView cifre = QStringView(nome).mid(da, fine - da);
    // toInt alone would also take a sign, so "+7" would pass for record 7.
    for (const QChar c : cifre)
        if (c < u'0' || c > u'9')
            return -1;
    // Digits beyond the range of int, such as 9999999999, fail here and give -1.
    bool ok = false;
    const int n = cifre.toInt(&ok);
    return ok ? n : -1;
}

QString estensione(const QString &nome)
{
    // The dot is kept: "plan.v2.pdf" gives ".PDF", "plan." gives "." and "plan" an empty text.
    const qsizetype punto = nome.lastIndexOf(u'.');
    return punto < 0 ? QString() : nome.mid(punto).toUpper();
}

} // namespace

bool FileTemporaneoScansione(const QString &cNome)
{
    static const QRegularExpression temp(QStringLiteral("^TEMP[0-9]+\\.(BMP|JPG)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return temp.match(cNome).hasMatch();
}

QString NumeroAllegato(int nId)
{
    // Three is a minimum width: 7 becomes "007", while 1234 stays "1234".
    return QStringLiteral("%1").arg(nId, 3, 10, QLatin1Char('0'));
}

int IdAllegato(const QString &cNome, const QString &cPrefisso)
{
    if (!inizia(cNome, cPrefisso))
        return -1;
    // In "$IPO$007-plan.pdf" the prefix takes 5 characters and the "-" stands at 8, so positions 5
    // to 7 give record 7. The number is compared, not its text, so "$IPO$7-plan.pdf" belongs to
    // the same record.
    return numeroTra(cNome, cPrefisso.size(), cNome.indexOf(u'-', cPrefisso.size()));
}

QString NomeAttaccato(const QString &cNome)
{
    const qsizetype trattino = cNome.indexOf(u'-');
    return trattino < 0 ? QString() : cNome.mid(trattino + 1);
}

QList<VoceAllegato> VociAllegati(const QString &cCartella, int nId, const QString &cPrefisso)
{
    QList<VoceAllegato> voci;
    const QDir cartella(cCartella);
    for (const QString &nome : platform::listFolder(cCartella)) {
        // nId must be a real record number, as -1 is the answer for names that are not
        // attachments. Folders with a matching name are skipped.
        if (IdAllegato(nome, cPrefisso) == nId && QFileInfo(cartella.filePath(nome)).isFile())
            voci.append({NomeAttaccato(nome), cartella.filePath(nome)});
    }
    return voci;
}

QStringList FileAllegati(const QString &cCartella, int nId, const QString &cPrefisso)
{
    QStringList percorsi;
    for (const VoceAllegato &voce : VociAllegati(cCartella, nId, cPrefisso))
        percorsi << voce.cPercorso;
    return percorsi;
}

QString ElencoFileAllegati(const QString &cCartella, int nId, const QString &cPrefisso)
{
    return FileAllegati(cCartella, nId, cPrefisso).join(QStringLiteral("\r\n"));
}

QList<VoceAllegato> CaricaAllegati(const QString &cCartella, TDataSet &tabella,
                                   const QString &cPrefisso)
{
    if (!tabella.Active() || tabella.IsEmpty())
        return {};
    return VociAllegati(cCartella, tabella.FieldByName(QStringLiteral("IDUNICO"))->AsInteger(),
                        cPrefisso);
}

QString FileFotografia(const QString &cCartella, int nId)
{
    const QString percorso = platform::resolveCaseInsensitive(
        cCartella, QStringLiteral("$DOC$") + NumeroAllegato(nId) + QStringLiteral(".JPG"));
    // The resolved path alone does not prove that the photo exists, hence the check on disk.
    return QFileInfo(percorso).isFile() ? percorso : QString();
}

bool FileDocumentazione(const QString &cPercorso)
{
    const QString nome = QFileInfo(cPercorso).fileName();
    const QString ext = estensione(nome);
    // A bare "." means the name ends in a dot; a name without any dot has an empty extension and
    // can still be a document.
    if (ext == QLatin1String(".XML") || ext == QLatin1String("."))
        return false;
    for (const char *prefisso : kPrefissi)
        if (inizia(nome, QLatin1String(prefisso)))
            return false;
    if (FileTemporaneoScansione(nome))
        return false;
    // The conformity statement is printed by its own command.
    const QString base = nome.left(nome.size() - ext.size());
    // The extension was cut off first, so the statement is recognised whatever its file type.
    return base.compare(QStringLiteral("Attestazione di conformità"), Qt::CaseInsensitive) != 0;
}

QList<VoceAllegato> CaricaDocumentazione(const QString &cCartella)
{
    QList<VoceAllegato> voci;
    const QDir cartella(cCartella);
    for (const QString &nome : platform::listFolder(cCartella)) {
        const QString percorso = cartella.filePath(nome);
        if (QFileInfo(percorso).isFile() && FileDocumentazione(percorso))
            voci.append({nome, percorso});
    }
    return voci;
}

QString NomePaginaScansione(const QString &cPrefisso, int nId, int n, const QString &cEstensione)
{
    return cPrefisso + NumeroAllegato(nId) + QStringLiteral("-PAG") + NumeroAllegato(n) +
           cEstensione;
}

QString NuovaPaginaScansione(const QString &cCartella, const QString &cPrefisso, int nId)
{
    // Gaps are filled: with pages 001 and 003 present the answer is 002. Nothing is reserved, so a
    // second call before the file is written gives the same name.
    for (int n = 1;; ++n) {
        const QString nome = NomePaginaScansione(cPrefisso, nId, n, QStringLiteral(".PDF"));
        if (!platform::existsCaseInsensitive(cCartella, nome))
            return QDir(cCartella).filePath(nome);
    }
}

QString NomeCopiabile(const QString &cNome)
{
    QString nome = cNome;
    for (QChar &c : nome)
        if (c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    // Only a colon in second place is replaced: "C:plan" becomes "C_plan", while "Atto: uno" keeps
    // its own.
    if (nome.size() >= 2 && nome.at(1) == u':')
        nome[1] = u'_';
    return nome;
}

QString CopiaNelFascicolo(const QString &cSorgente, const QString &cCartella, const QString &cNome)
{
    const QString nome = NomeCopiabile(cNome);
    // QFile::copy refuses to replace a file, but on a case-sensitive disk it would put "Plan.pdf"
    // beside "plan.pdf". The check uses the cleaned name, the one really written.
    if (platform::existsCaseInsensitive(cCartella, nome))
        return {};
    const QString destinazione = QDir(cCartella).filePath(nome);
    return QFile::copy(cSorgente, destinazione) ? destinazione : QString();
}

QString AllegaFile(const QString &cCartella, int nId, const QString &cSorgente,
                   const QString &cPrefisso, TDataSet *tabella)
{
    const QString proprio = QFileInfo(cSorgente).fileName();
    const QString nome =
        NomeCopiabile(nId < 0 ? proprio : cPrefisso + NumeroAllegato(nId) + u'-' + proprio);
    // PDFs are ruled out first because a Qt image plugin may be able to read them, and they need
    // no conversion.
    const bool lPdf = estensione(nome) == QLatin1String(".PDF");
    const bool lImmagine = !lPdf && QImageReader(cSorgente).canRead();
    // A picture attached before is there as its PDF: the same picture again
    // changes nothing.
    const QString nomePdf = QFileInfo(nome).completeBaseName() + QStringLiteral(".PDF");
    QString copia;
    if (!lImmagine || !platform::existsCaseInsensitive(cCartella, nomePdf))
        copia = CopiaNelFascicolo(cSorgente, cCartella, nome);
    // When the conversion does not succeed, copia keeps the path of the copied picture.
    if (!copia.isEmpty() && lImmagine && ImmagineInPDF(copia))
        copia = QDir(cCartella).filePath(nomePdf);
    // The flag goes on the current row, not on a row looked up by nId, so the caller must have the
    // table on that record. It is set even when the file was already there.
    if (tabella && tabella->Active() && !tabella->IsEmpty())
        if (TField *stampa = tabella->FindField(QStringLiteral("STAMPAALLEGATI"))) {
            tabella->Edit();
            stampa->SetAsBoolean(true);
            tabella->Post();
        }
    return copia;
}
