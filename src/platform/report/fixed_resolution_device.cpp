/*
 * Answers Qt's metric queries with constants, so that font measurements made against the shared
 * device do not depend on a screen.
 */
#include "platform/report/fixed_resolution_device.h"

namespace report
{

int FixedResolutionDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmWidth:
    case PdmHeight:
        // A square of 420 mm: 420 * 720 / 25.4 is 11905.5, cut to 11905 dots.
        return int(mmToDots(420));
    case PdmWidthMM:
    case PdmHeightMM:
        return 420;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

const QPaintDevice *layoutDevice()
{
    static const FixedResolutionDevice device;
    return &device;
}

} // namespace report
