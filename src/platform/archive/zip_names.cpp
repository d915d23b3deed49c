/*
 * Converts entry names between archive bytes and QString, judges whether a name may become a file
 * in a flat folder, and prepares names for messages. The functions share no state. Decoding and
 * encoding agree on the UTF-8 flag: it must travel with the bytes, or accented letters are read in
 * the wrong code page.
 */
#include "platform/archive/zip_names.h"

#include "base/codepages.h"

namespace archive {

QString decodeEntryName(const QByteArray &raw, bool utf8Flag)
{
    if (utf8Flag)
        return QString::fromUtf8(raw);
    const std::string utf8 = base::cp850ToUtf8(std::string_view(raw.constData(), raw.size()));
    return QString::fromStdString(utf8);
}

// Plain ASCII names fit CP850 and so go unflagged; a single character outside it, such as "漢",
// turns the whole name to UTF-8.
EncodedName encodeEntryName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    std::string cp850;
    if (base::utf8ToCp850(std::string_view(utf8.constData(), utf8.size()), cp850))
        return {QByteArray::fromStdString(cp850), false};
    return {utf8, true};
}

QString unsafeNameReason(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("nome vuoto");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("percorso con cartelle");
    // Catches "C:prova" too, which has no separator.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QStringLiteral("lettera di unità");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("nome riservato");
    // Control characters (line breaks, escapes) have no place in a file name:
    // they would turn a listing or a message into something else.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("carattere di controllo nel nome");
    }
    return {};
}

QString nameForMessage(const QString &name)
{
    // Shortening starts at 92 characters, since 60 + 1 + 30 = 91 would save nothing on a shorter
    // name.
    constexpr qsizetype kHead = 60, kTail = 30;
    QString shown = name.size() > kHead + kTail + 1
                        ? name.left(kHead) + QChar(0x2026) + name.right(kTail)
                        : name;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace archive
