#include "common/versione.h"

#include "common/conversioni.h"
#include "common/formato_italiano.h"

#include <QCoreApplication>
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
        numero = numero * 100 + qint64(std::trunc(valore));
    }
    return numero;
}
