#pragma once
// The one pacing rule of progress reports: a percentage (fraction dropped)
// is reported when it has grown by at least the session's progress step
// since the last report, and 100 once at the end.

#include <cstdint>
#include <functional>

namespace storage
{

class TProgressPacer
{
public:
    TProgressPacer(uint16_t Step, std::function<void(uint16_t)> Report)
        : FStep(Step), FReport(std::move(Report))
    {
    }
    void Done(int64_t Count, int64_t Total)
    {
        if (Total <= 0)
            return;
        const auto Percent = static_cast<uint16_t>(Count * 100 / Total);
        if (Percent >= FLast + FStep) {
            FReport(Percent);
            FLast = Percent;
        }
    }
    void Finish()
    {
        if (FLast != 100)
            FReport(100);
        FLast = 100;
    }

private:
    uint16_t FStep;
    std::function<void(uint16_t)> FReport;
    uint16_t FLast = 0;
};

} // namespace storage
