#pragma once
// Failed expectations on texts print the text itself.

#include <QString>
#include <ostream>

static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
