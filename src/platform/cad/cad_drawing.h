#pragma once
// A drawing as read from a DXF file: its layers, its blocks and the
// entities of its model space, curves already turned into point lists in
// their own coordinates. `Expand` resolves inserts, layers and colours
// into the primitives that are drawn, in world coordinates.

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace cad
{

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// Colour numbers of the drawing's palette; 0 and 256 take the colour of
// the block's insert and of the layer.
inline constexpr int kByBlock = 0;
inline constexpr int kByLayer = 256;

struct Layer {
    int colour = 7;
    bool on = true;
    bool frozen = false;
};

enum class EntityKind : uint8_t {
    Polyline, // open or closed line through the points (lines, arcs, circles, curves)
    Polygon,  // filled area (solids, solid hatches), one or more loops
    Point,
    Text,
    Insert, // a block drawn at a place, possibly as an array
};

struct Insert {
    QString block;
    Point3 at;
    double sx = 1, sy = 1, sz = 1;
    double angle = 0; // degrees
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
};

struct Entity {
    EntityKind kind = EntityKind::Polyline;
    QString layer = QStringLiteral("0");
    int colour = kByLayer;
    uint32_t trueColour = 0; // 0xRRGGBB + 1, 0 when none
    std::vector<Point3> points;
    // Where each loop of a polygon starts in `points` (the first at 0).
    std::vector<uint32_t> loops;
    bool closed = false;
    QString text;
    double height = 0, angle = 0; // text height and rotation in degrees
    Insert insert;
};

struct Block {
    Point3 base;
    std::vector<Entity> entities;
};

struct Extents {
    Point3 min{0, 0, 0}, max{0, 0, 0};
    bool empty = true;
    void add(const Point3 &p);
    Point3 size() const;
};

struct Drawing {
    std::map<QString, Layer> layers;
    std::map<QString, Block> blocks;
    std::vector<Entity> entities;
};

// What is drawn: world coordinates (x, y) in one array, each primitive a
// run of it. Z only counts for the extents.
struct Primitive {
    EntityKind kind = EntityKind::Polyline; // never Insert
    bool closed = false;
    QRgb colour = 0;
    uint32_t first = 0, count = 0;
    // Polygons: loop starts, into `loops` of the scene.
    uint32_t firstLoop = 0, loopCount = 0;
    // Texts: the text, its height and angle in world units.
    uint32_t text = 0;
    double height = 0, angle = 0;
};

struct Scene {
    std::vector<QPointF> points;
    std::vector<uint32_t> loops; // loop lengths of polygons
    std::vector<QString> texts;
    std::vector<Primitive> primitives;
    Extents extents;
    // True when the limits below cut something out.
    bool truncated = false;
};

// Limits against hostile drawings: a block that inserts itself, directly or
// through others, is drawn only at its first level; inserts nest at most
// this deep; at most this many primitives are drawn, and blocks are placed
// at most this many times (arrays of blocks that draw nothing would
// otherwise run without end); coordinates that are not finite or beyond
// this magnitude are left out.
struct ExpandLimits {
    int maxDepth = 32;
    size_t maxPrimitives = 5'000'000;
    size_t maxPlacements = 5'000'000;
    double maxCoordinate = 1e100;
};

Scene Expand(const Drawing &drawing, const ExpandLimits &limits = {});

// The palette's colour; 7 (white on a dark screen) is black on our white.
QRgb PaletteColour(int index);

} // namespace cad
