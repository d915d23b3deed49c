/*
 * Finds the files of a record by name alone. NumeroAllegato writes the identity, 7 as "007", for
 * both searches: FileAllegati compares the start of each name in the folder, FileFotografia asks
 * for one exact name in any letter case.
 */
#include "practice/elenco_allegati.h"

#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace
{

constexpr int kLunghezzaChiave = 8;

} // namespace

QString NumeroAllegato(int nId)
{
    return QStringLiteral("%1").arg(nId, 3, 10, QLatin1Char('0'));
}

QStringList FileAllegati(const QString &cCartella, int nId, const QString &cPrefisso)
{
    const QString chiave = cPrefisso + NumeroAllegato(nId);
    QStringList percorsi;
    const QDir cartella(cCartella);
    for (const QString &nome : cartella.entryList(QDir::Files, QDir::Name)) {
        // A prefix such as "$IPO$" and three digits make the eight characters compared, so
        // "$ipo$007-plan.pdf" belongs to record 7 whatever follows the digits.
        if (nome.left(kLunghezzaChiave).compare(chiave, Qt::CaseInsensitive) == 0)
            percorsi << cartella.filePath(nome);
    }
    return percorsi;
}

QString ElencoFileAllegati(const QString &cCartella, int nId, const QString &cPrefisso)
{
    return FileAllegati(cCartella, nId, cPrefisso).join(QStringLiteral("\r\n"));
}

QString FileFotografia(const QString &cCartella, int nId)
{
    const QString percorso = platform::resolveCaseInsensitive(
        cCartella, QStringLiteral("$DOC$") + NumeroAllegato(nId) + QStringLiteral(".JPG"));
    return QFileInfo::exists(percorso) ? percorso : QString();
}
