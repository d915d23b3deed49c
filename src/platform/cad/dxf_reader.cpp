/*
 * Turns the bytes of a DXF file into a Drawing. ReadDxf screens the data, collects the polyline
 * boundaries of hatches in a pass of its own, then lets dxflib parse the data and call Builder,
 * which appends entities to the model space or to the open block. Entities that arrive in one call
 * go in at once; polylines, splines and solid hatches wait in fPending while their parts come in,
 * until flush closes them. Starting a new entity flushes the one before, which keeps the file's
 * order. A failure gives no drawing and, if asked for, a reason.
 */
#include "platform/cad/dxf_reader.h"

#include "base/codepages.h"
#include "platform/cad/dxf_lines.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace cad
{

namespace
{

constexpr double kDegree = M_PI / 180;

// Texts of files before AutoCAD 2007 are in the Windows code page; later
// ones in UTF-8.
QString textOf(const std::string &bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    // Invalid UTF-8 decodes to replacement characters, and that is the sign for reading the same
    // bytes as cp1252 instead; the file's version is not looked at.
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromStdString(base::cp1252ToUtf8(bytes));
    // "\U+00E0" escapes and the special characters of single-line texts.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.mid(i, 3).compare(QLatin1String("\\U+"), Qt::CaseInsensitive) == 0 &&
            i + 7 <= text.size()) {
            bool ok = false;
            const uint code = text.mid(i + 3, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                // Seven characters are consumed, six here and one by the loop: "\U+00E0" becomes
                // "à".
                i += 6;
                continue;
            }
        }
        if (text.mid(i, 2) == QLatin1String("%%") && i + 2 < text.size()) {
            const QChar c = text[i + 2].toLower();
            const QString special = c == u'd'   ? QStringLiteral("°")
                                    : c == u'p' ? QStringLiteral("±")
                                    : c == u'c' ? QStringLiteral("Ø")
                                    : c == u'%' ? QStringLiteral("%")
                                                : QString();
            // An unknown code is copied as it stands: "%%d" gives "°", but "%%u" stays "%%u".
            if (!special.isEmpty()) {
                out += special;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Points of an arc from a1 to a2 (radians, counter-clockwise), about one
// every 5 degrees.
void arcPoints(std::vector<Point3> &out, double cx, double cy, double z, double rx, double ry,
               double rotation, double a1, double a2)
{
    // An end below the start wraps: 350 to 12 degrees gives -338, then 22 once a turn is added, so
    // 5 steps and 6 points. Equal angles give a full turn. The small tolerance in the test below
    // keeps rounding from cutting a full circle down to almost nothing.
    double sweep = a2 - a1;
    // Nothing is added for angles that are not finite; Expand later skips an entity left without
    // points.
    if (!std::isfinite(sweep) || !std::isfinite(a1))
        return;
    // Whole turns are taken off at once: a hostile angle may be 1e300.
    if (sweep > 2 * M_PI + 1e-12 || sweep <= 0)
        sweep = std::fmod(sweep, 2 * M_PI);
    if (sweep <= 0)
        sweep += 2 * M_PI;
    const int steps = std::max(2, int(std::ceil(sweep / (5 * kDegree))));
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i <= steps; ++i) {
        const double t = a1 + sweep * i / steps;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        out.push_back({cx + x * c - y * s, cy + x * s + y * c, z});
    }
}

// From p to q along the arc that a polyline's bulge describes (the tangent
// of a quarter of its angle, positive counter-clockwise); the end point is
// the next vertex's own.
void bulgePoints(std::vector<Point3> &out, const Point3 &p, const Point3 &q, double bulge)
{
    // The start goes in before the tests, so a straight or degenerate segment still contributes
    // its first vertex.
    out.push_back(p);
    if (bulge == 0 || !std::isfinite(bulge))
        return;
    const double angle = 4 * std::atan(bulge);
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double chord = std::hypot(dx, dy);
    if (chord == 0)
        return;
    // From (0, 0) to (2, 0) with bulge 1, the angle is 180 degrees, the radius 1 and the centre
    // (1, 0), and the arc dips to (1, -1). A negative bulge makes the radius negative, which moves
    // the centre to the other side of the chord, so the points below take its absolute value.
    const double radius = chord / (2 * std::sin(angle / 2));
    const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    const double h = radius * std::cos(angle / 2); // from the chord's middle to the centre
    const double cx = mx - h * dy / chord, cy = my + h * dx / chord;
    const double a1 = std::atan2(p.y - cy, p.x - cx);
    const int steps = std::max(2, int(std::ceil(std::abs(angle) / (5 * kDegree))));
    for (int i = 1; i < steps; ++i) {
        const double t = a1 + angle * i / steps;
        out.push_back({cx + std::abs(radius) * std::cos(t), cy + std::abs(radius) * std::sin(t),
                       p.z + (q.z - p.z) * i / steps});
    }
}

// What the reader takes of a hatch's own groups: its loop count and its
// polyline boundaries (vertices with their bulges), which the library does
// not read.
struct HatchGroups {
    int loops = 0;
    // The bulge stored with a vertex belongs to the segment that starts there.
    std::vector<std::vector<std::pair<Point3, double>>> polylines;
};

// The hatches of the data in file order, read from their groups.
std::vector<HatchGroups> hatchGroups(const QByteArray &data)
{
    std::vector<HatchGroups> hatches;
    long code = 0;
    bool inHatch = false, inPolyline = false;
    size_t vertices = 0;
    ForEachDxfLine(std::string_view(data.constData(), size_t(data.size())),
                   [&](long lineNo, std::string_view line) {
        const std::string value(DxfTrimmed(line));
        // Group codes and values alternate, so even lines, counted from 0, hold the code that
        // applies to the line after them.
        if (lineNo % 2 == 0) {
            code = std::strtol(value.c_str(), nullptr, 10);
            return true;
        }
        const double number = std::strtod(value.c_str(), nullptr);
        // Code 0 begins a new entity and so ends the hatch before it. A hatch gets its entry even
        // when no boundary follows, because addHatch finds it by its position in the file.
        if (code == 0) {
            inHatch = value == "HATCH";
            inPolyline = false;
            if (inHatch)
                hatches.emplace_back();
            return true;
        }
        if (!inHatch)
            return true;
        HatchGroups &hatch = hatches.back();
        if (code == 91 && hatch.polylines.empty()) {
            hatch.loops = int(number);
        } else if (code == 92) {
            // Bit 2: a polyline boundary, its vertex count in 93.
            inPolyline = (long(number) & 2) != 0;
            vertices = 0;
            if (inPolyline)
                hatch.polylines.emplace_back();
        } else if (inPolyline) {
            // Codes 72 and 73 are passed over. Another code, or a point beyond the announced
            // count, ends the boundary, so that later points of the hatch, such as its seeds, are
            // not taken as vertices.
            auto &loop = hatch.polylines.back();
            if (code == 93 && loop.empty())
                vertices = size_t(std::max(0.0, number));
            else if (code == 10 && loop.size() < vertices)
                loop.push_back({{number, 0, 0}, 0});
            else if (code == 20 && !loop.empty())
                loop.back().first.y = number;
            else if (code == 42 && !loop.empty())
                loop.back().second = number;
            else if (code != 72 && code != 73)
                inPolyline = false;
        }
        return true;
    });
    return hatches;
}

class Builder : public DL_CreationAdapter
{
public:
    Builder(Drawing &drawing, std::vector<HatchGroups> hatches)
        : fDrawing(drawing), fTarget(&drawing.entities), fHatches(std::move(hatches))
    {
    }
    DL_Dxf *dxf = nullptr;

    void addLayer(const DL_LayerData &data) override
    {
        flush();
        Layer layer;
        const int colour = attributes.getColor();
        // A negative number marks a layer that is off, its size being the colour: -3 gives colour
        // 3 and a layer that is not on. By block means nothing for a layer, so 0 becomes 7.
        layer.colour = colour == 0 ? 7 : std::abs(colour);
        layer.on = !data.off && colour >= 0;
        layer.frozen = (data.flags & 1) != 0;
        fDrawing.layers[key(data.name)] = layer;
    }

    void addBlock(const DL_BlockData &data) override
    {
        flush();
        Block &block = fDrawing.blocks[key(data.name)];
        // A block defined again replaces the earlier one. The pointer taken below stays valid as
        // more blocks arrive, since std::map does not move its elements.
        block = Block{};
        block.base = {data.bpx, data.bpy, data.bpz};
        fTarget = &block.entities;
    }

    void endBlock() override
    {
        // The waiting entity has to go into the block before the target changes back.
        flush();
        fTarget = &fDrawing.entities;
    }

    void addPoint(const DL_PointData &d) override
    {
        Entity e = start(EntityKind::Point);
        e.points = {{d.x, d.y, d.z}};
        add(std::move(e));
    }

    void addLine(const DL_LineData &d) override
    {
        Entity e = start(EntityKind::Polyline);
        e.points = {{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}};
        add(std::move(e));
    }

    void addArc(const DL_ArcData &d) override
    {
        Entity e = start(EntityKind::Polyline);
        arcPoints(e.points, d.cx, d.cy, d.cz, d.radius, d.radius, 0, d.angle1 * kDegree,
                  d.angle2 * kDegree);
        add(ocs(std::move(e)));
    }

    void addCircle(const DL_CircleData &d) override
    {
        Entity e = start(EntityKind::Polyline);
        arcPoints(e.points, d.cx, d.cy, d.cz, d.radius, d.radius, 0, 0, 2 * M_PI);
        e.closed = true;
        add(ocs(std::move(e)));
    }

    void addEllipse(const DL_EllipseData &d) override
    {
        Entity e = start(EntityKind::Polyline);
        // The major axis comes as a vector from the centre: (3, 4) with ratio 0.5 gives radii 5
        // and 2.5, turned by about 53 degrees. Unlike those of addArc, the angles are used as
        // radians without conversion.
        const double major = std::hypot(d.mx, d.my);
        arcPoints(e.points, d.cx, d.cy, d.cz, major, major * d.ratio, std::atan2(d.my, d.mx),
                  d.angle1, d.angle2);
        add(std::move(e));
    }

    void addPolyline(const DL_PolylineData &d) override
    {
        // Flushed before the test: otherwise the vertices of a mesh left out here would join a
        // polyline still waiting.
        flush();
        // Meshes and polyface meshes are surfaces, not lines.
        if (d.flags & (16 | 64))
            return;
        fPending = start(EntityKind::Polyline);
        fPending->closed = (d.flags & 1) != 0;
        fVertices.clear();
        // Set after start, whose flush would clear it. While it holds, addVertex collects
        // vertices.
        fInPolyline = true;
        fElevation = d.elevation;
    }

    void addVertex(const DL_VertexData &d) override
    {
        if (fInPolyline)
            fVertices.push_back({{d.x, d.y, d.z}, d.bulge});
    }

    void addSpline(const DL_SplineData &d) override
    {
        flush();
        fPending = start(EntityKind::Polyline);
        fPending->closed = (d.flags & 1) != 0;
        fControl.clear();
        fFit.clear();
        fInSpline = true;
    }
    void addControlPoint(const DL_ControlPointData &d) override
    {
        if (fInSpline)
            fControl.push_back({d.x, d.y, d.z});
    }
    void addFitPoint(const DL_FitPointData &d) override
    {
        if (fInSpline)
            fFit.push_back({d.x, d.y, d.z});
    }

    void addInsert(const DL_InsertData &d) override
    {
        Entity e = start(EntityKind::Insert);
        // Expand looks the block up by name once the whole file is read, so its definition may
        // come later.
        e.insert.block = key(d.name);
        e.insert.at = {d.ipx, d.ipy, d.ipz};
        e.insert.sx = d.sx;
        e.insert.sy = d.sy;
        e.insert.sz = d.sz;
        e.insert.angle = d.angle;
        e.insert.columns = d.cols;
        e.insert.rows = d.rows;
        e.insert.columnSpacing = d.colSp;
        e.insert.rowSpacing = d.rowSp;
        add(std::move(e));
    }

    // Solids and traces list their corners as 1, 2, 4, 3.
    void addSolid(const DL_SolidData &d) override { quadrilateral(d, true); }
    void addTrace(const DL_TraceData &d) override { quadrilateral(d, true); }
    void add3dFace(const DL_3dFaceData &d) override { quadrilateral(d, false); }

    void addText(const DL_TextData &d) override
    {
        Entity e = start(EntityKind::Text);
        e.points = {{d.ipx, d.ipy, d.ipz}};
        e.text = textOf(d.text);
        e.height = d.height;
        // The library gives text angles in radians.
        e.angle = d.angle / kDegree;
        add(ocs(std::move(e)));
    }
    void addAttribute(const DL_AttributeData &d) override { addText(d); }

    // Long texts arrive in pieces before addMText brings the last one. They are joined as bytes
    // and decoded afterwards, since a character of several bytes may be split between two pieces.
    void addMTextChunk(const std::string &text) override { fChunks += text; }
    void addMText(const DL_MTextData &d) override
    {
        Entity e = start(EntityKind::Text);
        e.points = {{d.ipx, d.ipy, d.ipz}};
        // textOf runs first, so "\U+" escapes are resolved before PlainMText treats backslashes as
        // formatting.
        e.text = PlainMText(textOf(fChunks + d.text));
        fChunks.clear();
        e.height = d.height;
        // The direction, when given, wins over the angle.
        e.angle =
            (d.dirx != 0 || d.diry != 0) ? std::atan2(d.diry, d.dirx) / kDegree : d.angle / kDegree;
        add(std::move(e));
    }

    // A dimension is drawn by its block, already in world coordinates.
    void dimension()
    {
        const std::string name = dxf ? dxf->getStringValue(2, "") : std::string();
        if (name.empty())
            return;
        Entity e = start(EntityKind::Insert);
        e.insert.block = key(name);
        add(std::move(e));
    }
    void addDimAlign(const DL_DimensionData &, const DL_DimAlignedData &) override { dimension(); }
    void addDimLinear(const DL_DimensionData &, const DL_DimLinearData &) override { dimension(); }
    void addDimRadial(const DL_DimensionData &, const DL_DimRadialData &) override { dimension(); }
    void addDimDiametric(const DL_DimensionData &, const DL_DimDiametricData &) override
    {
        dimension();
    }
    void addDimAngular(const DL_DimensionData &, const DL_DimAngular2LData &) override
    {
        dimension();
    }
    void addDimAngular3P(const DL_DimensionData &, const DL_DimAngular3PData &) override
    {
        dimension();
    }
    void addDimOrdinate(const DL_DimensionData &, const DL_DimOrdinateData &) override
    {
        dimension();
    }

    // Only solid hatches are drawn: a pattern is left out.
    void addHatch(const DL_HatchData &d) override
    {
        flush();
        // Counted before the pattern test, because hatchGroups lists pattern hatches too and the
        // index must stay in step.
        const size_t hatch = fNextHatch++;
        if (!d.solid)
            return;
        fPending = start(EntityKind::Polygon);
        fInHatch = true;
        // With polyline boundaries those are the hatch's loops; the library's
        // own reading of them is left aside. The library reports the file's
        // hatches in their order: one that does not match its own reading
        // keeps the library's.
        const HatchGroups *own = hatch < fHatches.size() ? &fHatches[hatch] : nullptr;
        fHatchByPolylines = own && !own->polylines.empty() && own->loops == d.numLoops;
        if (!fHatchByPolylines)
            return;
        // The loops' points follow one another, and each loop notes where it starts: loops of 4
        // and 3 straight sides give starts 0 and 4. The modulo joins the last vertex to the first,
        // so a bulge on the closing side counts too.
        for (const auto &loop : own->polylines) {
            fPending->loops.push_back(uint32_t(fPending->points.size()));
            for (size_t i = 0; i < loop.size(); ++i)
                bulgePoints(fPending->points, loop[i].first, loop[(i + 1) % loop.size()].first,
                            loop[i].second);
        }
    }
    void addHatchLoop(const DL_HatchLoopData &) override
    {
        if (fInHatch && !fHatchByPolylines)
            fPending->loops.push_back(uint32_t(fPending->points.size()));
    }
    void addHatchEdge(const DL_HatchEdgeData &d) override
    {
        if (!fInHatch || fHatchByPolylines)
            return;
        auto &points = fPending->points;
        // An edge with no loop announced before it opens one at 0, where Expand expects the first
        // loop to start.
        if (fPending->loops.empty())
            fPending->loops.push_back(0);
        // The library leaves the direction unset when the file does not give
        // it: its byte is read as it is rather than as a bool.
        unsigned char direction = 0;
        std::memcpy(&direction, &d.ccw, 1);
        const bool ccw = direction != 0;
        switch (d.type) {
        case 1:
            points.push_back({d.x1, d.y1, 0});
            points.push_back({d.x2, d.y2, 0});
            break;
        case 2:
            if (ccw)
                arcPoints(points, d.cx, d.cy, 0, d.radius, d.radius, 0, d.angle1, d.angle2);
            else
                arcPoints(points, d.cx, d.cy, 0, d.radius, d.radius, 0, -d.angle1, -d.angle2);
            break;
        case 3: {
            const double major = std::hypot(d.mx, d.my);
            arcPoints(points, d.cx, d.cy, 0, major, major * d.ratio, std::atan2(d.my, d.mx),
                      ccw ? d.angle1 : -d.angle1, ccw ? d.angle2 : -d.angle2);
            break;
        }
        case 4:
            for (const auto &p : d.fitPoints.empty() ? d.controlPoints : d.fitPoints)
                if (p.size() >= 2)
                    points.push_back({p[0], p[1], 0});
            break;
        }
    }

    void endEntity() override { flush(); }
    void endSequence() override { flush(); }

    // Completes the waiting entity and adds it to the current target; with none waiting it does
    // nothing, so repeated calls are harmless. The flags for polyline, spline and hatch are set
    // only while fPending holds an entity, and they are cleared here together with it.
    void flush()
    {
        if (!fPending)
            return;
        Entity e = std::move(*fPending);
        fPending.reset();
        if (fInPolyline) {
            const size_t n = fVertices.size();
            for (size_t i = 0; i < n; ++i) {
                const bool last = i + 1 == n;
                // An open polyline ends with its last vertex as it is, whatever its bulge. A
                // closed one runs on towards vertex 0 without repeating it: a triangle of straight
                // sides gives 3 points and leaves the last side to the closed flag.
                if (last && !e.closed) {
                    e.points.push_back(fVertices[i].first);
                    break;
                }
                const Point3 &q = fVertices[last ? 0 : i + 1].first;
                bulgePoints(e.points, fVertices[i].first, q, fVertices[i].second);
            }
            // Vertices of lightweight polylines carry no Z, their height being given once for the
            // whole; a vertex with a height of its own keeps it.
            for (auto &p : e.points)
                if (p.z == 0)
                    p.z = fElevation;
            e = ocs(std::move(e));
        }
        // Fit points lie on the curve and win when given; otherwise the line follows the control
        // points. With neither, the entity is dropped below.
        if (fInSpline)
            e.points = fFit.empty() ? fControl : fFit;
        fInPolyline = fInSpline = fInHatch = false;
        if (!e.points.empty())
            fTarget->push_back(std::move(e));
    }

private:
    Drawing &fDrawing;
    // Where finished entities go: the model space or the open block. It points into fDrawing,
    // which must stay in place while the builder is in use.
    std::vector<Entity> *fTarget;
    std::optional<Entity> fPending;
    bool fInPolyline = false, fInSpline = false, fInHatch = false;
    double fElevation = 0;
    std::vector<std::pair<Point3, double>> fVertices;
    std::vector<Point3> fControl, fFit;
    std::string fChunks;
    std::vector<HatchGroups> fHatches;
    size_t fNextHatch = 0;
    bool fHatchByPolylines = false;

    // DXF names do not depend on case. Definitions and references of layers and blocks both pass
    // through here; a name stored in another form would not be found in the maps.
    static QString key(const std::string &name) { return textOf(name).toUpper(); }

    Entity start(EntityKind kind)
    {
        flush();
        Entity e;
        e.kind = kind;
        e.layer = key(attributes.getLayer());
        e.colour = attributes.getColor();
        const int rgb = attributes.getColor24();
        // Black, 0x000000, is stored as 1, which leaves 0 for none. A negative value from the
        // library means that no true colour was given.
        e.trueColour = rgb >= 0 ? uint32_t(rgb & 0xFFFFFF) + 1 : 0;
        return e;
    }

    // For entities complete in one call. Unlike flush it does not ask for points, which an insert
    // does not have.
    void add(Entity &&e) { fTarget->push_back(std::move(e)); }

    // Planar entities drawn with their normal pointing down (mirrored
    // drawings) have their X axis reversed.
    Entity ocs(Entity &&e)
    {
        const DL_Extrusion *extrusion = getExtrusion();
        // Points and angle are mirrored together: (5, 2) goes to (-5, 2) and a text at 30 degrees
        // to 150. Entities that DXF gives in world coordinates, such as lines and ellipses, do not
        // come through here.
        if (extrusion && extrusion->getDirection()[2] < 0) {
            for (auto &p : e.points)
                p.x = -p.x;
            e.angle = 180 - e.angle;
        }
        return std::move(e);
    }

    template <class Corners> void quadrilateral(const Corners &d, bool filled)
    {
        Entity e = start(filled ? EntityKind::Polygon : EntityKind::Polyline);
        // The swap makes the corners go round the outline: (0, 0), (1, 0), (0, 1), (1, 1) is taken
        // as (0, 0), (1, 0), (1, 1), (0, 1). Unswapped, the area would cross itself like a bow
        // tie. Faces already list their corners in order.
        const int order[] = {0, 1, filled ? 3 : 2, filled ? 2 : 3};
        for (int i : order)
            e.points.push_back({d.x[i], d.y[i], d.z[i]});
        e.closed = true;
        add(filled ? ocs(std::move(e)) : std::move(e));
    }
};

} // namespace

// Strips formatting codes in one pass: "{\H2.5;Room}\P12" gives "Room", a line break and "12".
// Braces vanish unless escaped, and a lone backslash at the very end is kept.
QString PlainMText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'{' || c == u'}')
            continue;
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar code = text[++i];
        switch (code.unicode()) {
        case 'P':
        case 'X':
            out += QLatin1Char('\n');
            break;
        case '~':
            out += QLatin1Char(' ');
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        case 'S': {
            // Stacked fractions "\S1^2;" are written as "1/2".
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            const QString stacked = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            for (const QChar s : stacked)
                out += (s == u'^' || s == u'#') ? QChar(u'/') : s;
            // Stops on the semicolon, which the loop's own step then passes. Without one, the
            // fraction takes the rest of the text.
            i = end < 0 ? text.size() : end;
            break;
        }
        default: {
            // Codes with a value up to a semicolon: fonts, heights, colours,
            // widths, alignment, tracking, obliquing.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            if (QStringLiteral("ACcFfHhQqTtW").contains(code))
                i = end < 0 ? text.size() : end;
            else
                out += code;
        }
        }
    }
    return out;
}

std::optional<Drawing> ReadDxf(const QByteArray &data, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Screening comes first, so data it refuses reaches neither the hatch pass nor the library.
    const QString screened = ScreenDxf(data);
    if (!screened.isEmpty())
        return refuse(screened);
    const QString unreadable = QStringLiteral("il file non è un disegno DXF leggibile");
    Drawing drawing;
    try {
        Builder builder(drawing, hatchGroups(data));
        auto dxf = std::make_unique<DL_Dxf>();
        // Lets dimension ask the parser for the block's name while the file is being read.
        builder.dxf = dxf.get();
        std::istringstream stream(data.toStdString());
        if (!dxf->in(stream, &builder))
            return refuse(unreadable);
        // The last entity may still be waiting when the input ends.
        builder.flush();
    } catch (const std::exception &) {
        return refuse(unreadable);
    }
    return drawing;
}

std::optional<Drawing> ReadDxfFile(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("il file non si apre");
        return std::nullopt;
    }
    // Tested before reading, so that an oversized file is not loaded into memory. The shift in the
    // message turns bytes into units of 1048576.
    if (file.size() > kMaxDxfBytes) {
        if (why)
            *why = QStringLiteral("il file supera i %1 MB").arg(kMaxDxfBytes >> 20);
        return std::nullopt;
    }
    return ReadDxf(file.readAll(), why);
}

} // namespace cad
