/*
 * Builds DXF text in memory by appending pairs of lines, a group code and its value, to one byte
 * buffer. The other helpers all write through groups() and return the fixture itself, so a drawing
 * is a single chain of calls. The order of calls is not checked: the caller opens a section, table
 * or block before adding to it, closes it afterwards and takes the bytes with finish().
 */
#include "dxf_fixture.h"

// Seventeen significant digits let any double read back exactly, and the decimal separator is a
// point in every locale. 100 is written as "100", 0.1 as "0.10000000000000001".
QString number(double v)
{
    return QString::number(v, 'g', 17);
}

DxfFixture &DxfFixture::groups(Groups list)
{
    // Codes are padded on the left to three places, so 0 becomes "  0" and 62 becomes " 62".
    // Values go out as UTF-8.
    for (const auto &[code, value] : list)
        fData += QByteArray::number(code).rightJustified(3, ' ') + '\n' + value.toUtf8() + '\n';
    return *this;
}

DxfFixture &DxfFixture::section(const char *name)
{
    return groups({{0, "SECTION"}, {2, QString::fromLatin1(name)}});
}

DxfFixture &DxfFixture::endSection()
{
    return groups({{0, "ENDSEC"}});
}

DxfFixture &DxfFixture::beginLayers()
{
    // Opens the section and the table together. endTable() closes both, so no endSection() may
    // follow it. Group 70 stays "1" however many layers are added.
    return section("TABLES").groups({{0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
}

DxfFixture &DxfFixture::layer(const QString &name, int colour, int flags)
{
    return groups({{0, "LAYER"},
                   {2, name},
                   {70, QString::number(flags)},
                   {62, QString::number(colour)},
                   {6, "CONTINUOUS"}});
}

DxfFixture &DxfFixture::endTable()
{
    return groups({{0, "ENDTAB"}}).endSection();
}

DxfFixture &DxfFixture::block(const QString &name, double bx, double by)
{
    // The name is written under both 2 and 3. Entities added from here until endBlock() belong to
    // the block.
    return groups({{0, "BLOCK"},
                   {8, "0"},
                   {2, name},
                   {70, "0"},
                   {10, number(bx)},
                   {20, number(by)},
                   {30, "0"},
                   {3, name}});
}

DxfFixture &DxfFixture::endBlock()
{
    return groups({{0, "ENDBLK"}, {8, "0"}});
}

DxfFixture &DxfFixture::line(double x1, double y1, double x2, double y2, const QString &layer,
                             int colour)
{
    // The default colour, 256, is DXF's "by layer": the line takes the colour of its layer.
    return groups({{0, "LINE"},
                   {8, layer},
                   {62, QString::number(colour)},
                   {10, number(x1)},
                   {20, number(y1)},
                   {30, "0"},
                   {11, number(x2)},
                   {21, number(y2)},
                   {31, "0"}});
}

DxfFixture &DxfFixture::insert(const QString &block, double x, double y, double scale, double angle,
                               const QString &layer, int colour)
{
    // One scale serves all three axes, so a block is never stretched; the angle is in degrees.
    return groups({{0, "INSERT"},
                   {8, layer},
                   {62, QString::number(colour)},
                   {2, block},
                   {10, number(x)},
                   {20, number(y)},
                   {30, "0"},
                   {41, number(scale)},
                   {42, number(scale)},
                   {43, number(scale)},
                   {50, number(angle)}});
}

DxfFixture &DxfFixture::array(const QString &block, double x, double y, int columns, int rows,
                              double columnSpacing, double rowSpacing)
{
    // No colour, scale or angle is written here, which leaves those to the reader's defaults.
    return groups({{0, "INSERT"},
                   {8, "0"},
                   {2, block},
                   {10, number(x)},
                   {20, number(y)},
                   {30, "0"},
                   {70, QString::number(columns)},
                   {71, QString::number(rows)},
                   {44, number(columnSpacing)},
                   {45, number(rowSpacing)}});
}

// For (60, 10) and (90, 40) the corners go out as (60, 10), (90, 10), (60, 40), (90, 40). Listed
// around the edge instead, they would describe a bow tie.
DxfFixture &DxfFixture::solid(double x0, double y0, double x1, double y1, const QString &layer,
                              int colour)
{
    // Corners in the order solids list them: 1, 2, then 4 before 3.
    return groups({{0, "SOLID"},
                   {8, layer},
                   {62, QString::number(colour)},
                   {10, number(x0)},
                   {20, number(y0)},
                   {30, "0"},
                   {11, number(x1)},
                   {21, number(y0)},
                   {31, "0"},
                   {12, number(x0)},
                   {22, number(y1)},
                   {32, "0"},
                   {13, number(x1)},
                   {23, number(y1)},
                   {33, "0"}});
}

QByteArray DxfFixture::finish()
{
    // The end mark goes into the buffer itself, so this is called once, last; text() gives the
    // bytes without it.
    groups({{0, "EOF"}});
    return fData;
}
