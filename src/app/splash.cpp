/*
 * Paints the start-up picture in code, with no image of the whole to load: gradient, footer band,
 * logo, then the texts. The gradient must come first and cover everything, since a new QPixmap
 * starts with undefined pixels.
 */
#include "app/splash.h"

#include "app/dati_versione.h"
#include "common/logo_programma.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QPixmap SplashLantica()
{
    QPixmap pixmap(520, 300);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, pixmap.height());
    background.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    background.setColorAt(1, QColor(0xC9, 0xDA, 0xF0));
    painter.fillRect(pixmap.rect(), background);
    // The band starts at 300 - 36 = 264; the last text uses the same top and height to sit centred
    // in it.
    painter.fillRect(QRect(0, pixmap.height() - 36, pixmap.width(), 36), QColor(0x2B, 0x57, 0x97));

    painter.drawPixmap(40, 70, LogoProgramma(120));

    QFont title(QStringLiteral("Liberation Sans"));
    // Font sizes are in pixels, so the text fits its fixed rectangles whatever the screen's DPI.
    title.setPixelSize(56);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x1E, 0x39, 0x5B));
    painter.drawText(QRect(190, 80, 310, 70), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Lantica"));

    QFont version = title;
    version.setPixelSize(20);
    version.setBold(false);
    painter.setFont(version);
    painter.drawText(QRect(194, 150, 310, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QLatin1String(TestoVersione));

    version.setPixelSize(14);
    painter.setFont(version);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, pixmap.height() - 36, pixmap.width() - 40, 36),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Morvel"));
    return pixmap;
}
