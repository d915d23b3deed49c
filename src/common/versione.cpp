/*
 * Normalises the program's version and turns version texts into values that can be compared.
 * VersioneInNumero packs exactly three parts into one number, while ConfrontaVersioni splits both
 * texts with scomponi and accepts any count of parts plus a final letter. scomponi does not check
 * its input, so texts from outside have to pass VersioneSitoValida first.
 */
#include "common/versione.h"

#include "common/conversioni.h"
#include "common/formato_italiano.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

void VersioneProgramma(QString &cVersione)
{
    const QStringList parti = QCoreApplication::applicationVersion().split(u'.');
    if (parti.size() > 4)
        return;
    QStringList numeri;
    for (const QString &parte : parti) {
        bool ok = false;
        const uint numero = parte.toUInt(&ok);
        if (!ok || numero > 0xFFFF)
            return;
        numeri << QString::number(numero);
    }
    while (numeri.size() < 4)
        numeri << QStringLiteral("0");
    cVersione = numeri.join(u'.');
}

qint64 VersioneInNumero(const QString &cVersione)
{
    const qsizetype primo = cVersione.indexOf(u'.');
    const qsizetype secondo = primo < 0 ? -1 : cVersione.indexOf(u'.', primo + 1);
    if (secondo < 0)
        return 0;
    QStringList parti = {cVersione.left(primo), cVersione.mid(primo + 1, secondo - primo - 1),
                         cVersione.mid(secondo + 1)};
    qint64 numero = 0;
    for (QString &parte : parti) {
        if (parte.isEmpty())
            parte = QStringLiteral("0");
        double valore = 0;
        if (!VerificaNumero(parte, false) || !textToFloatItalian(parte, valore))
            return 0;
        // For "1.13.2" the value runs 1, 113, 11302. The second and third parts must stay below
        // 100 to keep their own two digits.
        numero = numero * 100 + qint64(std::trunc(valore));
    }
    return numero;
}

namespace
{

// The numbers of the parts and the final letter (0 when none).
struct VersioneScomposta {
    QList<qint64> numeri;
    char16_t lettera = 0;
};

VersioneScomposta scomponi(QString cVersione)
{
    VersioneScomposta v;
    if (!cVersione.isEmpty() && cVersione.back().isLetter()) {
        v.lettera = cVersione.back().toLower().unicode();
        cVersione.chop(1);
    }
    for (const QString &parte : cVersione.split(u'.'))
        v.numeri << parte.toLongLong();
    return v;
}

} // namespace

bool VersioneSitoValida(const QString &cVersione)
{
    // Nine digits at most per part keep toLongLong in scomponi within range.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*[A-Za-z]?$"));
    return forma.match(cVersione).hasMatch();
}

int ConfrontaVersioni(const QString &a, const QString &b)
{
    const VersioneScomposta va = scomponi(a), vb = scomponi(b);
    const qsizetype n = std::max(va.numeri.size(), vb.numeri.size());
    for (qsizetype i = 0; i < n; ++i) {
        // value(i) gives 0 past the end of the shorter list, so 1.9 and 1.9.0 are equal.
        const qint64 x = va.numeri.value(i), y = vb.numeri.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return va.lettera == vb.lettera ? 0 : (va.lettera < vb.lettera ? -1 : 1);
}
