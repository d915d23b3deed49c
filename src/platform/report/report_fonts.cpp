#include "platform/report/report_fonts.h"

#include <QFontInfo>
#include <QHash>
#include <QSet>
#include <QtDebug>

namespace report
{

namespace
{

struct Substitution {
    const char *windows;
    const char *installed;
};

constexpr Substitution kSubstitutions[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"calibri", "Carlito"},
};

// Warns once per family when fontconfig falls back to another family: the
// output stays readable but its line breaks may differ from the Windows ones.
void checkResolved(const QFont &font)
{
    static QSet<QString> checked;
    const QString wanted = font.family();
    if (checked.contains(wanted))
        return;
    checked.insert(wanted);
    const QString chosen = resolvedFamily(font);
    if (chosen.compare(wanted, Qt::CaseInsensitive) != 0)
        qWarning().noquote() << "report font" << wanted << "is not installed; using" << chosen;
}

} // namespace

QString substituteFamily(const QString &windowsFamily)
{
    const QString key = windowsFamily.trimmed().toLower();
    for (const auto &s : kSubstitutions) {
        if (key == QLatin1String(s.windows))
            return QString::fromLatin1(s.installed);
    }
    return windowsFamily.trimmed();
}

QFont reportFont(const QString &family, double pointSize)
{
    QFont font(substituteFamily(family));
    font.setPointSizeF(pointSize);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    checkResolved(font);
    return font;
}

QString resolvedFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

} // namespace report
