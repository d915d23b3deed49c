/*
 * Converts a typology description to its two-digit code, and a code to its destination digit. Both
 * rest on position: the list's order defines the codes, and the digit string follows that same
 * order, so inserting an entry anywhere but at the end renumbers those after it.
 */
#include "imports/omi/omi_tipologie.h"

const QStringList &TipologieOmi()
{
    static const QStringList list{
        QStringLiteral("Abitazioni civili"),
        QStringLiteral("Negozi"),
        QStringLiteral("Magazzini"),
        QStringLiteral("Uffici"),
        QStringLiteral("Ville e Villini"),
        QStringLiteral("Abitazioni di tipo economico"),
        QStringLiteral("Box"),
        QStringLiteral("Posti auto coperti"),
        QStringLiteral("Posti auto scoperti"),
        QStringLiteral("Laboratori"),
        QStringLiteral("Capannoni industriali"),
        QStringLiteral("Capannoni tipici"),
        QStringLiteral("Abitazioni signorili"),
        QStringLiteral("Uffici strutturati"),
        QStringLiteral("Autorimesse"),
        QStringLiteral("Centri commerciali"),
        QStringLiteral("Pensioni e assimilati"),
        QStringLiteral("Fabbricati e locali per esercizi sportivi"),
        QStringLiteral("Abitazioni tipiche dei luoghi"),
    };
    return list;
}

QString CodiceTipologiaOmi(const QString &cDescrizione)
{
    const QStringList &list = TipologieOmi();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(cDescrizione, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return {};
}

QString DestinazioneTipologiaOmi(const QString &cCodice)
{
    // By code: 01 civili, 02 negozi, ... 19 tipiche dei luoghi.
    static const char kDestinazioni[] = "1223111114441312331";
    bool ok = false;
    const int code = cCodice.toInt(&ok);
    // sizeof counts the closing null too, hence the minus 1: the 19 digits admit codes 1 to 19.
    // "10" reads index 9 and gives "4".
    if (!ok || code < 1 || code > int(sizeof kDestinazioni) - 1)
        return {};
    return QString(QLatin1Char(kDestinazioni[code - 1]));
}
