#pragma once
// DXF drawings written by hand for the tests: group codes and values in
// order, with helpers for the tables, blocks and entities they use.

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>

class DxfFixture
{
public:
    using Groups = std::initializer_list<std::pair<int, QString>>;

    DxfFixture &groups(Groups list);
    // Layers: name, colour (negative when off), flags (1 frozen).
    DxfFixture &beginLayers();
    DxfFixture &layer(const QString &name, int colour, int flags = 0);
    DxfFixture &endTable();
    DxfFixture &beginBlocks() { return section("BLOCKS"); }
    DxfFixture &block(const QString &name, double bx = 0, double by = 0);
    DxfFixture &endBlock();
    DxfFixture &beginEntities() { return section("ENTITIES"); }
    DxfFixture &line(double x1, double y1, double x2, double y2, const QString &layer = "0",
                     int colour = 256);
    DxfFixture &insert(const QString &block, double x, double y, double scale = 1, double angle = 0,
                       const QString &layer = "0", int colour = 256);
    DxfFixture &array(const QString &block, double x, double y, int columns, int rows,
                      double columnSpacing, double rowSpacing);
    // A filled four-sided solid over the rectangle.
    DxfFixture &solid(double x0, double y0, double x1, double y1, const QString &layer, int colour);
    DxfFixture &endSection();
    QByteArray finish();
    QByteArray text() const { return fData; }

private:
    DxfFixture &section(const char *name);
    QByteArray fData;
};

QString number(double v);
