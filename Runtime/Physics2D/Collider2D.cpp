/*
 * Builds, replaces and removes the Box2D fixtures of the 2D colliders as Transforms, bodies and
 * properties change. A build enters the subclass's Create, which gets a body and matrix from
 * FindBodyAndShapeMatrix and hands its shapes to CreateFixtures; AdoptFixtures then records the
 * fixtures, matrix and owner scale. TransformChanged compares later placements with that record to
 * decide whether to rebuild. Removal goes through DestroyFixtures, except when the world itself is
 * going and ForgetFixtures just drops the pointers. The functions in the Physics2D namespace move
 * colliders on and off a Rigidbody2D's body.
 */
#include "Runtime/Physics2D/Collider2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/Physics2D/ColliderAttachment.h"
#include "Runtime/Physics2D/ContactEvents.h"
#include "Runtime/Physics2D/Physics2DBodyLists.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr float kDefaultFriction = 0.4f;
// Compared with squared lengths, so it stands for a distance of 1e-5; it serves for the offset and
// for the owner's scale.
constexpr float kOffsetTolerance = 1e-10f;
constexpr float kMatrixTolerance = 1e-5f;

Quaternionf RotationAboutZOf(const Transform& transform)
{
    const Quaternionf q = transform.GetRotation();
    // Keeps the turn about z and drops any tilt about x or y, as a 2D body has one angle. For a
    // quarter turn z and w are both about 0.707, atan2 gives 45 degrees and the angle is 90. A
    // half turn about x has z = w = 0 and yields no rotation.
    const float angle = 2 * std::atan2(q.z, q.w);
    return Quaternionf(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

// A body's Rigidbody2D (null for the ground body).
Rigidbody2D* OwnerOf(const b2Body* body)
{
    // Box2D gives user data through non-const accessors only.
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// Shared by both body searches, so that they agree on which rigid bodies count.
// FindBodyAndShapeMatrix asks in addition that the b2Body exists already.
bool Qualifies(const Rigidbody2D* rigidbody, const Rigidbody2D* excluded)
{
    return rigidbody != nullptr && rigidbody != excluded && rigidbody->IsActive();
}

bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Written as a negated "close enough" so that a NaN element counts as different and leads to a
    // rebuild.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= kMatrixTolerance))
            return false;
    return true;
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    // The 2D step's own pose write-back moves no collider relative to its body.
    if (Physics2D::IsWritingPoses())
        return;
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetInt());
}

// A layer change affects which pairs may collide but not the shapes, so the fixtures stay and are
// filtered again.
void HandleLayerChanged(Object* receiver, int, MessageData&) { static_cast<Collider2D*>(receiver)->RefilterFixtures(); }
} // namespace

Rigidbody2D* FindAttachedRigidbody2D(const Kavri::GameObject& gameObject, const Rigidbody2D* excluded)
{
    // The walk starts at the game object itself, so its own Rigidbody2D wins over an ancestor's.
    // An excluded or inactive one is passed over and the search goes on upwards.
    for (const Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
    {
        Rigidbody2D* rigidbody = transform->GetGameObject().QueryComponentExactType<Rigidbody2D>();
        if (Qualifies(rigidbody, excluded))
            return rigidbody;
    }
    return nullptr;
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_IsTrigger(false), m_UsedByEffector(false), m_Offset(0, 0), m_ErrorState(kNoError),
      m_BodyScale(1, 1, 1)
{
}

Collider2D::~Collider2D() = default;

void Collider2D::InitializeClass()
{
    // The handlers cast their receiver to Collider2D unchecked, which relies on their being
    // registered for this class.
    Kavri::GameObject::RegisterMessageHandler(ClassID(Collider2D), kTransformChanged, &HandleTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Collider2D), kLayerChanged, &HandleLayerChanged,
                                              kNoMessageParameter);
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Offset = Vector2f(CheckLoadedFinite(*this, "offset.x", m_Offset.x, 0.0f),
                        CheckLoadedFinite(*this, "offset.y", m_Offset.y, 0.0f));
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_Offset = Vector2f(0, 0);
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Joining the managers builds missing fixtures; a collider created or changed in place (or
    // animated) builds them again from its new values.
    Super::AwakeFromLoad(mode);
    const bool rebuild =
        mode == kDefaultAwakeFromLoad || (mode & (kCreatedFromCodeAwakeFromLoad | kAnimationAwakeFromLoad)) != 0;
    // The argument decides what becomes of current contacts: after an animated change touching
    // pairs carry on, after the other rebuilds here they end.
    if (IsActive() && rebuild)
        RecreateFixtures((mode & kAnimationAwakeFromLoad) != 0);
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    DestroyFixtures(false);
    Physics2D::ColliderRemoved(*this);
}

void Collider2D::MainThreadCleanup()
{
    // The fixtures carry this object's address as user data, so they must be gone before the
    // object is. A repeated call does no harm: with no fixtures, DestroyFixtures just resets the
    // error state and matrix.
    DestroyFixtures(false);
    Physics2D::ColliderRemoved(*this);
    Super::MainThreadCleanup();
}

void Collider2D::AddToManager()
{
    // AdoptFixtures appends to the list, so calling Create while fixtures exist would double every
    // shape.
    if (m_Fixtures.empty())
        Create(nullptr);
}

void Collider2D::RemoveFromManager() { DestroyFixtures(false); }

bool Collider2D::IsLive() const { return IsActive() && GetEnabled(); }

void Collider2D::RecreateFixtures(bool change, Rigidbody2D* excluded)
{
    // Touching pairs may be kept waiting for a rebuild only if one follows; a collider that is
    // disabled or inactive therefore passes false and its pairs end.
    const bool live = IsLive();
    DestroyFixtures(change && live);
    if (live)
        Create(excluded);
}

void Collider2D::DestroyFixtures(bool change)
{
    if (!m_Fixtures.empty())
    {
        // The listener hears of it, and touching bodies are woken, while the fixtures still exist:
        // destroying them takes their contacts off the body's list, which WakeTouchingBodies
        // walks.
        Physics2D::ColliderFixturesDestroyed(*this, change);
        // Box2D finds the rebuilt shapes' contacts only with an awake body: the bodies touching
        // them are woken, so a pair that still touches continues instead of ending.
        if (change)
            WakeTouchingBodies();
        // Body and owner are fetched before the destruction, since GetBody reads m_Fixtures and a
        // body of the collider's own is about to be freed.
        b2Body* body = GetBody();
        Rigidbody2D* owner = OwnerOf(body);
        // Without a world its bodies and fixtures are gone already. A body of this collider's
        // own goes with its shapes.
        if (Physics2D::Physics2DWorld* world = GetPhysics2DWorld())
        {
            if (world->IsShapeBody(body))
                world->DestroyBody(body);
            else
                world->DestroyFixtures(m_Fixtures);
        }
        m_Fixtures.clear();
        // Runs after the fixtures are gone, so that the mass comes from the shapes that remain.
        if (owner != nullptr)
            owner->UpdateMass();
    }
    // Reset even if there were no fixtures, because a refused shape leaves an error state and an
    // empty list; the next build then reports its own result.
    m_ErrorState = kNoError;
    m_ShapeMatrix.SetIdentity();
}

void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear();
    m_ErrorState = kNoError;
    m_ShapeMatrix.SetIdentity();
}

void Collider2D::WakeTouchingBodies()
{
    // One walk of the body's contacts, whatever the number of shapes: a contact is this
    // collider's when one of its fixtures carries the collider.
    b2Body* body = GetBody();
    if (body == nullptr)
        return;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        if (edge->contact->IsTouching() && (edge->contact->GetFixtureA()->GetUserData().pointer == self ||
                                            edge->contact->GetFixtureB()->GetUserData().pointer == self))
            edge->other->SetAwake(true);
}

void Collider2D::RefilterFixtures()
{
    // Box2D flags the existing contacts for filtering and touches the broad-phase proxies, so
    // pairs that the old layer kept apart can be found too.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

void Collider2D::TransformChanged(int changeFlags)
{
    if (!IsAddedToManager())
        return;
    // Moving to another parent under the same Rigidbody2D is no change of owner; it falls through
    // to the comparison of placements below.
    if ((changeFlags & kChangeParent) != 0 && OwnerOf(GetBody()) != FindAttachedRigidbody2D(GetGameObject(), nullptr))
    {
        RecreateFixtures(true);
        return;
    }
    const BodyAndMatrix now = FindBodyAndShapeMatrix(nullptr);
    const Vector3f scale = OwnerScale(now.body);
    // A child that is carried along by its body keeps its matrix and is left alone. A collider
    // without a rigid body has its world matrix here, so moving it by 1 unit changes the
    // translation and rebuilds it.
    if (SqrMagnitude(scale - m_BodyScale) <= kOffsetTolerance && MatricesClose(now.matrix, m_ShapeMatrix))
        return;
    if ((changeFlags & kChangeTRS) != 0)
        RecreateFixtures(true);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    // Stored before the rebuild, because FixtureDefinition reads the flag for the new fixtures.
    m_IsTrigger = trigger;
    RecreateFixtures(true);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
    {
        ErrorStringObject("2D collider: the offset must be finite; the old offset is kept.", GetInstanceID());
        return;
    }
    // Measured from the last accepted offset. A skipped value is not stored, so a slow drift gets
    // through once it adds up to more than 1e-5.
    const Vector2f d = offset - m_Offset;
    if (d.x * d.x + d.y * d.y <= kOffsetTolerance)
        return;
    m_Offset = offset;
    RecreateFixtures(true);
}

void Collider2D::SetLoadedOffset(const Vector2f& offset)
{
    // Stores without rebuilding, as TransferOlderCenter calls this in the middle of a load.
    m_Offset = std::isfinite(offset.x) && std::isfinite(offset.y) ? offset : Vector2f(0, 0);
}

bool Collider2D::IsUsablePoint(const Vector2f& point)
{
    // 1e12 is the square of the 1000000 unit limit. Finite coordinates so large that their squares
    // overflow give infinity, which fails the comparison as well.
    return std::isfinite(point.x) && std::isfinite(point.y) && point.x * point.x + point.y * point.y <= 1e12f;
}

void Collider2D::RefuseShapeOutOfRange()
{
    m_ErrorState = kNoShapeBuilt;
    ErrorStringObject("2D collider: its shape is not finite or lies more than 1000000 units from its body; no shape "
                      "was built.",
                      GetInstanceID());
}

b2Body* Collider2D::GetBody() const { return m_Fixtures.empty() ? nullptr : m_Fixtures.front()->GetBody(); }

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    const b2Body* body = GetBody();
    return body != nullptr && body->GetType() != b2_staticBody ? OwnerOf(body) : nullptr;
}

AABB Collider2D::GetBounds() const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (m_Fixtures.empty())
        return AABB(origin, Vector3f(0, 0, 0));
    // Fixtures whose shapes have no children leave the bounds at the origin.
    b2AABB merged;
    merged.lowerBound = merged.upperBound = b2Vec2(origin.x, origin.y);
    bool first = true;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, fixture->GetBody()->GetTransform(), child);
            // The skin of polygons and edges is not part of the outline.
            if (shape->GetType() != b2Shape::e_circle)
            {
                // ComputeAABB widens these shapes by their radius: a half width of 0.5 with a skin
                // of 0.01 comes back as 0.51 and is reduced to 0.5 again. A circle's radius is its
                // real size and stays.
                const b2Vec2 skin(shape->m_radius, shape->m_radius);
                box.lowerBound += skin;
                box.upperBound -= skin;
            }
            // The first box replaces the starting point instead of being merged with it; otherwise
            // the bounds of a collider with a large offset would stretch back to the Transform.
            if (first)
                merged = box;
            else
                merged.Combine(box);
            first = false;
        }
    }
    const b2Vec2 center = merged.GetCenter(), extents = merged.GetExtents();
    return AABB(Vector3f(center.x, center.y, origin.z), Vector3f(extents.x, extents.y, 0));
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsActive())
        return false;
    // Box2D takes the point in world space. Edge shapes have no inside, so their TestPoint is
    // false for every point.
    return std::any_of(m_Fixtures.begin(), m_Fixtures.end(),
                       [&](const b2Fixture* fixture) { return fixture->TestPoint(b2Vec2(point.x, point.y)); });
}

bool Collider2D::IsTouching(const Collider2D& other) const { return Physics2D::AreTouching(*this, other); }

bool Collider2D::IsTouchingLayers(int layerMask) const { return Physics2D::IsTouchingLayers(*this, layerMask); }

// Tries the game object's own body, then the nearest ancestor's, then the ground body. Each case
// pairs the body with the matrix that takes collider space into that body's space, so a shape
// built with it lands where the Transform puts it.
Collider2D::BodyAndMatrix Collider2D::FindBodyAndShapeMatrix(Rigidbody2D* excluded) const
{
    BodyAndMatrix result;
    const Transform& transform = *QueryComponent<Transform>();
    const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
    Rigidbody2D* own = GetGameObject().QueryComponentExactType<Rigidbody2D>();
    // A Rigidbody2D that has no b2Body yet is passed over, here and among the ancestors.
    // AttachCollidersToBody can bring the collider across once the body exists.
    if (Qualifies(own, excluded) && own->GetBody() != nullptr)
    {
        // The body stands at the Transform's position and angle: only scale and shear remain.
        Matrix4x4f withoutTranslation = localToWorld;
        // With the translation cleared and the z rotation undone, a Transform turned by 30 degrees
        // about z with scale (2, 1) leaves a matrix that just doubles x.
        withoutTranslation.SetPosition(Vector3f(0, 0, 0));
        Matrix4x4f inverseRotation;
        inverseRotation.SetTRInverse(Vector3f(0, 0, 0), RotationAboutZOf(transform));
        MultiplyMatrices4x4(inverseRotation, withoutTranslation, result.matrix);
        result.body = own->GetBody();
        return result;
    }
    for (const Transform* ancestor = transform.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        Rigidbody2D* rigidbody = ancestor->GetGameObject().QueryComponentExactType<Rigidbody2D>();
        if (!Qualifies(rigidbody, excluded) || rigidbody->GetBody() == nullptr)
            continue;
        Matrix4x4f inverseBodyPose;
        // The inverse holds position and z angle but no scale, because a Box2D body has none; the
        // ancestor's scale thus stays in the result. With an unrotated ancestor at (10, 0) scaled
        // by 2, a child at local (1, 0) stands at world (12, 0) and gets body position (2, 0).
        inverseBodyPose.SetTRInverse(ancestor->GetPosition(), RotationAboutZOf(*ancestor));
        MultiplyMatrices4x4(inverseBodyPose, localToWorld, result.matrix);
        result.body = rigidbody->GetBody();
        return result;
    }
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    // The ground body stands at the world's origin, so the world matrix serves unchanged. Without
    // a world the body is null, and CreateFixtures then builds nothing.
    result.body = world != nullptr ? &world->GetGroundBody() : nullptr;
    result.matrix = localToWorld;
    return result;
}

Vector2f Collider2D::ToBodySpace(const Matrix4x4f& matrix, const Vector2f& point)
{
    // The local point lies at z = 0 and the mapped z is dropped, so a tilted collider is flattened
    // onto the xy plane.
    const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0));
    return Vector2f(mapped.x, mapped.y);
}

b2FixtureDef Collider2D::FixtureDefinition() const
{
    b2FixtureDef definition;
    definition.friction = kDefaultFriction;
    definition.restitution = 0;
    // The collider's own material comes first, then the default one of the settings, then friction
    // 0.4 with no bounce.
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->GetDefaultMaterial();
    if (material != nullptr)
    {
        definition.friction = material->GetFriction();
        definition.restitution = material->GetBounciness();
    }
    definition.density = 1;
    definition.isSensor = m_IsTrigger;
    // WakeTouchingBodies compares this pointer and DetachCollidersFromBody casts it back, so it
    // must be the Collider2D address and not that of another base.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    return definition;
}

void Collider2D::CreateFixtures(const BodyAndMatrix& placement, const b2Shape* const* shapes, int count)
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    // Create in the box and circle tests IsActive alone; a disabled collider on an active game
    // object is stopped here.
    if (!IsLive() || world == nullptr || placement.body == nullptr)
        return;
    b2Body* body = BodyForShapes(*world, placement);
    if (body == nullptr)
        return;
    b2FixtureDef definition = FixtureDefinition();
    Physics2D::ApplyTuning(CurrentTuning(), definition);
    AdoptFixtures(placement, body, world->CreateFixtures(*body, definition, shapes, size_t(std::max(count, 0))));
}

b2Body* Collider2D::BodyForShapes(Physics2D::Physics2DWorld& world, const BodyAndMatrix& placement) const
{
    if (placement.body != &world.GetGroundBody())
        return placement.body;
    // A body already holding shapes of this collider is used again. All its fixtures must share
    // one body, since GetBody answers for them from the first.
    b2Body* own = GetBody();
    return world.IsShapeBody(own) ? own : world.CreateShapeBody();
}

void Collider2D::CreateFixture(const BodyAndMatrix& placement, const b2Shape& shape)
{
    const b2Shape* shapes[] = {&shape};
    CreateFixtures(placement, shapes, 1);
}

Physics2D::Box2DTuning Collider2D::CurrentTuning()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr ? settings->GetSolverSettings().GetBox2DTuning() : Physics2D::Box2DTuning();
}

void Collider2D::AdoptFixtures(const BodyAndMatrix& placement, b2Body* body, const std::vector<b2Fixture*>& fixtures)
{
    // A body of this collider's own that got no shape goes at once.
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    if (world != nullptr && world->IsShapeBody(body) && body->GetFixtureList() == nullptr)
        world->DestroyBody(body);
    m_Fixtures.insert(m_Fixtures.end(), fixtures.begin(), fixtures.end());
    // These two notes are what TransformChanged compares with; without them each later Transform
    // message could look like a move.
    m_ShapeMatrix = placement.matrix;
    m_BodyScale = OwnerScale(placement.body);
    // Asks the placement's body rather than the one built on: a collider without a rigid body was
    // placed on the ground body, which has no owner and so no mass to update.
    if (Rigidbody2D* owner = OwnerOf(placement.body))
        owner->UpdateMass();
}

Vector3f Collider2D::OwnerScale(const b2Body* body) const
{
    const Rigidbody2D* owner = OwnerOf(body);
    const Transform* transform = owner != nullptr ? owner->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalScale() : Vector3f(1, 1, 1);
}

namespace Physics2D
{
void AttachCollidersToBody(Rigidbody2D& rigidbody)
{
    dynamic_array<Kavri::Component*> colliders(kMemTempAlloc);
    CollectComponentsInChildren(rigidbody.GetGameObject(), false, ClassID(Collider2D), colliders);
    for (Kavri::Component* component : colliders)
    {
        auto* collider = static_cast<Collider2D*>(component);
        // Skips colliders already on this body and those below a nearer Rigidbody2D: in a chain A,
        // B, collider, attaching A leaves the collider to B.
        if (collider->IsAddedToManager() && collider->GetBody() != rigidbody.GetBody() &&
            FindAttachedRigidbody2D(collider->GetGameObject(), nullptr) == &rigidbody)
            collider->RecreateFixtures(false);
    }
}

void DetachCollidersFromBody(Rigidbody2D& rigidbody, b2Body& body)
{
    // In the body's fixture order, each collider once: the order fixtures are made again in picks
    // their broad-phase proxies and so the sides of every later contact, which must not depend on
    // where the colliders happen to live in memory.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
    // The colliders were gathered first because each rebuild takes fixtures off the very list
    // walked above.
    for (Collider2D* collider : colliders)
    {
        // The rigid body may still be active and own its b2Body at this point; without the
        // exclusion the search would put the shapes straight back on it.
        if (collider->IsActive())
            collider->RecreateFixtures(false, &rigidbody);
        else
            collider->DestroyFixtures(false);
    }
}

void ForgetWorldObjects()
{
    // Drops the raw pointers into the world from every collider and rigid body without calling
    // Box2D. A later DestroyFixtures then finds an empty list and does not touch freed fixtures.
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(ClassID(Collider2D), &ids);
    for (int id : ids)
        static_cast<Collider2D*>(Object::IDToPointer(id))->ForgetFixtures();
    ids.clear();
    Object::FindAllDerivedObjects(ClassID(Rigidbody2D), &ids);
    for (int id : ids)
        static_cast<Rigidbody2D*>(Object::IDToPointer(id))->ForgetBody();
}
} // namespace Physics2D

template<class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    // Pads after the two bools so that the offset starts on an aligned position; the order of
    // these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(Collider2D)
IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
