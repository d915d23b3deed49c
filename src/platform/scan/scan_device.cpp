/*
 * Names scanners for display and hands out the backend in use, a shared SaneBackend unless
 * setBackend installed another.
 */
#include "platform/scan/scan_device.h"

#include "platform/scan/sane_backend.h"

namespace scan
{

namespace
{

// Not owned: it must outlive its use.
Backend *installed = nullptr;

} // namespace

QString DeviceInfo::label() const
{
    QStringList parts;
    for (const QString &p : {vendor, model})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    parts << QStringLiteral("(%1)").arg(name);
    return parts.join(u' ');
}

Backend &backend()
{
    static SaneBackend sane;
    return installed ? *installed : sane;
}

void setBackend(Backend *b)
{
    installed = b;
}

} // namespace scan
