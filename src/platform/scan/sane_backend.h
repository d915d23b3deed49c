#pragma once
// The scanners that SANE offers. SANE is started for each listing and each
// open device and stopped when the last one is done, so that a scanner
// plugged in meanwhile is found, as the system's own listing would.

#include "platform/scan/scan_device.h"

namespace scan
{

class SaneBackend : public Backend
{
public:
    QList<DeviceInfo> devices() override;
    std::unique_ptr<Device> open(const QString &name) override;
};

// The Italian text of a SANE status.
QString saneStatusText(int status);

} // namespace scan
