#pragma once
// A paint device of fixed resolution used only to measure text, so that the
// layout is the same offscreen, under Xvfb and on a real display.

#include <QPaintDevice>

namespace report
{

class FixedResolutionDevice : public QPaintDevice
{
public:
    // The resolution at which reports are laid out and written.
    static constexpr int kDpi = 720;

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
};

// The shared measuring device.
const QPaintDevice *layoutDevice();

constexpr double mmToDots(double mm)
{
    return mm * FixedResolutionDevice::kDpi / 25.4;
}
constexpr double dotsToMm(double dots)
{
    return dots * 25.4 / FixedResolutionDevice::kDpi;
}

} // namespace report
