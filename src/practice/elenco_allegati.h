#pragma once
// The attachment files of a record: the files of a folder whose name begins
// with the table's prefix and the record's identity in three digits
// ("$IPO$007-plan.pdf"), and the photo file of a photo record
// ("$DOC$007.JPG"). Names are matched without regard to letter case.

#include <QString>
#include <QStringList>

// The record's identity as attachment names write it: three digits at least.
QString NumeroAllegato(int nId);

// Full paths of the attachments of record nId, separated by carriage return
// and line feed; empty when there are none.
QString ElencoFileAllegati(const QString &cCartella, int nId, const QString &cPrefisso);
QStringList FileAllegati(const QString &cCartella, int nId, const QString &cPrefisso);

// The full path of the JPEG photo of photo record nId, in whatever case it
// is written on disk; empty when the file is not there.
QString FileFotografia(const QString &cCartella, int nId);
