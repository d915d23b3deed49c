#pragma once
// A file that cannot be opened for reading stands for one that another
// program holds. Root reads every file whatever its permissions, so for the
// scope of this object the calling thread gives up the capabilities that
// override them.

#include "../support/without_file_overrides.h"

#include <QFile>
#include <QString>

#include <optional>

class UnreadableFile
{
public:
    explicit UnreadableFile(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("held by another program");
        file.close();
        QFile::setPermissions(path, QFileDevice::Permissions());
        m_asUser.emplace();
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
    std::optional<WithoutFileOverrides> m_asUser;
};
