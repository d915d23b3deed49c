/*
 * Paints the logo in three layers, tile, house and door, each covering part of the one before, so
 * their order matters.
 */
#include "common/logo_programma.h"

#include <QPainter>
#include <QPainterPath>

QPixmap LogoProgramma(int nLato)
{
    QPixmap pixmap(nLato, nLato);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 100 by 100 grid: with nLato 50 the scale is 0.5 and the
    // 96-unit tile becomes 48 pixels wide.
    painter.scale(nLato / 100.0, nLato / 100.0);

    QLinearGradient tile(0, 0, 0, 100);
    tile.setColorAt(0, QColor(0x3C, 0x74, 0xC4));
    tile.setColorAt(1, QColor(0x1E, 0x4A, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);

    QPainterPath house;
    house.moveTo(50, 18);
    house.lineTo(84, 48);
    house.lineTo(74, 48);
    house.lineTo(74, 80);
    house.lineTo(26, 80);
    house.lineTo(26, 48);
    house.lineTo(16, 48);
    house.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(house);

    painter.setBrush(QColor(0x2B, 0x57, 0x97));
    painter.drawRect(QRectF(44, 58, 12, 22));
    return pixmap;
}
