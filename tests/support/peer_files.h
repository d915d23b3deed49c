#pragma once
// Files written by public tools that no one here wrote (ezdxf, reportlab,
// cairo), made at test time by the scripts of tests/peers. Each script runs
// once per test process into a folder of its own; a script that fails stops
// the test with what it printed.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace peers
{

// The system's interpreter, where the Debian modules are installed.
inline QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

// The file `name` that tests/peers/`script` writes.
inline QString file(const QString &script, const QString &name)
{
    static QMap<QString, std::shared_ptr<QTemporaryDir>> made;
    auto &dir = made[script];
    if (!dir) {
        dir = std::make_shared<QTemporaryDir>();
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(python(), {QStringLiteral(LANTICA_SOURCE_DIR "/tests/peers/") + script, dir->path()});
        if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0) {
            const QByteArray said = run.readAll();
            dir.reset();
            throw std::runtime_error("tests/peers/" + script.toStdString() + " failed: " +
                                     said.toStdString());
        }
    }
    const QString path = QDir(dir->path()).filePath(name);
    if (!QFileInfo::exists(path))
        throw std::runtime_error("tests/peers/" + script.toStdString() + " wrote no " +
                                 name.toStdString());
    return path;
}

} // namespace peers
