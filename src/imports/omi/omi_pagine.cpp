/*
 * Finds data in the agency's HTML by searching for fixed pieces of markup, and derives parameters
 * and paths from the semester key. For quotations, LeggiValoriOmi converts the page to capitals,
 * takes the destination from destinationLabel and has quotationTable reduce the table to one line
 * per row, which it then splits into cells. Missing markup leads to an empty list or an empty
 * optional. The path functions depend on CommonPath and SystemPath being set.
 */
#include "imports/omi/omi_pagine.h"

#include "common/global_settings.h"
#include "imports/omi/omi_tipologie.h"
#include "platform/system/file_helpers.h"

#include <QStringList>

namespace
{

// The text from the first occurrence of `from` (included) to the end; empty
// when there is none.
QString fromFirst(const QString &text, const QString &from)
{
    const qsizetype at = text.indexOf(from);
    return at < 0 ? QString() : text.mid(at);
}

QString removeAll(QString text, std::initializer_list<const char *> pieces)
{
    for (const char *piece : pieces)
        text.remove(QLatin1String(piece));
    return text;
}

// A whole number written with "." thousands points, or none.
std::optional<int> wholeNumber(QString cell)
{
    // "1.650" becomes 1650; an empty cell or one with a decimal comma makes toInt fail and gives
    // none.
    cell = cell.trimmed().remove(QLatin1Char('.'));
    bool ok = false;
    const int value = cell.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Written in capitals because it is searched for in the page after toUpper.
const QString kTypologyHeader =
    QStringLiteral(R"(<TH CLASS="OSSIMMOUT" ROWSPAN="2">TIPOLOGIA</TH>)");

} // namespace

QString AnnoSemestreOmi(const QString &cSemestre)
{
    QString key = cSemestre;
    key.remove(QLatin1String(".CDS"), Qt::CaseInsensitive);
    key.remove(QLatin1String("ZONE"), Qt::CaseInsensitive);
    return key;
}

QString ParametroSemestreOmi(const QString &cSemestre)
{
    QString key = AnnoSemestreOmi(cSemestre);
    // "2013.01" loses the two characters ".0" and becomes "20131"; a key without them is returned
    // as it is.
    const qsizetype at = key.indexOf(QLatin1String(".0"));
    if (at >= 0)
        key.remove(at, 2);
    return key;
}

QString CartellaSemestreOmi(const QString &cSemestre)
{
    return platform::resolveCaseInsensitive(CommonPath,
                                            QStringLiteral("OMI.") + AnnoSemestreOmi(cSemestre));
}

QString FileZoneOmi(const QString &cSemestre)
{
    return platform::resolveCaseInsensitive(SystemPath, QStringLiteral("OMI/") + cSemestre);
}

std::vector<ZonaOmi> LeggiZoneOmi(const QString &cPagina)
{
    static const QString select = QStringLiteral(R"(<select name="linkzona")");
    static const QString option = QStringLiteral("<option value=");
    static const QString endOption = QStringLiteral("</option>");
    QString text = fromFirst(cPagina, select);
    const qsizetype end = text.indexOf(QLatin1String("</select>"));
    // 9 is the length of "</select>". The cut keeps the options of later lists on the page out of
    // the result.
    if (end >= 0)
        text.truncate(end + 9);
    std::vector<ZonaOmi> zones;
    qsizetype at = 0;
    while ((at = text.indexOf(option, at)) >= 0) {
        // For <option value="B1">Centro</option> the code runs from here to just before the
        // closing quote, "B1", and the description from after ">" to the end tag, "Centro". When
        // ">" comes at once the length would be -1, which mid takes as "to the end", hence the
        // qMax below.
        const qsizetype start = at + option.size() + 1; // past the opening quote
        const qsizetype close = text.indexOf(QLatin1Char('>'), start);
        if (close < 0)
            break;
        const qsizetype stop = text.indexOf(endOption, close);
        if (stop < 0)
            break;
        zones.push_back({text.mid(start, qMax<qsizetype>(0, close - 1 - start)),
                         text.mid(close + 1, stop - close - 1)});
        at = stop + endOption.size();
    }
    return zones;
}

QString CodiceDestinazioneOmi(const QString &cEtichetta)
{
    const QString label = cEtichetta.trimmed();
    const auto is = [&](const char *name) {
        return label.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Produttiva"))
        return QStringLiteral("4");
    if (is("Terziaria"))
        return QStringLiteral("3");
    if (is("Commerciale"))
        return QStringLiteral("2");
    // An empty label, as when the page names no destination, ends here too.
    return QStringLiteral("1");
}

namespace
{

QString destinationLabel(const QString &page)
{
    static const QString tableClass = QStringLiteral("<TABLE CLASS");
    const qsizetype labelAt = page.indexOf(QLatin1String("<STRONG>DESTINAZIONE: </STRONG>"));
    if (labelAt < 0)
        return {};
    // As many characters as the position of the page's first table.
    QString label = page.mid(labelAt, page.indexOf(tableClass) + 1);
    // The length above is the table's distance from the start of the page but is counted from the
    // label, so the text can run past the table and is cut here. Without a table it is -1 + 1 = 0
    // and the label stays empty.
    const qsizetype table = label.indexOf(tableClass);
    if (table >= 0)
        label.truncate(table);
    static const QString green = QStringLiteral(R"(<SPAN CLASS="GREEN">)");
    const qsizetype greenAt = label.indexOf(green);
    if (greenAt >= 0)
        label = label.mid(greenAt);
    label.remove(green);
    label = removeAll(label, {"</SPAN>", "<BR>", "</P>", "\r\n", "\r", "\n", "\t"});
    const qsizetype div = label.indexOf(QLatin1String("<DIV"));
    return div < 0 ? label : label.left(div);
}

QString quotationTable(const QString &page)
{
    // LeggiValoriOmi has already checked that the typology header is present. Starting from the
    // first left-aligned cell after it passes over the rest of the heading.
    QString table =
        fromFirst(page.mid(page.indexOf(kTypologyHeader)), QStringLiteral(R"(<TD CLASS="SIN">)"));
    const qsizetype end = table.indexOf(QLatin1String("</TABLE>"));
    if (end >= 0)
        table.truncate(end + 8);
    table = removeAll(table, {R"(<TD CLASS="SIN">)", R"(<TD CLASS="DX" HEADERS="VM VMMIN">)",
                              R"(<TD CLASS="DX" HEADERS="VM VMMAX">)", R"(<TD CLASS="CENTER">)",
                              R"(<TD CLASS="DX" HEADERS="VL VLMAX">)",
                              R"(<TR CLASS="EVEN" NODEINDEX="4">)", R"(<TR NODEINDEX="5">)",
                              R"(<TR CLASS="EVEN" NODEINDEX="6">)", R"(<TR NODEINDEX="7">)",
                              R"(<TR CLASS="EVEN">)", "\r\n", "\r", "\n", "\t"});
    // The page's own line breaks were removed just above, so from here a "\r\n" marks the end of a
    // row and LeggiValoriOmi can split on it. Done before removeAll, the marks would be lost.
    table.replace(QLatin1String("</TR>"), QLatin1String("\r\n"));
    table.remove(QLatin1String("<TR>"));
    table = table.remove(QLatin1String("</TABLE>")).trimmed();
    return table.remove(QLatin1String("</TBODY>")).trimmed();
}

} // namespace

std::vector<ValoreOmi> LeggiValoriOmi(const QString &cPagina, const QString &cZona)
{
    // Capitals let the markup match however the page writes it; a state read from a cell therefore
    // comes out in capitals as well.
    const QString page = cPagina.toUpper();
    if (!page.contains(kTypologyHeader))
        return {};
    const QString destination = CodiceDestinazioneOmi(destinationLabel(page));
    std::vector<ValoreOmi> rows;
    const QStringList lines = quotationTable(page).split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
    for (QString line : lines) {
        // The cells are typology, state, minimum and maximum: a row ending in
        // NORMALE</TD>1.200</TD>1.650</TD> gives 1200 and 1650. value() returns an empty string
        // for a missing cell, so a short line is skipped rather than read out of range.
        const QStringList cells = line.remove(QLatin1String("<TD>")).split(QLatin1String("</TD>"));
        const QString typology = CodiceTipologiaOmi(cells.value(0).trimmed());
        const std::optional<int> min = wholeNumber(cells.value(2));
        const std::optional<int> max = wholeNumber(cells.value(3));
        if (typology.isEmpty() || !min || !max)
            continue;
        const QString state = cells.value(1);
        rows.push_back({cZona, typology, destination,
                        state.isEmpty() ? QStringLiteral("Normale") : state, *min, *max});
    }
    return rows;
}

std::optional<int> RisultatoPaginaOmi(const QString &cPagina)
{
    // Must be tested first: a page still waiting for the choice that also contains "Tipologia"
    // would otherwise be taken for a result.
    if (cPagina.contains(QLatin1String("Selezionare la destinazione")))
        return std::nullopt;
    if (cPagina.contains(QLatin1String("Tipologia")))
        return 1;
    if (cPagina.contains(QLatin1String("Il campo Codice di sicurezza ")))
        return 2;
    return std::nullopt;
}
