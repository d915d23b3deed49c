/*
 * Decodes the bytes of a quotation file, cuts the text into title, header and rows, and interprets
 * single cells. The functions share no state: the text from TestoCsvOmi suits LeggiCsvOmi, whose
 * title feeds SemestreDaTitoloOmi and whose cells feed EuroCsvOmi and SenzaApiciOmi. Input that
 * cannot be read comes back as -1 or an empty optional.
 */
#include "imports/omi/omi_csv.h"

#include "base/codepages.h"
#include "common/formato_italiano.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

int TabellaCsvOmi::colonna(const QString &cNome) const
{
    for (int i = 0; i < intestazione.size(); ++i)
        if (intestazione[i].trimmed().compare(cNome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TestoCsvOmi(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such text
    // also falls through to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(QChar(base::cp1252ToUnicode(uint8_t(c))));
    return text;
}

namespace
{

QStringList splitRow(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            // Inside quotes a doubled quote stands for one character: "a;""b""" gives a;"b" as a
            // single field.
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                field.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u';' && !quoted) {
            // An empty field is kept, so that "a;;b;" gives three fields and the later ones stay
            // under their headers.
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    // The final ";" ends the last field rather than opening another.
    if (!field.isEmpty())
        fields.append(field);
    return fields;
}

} // namespace

TabellaCsvOmi LeggiCsvOmi(const QString &cTesto)
{
    TabellaCsvOmi table;
    int index = 0, number = 0;
    for (QStringView line : QStringView(cTesto).split(u'\n')) {
        // Counts blank lines too, while index does not: with a blank line between title and
        // header, the first row is number 4 at index 2.
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (index == 0)
            table.titolo = line.toString();
        else if (index == 1)
            table.intestazione = splitRow(line);
        else {
            table.righe.push_back(splitRow(line));
            table.numeriRiga.push_back(number);
        }
        ++index;
    }
    return table;
}

std::optional<QString> SemestreDaTitoloOmi(const QString &cTitolo)
{
    // "Semestre 2024/2" of the service's files, "Anno 2024 - Semestre 2" of
    // the open-data ones.
    static const QRegularExpression semester(
        QStringLiteral(R"(Semestre\s+(\d{4})\s*/\s*([12])\b|Anno\s+(\d{4})\W+Semestre\s+([12])\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = semester.match(cTitolo);
    if (!m.hasMatch())
        return std::nullopt;
    // Only one alternative of the pattern captures; the groups of the other have length 0.
    const bool slash = m.capturedLength(1) > 0;
    return QStringLiteral("ZONE%1.0%2.CDS")
        .arg(m.captured(slash ? 1 : 3), m.captured(slash ? 2 : 4));
}

std::optional<int> EuroCsvOmi(const QString &cValore)
{
    double value = 0;
    // The upper bound also keeps the rounded value within an int.
    if (!textToAmountItalian(cValore, value) || value < 0 || value > 1e9)
        return std::nullopt;
    return int(std::lround(value));
}

QString SenzaApiciOmi(const QString &cTesto)
{
    QString text = cTesto.trimmed();
    // The size test stops a lone quote from counting as both ends.
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        text = text.mid(1, text.size() - 2);
    return text;
}
