/*
 * Turns the stored size and the inherited offset into one four-cornered Box2D polygon. Loading and
 * the setters keep m_Size finite and positive, while the geometry is made in Create, which the
 * base class calls when fixtures are due. Create maps the corners into body space first and tests
 * them there, because the Transform's scale can spoil a box whose stored size is fine.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/ColliderFitting.h"
#include "Runtime/Physics2D/ConvexPolygon.h"
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr float kMinimumSize = 0.0001f;

bool IsFiniteSize(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Size(1, 1) {}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1, 1);
}

void BoxCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (!Physics2D::LocalRendererBounds(*this, bounds))
        return;
    // Extents are half sizes, hence the doubling; a renderer that is flat along one axis gets
    // 0.0001 there. The size is set before the offset because SetOffset may rebuild at once from
    // both.
    m_Size =
        Vector2f(std::max(bounds.GetExtent().x * 2, kMinimumSize), std::max(bounds.GetExtent().y * 2, kMinimumSize));
    SetOffset(Vector2f(bounds.GetCenter().x, bounds.GetCenter().y));
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // This has to come before the clamp: std::max(NaN, kMinimumSize) returns NaN.
    m_Size = Vector2f(CheckLoadedFinite(*this, "size.x", m_Size.x, 1.0f),
                      CheckLoadedFinite(*this, "size.y", m_Size.y, 1.0f));
    m_Size = Vector2f(std::max(m_Size.x, kMinimumSize), std::max(m_Size.y, kMinimumSize));
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (!IsFiniteSize(size))
    {
        ErrorStringObject("BoxCollider2D: the size must be finite; the old size is kept.", GetInstanceID());
        return;
    }
    const Vector2f d = size - m_Size;
    if (d.x * d.x + d.y * d.y <= 1e-10f)
        return;
    m_Size = Vector2f(std::max(size.x, kMinimumSize), std::max(size.y, kMinimumSize));
    RecreateFixtures(true);
}

void BoxCollider2D::Create(Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    const BodyAndMatrix placement = FindBodyAndShapeMatrix(excluded);
    const Vector2f h = m_Size * 0.5f, o = GetOffset();
    // Size (2, 1) with offset (1, 0) gives local corners from (0, -0.5) to (2, 0.5).
    const Vector2f corners[4] = {
        ToBodySpace(placement.matrix, Vector2f(o.x - h.x, o.y - h.y)),
        ToBodySpace(placement.matrix, Vector2f(o.x + h.x, o.y - h.y)),
        ToBodySpace(placement.matrix, Vector2f(o.x + h.x, o.y + h.y)),
        ToBodySpace(placement.matrix, Vector2f(o.x - h.x, o.y + h.y)),
    };
    if (!std::all_of(std::begin(corners), std::end(corners), &IsUsablePoint))
    {
        RefuseShapeOutOfRange();
        return;
    }
    // A scale of 0 on one axis puts all corners on a line, which still passes the range test;
    // b2PolygonShape::Set asserts on such points.
    if (!Physics2D::IsValidConvexPolygon(corners, 4))
    {
        SetErrorState(kNoShapeBuilt);
        return;
    }
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape box;
    box.Set(vertices, 4);
    Physics2D::ApplyTuning(CurrentTuning(), box);
    CreateFixture(placement, box);
}

template<class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    TransferOlderCenter(transfer);
}

IMPLEMENT_REGISTER_CLASS(BoxCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
