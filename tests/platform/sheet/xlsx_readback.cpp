#include "xlsx_readback.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

QString xlsxPart(const QString &xlsx, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

namespace
{

QString attribute(const QString &element, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return re.match(element).captured(1);
}

QString unescaped(QString text)
{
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
    const QRegularExpression re(
        QStringLiteral("<c r=\"%1\"([^>]*?)(?:/>|>(.*?)</c>)").arg(reference));
    const QRegularExpressionMatch m = re.match(xml);
    if (!m.hasMatch())
        return cell;
    cell.found = true;
    const QString type = attribute(m.captured(1), QStringLiteral("t"));
    cell.number = type.isEmpty() || type == QLatin1String("n");
    cell.value = QRegularExpression(QStringLiteral("<v>([^<]*)</v>")).match(m.captured(2)).captured(1);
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
    const QString xfs = styles.section(QStringLiteral("<cellXfs"), 1)
                            .section(QStringLiteral("</cellXfs>"), 0, 0);
    const QStringList formats = xfs.split(QStringLiteral("<xf "), Qt::SkipEmptyParts).mid(1);
    if (style >= formats.size())
        return cell;
    const QString id = attribute(formats[style], QStringLiteral("numFmtId"));
    const QRegularExpression own(
        QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id));
    const QRegularExpressionMatch f = own.match(styles);
    if (f.hasMatch())
        cell.formatCode = unescaped(f.captured(1));
    else
        cell.builtinFormat = id.toInt();
    return cell;
}
