#pragma once
// Root reads and writes every file whatever its permissions. For the scope
// of this object the calling thread gives up the capabilities that override
// them (and takes them back afterwards), so that tests run as root meet
// permissions as a user does.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutFileOverrides
{
public:
    WithoutFileOverrides()
    {
        if (::geteuid() != 0 || capget(m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = capset(lowered) == 0;
    }
    ~WithoutFileOverrides()
    {
        if (m_lowered)
            capset(m_saved);
    }
    WithoutFileOverrides(const WithoutFileOverrides &) = delete;
    WithoutFileOverrides &operator=(const WithoutFileOverrides &) = delete;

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
