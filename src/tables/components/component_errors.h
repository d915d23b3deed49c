#pragma once
// The components' own checks fail with the dataset layer's error and the
// engine's fixed English texts; engine failures met where nobody can take
// them (a filter callback, a closing stream) go to one installable reporter.

#include "base/database_error.h"

#include <QString>

#include <exception>
#include <functional>

[[noreturn]] void raiseComponentError(const QString &message);

// Shows an exception to the user; the program installs its error message,
// tests record what was reported. Without a reporter nothing is shown.
using CursorExceptionReporter = std::function<void(const std::exception &)>;
void setCursorExceptionReporter(CursorExceptionReporter reporter);
void ReportCursorException(const std::exception &error);
