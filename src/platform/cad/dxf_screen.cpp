#include "platform/cad/dxf_reader.h"

#include "platform/cad/dxf_lines.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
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

// The groups the library reads as counts and allocates by, for each object
// it reads them in. It keeps some of them unsigned, so a negative count is
// as large as the largest. The same codes elsewhere are flags and values
// that may well be negative: every drawing of 2000 or later holds header
// variables of -2 and -8000, and styles with large negative numbers.
bool countGroup(std::string_view object, long code)
{
    static const struct {
        std::string_view object;
        std::initializer_list<long> codes;
    } counts[] = {
        {"LWPOLYLINE", {90}},
        {"POLYLINE", {71, 72}},
        {"SPLINE", {72, 73, 74}},
        {"LEADER", {76}},
        {"HATCH", {78, 79, 91, 92, 93, 94, 95, 96, 97, 98}},
        {"LTYPE", {73}},
        {"INSERT", {70, 71}},
    };
    for (const auto &c : counts)
        if (c.object == object)
            return std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
    return false;
}

} // namespace

QString ScreenDxf(const QByteArray &data)
{
    if (data.isEmpty())
        return QStringLiteral("il file è vuoto");
    if (data.contains('\0'))
        return QStringLiteral("non è un DXF in formato testo");
    long code = 0;
    bool first = true, ended = false;
    std::string_view object;
    QString refused;
    const auto screen = [&](long lineNo, std::string_view line) {
        if (line.size() > kMaxLine) {
            refused = QStringLiteral("la riga %1 è troppo lunga").arg(lineNo + 1);
            return false;
        }
        const std::string_view value = DxfTrimmed(line);
        if (lineNo % 2 == 0) {
            if (!integer(value, code) || code < 0 || code > 1071) {
                refused = QStringLiteral("codice di gruppo non valido alla riga %1").arg(lineNo + 1);
                return false;
            }
            return true;
        }
        if (code == 0)
            object = value;
        ended = code == 0 && value == "EOF";
        if (first && code != 999) {
            if (code != 0 || value != "SECTION") {
                refused = QStringLiteral("il file non comincia con una sezione");
                return false;
            }
            first = false;
        }
        long long count = 0;
        if (countGroup(object, code) &&
            (!leadingInteger(value, count) || count > kMaxCount || count < 0)) {
            refused = QStringLiteral("valore fuori misura alla riga %1").arg(lineNo + 1);
            return false;
        }
        return true;
    };
    if (!ForEachDxfLine(std::string_view(data.constData(), size_t(data.size())), screen))
        return refused;
    if (first)
        return QStringLiteral("il file non contiene sezioni");
    // A file cut short (a copy or a download that stopped) would otherwise
    // show whatever part of the drawing came before the cut.
    if (!ended)
        return QStringLiteral("il file è troncato: manca la fine del disegno");
    return QString();
}

} // namespace cad
