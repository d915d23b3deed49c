#pragma once
// A home of its own for a test: HOME and the XDG folders point into a
// temporary folder, and the settings store is that home's, for as long as
// the sandbox lives.

#include "platform/system/settings.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class XdgSandbox
{
public:
    XdgSandbox()
    {
        set("HOME", m_dir.path());
        set("XDG_CONFIG_HOME", path("config"));
        set("XDG_DATA_HOME", path("data"));
        set("XDG_STATE_HOME", path("state"));
        set("XDG_CACHE_HOME", path("cache"));
        platform::Settings::useFiles(
            {path("config/Morvel/lantica.ini"), path("etc/Morvel/lantica.ini")});
    }
    ~XdgSandbox()
    {
        platform::Settings::useStandardFiles();
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            qputenv(it->first, it->second);
    }
    XdgSandbox(const XdgSandbox &) = delete;
    XdgSandbox &operator=(const XdgSandbox &) = delete;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    void set(const char *name, const QString &value)
    {
        m_saved.emplace_back(name, qgetenv(name));
        qputenv(name, value.toLocal8Bit());
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};
