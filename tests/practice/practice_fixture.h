#pragma once
// A sandbox for practice tests: TempPath and SystemPath in a temporary
// folder, the system folder a copy of the shipped one.

#include "common/impostazioni_globali.h"
#include "platform/data/client_dataset.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <sys/stat.h>

inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

// The inode of a file: every dataset save renames a new file into place, so
// a file that keeps its inode was not rewritten.
inline quint64 inodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

inline QMap<QString, quint64> inodesOf(const QString &folder)
{
    QMap<QString, quint64> result;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        result[name] = inodeOf(QDir(folder).filePath(name));
    return result;
}

// Keeps every file of a folder open while it lives. A file rewritten twice
// could otherwise be given back the inode number of the one it replaced and
// look untouched.
class HeldFiles
{
public:
    explicit HeldFiles(const QString &folder)
    {
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            auto file = std::make_unique<QFile>(QDir(folder).filePath(name));
            if (file->open(QIODevice::ReadOnly))
                fFiles.push_back(std::move(file));
        }
    }

private:
    std::vector<std::unique_ptr<QFile>> fFiles;
};

inline void loadTable(TClientDataSet &d, const QString &folder, const QString &table)
{
    d.Close();
    d.LoadFromFile(QDir(folder).filePath(table + QStringLiteral(".XML")));
    if (!d.Active())
        d.Open();
}

class PracticeSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        TempPath = temp.filePath(QStringLiteral("tmp"));
        SystemPath = temp.filePath(QStringLiteral("system"));
        DataPath = temp.filePath(QStringLiteral("data"));
        TestiPath = temp.filePath(QStringLiteral("testi"));
        BinPath = temp.filePath(QStringLiteral("bin"));
        for (const QString &p : {TempPath, DataPath, TestiPath, BinPath})
            QDir().mkpath(p);
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);
    }
    void TearDown() override { AzzeraImpostazioniGlobali(); }

    QString folder(const QString &name)
    {
        const QString path = temp.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir temp;
};
