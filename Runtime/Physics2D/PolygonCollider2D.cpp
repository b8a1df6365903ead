/*
 * Turns a set of outlines into Box2D polygon fixtures. The editing methods change m_Polygon first
 * and then call RecreateFixtures, whereas Reset, SmartReset and the constructor only change the
 * outlines. Create does the building: it finds the body and the shape matrix, maps each usable
 * path with MapPathPoints, splits the result into convex pieces and hands one shape per piece to
 * CreateFixtures. Failures along the way end up in the collider's error state.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/Physics2D/ColliderFitting.h"
#include "Runtime/Physics2D/ConvexDecomposition.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

namespace
{
// The stored hint the point lists of 2D colliders carry.
constexpr TransferMetaFlags kPointListHint = TransferMetaFlags(0x10);
// Mapped points closer than this (squared) to the point kept before them are dropped.
constexpr float kPathWeldSquared = 0.000025f;
// More paths than this are refused: each is stored even when empty, and each build walks them all.
constexpr int kMaximumPathCount = 100000;
// A primitive with more sides than this is refused: its corners would lie closer together than
// the pieces keep apart anyway, and a hostile count would build billions of them.
constexpr int kMaximumPrimitiveSides = 1000;
// A mapped point further than this (squared) from the body drops its whole path.
constexpr float kMaximumDistanceSquared = 1e12f;

// The path's points mapped into body space, or nothing when one of them is unusable.
std::vector<Vector2f> MapPathPoints(const Polygon2D::Path& path, const Vector2f& offset, const Matrix4x4f& matrix)
{
    // A single bad point empties the whole path, so no outline is built with a corner missing;
    // other paths are unaffected. The result may hold fewer than three points, or none, and is
    // still passed to the decomposition.
    std::vector<Vector2f> kept;
    kept.reserve(path.size());
    for (const Vector2f& point : path)
    {
        // The offset is added before the matrix is applied, so it turns and scales along with the
        // collider.
        const Vector3f v = matrix.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0));
        // The mapped z counts towards the distance too. Squares that overflow become infinite and
        // so fail the same limit, which is 1000000 units before squaring.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            v.x * v.x + v.y * v.y + v.z * v.z > kMaximumDistanceSquared)
            return {};
        const Vector2f mapped(v.x, v.y);
        if (!kept.empty())
        {
            const Vector2f step = mapped - kept.back();
            // The weld distance is 0.005 units and is measured from the last point kept, not the
            // last one read. With x at 0, 0.004 and 0.008 the second point is dropped, but the
            // third lies 0.008 from the first and stays. The last point is not compared with the
            // first.
            if (step.x * step.x + step.y * step.y <= kPathWeldSquared)
                continue;
        }
        kept.push_back(mapped);
    }
    return kept;
}
} // namespace

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    CreatePrimitive(5, Vector2f(1, 1), Vector2f(0, 0), false);
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreatePrimitive(5, Vector2f(1, 1), Vector2f(0, 0), false);
}

void PolygonCollider2D::SmartReset()
{
    Super::SmartReset();
    const SpriteRenderer* renderer = GetGameObject().QueryComponent<SpriteRenderer>();
    if (renderer != nullptr && renderer->GetSprite() != nullptr)
    {
        m_Polygon.GenerateColliderOutline(*renderer->GetSprite());
        // A sprite that yields no path falls through to the bounds below.
        if (m_Polygon.GetPathCount() > 0)
            return;
    }
    AABB bounds;
    if (!Physics2D::LocalRendererBounds(*this, bounds))
    {
        CreatePrimitive(5, Vector2f(1, 1), Vector2f(0, 0), false);
        return;
    }
    // The larger extent serves both axes so that the pentagon stays regular: extents of 2 and 0.5
    // give a radius of 2. A flat or empty bounds would be refused by CreatePrimitive as a zero
    // scale, hence the fallback to 1.
    float extent = std::max(bounds.GetExtent().x, bounds.GetExtent().y);
    if (extent <= 0)
        extent = 1;
    CreatePrimitive(5, Vector2f(extent, extent), Vector2f(bounds.GetCenter().x, bounds.GetCenter().y), false);
}

void PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    m_Polygon.SetPoints(points, count);
    RecreateFixtures(true);
}

void PolygonCollider2D::SetPath(int index, const Polygon2D::Path& points)
{
    m_Polygon.SetPath(index, points);
    RecreateFixtures(true);
}

void PolygonCollider2D::SetPathCount(int count)
{
    // Checked before the cast to size_t, which would turn a negative count into a huge one.
    if (count < 0 || count > kMaximumPathCount)
    {
        ErrorStringObject(
            Format("PolygonCollider2D: the path count must lie within 0 and %d, not %d; the paths are kept.",
                   kMaximumPathCount, count),
            GetInstanceID());
        return;
    }
    m_Polygon.SetPathCount(size_t(count));
    RecreateFixtures(true);
}

// All the checks come before the first write to m_Polygon, so a refused call leaves the existing
// paths and fixtures as they were.
void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild)
{
    if (sides < 3)
    {
        ErrorStringObject("Cannot create a 2D polygon primitive collider with less than two sides.", GetInstanceID());
        return;
    }
    if (sides > kMaximumPrimitiveSides)
    {
        ErrorStringObject(
            Format("Cannot create a 2D polygon primitive collider with more than %d sides.", kMaximumPrimitiveSides),
            GetInstanceID());
        return;
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(scale.x > 0) || !(scale.y > 0))
    {
        ErrorStringObject(
            "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.",
            GetInstanceID());
        return;
    }
    const float step = 6.2831855f / float(sides);
    Polygon2D::Path path(kMemPhysics);
    path.reserve(size_t(sides));
    float angle = 0;
    for (int i = 0; i < sides; ++i)
    {
        // Sine for x and cosine for y start the path at the top and run it clockwise. For five
        // sides the step is about 1.2566 radians, so a unit pentagon begins at (0, 1) and goes on
        // to about (0.951, 0.309).
        path.push_back(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += step;
    }
    // Cutting the count to one first drops any further paths, so the new outline is the only one
    // left.
    m_Polygon.SetPathCount(1);
    m_Polygon.SetPath(0, path);
    if (rebuild)
        RecreateFixtures(true);
}

void PolygonCollider2D::Create(Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    // The first path decides alone: if it is too short nothing is built, even when later paths
    // would be usable.
    if (m_Polygon.GetPathCount() == 0 || m_Polygon.GetPath(0).size() < 3)
    {
        SetErrorState(kNoShapeBuilt);
        return;
    }
    const BodyAndMatrix placement = FindBodyAndShapeMatrix(excluded);
    std::vector<std::vector<Vector2f>> contours;
    contours.reserve(m_Polygon.GetPathCount());
    for (size_t i = 0; i < m_Polygon.GetPathCount(); ++i)
        if (m_Polygon.GetPath(i).size() >= 3)
            contours.push_back(MapPathPoints(m_Polygon.GetPath(i), GetOffset(), placement.matrix));
    const Physics2D::ConvexDecomposition decomposition = Physics2D::DecomposeIntoConvexPieces(contours);
    if (decomposition.pieces.empty())
    {
        SetErrorState(kNoShapeBuilt);
        return;
    }
    const Physics2D::Box2DTuning tuning = CurrentTuning();
    // Sized once and never grown, because shapePointers keeps addresses into this vector and a
    // reallocation would leave them dangling.
    std::vector<b2PolygonShape> shapes(decomposition.pieces.size());
    std::vector<const b2Shape*> shapePointers(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const Physics2D::ConvexPiece& piece = decomposition.pieces[i];
        b2Vec2 vertices[Physics2D::kMaxPolygonVertices];
        for (int k = 0; k < piece.count; ++k)
            vertices[k].Set(piece.points[k].x, piece.points[k].y);
        shapes[i].Set(vertices, piece.count);
        Physics2D::ApplyTuning(tuning, shapes[i]);
        shapePointers[i] = &shapes[i];
    }
    // The shapes are locals and may go out of scope afterwards, since Box2D clones a shape when it
    // creates a fixture from it.
    CreateFixtures(placement, shapePointers.data(), int(shapePointers.size()));
    // Unlike kNoShapeBuilt, this state comes with fixtures: the remaining pieces were still handed
    // over.
    if (decomposition.droppedPieces)
        SetErrorState(kSomePiecesDropped);
}

template<class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Polygon, "m_Points", kPointListHint);
}

IMPLEMENT_REGISTER_CLASS(PolygonCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
