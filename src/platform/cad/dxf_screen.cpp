#include "platform/cad/dxf_reader.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace cad
{

namespace
{

// The library reads lines into buffers of this size.
constexpr size_t kMaxLine = 1024;
// The counts the library allocates from (vertices, knots, control and fit
// points, loops, edges, rows and columns): real drawings stay far below.
constexpr long kMaxCount = 1'000'000;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool integer(std::string_view s, long &value)
{
    if (s.empty() || s.size() > 12)
        return false;
    const std::string text(s);
    char *end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// The value as the library reads an integer: the number its text starts
// with, whatever follows; a text without one reads as 0.
bool leadingInteger(std::string_view s, long long &value)
{
    const std::string text(s);
    errno = 0;
    char *end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno != ERANGE;
}

// Groups the library takes counts from and allocates by: flags and counts
// of 16 bits (70-79) and of 32 bits (90-99). It stores them unsigned, so a
// negative count is as large as the largest.
bool countGroup(long code)
{
    return (code >= 70 && code <= 79) || (code >= 90 && code <= 99);
}

} // namespace

QString ScreenDxf(const QByteArray &data)
{
    if (data.isEmpty())
        return QStringLiteral("il file è vuoto");
    if (data.contains('\0'))
        return QStringLiteral("non è un DXF in formato testo");
    const std::string_view all(data.constData(), size_t(data.size()));
    size_t at = 0;
    long lineNo = 0, code = 0;
    bool first = true;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(at, end - at);
        at = end + 1;
        if (line.size() > kMaxLine)
            return QStringLiteral("la riga %1 è troppo lunga").arg(lineNo + 1);
        const std::string_view value = trimmed(line);
        if (lineNo++ % 2 == 0) {
            if (!integer(value, code) || code < 0 || code > 1071)
                return QStringLiteral("codice di gruppo non valido alla riga %1").arg(lineNo);
            continue;
        }
        if (first && code != 999) {
            if (code != 0 || value != "SECTION")
                return QStringLiteral("il file non comincia con una sezione");
            first = false;
        }
        long long count = 0;
        if (countGroup(code) && (!leadingInteger(value, count) || count > kMaxCount || count < 0))
            return QStringLiteral("valore fuori misura alla riga %1").arg(lineNo);
    }
    if (first)
        return QStringLiteral("il file non contiene sezioni");
    return QString();
}

} // namespace cad
