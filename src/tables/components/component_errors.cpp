/*
 * Throws the components' errors and hands caught exceptions to one shared reporter, which is
 * created on first use and skipped while empty.
 */
#include "tables/components/component_errors.h"

namespace
{

CursorExceptionReporter &reporter()
{
    static CursorExceptionReporter installed;
    return installed;
}

} // namespace

void raiseComponentError(const QString &message)
{
    throw EDatabaseError(message.toStdString());
}

void setCursorExceptionReporter(CursorExceptionReporter reporter_)
{
    reporter() = std::move(reporter_);
}

void ReportCursorException(const std::exception &error)
{
    if (reporter())
        reporter()(error);
}
