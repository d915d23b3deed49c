#pragma once
// The shared samples made by the Windows platform and by word processors,
// kept beside the checkout. A test that reads one when they are missing
// stops at once with the name of the missing folder or file: the exception
// fails the test, where reading on with nothing could crash it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

namespace samples
{

class Missing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// LANTICA_SAMPLES of the environment when set (a run against another
// copy), else the folder beside the checkout.
inline QString folder()
{
    const QString fromEnvironment = qEnvironmentVariable("LANTICA_SAMPLES");
    return fromEnvironment.isEmpty() ? QStringLiteral(LANTICA_SAMPLES) : fromEnvironment;
}

// The sub-folder `name` of the samples; throws Missing when it is absent.
inline QString subfolder(const QString &name)
{
    const QString path = QDir::cleanPath(folder() + QLatin1Char('/') + name);
    if (!QFileInfo(path).isDir())
        throw Missing("Cartella dei campioni mancante: " + path.toStdString());
    return path;
}

// The path of `name` in the sub-folder `sub`.
inline QString path(const QString &sub, const QString &name)
{
    return subfolder(sub) + QLatin1Char('/') + name;
}

// The bytes of `name` in the sub-folder `sub`; throws Missing when the
// folder is absent or the file cannot be read.
inline QByteArray read(const QString &sub, const QString &name)
{
    const QString file = path(sub, name);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Missing("Campione illeggibile: " + file.toStdString());
    return in.readAll();
}

} // namespace samples
