/*
 * Reads a saved workbook back for the tests, along two separate ways. xlsxPart unpacks a single
 * XML part with unzip, and xlsxCell builds on it, following a cell's indices into the shared
 * strings and the styles. calcNumbers has LibreOffice convert the workbook to flat OpenDocument
 * and collects the number cells with their formats. Both ways use regular expressions that rely on
 * the order of some attributes, so they suit these files and not XML in general.
 */
#include "xlsx_readback.h"

#include "platform/office/office_converter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// A missing part or a failed unzip gives an empty string and no error; xlsxCell then reports the
// cell as not found.
QString xlsxPart(const QString &xlsx, const QString &part)
{
    QProcess unzip;
    // The arguments go as a list, so a file name with spaces needs no quoting. With -p unzip
    // writes the part to its output and creates no file.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

namespace
{

QString attribute(const QString &element, const QString &name)
{
    // The \b keeps a short name from matching the end of a longer one: "t" does not match in
    // ht="15". A missing attribute gives an empty string, which toInt() turns into 0.
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return re.match(element).captured(1);
}

QString unescaped(QString text)
{
    // &amp; comes last. Done first, it would turn "&amp;lt;" into "&lt;" and then into "<", though
    // the text meant was "&lt;".
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

XlsxCell xlsxCell(const QString &xlsx, int sheet, const QString &reference)
{
    XlsxCell cell;
    const QString xml = xlsxPart(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
    // Covers a self-closed cell as well as one with content. The quotes around the reference keep
    // A1 from matching A10.
    const QRegularExpression re(
        QStringLiteral("<c r=\"%1\"([^>]*?)(?:/>|>(.*?)</c>)").arg(reference));
    const QRegularExpressionMatch m = re.match(xml);
    if (!m.hasMatch())
        return cell;
    cell.found = true;
    const QString type = attribute(m.captured(1), QStringLiteral("t"));
    cell.number = type.isEmpty() || type == QLatin1String("n");
    cell.value = QRegularExpression(QStringLiteral("<v>([^<]*)</v>")).match(m.captured(2)).captured(1);
    // For type "s" the value is an index into the shared strings. The piece before the first <si>
    // is the header, so mid(1) makes index 0 the first string; an index out of range gives an
    // empty text.
    if (type == QLatin1String("s")) {
        const QStringList strings =
            xlsxPart(xlsx, QStringLiteral("xl/sharedStrings.xml"))
                .split(QStringLiteral("<si>"), Qt::SkipEmptyParts)
                .mid(1);
        const QString si = strings.value(cell.value.toInt());
        cell.value = unescaped(
            QRegularExpression(QStringLiteral("<t[^>]*>([^<]*)</t>")).match(si).captured(1));
    }

    const int style = attribute(m.captured(1), QStringLiteral("s")).toInt();
    const QString styles = xlsxPart(xlsx, QStringLiteral("xl/styles.xml"));
    // Cuts out <cellXfs> alone, because <cellStyleXfs> holds <xf> entries too and would shift the
    // index.
    const QString xfs = styles.section(QStringLiteral("<cellXfs"), 1)
                            .section(QStringLiteral("</cellXfs>"), 0, 0);
    const QStringList formats = xfs.split(QStringLiteral("<xf "), Qt::SkipEmptyParts).mid(1);
    if (style >= formats.size())
        return cell;
    const QString id = attribute(formats[style], QStringLiteral("numFmtId"));
    // A code of the workbook's own has a <numFmt> entry with this id. Without one the id is kept
    // in builtinFormat: id 4 gives 4 and an empty formatCode.
    const QRegularExpression own(
        QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id));
    const QRegularExpressionMatch f = own.match(styles);
    if (f.hasMatch())
        cell.formatCode = unescaped(f.captured(1));
    else
        cell.builtinFormat = id.toInt();
    return cell;
}

namespace
{

// A flat OpenDocument number style written back as a format code: its texts,
// currency symbol and number with its grouping and decimals.
QString formatCode(const QString &style)
{
    QString code;
    // Each match is a text, a currency symbol or a number, kept in document order. A symbol, a
    // space and a grouped number with two decimals become "€ #,##0.00".
    const QRegularExpression part(QStringLiteral(
        "<number:text>([^<]*)</number:text>|<number:currency-symbol[^>]*?(?:/>|>([^<]*)<)|"
        "<number:number ([^>]*)/>"));
    for (auto it = part.globalMatch(style); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // capturedStart is -1 for a group that took no part, so an empty text is still told apart
        // from a symbol.
        if (m.capturedStart(1) >= 0)
            code += unescaped(m.captured(1));
        else if (m.capturedStart(3) >= 0) {
            const QString number = m.captured(3);
            code += attribute(number, QStringLiteral("number:grouping")) == QLatin1String("true")
                        ? QStringLiteral("#,##0")
                        : QStringLiteral("0");
            const int decimals = attribute(number, QStringLiteral("number:decimal-places")).toInt();
            if (decimals > 0)
                code += u'.' + QString(decimals, u'0');
        } else
            code += m.captured(2).isEmpty() ? QStringLiteral("¤") : m.captured(2);
    }
    return code;
}

} // namespace

bool calcNumbers(const QString &xlsx, int sheet, QList<CalcNumber> &numbers, QString *error)
{
    QTemporaryDir dir;
    const QString fods = dir.filePath(QStringLiteral("letto.fods"));
    if (!office::convertDocument(xlsx, fods, error))
        return false;
    QFile file(fods);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString xml = QString::fromUtf8(file.readAll());

    QHash<QString, QString> formats; // data style -> format code
    // \1 makes the closing tag the same kind as the opening one, and the dot has to match line
    // ends because a style spans several lines.
    const QRegularExpression dataStyle(QStringLiteral(
        "<number:(number|currency)-style style:name=\"([^\"]+)\"[^>]*>(.*?)</number:\\1-style>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = dataStyle.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        formats.insert(m.captured(2), formatCode(m.captured(3)));
    }
    // A cell names a cell style, which names a data style, so the data styles have to be collected
    // first. A name not found gives an empty format.
    QHash<QString, QString> cellFormats; // cell style -> format code
    const QRegularExpression cellStyle(QStringLiteral(
        "<style:style style:name=\"([^\"]+)\"[^>]*style:data-style-name=\"([^\"]+)\""));
    for (auto it = cellStyle.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cellFormats.insert(m.captured(1), formats.value(m.captured(2)));
    }
    // Piece 0 is what stands before the first table, which makes the sheet number count from 1.
    const QString table = xml.section(QStringLiteral("<table:table "), sheet, sheet)
                              .section(QStringLiteral("</table:table>"), 0, 0);
    // Only cells with an office:value attribute match, so texts are left out. The results are
    // appended, and what the list already held stays.
    const QRegularExpression cell(QStringLiteral("<table:table-cell ([^>]*office:value=[^>]*)>"));
    for (auto it = cell.globalMatch(table); it.hasNext();) {
        const QString attributes = it.next().captured(1);
        numbers.append({attribute(attributes, QStringLiteral("office:value-type")),
                        attribute(attributes, QStringLiteral("office:value")),
                        cellFormats.value(attribute(attributes, QStringLiteral("table:style-name")))});
    }
    return true;
}
