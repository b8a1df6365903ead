/*
 * Reads 2D colliders and 2D constant forces from a game description into records, and writes those
 * records as stored objects. A field table per kind drives the reading through ReadFields and also
 * yields the kind's key table. The collider reader checks counts and ranges and notes whether an
 * offset and a shape were given. The writer uses these two flags to decide whether to fit the
 * shape to the object's sprite, so fitting waits until the whole object has been read, wherever
 * its sprite renderer stands in the description. Builder calls follow the stored layout, so their
 * order is part of the format.
 */
#include "Tools/GameBuilder/Collider2DWriters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/Physics2DWriters.h"
#include "Tools/GameBuilder/SpriteAssets.h"

using namespace DescriptionReading;

namespace
{
// Shared by the m_GameObject reference of the colliders and of the constant force, so a change
// here alters both layouts.
constexpr uint32_t kCollider2DOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The stored hint the engine's point lists of 2D colliders carry.
constexpr uint32_t kPointListHint = 0x10;
// The bound itself is allowed, as the point checks fail only above it. The fault messages spell
// the number out, so they must be changed along with it.
constexpr double kShapeLimit = 1000000;
// The points an edge collider, or all the paths of a polygon collider, may hold: every segment
// becomes a shape of its own in the world, and the polygon's paths are decomposed.
constexpr size_t kMaxShapePoints = 10000;

// A count of exactly 10000 passes and 10001 fails. Callers run this before reading the points it
// covers, so an oversized list is refused without being copied.
void CheckShapePointCount(size_t count, const char* field, const Place& place)
{
    if (count > kMaxShapePoints)
        place.FailField(field, "holds " + std::to_string(count) + " points, more than the " +
                                   std::to_string(kMaxShapePoints) + " a 2D collider takes");
}

using Shape2D = Collider2DDescription;
// The rows every kind shares, then its shape's.
constexpr Field<Shape2D> kShape2DEnabled = MemberField("enabled", "boolean", "starts enabled", &Shape2D::enabled);
// A MemberField row names the record's member and needs no code in the reader's callback; an
// OwnField row such as the material is handled there by its key.
constexpr Field<Shape2D> kShape2DIsTrigger =
    MemberField("isTrigger", "boolean", "a trigger, not a solid", &Shape2D::isTrigger);
constexpr Field<Shape2D> kShape2DUsedByEffector =
    MemberField("usedByEffector", "boolean", "used by an effector of the object", &Shape2D::usedByEffector);
// Not a plain member row, because the path must also be checked against the game's 2D physics
// materials.
constexpr Field<Shape2D> kShape2DMaterial =
    OwnField<Shape2D>("material", "string", "the 2D physics material's path (none: the settings' default)");
// Handled by the reader's callback because it must also set offsetGiven; the writer could not
// otherwise tell an explicit [0, 0] from an absent offset.
constexpr Field<Shape2D> kShape2DOffset =
    OwnField<Shape2D>("offset", "[x, y]", "the shape's offset (default: the sprite's centre, else 0)");

// The defaults named in the texts of these tables are applied by WriteCollider2DComponent or come
// from the record's initial values, so a changed default has to be changed in both places.
constexpr FieldTable kBoxCollider2DFields("BoxCollider2D component", "\"type\": \"BoxCollider2D\"",
                                          {
                                              OwnField<Shape2D>("type", "string", "\"BoxCollider2D\""),
                                              kShape2DEnabled,
                                              kShape2DIsTrigger,
                                              kShape2DUsedByEffector,
                                              kShape2DMaterial,
                                              kShape2DOffset,
                                              OwnField<Shape2D>("size", "[width, height]",
                                                                "size (default: the sprite's, else 1 x 1)"),
                                          });
// The larger half side means that a sprite of 2 x 1 units gives a radius of 1, so the circle
// reaches the ends of the longer side.
constexpr FieldTable kCircleCollider2DFields(
    "CircleCollider2D component", "\"type\": \"CircleCollider2D\"",
    {
        OwnField<Shape2D>("type", "string", "\"CircleCollider2D\""),
        kShape2DEnabled,
        kShape2DIsTrigger,
        kShape2DUsedByEffector,
        kShape2DMaterial,
        kShape2DOffset,
        OwnField<Shape2D>("radius", "number", "radius (default: the sprite's larger half side, else 0.5)"),
    });
constexpr FieldTable kEdgeCollider2DFields("EdgeCollider2D component", "\"type\": \"EdgeCollider2D\"",
                                           {
                                               OwnField<Shape2D>("type", "string", "\"EdgeCollider2D\""),
                                               kShape2DEnabled,
                                               kShape2DIsTrigger,
                                               kShape2DUsedByEffector,
                                               kShape2DMaterial,
                                               kShape2DOffset,
                                               OwnField<Shape2D>("points", "array of [x, y]",
                                                                 "the path (default: across the sprite, else 1 long)"),
                                           });
// The point limit counts the points of the paths together, not path by path; see ReadPolygonPaths.
constexpr FieldTable kPolygonCollider2DFields(
    "PolygonCollider2D component", "\"type\": \"PolygonCollider2D\"",
    {
        OwnField<Shape2D>("type", "string", "\"PolygonCollider2D\""),
        kShape2DEnabled,
        kShape2DIsTrigger,
        kShape2DUsedByEffector,
        kShape2DMaterial,
        kShape2DOffset,
        OwnField<Shape2D>("paths", "array of arrays of [x, y]",
                          "closed paths; one inside another is a hole (default: the sprite's outline, else a "
                          "pentagon)"),
    });

using Force2D = ConstantForce2DDescription;
// Apart from the type, these rows are plain members, so the reader needs no callback. Torque is
// the one row given bounds, -1e9 to 1e9.
constexpr FieldTable kConstantForce2DFields(
    "ConstantForce2D component", "\"type\": \"ConstantForce2D\"",
    {
        OwnField<Force2D>("type", "string", "\"ConstantForce2D\""),
        MemberField("enabled", "boolean", "starts enabled", &Force2D::enabled),
        MemberField("force", "[x, y]", "world force", &Force2D::force),
        MemberField("relativeForce", "[x, y]", "force in the body's space", &Force2D::relativeForce),
        MemberField("torque", "number", "torque in degree-based units", &Force2D::torque, -1e9, 1e9),
    });

// The points of an edge: at least two, each finite and within the shape limit.
void ReadEdgePoints(const json& given, const Place& place, Shape2D& collider)
{
    const char* const rule = "must be an array of at least two [x, y] points within 1000000 of the origin";
    // The size test comes after the array test in one condition, and the code below has no other
    // branch for a bad value: it relies on FailField not returning.
    if (!given.is_array() || given.size() < 2)
        place.FailField("points", rule);
    CheckShapePointCount(given.size(), "points", place);
    // Drops the record's initial points, which would otherwise stay in front of the given ones.
    collider.points.clear();
    for (const json& point : given)
    {
        std::array<float, 2> xy;
        ReadNumbers(point, "points", place, xy.data(), 2);
        // Tested per coordinate, so the allowed region is a square: (1000000, 1000000) passes
        // although it lies farther than 1000000 from the origin.
        if (std::fabs(xy[0]) > kShapeLimit || std::fabs(xy[1]) > kShapeLimit)
            place.FailField("points", rule);
        collider.points.push_back(xy);
    }
}

// The paths of a polygon: at least one, each of at least three points, each point finite and
// within the shape limit.
void ReadPolygonPaths(const json& given, const Place& place, Shape2D& collider)
{
    const char* const rule =
        "must be an array of paths, each an array of at least three [x, y] points within 1000000 of the origin";
    if (!given.is_array() || given.empty())
        place.FailField("paths", rule);
    collider.paths.clear();
    // Runs over the paths so that the limit holds for their sum. Two paths of 6000 points give
    // 6000, which passes, then 12000, which fails before the second path's points are read.
    size_t total = 0;
    for (const json& path : given)
    {
        if (!path.is_array() || path.size() < 3)
            place.FailField("paths", rule);
        total += path.size();
        CheckShapePointCount(total, "paths", place);
        // The reference stays valid while this path is filled, because the outer list grows again
        // only at the next path.
        std::vector<std::array<float, 2>>& points = collider.paths.emplace_back();
        for (const json& point : path)
        {
            std::array<float, 2> xy;
            ReadNumbers(point, "paths", place, xy.data(), 2);
            if (std::fabs(xy[0]) > kShapeLimit || std::fabs(xy[1]) > kShapeLimit)
                place.FailField("paths", rule);
            points.push_back(xy);
        }
    }
}

// The regular pentagon of a new polygon collider: the first corner straight above the centre,
// running clockwise, scaled by `radius`.
std::vector<std::array<float, 2>> Pentagon(float radius, const float center[2])
{
    // With radius 1 around the origin the first corner is (0, 1) and the second, at an angle of
    // about 1.257, is about (0.951, 0.309). Sine goes to x and cosine to y, which is what starts
    // the figure at the top and turns it clockwise.
    std::vector<std::array<float, 2>> corners;
    float angle = 0;
    for (int i = 0; i < 5; ++i)
    {
        corners.push_back({center[0] + radius * std::sin(angle), center[1] + radius * std::cos(angle)});
        angle += 6.2831855f / 5;
    }
    return corners;
}

// The stored Polygon2D: its paths, each a list of points.
void WritePolygonPaths(const std::vector<std::vector<std::array<float, 2>>>& paths, ObjectDataBuilder& out)
{
    // For paths of 4 and 3 points the describing call comes with an index of 2 or more: count is
    // then 0 and the inner callback hands over the zero point, so neither level reads past its
    // list. Both bounds tests are needed for that.
    out.Begin("Polygon2D", "m_Points", kPointListHint);
    out.Array("vector", "m_Paths", paths.size(), [&](size_t p) {
        // Called once first to describe an element (with an index beyond the paths).
        const size_t count = p < paths.size() ? paths[p].size() : 0;
        out.Array("vector", "data", count, [&](size_t i) {
            const float none[2] = {0, 0};
            out.Vector2("data", p < paths.size() && i < count ? paths[p][i].data() : none);
        });
    });
    out.End();
}

// The rectangle of the sprite the object's first sprite renderer draws, in the object's space:
// false without one.
bool SpriteRectangle(const GameDescription& game, const GameObjectDescription& object, float center[2], float size[2])
{
    // Also false when the renderer's sprite index is negative or out of range, or when the
    // rectangle has no area. In that last case center and size have been written already, so
    // callers should use them only after a true result.
    const SpriteRendererDescription* renderer = FindComponent<SpriteRendererDescription>(object);
    if (renderer == nullptr || renderer->sprite < 0 || size_t(renderer->sprite) >= game.sprites.size())
        return false;
    const SpriteAssetDescription& sprite = game.sprites[size_t(renderer->sprite)];
    size[0] = sprite.rect[2] / sprite.pixelsPerUnit;
    size[1] = sprite.rect[3] / sprite.pixelsPerUnit;
    // The pivot is a fraction of the rectangle and lies at the object's origin. A 200 x 100 pixel
    // sprite at 100 pixels per unit is 2 x 1 units; with pivot (0, 0) its centre is (1, 0.5), with
    // pivot (0.5, 0.5) it is (0, 0).
    center[0] = (0.5f - sprite.pivot[0]) * size[0];
    center[1] = (0.5f - sprite.pivot[1]) * size[1];
    return size[0] > 0 && size[1] > 0;
}
} // namespace

// Taken from the field tables, so a key added to a table is known to the key lookup as well and
// the two cannot drift apart.
const KeyTable KeyTables::kBoxCollider2D = kBoxCollider2DFields.Keys();
const KeyTable KeyTables::kCircleCollider2D = kCircleCollider2DFields.Keys();
const KeyTable KeyTables::kEdgeCollider2D = kEdgeCollider2DFields.Keys();
const KeyTable KeyTables::kPolygonCollider2D = kPolygonCollider2DFields.Keys();
const KeyTable KeyTables::kConstantForce2D = kConstantForce2DFields.Keys();

void ReadCollider2DComponent(const json& component, const Place& place, const GameDescription& game, int kind,
                             Collider2DDescription& collider)
{
    collider.kind = kind;
    // Handles the rows that are not plain members. Whatever key is not named in a branch ends up
    // in the last one as edge points, so a new OwnField row needs its own branch before that.
    const auto own = [&](const std::string& key) {
        const json* given = Find(component, key.c_str());
        // Comes before the null test, so an absent material is still read, as optional, and passes
        // through the same path check.
        if (key == "material")
        {
            collider.material = ReadString(component, "material", place, false);
            CheckPhysicsMaterial2DPath(game, collider.material, place, "material");
        }
        else if (given == nullptr)
            return;
        else if (key == "offset")
        {
            ReadNumbers(*given, "offset", place, collider.offset, 2);
            collider.offsetGiven = true;
        }
        else if (key == "size")
        {
            ReadNumbers(*given, "size", place, collider.size, 2);
            // The condition is negated as a whole so that a NaN, for which both comparisons are
            // false, fails too.
            for (float extent : collider.size)
                if (!(extent >= 0.0001f && extent <= kShapeLimit))
                    place.FailField("size", "must be [width, height], each from 0.0001 to 1000000");
            // Marks the shape as explicit even when it equals the default: a given size of [1, 1]
            // beside a 2 x 1 sprite stays 1 x 1.
            collider.shapeGiven = true;
        }
        else if (key == "radius")
        {
            collider.radius = ReadFloat(component, "radius", place, collider.radius, 0, kShapeLimit);
            collider.shapeGiven = true;
        }
        else if (key == "paths")
        {
            ReadPolygonPaths(*given, place, collider);
            collider.shapeGiven = true;
        }
        else
        {
            ReadEdgePoints(*given, place, collider);
            collider.shapeGiven = true;
        }
    };
    // Kinds other than 0, 1 and 2 are read as polygons, whereas the writer takes kinds other than
    // 0, 1 and 3 as edges; a new kind needs a branch in both.
    if (kind == 0)
        ReadFields(component, place, kBoxCollider2DFields, collider, own);
    else if (kind == 1)
        ReadFields(component, place, kCircleCollider2DFields, collider, own);
    else if (kind == 2)
        ReadFields(component, place, kEdgeCollider2DFields, collider, own);
    else
        ReadFields(component, place, kPolygonCollider2DFields, collider, own);
}

void WriteCollider2DComponent(const GameDescription& game, const GameObjectDescription& object,
                              const Collider2DDescription& collider, int32_t resourcesFileIndex,
                              int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // Works on copies, since the fitted values belong to this one stored object and the record is
    // const.
    float offset[2] = {collider.offset[0], collider.offset[1]};
    float size[2] = {collider.size[0], collider.size[1]};
    float radius = collider.radius;
    std::vector<std::array<float, 2>> points = collider.points;
    std::vector<std::vector<std::array<float, 2>>> paths = collider.paths;
    const float origin[2] = {0, 0};
    float spriteCenter[2], spriteSize[2];
    // When a shape was given, SpriteRectangle is not called and spriteCenter and spriteSize stay
    // unset, so they may be read only where fitsSprite is true. A given offset alone does not
    // prevent the fitting.
    const bool fitsSprite = !collider.shapeGiven && SpriteRectangle(game, object, spriteCenter, spriteSize);
    // The polygon keeps its record's offset here. The pentagon is already built around the
    // sprite's centre, so moving the offset there as well would count the centre twice.
    if (collider.kind == 3 && !collider.shapeGiven)
    {
        // The sprite's outline, else a pentagon over its rectangle, else the unit pentagon.
        if (fitsSprite)
            paths = SpriteColliderOutline(game, size_t(FindComponent<SpriteRendererDescription>(object)->sprite));
        // Also reached when the sprite gave no outline. A 2 x 1 sprite then gets a pentagon of
        // radius 1 around its centre; without a sprite it stands at the origin.
        if (paths.empty())
            paths = {fitsSprite ? Pentagon(std::max(spriteSize[0], spriteSize[1]) / 2, spriteCenter)
                                : Pentagon(1, origin)};
    }
    else if (fitsSprite)
    {
        // Fits size, radius and points together and lets the kind pick its own below. A 2 x 1
        // sprite gives size [2, 1], radius 1 and an edge from (-1, 0) to (1, 0). With an explicit
        // shape this is skipped, so the offset then stays as recorded.
        if (!collider.offsetGiven)
            std::copy(spriteCenter, spriteCenter + 2, offset);
        std::copy(spriteSize, spriteSize + 2, size);
        radius = std::max(spriteSize[0], spriteSize[1]) / 2;
        // Across the middle, in the collider's space (its offset is added to every point).
        points = {{-spriteSize[0] / 2, 0}, {spriteSize[0] / 2, 0}};
    }
    // Box and circle are stored as version 2. Collider2DRow registers the same split for the
    // component table, so the two must agree.
    if (collider.kind < 2)
        out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kCollider2DOwnerLinkFlags);
    out.UInt8("m_Enabled", collider.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    // Pads after the single enabled byte so that the material reference starts aligned; the two
    // flags further down share one padding in the same way.
    out.Align();
    WritePhysicsMaterial2DReference(game, collider.material, resourcesFileIndex, "m_Material", out);
    out.Bool("m_IsTrigger", collider.isTrigger);
    out.Bool("m_UsedByEffector", collider.usedByEffector);
    out.Align();
    out.Vector2("m_Offset", offset);
    if (collider.kind == 0)
        out.Vector2("m_Size", size);
    else if (collider.kind == 1)
        out.Float("m_Radius", radius);
    else if (collider.kind == 3)
        WritePolygonPaths(paths, out);
    else
        out.Array(
            "vector", "m_Points", points.size(),
            [&](size_t i) {
                // Called once first to describe an element (with an index beyond the points).
                const float none[2] = {0, 0};
                out.Vector2("data", i < points.size() ? points[i].data() : none);
            },
            kPointListHint);
}

void ReadConstantForce2DComponent(const json& component, const Place& place, ConstantForce2DDescription& push)
{
    ReadFields(component, place, kConstantForce2DFields, push);
}

void WriteConstantForce2DComponent(const ConstantForce2DDescription& push, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out)
{
    // Starts like a collider, with owner, enabled byte and padding. No version is written, as for
    // edges and polygons, which are registered with version 1 too.
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kCollider2DOwnerLinkFlags);
    out.UInt8("m_Enabled", push.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Vector2("m_Force", push.force);
    out.Vector2("m_RelativeForce", push.relativeForce);
    out.Float("m_Torque", push.torque);
}
