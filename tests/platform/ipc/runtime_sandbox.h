#pragma once
// A runtime folder of its own for a test: XDG_RUNTIME_DIR points into a
// temporary folder of mode 0700 while the sandbox lives.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RuntimeSandbox
{
public:
    RuntimeSandbox()
        : fSaved(qgetenv("XDG_RUNTIME_DIR")),
          fHadValue(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        EXPECT_TRUE(fDir.isValid());
        QFile::setPermissions(fDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fDir.path()));
    }
    ~RuntimeSandbox()
    {
        if (fHadValue)
            qputenv("XDG_RUNTIME_DIR", fSaved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeSandbox(const RuntimeSandbox &) = delete;
    RuntimeSandbox &operator=(const RuntimeSandbox &) = delete;

    QString path() const { return fDir.path(); }

private:
    QTemporaryDir fDir;
    QByteArray fSaved;
    bool fHadValue;
};
