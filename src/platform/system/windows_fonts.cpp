/*
 * Maps Windows font families to metric-compatible ones through a fixed table and compares the
 * family a font asks for with the one Qt really picked. The set of families already warned about
 * is shared by all threads under a mutex.
 */
#include "platform/system/windows_fonts.h"

#include <QFontInfo>
#include <QMutex>
#include <QSet>
#include <QtDebug>

namespace platform
{

namespace
{

struct Substitution {
    const char *windows;
    const char *installed;
};

// The Windows names must be in lower case, because substituteFamily() lowers its argument before
// comparing.
constexpr Substitution kSubstitutions[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"calibri", "Carlito"},
};

} // namespace

QString substituteFamily(const QString &windowsFamily)
{
    // Only whole names match: " Courier New " gives "Liberation Mono", but "Arial Narrow" comes
    // back as it is.
    const QString key = windowsFamily.trimmed().toLower();
    for (const auto &s : kSubstitutions) {
        if (key == QLatin1String(s.windows))
            return QString::fromLatin1(s.installed);
    }
    return windowsFamily.trimmed();
}

QString resolvedFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

bool checkResolvedFamily(const QFont &font)
{
    const QString wanted = font.family();
    const QString chosen = resolvedFamily(font);
    const bool matches = chosen.compare(wanted, Qt::CaseInsensitive) == 0 ||
                         chosen.compare(substituteFamily(wanted), Qt::CaseInsensitive) == 0;
    if (matches)
        return true;
    // Documents are laid out from worker code too; the warning stays one
    // per family however many documents use it.
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker lock(&mutex);
    // Names are remembered as spelled, so "Arial" and "ARIAL" each warn once. The result is false
    // on every call, warned or not.
    if (!warned.contains(wanted)) {
        warned.insert(wanted);
        qWarning().noquote() << "font" << wanted << "is not installed; drawn with" << chosen
                             << "(line and page breaks may differ)";
    }
    return false;
}

void disableLigatures(QFont &font)
{
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
}

} // namespace platform
