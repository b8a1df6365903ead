// Polygon colliders: paths split into convex pieces under the odd winding rule (concave outlines,
// holes, cancelling and self-crossing paths), the paths and pieces Box2D cannot take, the path
// edits and primitives with their messages, the Transform reaching the pieces, and new colliders
// taking a sprite's outline.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2DTests;
using KavriTestSupport::LogCapture;

namespace
{
using PolygonCollider2DTest = Physics2DModuleFixture;
using Path = std::vector<Vector2f>;

// Shoelace sum over the edges, the last corner joining back to the first: positive for
// counter-clockwise paths, negative for clockwise ones, 0 for an empty path. The 2 by 2 square
// below gives 1 per edge, so 4. The two loops of a self-crossing path can cancel: the bow-tie
// below gives 0, which is why its case states its area as a number.
double SignedArea(const Path& path)
{
    double area = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[(i + 1) % path.size()];
        area += 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
    }
    return area;
}

// Whether the point is covered an odd number of times by the paths (a ray to +x crosses an odd
// number of edges).
bool InsideByOddRule(const std::vector<Path>& paths, const Vector2f& p)
{
    // The count runs on across all paths, which is what makes a path inside another a hole: from
    // (0, 0) the ray crosses the inner square at x 0.5 and the outer at x 2, two crossings, so
    // outside.
    int crossings = 0;
    for (const Path& path : paths)
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Vector2f& a = path[i];
            const Vector2f& b = path[(i + 1) % path.size()];
            // A corner level with the point counts as not above it, so an outline passing through
            // that corner is counted once. Horizontal edges fail the first test, which also keeps
            // the division from having a zero divisor.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                ++crossings;
        }
    return crossings % 2 == 1;
}

// Corners run counter-clockwise for a positive stride. A stride above 1 skips corners and draws a
// star: 5 corners from 90 degrees with stride 2 visit 90, 234, 18, 162 and 306 degrees.
Path RegularPolygon(int corners, float radius, float startDegrees, int stride = 1)
{
    Path path;
    for (int i = 0; i < corners; ++i)
    {
        const double angle = (startDegrees + 360.0 * i * stride / corners) * 3.14159265358979 / 180;
        path.push_back(Vector2f(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
    }
    return path;
}

void SetPaths(PolygonCollider2D& collider, const std::vector<Path>& paths)
{
    // The count has to be set first, because SetPath refuses an index past the end. An empty list
    // leaves the collider with no path at all, not with its default pentagon.
    collider.SetPathCount(int(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
    {
        Polygon2D::Path path(kMemPhysics);
        path.assign(paths[i].data(), paths[i].data() + paths[i].size());
        collider.SetPath(int(i), path);
    }
}

// The cast is unchecked, so pass only fixtures holding polygon shapes, as the polygon colliders'
// here do.
std::vector<Vector2f> WorldPieceCorners(const b2Fixture& fixture)
{
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    std::vector<Vector2f> corners;
    for (int i = 0; i < polygon.m_count; ++i)
    {
        // A Box2D body transform holds a turn and a position but no scale, so scale shows in these
        // corners only if the collider already put it into the vertices.
        const b2Vec2 p = b2Mul(fixture.GetBody()->GetTransform(), polygon.m_vertices[i]);
        corners.push_back(Vector2f(p.x, p.y));
    }
    return corners;
}
} // namespace

// Each outline's pieces are convex polygons of at most 8 vertices whose areas add up to the area
// the odd rule covers (computed here from the outline itself), each piece lying inside it.
TEST_F(PolygonCollider2DTest, PathsSplitIntoConvexPiecesCoveringTheOddRuleArea)
{
    const Path square = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};
    const Path lShape = {Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 1),
                         Vector2f(1, 1), Vector2f(1, 3), Vector2f(0, 3)};
    const Path outer = {Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)};
    // Wound the same way as the outer square, so the hole must come from the odd rule and not from
    // opposite winding.
    const Path inner = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f), Vector2f(-0.5f, 0.5f)};
    // The strokes cross at (1, 1), leaving two triangles of area 1 each.
    const Path bowTie = {Vector2f(0, 0), Vector2f(2, 2), Vector2f(2, 0), Vector2f(0, 2)};
    // The five-pointed star drawn in one stroke: its centre pentagon is covered twice, so empty.
    const Path star = RegularPolygon(5, 2, 90, 2);
    // The same star as a simple outline: ten corners, 36 degrees apart, tips at even indexes and
    // the notches between them at odd ones. It supplies the expected area without using the
    // splitter under test.
    const Path starOutline = [&] {
        Path outline;
        // A stroke joins tips 144 degrees apart, so it passes 2 cos 72 from the centre. The notch
        // lies on it 36 degrees away from that nearest point, hence the division by cos 36: about
        // 0.764.
        const double innerRadius = 2 * std::cos(72 * 3.14159265358979 / 180) / std::cos(36 * 3.14159265358979 / 180);
        for (int i = 0; i < 10; ++i)
        {
            const double angle = (90 + 36.0 * i) * 3.14159265358979 / 180;
            const double r = i % 2 == 0 ? 2 : innerRadius;
            outline.push_back(Vector2f(float(r * std::cos(angle)), float(r * std::sin(angle))));
        }
        return outline;
    }();
    const Path centrePentagon = {starOutline[1], starOutline[3], starOutline[5], starOutline[7], starOutline[9]};
    // Twelve corners are more than the eight one Box2D polygon may have, so this convex outline
    // still needs two pieces or more.
    const Path octagonOfTwelve = RegularPolygon(12, 1.5f, 0);

    struct Case
    {
        const char* name;
        std::vector<Path> paths;
        double area;
        // A lower bound, so that the test does not depend on how the outline is cut. Zero is the
        // exception and means exactly no pieces.
        int minimumPieces;
    };
    const Case cases[] = {
        {"square", {square}, 4, 1},
        {"L shape", {lShape}, 5, 2},
        {"square with a hole", {outer, inner}, 16 - 1, 2},
        {"identical pair", {square, square}, 0, 0},
        {"bow-tie", {bowTie}, 2, 2},
        {"star", {star}, std::fabs(SignedArea(starOutline)) - std::fabs(SignedArea(centrePentagon)), 5},
        {"twelve corners", {octagonOfTwelve}, std::fabs(SignedArea(octagonOfTwelve)), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Placed at the origin without turn or scale, so the world corners read back below can be
        // compared directly with the path coordinates.
        Kavri::GameObject& object = Make(c.name, Vector3f(0, 0, 0));
        PolygonCollider2D& collider = Add<PolygonCollider2D>(object);
        SetPaths(collider, c.paths);
        EXPECT_GE(collider.GetShapeCount(), c.minimumPieces);
        if (c.minimumPieces == 0)
        {
            EXPECT_EQ(0, collider.GetShapeCount());
            EXPECT_EQ(Collider2D::kNoShapeBuilt, collider.GetErrorState());
        }
        else
            EXPECT_EQ(Collider2D::kNoError, collider.GetErrorState());
        double area = 0;
        for (const b2Fixture* fixture : collider.GetFixtures())
        {
            const std::vector<Vector2f> corners = WorldPieceCorners(*fixture);
            ASSERT_GE(corners.size(), 3u);
            ASSERT_LE(corners.size(), 8u);
            Vector2f centroid(0, 0);
            for (size_t k = 0; k < corners.size(); ++k)
            {
                const Vector2f& a = corners[k];
                const Vector2f& b = corners[(k + 1) % corners.size()];
                const Vector2f& d = corners[(k + 2) % corners.size()];
                // The cross product of two successive edges is above 0 only for a left turn, so
                // this demands counter-clockwise order and rejects collinear corners too. At (1,
                // -1) of the square the edges (2, 0) and (0, 2) give 4.
                EXPECT_GT((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x), 0) << "corner " << k;
                // The mean of a convex piece's corners lies inside it. Testing that point catches
                // a piece that fills a hole, which the area sum would miss if an equal area were
                // lacking elsewhere.
                centroid += a / float(corners.size());
            }
            EXPECT_TRUE(InsideByOddRule(c.paths, centroid)) << centroid.x << ", " << centroid.y;
            area += SignedArea(corners);
        }
        EXPECT_NEAR(c.area, area, 1e-4);
    }
}

// What builds nothing, and what builds only part: the first path decides, unusable points drop
// their path, and nothing is logged for any of it.
TEST_F(PolygonCollider2DTest, PathsThatCannotBeBuiltLeaveNothingOrOnlyTheRest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Path square = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};
    // Clear of the first square, so the two cannot merge or cancel and the shape count tells which
    // paths were built.
    const Path farSquare = {Vector2f(3, -1), Vector2f(5, -1), Vector2f(5, 1), Vector2f(3, 1)};
    struct Case
    {
        const char* name;
        std::vector<Path> paths;
        int shapes;
        int errorState;
    };
    // The position of a bad path matters: two points in first place leave nothing although a good
    // square follows, while two points in second place are skipped and both squares are built. In
    // the 0.005 case the farthest corners are only about 0.0042 apart.
    const Case cases[] = {
        {"no path", {}, 0, Collider2D::kNoShapeBuilt},
        {"collinear points", {{Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}}, 0, Collider2D::kNoShapeBuilt},
        {"points within 0.005",
         {{Vector2f(0, 0), Vector2f(0.003f, 0), Vector2f(0, 0.003f)}},
         0,
         Collider2D::kNoShapeBuilt},
        {"first path of two points", {{Vector2f(0, 0), Vector2f(1, 0)}, square}, 0, Collider2D::kNoShapeBuilt},
        {"a point not finite", {{Vector2f(0, 0), Vector2f(nan, 0), Vector2f(1, 1)}}, 0, Collider2D::kNoShapeBuilt},
        {"a point too far", {{Vector2f(0, 0), Vector2f(2e6f, 0), Vector2f(1, 1)}}, 0, Collider2D::kNoShapeBuilt},
        {"second path not finite",
         {square, {Vector2f(3, 0), Vector2f(nan, 1), Vector2f(4, 1)}},
         1,
         Collider2D::kNoError},
        {"short second path skipped", {square, {Vector2f(3, 0), Vector2f(4, 0)}, farSquare}, 2, Collider2D::kNoError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kavri::GameObject& object = Make(c.name, Vector3f(0, 0, 0));
        PolygonCollider2D& collider = Add<PolygonCollider2D>(object);
        // Created after the collider is added, so it captures only what setting the paths logs.
        LogCapture log;
        SetPaths(collider, c.paths);
        EXPECT_EQ(c.shapes, collider.GetShapeCount());
        EXPECT_EQ(c.errorState, collider.GetErrorState());
        EXPECT_EQ("", log.GetText());
    }
}

// A new collider is the unit pentagon; primitives follow the sine and cosine from straight up,
// clockwise; the edits refuse what they must with their messages and rebuild.
TEST_F(PolygonCollider2DTest, PrimitivesAndPathEdits)
{
    Kavri::GameObject& object = Make("Edited", Vector3f(0, 0, 0));
    PolygonCollider2D& collider = Add<PolygonCollider2D>(object);
    ASSERT_EQ(1u, collider.GetPolygon().GetPathCount());
    // A reference into the collider's own polygon, so it is read only before the edits below
    // change that path.
    const Polygon2D::Path& pentagon = collider.GetPolygon().GetPath(0);
    ASSERT_EQ(5u, pentagon.size());
    EXPECT_NEAR(0, pentagon[0].x, 1e-6);
    EXPECT_NEAR(1, pentagon[0].y, 1e-6);
    // Corner i lies at (sin 72i, cos 72i) degrees: sin 72 is 0.951 here, and cos 144 is -0.809 for
    // the next corner.
    EXPECT_NEAR(0.9510565f, pentagon[1].x, 1e-6);
    EXPECT_NEAR(-0.809017f, pentagon[2].y, 1e-6);
    EXPECT_EQ(1, collider.GetShapeCount());

    // Each corner is the unit one times the scale plus the offset: the second, (1, 0), becomes (1
    // * 1 + 3, 0 * 2 + 0) = (4, 0).
    collider.CreatePrimitive(4, Vector2f(1, 2), Vector2f(3, 0), true);
    const Vector2f diamond[] = {Vector2f(3, 2), Vector2f(4, 0), Vector2f(3, -2), Vector2f(2, 0)};
    ASSERT_EQ(4u, collider.GetPolygon().GetPath(0).size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(diamond[i].x, collider.GetPolygon().GetPath(0)[i].x, 1e-6);
        EXPECT_NEAR(diamond[i].y, collider.GetPolygon().GetPath(0)[i].y, 1e-6);
    }
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(3.5f, 0)));
    // The origin was inside the default pentagon, so this shows that the old shape is gone.
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(0, 0)));

    struct Refusal
    {
        const char* name;
        void (*edit)(PolygonCollider2D&);
        const char* message;
    };
    const Refusal refusals[] = {
        {"two sides", [](PolygonCollider2D& c) { c.CreatePrimitive(2, Vector2f(1, 1), Vector2f(0, 0), true); },
         "less than two sides"},
        {"a thousand and one sides",
         [](PolygonCollider2D& c) { c.CreatePrimitive(1001, Vector2f(1, 1), Vector2f(0, 0), true); },
         "more than 1000 sides"},
        {"flat scale", [](PolygonCollider2D& c) { c.CreatePrimitive(6, Vector2f(1, 0), Vector2f(0, 0), true); },
         "axis scale less than or equal to zero"},
        {"negative path count", [](PolygonCollider2D& c) { c.SetPathCount(-1); }, "must lie within 0 and 100000"},
        {"huge path count", [](PolygonCollider2D& c) { c.SetPathCount(2147483647); }, "not 2147483647"},
        {"path beyond the end", [](PolygonCollider2D& c) { c.SetPath(3, Polygon2D::Path(kMemPhysics)); },
         "Failed setting path. Index is out of bounds."},
    };
    // All refusals run on the same collider, so the diamond must come through each one unchanged
    // for the next case to mean anything.
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        LogCapture log;
        r.edit(collider);
        EXPECT_TRUE(log.Contains(r.message));
        ASSERT_EQ(1u, collider.GetPolygon().GetPathCount());
        EXPECT_EQ(4u, collider.GetPolygon().GetPath(0).size());
        EXPECT_EQ(1, collider.GetShapeCount());
    }

    // Zero is the lowest count allowed, unlike the -1 refused above. SetPoints then has to work
    // from no paths and clear the error state.
    collider.SetPathCount(0);
    EXPECT_EQ(0, collider.GetShapeCount());
    EXPECT_EQ(Collider2D::kNoShapeBuilt, collider.GetErrorState());
    const Vector2f triangle[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    collider.SetPoints(triangle, 3);
    EXPECT_EQ(1, collider.GetShapeCount());
    EXPECT_EQ(Collider2D::kNoError, collider.GetErrorState());
}

// The pieces are built in the body's space: the offset, the Transform's position, turn and scale
// reach them, and a body's pieces move with it.
TEST_F(PolygonCollider2DTest, PiecesTakeTheOffsetAndTheTransform)
{
    Kavri::GameObject& object = Make("Placed", Vector3f(10, 5, 0));
    TransformOf(object).SetLocalScale(Vector3f(2, 3, 1));
    // A quaternion holds half the angle, so 45 degrees here makes a quarter turn about z.
    const float half = 45 * 0.017453292f;
    TransformOf(object).SetRotation(Quaternionf(0, 0, std::sin(half), std::cos(half)));
    PolygonCollider2D& collider = Add<PolygonCollider2D>(object);
    const Vector2f square[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    collider.SetPoints(square, 4);
    // Set after the points, so the change must rebuild the piece. The offset is in local units and
    // is scaled as well: it moves the square by 2 in x before the turn.
    collider.SetOffset(Vector2f(1, 0));
    ASSERT_EQ(1, collider.GetShapeCount());
    // Local (1..2, 0..1) scaled to (2..4, 0..3), turned a quarter turn: x' = -y, y' = x.
    const std::vector<Vector2f> corners = WorldPieceCorners(*collider.GetFixtures()[0]);
    // The local corner (1, 0) is scaled to (2, 0), turned to (0, 2) and moved by (10, 5) to (10,
    // 7).
    const Vector2f expected[] = {Vector2f(10, 7), Vector2f(10, 9), Vector2f(7, 9), Vector2f(7, 7)};
    for (const Vector2f& e : expected)
    {
        bool found = false;
        // Searches all corners because Box2D may store a polygon's vertices starting from a
        // different one.
        for (const Vector2f& a : corners)
            found = found || (std::fabs(a.x - e.x) < 1e-4f && std::fabs(a.y - e.y) < 1e-4f);
        EXPECT_TRUE(found) << e.x << ", " << e.y;
    }
}

// A collider added beside a sprite renderer takes the sprite's outline: a ring of opaque pixels
// gives an outer path and a hole, and the pieces leave the hole empty.
TEST_F(PolygonCollider2DTest, NewCollidersTakeTheSpritesOutline)
{
    Texture2D& texture = *static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture.InitTexture(32, 32, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // A 24 pixel square with an 8 pixel hole, both centred in the texture.
            const bool ring = x >= 4 && x < 28 && y >= 4 && y < 28 && !(x >= 12 && x < 20 && y >= 12 && y < 20);
            pixels[size_t(x + y * 32)] = ColorRGBA32(255, 255, 255, ring ? 255 : 0);
        }
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    Sprite& sprite = *static_cast<Sprite*>(Object::Produce(ClassID(Sprite)));
    // With 16 pixels to a unit and the pivot in the middle, pixel 4 falls at (4 - 16) / 16 = -0.75
    // and pixel 12 at -0.25. The points probed below lie well clear of these edges.
    sprite.Initialize(&texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 16, 0, 0, Vector4f(0, 0, 0, 0));

    Kavri::GameObject& object = Make("Sprite", Vector3f(0, 0, 0));
    AddComponentsByNames(object, "SpriteRenderer", nullptr);
    // The sprite must be set before the collider is added, since it is the new collider that takes
    // the outline.
    object.QueryComponent<SpriteRenderer>()->SetSprite(sprite.GetInstanceID());
    PolygonCollider2D& collider = Add<PolygonCollider2D>(object);
    EXPECT_EQ(2u, collider.GetPolygon().GetPathCount());
    // No single convex piece can surround a hole, so at least two are needed.
    EXPECT_GE(collider.GetShapeCount(), 2);
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(-0.5f, 0)));
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(0.6f, 0.6f)));
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(0, 0)));
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(0.9f, 0)));

    // Users go before what they use: the object, then its sprite, then the sprite's texture. The
    // pop removes the last list entry, so it matches only while this object is the last one made.
    DestroyObjectHighLevel(&object);
    m_Objects.pop_back();
    DestroySingleObject(&sprite);
    DestroySingleObject(&texture);
}
