/*
 * Reads small text files under a given root and picks single facts out of them. linesOf() loads a
 * file as lines, osReleaseValue() and colonValue() find the value for a name, and the public
 * functions convert it where needed. Nothing is cached, so each call reads its file again.
 */
#include "platform/system/system_info.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace platform
{

namespace
{

// The relative path must not begin with a slash, or QDir::filePath() would ignore the root. An
// unreadable file gives an empty list, while an empty file gives one empty line.
QStringList linesOf(const QString &root, const QString &relativePath)
{
    QFile file(QDir(root).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// A value of os-release: NAME=value, the value possibly in double or single
// quotes, with backslash escapes inside double quotes.
QString osReleaseValue(const QString &root, const QString &name)
{
    QStringList lines = linesOf(root, QStringLiteral("etc/os-release"));
    if (lines.isEmpty())
        lines = linesOf(root, QStringLiteral("usr/lib/os-release"));
    // With the "=" in the prefix, looking for VERSION cannot match VERSION_ID.
    const QString prefix = name + u'=';
    for (const QString &line : std::as_const(lines)) {
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size()).trimmed();
        // The size test comes first: front() needs a character, and a lone quote would otherwise
        // count as both opening and closing.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front()) {
            const bool doubleQuoted = value.front() == u'"';
            value = value.mid(1, value.size() - 2);
            if (doubleQuoted)
                value.replace(QRegularExpression(QStringLiteral(R"(\\(.))")),
                              QStringLiteral("\\1"));
        }
        return value;
    }
    return {};
}

// The text after the colon of the first line "key<blanks>: value".
QString colonValue(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // Only the first colon splits, so later ones stay in the value. Trimming removes the
        // padding before the colon.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// A proc/meminfo amount ("16318376 kB") in bytes.
qint64 kilobytes(const QString &value)
{
    const QString number = value.section(u' ', 0, 0, QString::SectionSkipEmpty);
    bool ok = false;
    const qint64 amount = number.toLongLong(&ok);
    // "16318376 kB" gives 16318376 * 1024 = 16710017024. Missing or malformed text gives 0.
    return ok && amount > 0 ? amount * 1024 : 0;
}

} // namespace

QString osPrettyName(const QString &root)
{
    return osReleaseValue(root, QStringLiteral("PRETTY_NAME"));
}

QString osVersionId(const QString &root)
{
    return osReleaseValue(root, QStringLiteral("VERSION_ID"));
}

KernelVersion kernelVersion(const QString &root)
{
    const QStringList lines = linesOf(root, QStringLiteral("proc/sys/kernel/osrelease"));
    KernelVersion version;
    if (lines.isEmpty())
        return version;
    // "6.1.0-18-amd64" gives 6, 1 and 0. For "6.8-rc1" the third group captures nothing, and
    // toInt() turns that into 0.
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    const QRegularExpressionMatch match = numbers.match(lines.constFirst().trimmed());
    if (!match.hasMatch())
        return version;
    version.major = match.captured(1).toInt();
    version.minor = match.captured(2).toInt();
    version.patch = match.captured(3).toInt();
    version.valid = true;
    return version;
}

QString cpuModelName(const QString &root)
{
    return colonValue(linesOf(root, QStringLiteral("proc/cpuinfo")), QStringLiteral("model name"));
}

MemoryInfo memoryInfo(const QString &root)
{
    // Both amounts come from one read, so they describe the same moment.
    const QStringList lines = linesOf(root, QStringLiteral("proc/meminfo"));
    MemoryInfo info;
    info.totalBytes = kilobytes(colonValue(lines, QStringLiteral("MemTotal")));
    info.availableBytes = kilobytes(colonValue(lines, QStringLiteral("MemAvailable")));
    return info;
}

} // namespace platform
