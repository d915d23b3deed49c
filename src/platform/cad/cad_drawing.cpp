/*
 * Flattens a drawing's nested blocks into one list of primitives in world coordinates. Expand
 * starts an Expander on the model space: entities walks a list, entity resolves layer and colour
 * and writes a primitive, and insert calls entities again for a block's contents with a combined
 * placement. Primitives refer by index to the scene's point, loop and text arrays, so these must
 * grow in step. Reaching the depth, primitive or placement limit marks the scene as truncated.
 */
#include "platform/cad/cad_drawing.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace cad
{

void Extents::add(const Point3 &p)
{
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

Point3 Extents::size() const
{
    return empty ? Point3{} : Point3{max.x - min.x, max.y - min.y, max.z - min.z};
}

namespace
{

// Block coordinates to world coordinates: a plane transform and Z apart.
struct Placement {
    QTransform plane;
    double zScale = 1, zOffset = 0;
    Point3 map(const Point3 &p) const
    {
        const QPointF q = plane.map(QPointF(p.x, p.y));
        return {q.x(), q.y(), p.z * zScale + zOffset};
    }
    // The square root of the area factor, one number for both axes: an insert scaled by 2 and 8
    // makes its texts 4 times as high.
    double scale() const { return std::sqrt(std::abs(plane.determinant())); }
    double rotation() const { return std::atan2(plane.m12(), plane.m11()) * 180 / M_PI; }
};

// What an insert hands to the entities of its block: the layer of the
// entities drawn on layer "0", and the colour of those "by block".
struct Inherited {
    QString layer;
    QRgb colour = 0;
};

class Expander
{
public:
    Expander(const Drawing &drawing, const ExpandLimits &limits, Scene &scene)
        : fDrawing(drawing), fLimits(limits), fScene(scene)
    {
    }

    void entities(const std::vector<Entity> &list, const Placement &at, const Inherited *from,
                  int depth)
    {
        for (const auto &e : list) {
            if (full())
                return;
            entity(e, at, from, depth);
        }
    }

private:
    const Drawing &fDrawing;
    const ExpandLimits &fLimits;
    Scene &fScene;
    std::vector<const Block *> fOpen; // blocks being drawn, outermost first
    size_t fPlacements = 0;

    bool full()
    {
        // The placement count may equal its limit, because the block just placed still has to draw
        // its entities. With a limit of 3, a fourth placement is counted but stops before its
        // first entity. Callers ask while something is left to draw, so a list ending exactly at
        // the limit is not marked as truncated.
        if (fScene.primitives.size() < fLimits.maxPrimitives &&
            fPlacements <= fLimits.maxPlacements)
            return false;
        fScene.truncated = true;
        return true;
    }

    bool usable(const Point3 &p) const
    {
        const auto ok = [&](double v) {
            return std::isfinite(v) && std::abs(v) <= fLimits.maxCoordinate;
        };
        return ok(p.x) && ok(p.y) && ok(p.z);
    }

    Layer layerOf(const QString &name) const
    {
        const auto it = fDrawing.layers.find(name);
        return it == fDrawing.layers.end() ? Layer{} : it->second;
    }

    QRgb colourOf(const Entity &e, const Layer &layer, const Inherited *from) const
    {
        // The stored value is one above the colour so that black differs from none: 0xFF0001
        // stands for 0xFF0000. The top byte makes it opaque.
        if (e.trueColour)
            return QRgb(0xFF000000u | (e.trueColour - 1));
        if (e.colour == kByBlock)
            return from ? from->colour : PaletteColour(7);
        if (e.colour == kByLayer || e.colour < 0 || e.colour > 255)
            return PaletteColour(std::abs(layer.colour));
        return PaletteColour(e.colour);
    }

    void entity(const Entity &e, const Placement &at, const Inherited *from, int depth)
    {
        const QString layerName = from && e.layer == QLatin1String("0") ? from->layer : e.layer;
        const Layer layer = layerOf(layerName);
        if (layer.frozen)
            return;
        const QRgb colour = colourOf(e, layer, from);
        // Inserts are handled between the two layer tests: a frozen layer hides the whole block,
        // while one that is merely off leaves the block's entities to their own layers.
        if (e.kind == EntityKind::Insert) {
            insert(e.insert, layerName, colour, at, depth);
            return;
        }
        if (!layer.on)
            return;
        std::vector<Point3> mapped;
        mapped.reserve(e.points.size());
        for (const auto &p : e.points) {
            const Point3 w = at.map(p);
            if (!usable(w))
                return;
            mapped.push_back(w);
        }
        if (mapped.empty())
            return;
        Primitive prim;
        prim.kind = e.kind;
        prim.closed = e.closed;
        prim.colour = colour;
        prim.first = uint32_t(fScene.points.size());
        prim.count = uint32_t(mapped.size());
        if (e.kind == EntityKind::Polygon) {
            prim.firstLoop = uint32_t(fScene.loops.size());
            std::vector<uint32_t> starts = e.loops.empty() ? std::vector<uint32_t>{0} : e.loops;
            for (size_t i = 0; i < starts.size(); ++i) {
                // Turns loop starts into lengths: starts 0 and 4 with 7 points give 4 and 3. A
                // start at or past its end gives 0, where the unsigned difference could wrap
                // around.
                const uint32_t end = i + 1 < starts.size() ? starts[i + 1] : prim.count;
                fScene.loops.push_back(end > starts[i] ? end - starts[i] : 0);
            }
            prim.loopCount = uint32_t(starts.size());
        }
        if (e.kind == EntityKind::Text) {
            prim.height = e.height * at.scale();
            prim.angle = e.angle + at.rotation();
            if (!std::isfinite(prim.height) || e.text.isEmpty())
                return;
            prim.text = uint32_t(fScene.texts.size());
            fScene.texts.push_back(e.text);
            // The text's box, roughly: its lines' length at 0.6 of the
            // height a character, up from the insertion point.
            const QStringList lines = e.text.split(QLatin1Char('\n'));
            qsizetype longest = 0;
            for (const auto &l : lines)
                longest = std::max(longest, l.size());
            const double a = prim.angle * M_PI / 180;
            const double w = prim.height * 0.6 * double(longest);
            const double h = prim.height * double(lines.size());
            const Point3 o = mapped.front();
            // The corner opposite the insertion point. Height 2 and two lines, the longer of 5
            // characters, give w = 6 and h = 4: the corner is (6, 4) away at angle 0 and (-4, 6)
            // away at 90 degrees.
            const Point3 corner{o.x + w * std::cos(a) - h * std::sin(a),
                                o.y + w * std::sin(a) + h * std::cos(a), o.z};
            if (usable(corner))
                fScene.extents.add(corner);
        }
        for (const auto &p : mapped) {
            fScene.points.emplace_back(p.x, p.y);
            fScene.extents.add(p);
        }
        fScene.primitives.push_back(prim);
    }

    void insert(const Insert &ins, const QString &layerName, QRgb colour, const Placement &at,
                int depth)
    {
        const auto it = fDrawing.blocks.find(ins.block);
        if (it == fDrawing.blocks.end())
            return;
        const Block &block = it->second;
        // A block counts as repeated while it is still open, so the same block may be inserted
        // many times side by side.
        if (depth >= fLimits.maxDepth ||
            std::find(fOpen.begin(), fOpen.end(), &block) != fOpen.end()) {
            fScene.truncated = true;
            return;
        }
        const Inherited inherited{layerName, colour};
        fOpen.push_back(&block);
        const double a = ins.angle * M_PI / 180;
        const int rows = std::max(1, ins.rows), columns = std::max(1, ins.columns);
        for (int r = 0; r < rows && !full(); ++r) {
            for (int c = 0; c < columns && !full(); ++c) {
                ++fPlacements;
                // Rows and columns step along the insert's rotated axes: at an angle of 90 with a
                // column spacing of 10, the second column lies 10 above the first.
                const double dx = c * ins.columnSpacing, dy = r * ins.rowSpacing;
                const double ox = ins.at.x + dx * std::cos(a) - dy * std::sin(a);
                const double oy = ins.at.y + dx * std::sin(a) + dy * std::cos(a);
                Placement child;
                // QTransform applies the leftmost factor first: the base point goes to the origin,
                // then come scale, rotation, move and the parent's placement. In another order the
                // block would be scaled or turned about the wrong point.
                child.plane = QTransform::fromTranslate(-block.base.x, -block.base.y) *
                              QTransform::fromScale(ins.sx, ins.sy) *
                              QTransform().rotate(ins.angle) * QTransform::fromTranslate(ox, oy) *
                              at.plane;
                child.zScale = at.zScale * ins.sz;
                // The same steps for Z, multiplied out. With base 1, scale 2 and insert height 10,
                // a point at 3 lands at 3 * 2 + (10 - 2) = 14 in model space.
                child.zOffset = at.zScale * (ins.at.z - ins.sz * block.base.z) + at.zOffset;
                entities(block.entities, child, &inherited, depth + 1);
            }
        }
        fOpen.pop_back();
    }
};

} // namespace

Scene Expand(const Drawing &drawing, const ExpandLimits &limits)
{
    Scene scene;
    Expander(drawing, limits, scene).entities(drawing.entities, Placement{}, nullptr, 0);
    return scene;
}

} // namespace cad
