/*
 * Compares two paths, by canonical path when both files exist, which resolves symbolic links,
 * otherwise by cleaned absolute path.
 */
#include "imports/copies/stesso_documento.h"

#include "practice/document/pratica.h"

#include <QDir>
#include <QFileInfo>

bool StessoDocumento(const QString &cFile, const TPratica &pratica)
{
    const QFileInfo fa(cFile), fb(pratica.cNomeFilePraticaQV);
    // A missing file has an empty canonical path, so two missing files would otherwise seem equal.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}
