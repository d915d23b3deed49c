#pragma once
// A file that cannot be opened for reading stands for one that another
// program holds. Root reads every file whatever its permissions, so for the
// scope of this object the calling thread gives up the capabilities that
// override them (and takes them back afterwards).

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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
        if (::geteuid() != 0 || capget(m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = capset(lowered) == 0;
    }
    ~UnreadableFile()
    {
        if (m_lowered)
            capset(m_saved);
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
    static int capget(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return int(::syscall(SYS_capget, &header, data));
    }
    static int capset(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return int(::syscall(SYS_capset, &header, data));
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
