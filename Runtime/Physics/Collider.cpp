/*
 * Keeps one kit shape in step with a collider component. CreateShape hangs the shape on the actor
 * of the nearest active rigidbody, or on a static actor of its own when there is none, and
 * SetupShape fills in material, flags and filter words. Afterwards transform, layer and property
 * changes edit the live shape, while a change of body or of the enabled state drops it and builds
 * another. The actor's userData tells the two cases apart: it holds the rigidbody, or null for the
 * collider's own static actor. Ignored pairs are kept in sorted lists on both colliders.
 */
#include "Runtime/Physics/Collider.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

uint32_t ContactReportFlagsForMessages(uint32_t supportedMessages)
{
    // Bit 0 is tested first and wins: a mask of 3 gives 0x21C, as a mask of 1 does. A mask with
    // neither bit asks for no reports.
    if ((supportedMessages & 1) != 0)
        return 0x21C;
    if ((supportedMessages & 2) != 0)
        return 0x214;
    return 0;
}

namespace
{
void HandleColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    // The step's own pose write-back does not reach the colliders.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->GetTransformMessagesEnabled())
        return;
    // The message's integer carries the change flags that TransformChanged tests.
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

void HandleColliderLayerChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->LayerChanged();
}

void HandleForceRecreateCollider(Object* receiver, int, MessageData&)
{
    auto* collider = static_cast<Collider*>(receiver);
    // An inactive or disabled collider must stay without a shape, so the message passes it by.
    if (collider->IsActive() && collider->GetEnabled())
        collider->Create(nullptr);
}

bool IsFiniteMatrix(const Matrix4x4f& m)
{
    // The bottom row's first three entries are not used.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m.Get(row, column)))
                return false;
    // One infinite or NaN entry among those tested is enough to reject the matrix, before it can
    // reach the kit as a pose.
    return std::isfinite(m.Get(3, 3));
}

PhysicsKit::Transform MatrixToKitPose(const Matrix4x4f& matrix)
{
    Quaternionf rotation;
    MatrixToQuaternion(matrix, rotation);
    // The rotation is normalised again because a matrix product can leave the quaternion slightly
    // off unit length.
    return ToKit(matrix.GetPosition(), NormalizeSafe(rotation));
}
} // namespace

// Without a physics manager the contact offset is 0, and SetupShape then leaves the kit's own
// offset on the shape.
Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true),
      m_ContactOffset(GetPhysicsManagerPtr() != nullptr ? GetPhysicsManager().GetDefaultContactOffset() : 0.0f)
{
}

Collider::~Collider() = default;

void Collider::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Collider), kTransformChanged, &HandleColliderTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Collider), kLayerChanged, &HandleColliderLayerChanged,
                                              kNoMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Collider), kForceRecreateCollider, &HandleForceRecreateCollider,
                                              kNoMessageParameter);
}

void Collider::Reset()
{
    Super::Reset();
    m_IsTrigger = false;
    m_Enabled = true;
    m_Material = PPtr<PhysicMaterial>();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can also switch a live collider off, so a shape left from before is removed here.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !m_Enabled)
    {
        CleanupShape();
        return;
    }
    // A shape that already exists takes the loaded material and trigger state in place. The
    // SupportsMaterial test avoids the error that SetMaterial logs for types without one.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    // Runs after CreateIfNeeded because GetRigidbody finds the body through the shape's actor.
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassProperties();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    CleanupShape();
    // The others hold plain pointers to this collider and must drop them before it goes away. The
    // calls change just their lists, so walking our own list here stays valid; it is cleared
    // afterwards.
    for (Collider* other : m_IgnoredColliders)
        other->SetIgnoring(this, false);
    m_IgnoredColliders.clear();
    Super::Deactivate(operation);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before the calls below because CreateIfNeeded reads it: switching off ends with the
    // cleanup, switching on goes on to build the shape.
    m_Enabled = enabled;
    CleanupShape();
    CreateIfNeeded();
}

// Answers from the actor that carries the shape, not from the hierarchy, so the result is null
// without a shape and for a static collider. FindAttachedRigidbody gives the hierarchy's answer.
Rigidbody* Collider::GetRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

AABB Collider::GetBounds() const
{
    // Without a shape the bounds shrink to a point at the object's position, or at the origin when
    // there is no Transform.
    if (m_Shape == nullptr)
    {
        const Transform* transform =
            GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    PhysicsKit::Vec3 low, high;
    m_Shape->getActor()->getWorldBounds(*m_Shape, low, high, 1.0f);
    return AABB((FromKit(low) + FromKit(high)) * 0.5f, (FromKit(high) - FromKit(low)) * 0.5f);
}

void Collider::CleanupShape()
{
    if (m_Shape == nullptr)
        return;
    // Done while the shape still exists, before anything is detached. The actor is fetched next
    // because it can be reached just through the shape.
    PhysicsManager::ForgetTriggerStaysOf(*this);
    PhysicsKit::RigidActor* actor = m_Shape->getActor();
    // A rigidbody's actor outlives this collider and may carry other shapes, so it merely loses
    // this one.
    if (actor->userData != nullptr)
        actor->detachShape(*m_Shape);
    else
        actor->release(); // our own static actor, which carries only this shape
    m_Shape = nullptr;
}

void Collider::ReCreate()
{
    // Without a shape nothing is built, so an inactive or disabled collider does not gain one
    // here.
    if (m_Shape == nullptr)
        return;
    CleanupShape();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActive() && m_Enabled)
        Create(nullptr);
}

// Position and rotation alone: scale is left out of the matrix.
Matrix4x4f Collider::GetShapeMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    matrix.SetTR(transform.GetPosition(), transform.GetRotation());
    return matrix;
}

void Collider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = *GetGameObject().QueryComponent<Transform>();
    m_Shape->getActor()->setGlobalPose(ToKit(transform.GetPosition(), NormalizeSafe(transform.GetRotation())), true);
}

// Places the actor at a point given in the object's local space, for shapes whose centre is off
// the object's origin. TransformPoint maps the point to world space, while the rotation is the
// object's own.
void Collider::UpdateStaticActorPoseAt(const Vector3f& localPoint)
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = *GetGameObject().QueryComponent<Transform>();
    m_Shape->getActor()->setGlobalPose(
        ToKit(transform.TransformPoint(localPoint), NormalizeSafe(transform.GetRotation())), true);
}

// Looks on the object itself first, then up the parents, and returns the nearest match. The
// excluded body is treated as absent, so a collider can be moved to the next body up, or to a
// static actor when none is left.
Rigidbody* Collider::FindAttachedRigidbody(Rigidbody* excluded) const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    if (GetGameObject().IsActive())
    {
        auto* own = static_cast<Rigidbody*>(GetGameObject().QueryComponentImplementation(ClassID(Rigidbody)));
        if (own != nullptr && own != excluded)
            return own;
    }
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        const Kavri::GameObject* owner = parent->GetGameObjectPtr();
        // An inactive parent is stepped over and does not end the search.
        if (owner == nullptr || !owner->IsActive())
            continue;
        auto* body = static_cast<Rigidbody*>(owner->QueryComponentImplementation(ClassID(Rigidbody)));
        if (body != nullptr && body != excluded)
            return body;
    }
    return nullptr;
}

bool Collider::GetRelativePoseMatrix(const Transform& bodyTransform, Matrix4x4f& result) const
{
    // Both matrices are free of the body's scale, so the product is a plain offset from body to
    // shape. On false the result must not be used; the callers then leave the shape's pose as it
    // was.
    Matrix4x4f worldToBody = bodyTransform.GetWorldToLocalMatrixNoScale();
    Matrix4x4f shape = GetShapeMatrix(*GetGameObject().QueryComponent<Transform>());
    MultiplyMatrices4x4(worldToBody, shape, result);
    if (IsFiniteMatrix(result))
        return true;
    ErrorStringObject("Infinity or nan floating point numbers appear when calculating matrices for collider.",
                      GetInstanceID());
    return false;
}

void Collider::SetShapeLocalPose(PhysicsKit::Shape& shape, PhysicsKit::RigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(MatrixToKitPose(matrix));
    // The wake-up is for moving bodies in a scene: a sleeping one would not notice that its shape
    // has moved. Kinematic bodies are left alone.
    if (actor.getType() != PhysicsKit::ActorType::kRigidDynamic || actor.getScene() == nullptr)
        return;
    auto& dynamic = static_cast<PhysicsKit::RigidDynamic&>(actor);
    if ((dynamic.getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) == 0)
        dynamic.wakeUp();
}

void Collider::UpdateBodyMassProperties()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassProperties();
}

void Collider::RecreateExcluding(Rigidbody* excluded)
{
    // The shape test of CreateIfNeeded is left out, since the collider may still have a shape on
    // the excluded body when this is called.
    if (IsActive() && m_Enabled)
        Create(excluded);
}

void Collider::CreateShape(const PhysicsKit::Geometry& geometry, Rigidbody* excluded)
{
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    // Without the kit or a scene the collider stays without a shape, which the other methods
    // accept by testing m_Shape.
    if (sdk == nullptr || GetPhysicsScene() == nullptr)
        return;
    Rigidbody* body = FindAttachedRigidbody(excluded);
    if (body != nullptr)
    {
        // The body's actor has to exist before a shape can be attached, and this collider may be
        // awake before its body.
        body->Create(true);
        PhysicsKit::RigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(
                "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                GetInstanceID());
            return;
        }
        int mode = body->GetCollisionDetectionMode();
        // Continuous detection is a property of the whole actor, switched on for modes 1 and 2.
        // SetupShape puts the same mode into the shape's filter word.
        actor->setRigidBodyFlag(PhysicsKit::kRigidBodyEnableCCD, mode == 1 || mode == 2);
        SetupShape(geometry, *actor, mode, !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        Matrix4x4f relative;
        if (GetRelativePoseMatrix(*body->GetGameObject().QueryComponent<Transform>(), relative))
            m_Shape->setLocalPose(MatrixToKitPose(relative));
        // Passing the present mass back keeps it and works out the inertia anew with the added
        // shape. Triggers and kinematic bodies are left out, as are bodies whose mass properties
        // were set explicitly.
        if (body->HasImplicitMassProperties() && (m_Shape->getFlags() & PhysicsKit::kShapeSimulation) != 0 &&
            !body->GetIsKinematic())
            PhysicsKit::SetMassAndUpdateInertia(*actor, actor->getMass());
        return;
    }
    PhysicsKit::RigidStatic* actor = sdk->createRigidStatic(PhysicsKit::Transform());
    if (actor == nullptr)
    {
        ErrorStringObject(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
            GetInstanceID());
        return;
    }
    SetupShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // The new actor is not in a scene yet and nothing else refers to it, so it would leak
        // without this release.
        actor->release();
        return;
    }
    // The actor was made at the identity pose, so it is placed before it enters the scene;
    // otherwise it would first appear at the origin.
    UpdateStaticActorPose();
    GetPhysicsScene()->addActor(*actor);
    SupportedMessagesDidChange(static_cast<int>(GetGameObject().GetSupportedMessages()));
}

void Collider::SetupShape(const PhysicsKit::Geometry& geometry, PhysicsKit::RigidActor& actor, int collisionDetection,
                          bool noContacts)
{
    PhysicMaterial* material = SupportsMaterial() ? static_cast<PhysicMaterial*>(m_Material) : nullptr;
    // A missing material, or one without a kit material, falls back to the default. With no
    // default either, m_Shape stays as it was and nothing is created.
    PhysicsKit::Material* kitMaterial = material != nullptr && material->GetKitMaterial() != nullptr
                                            ? material->GetKitMaterial()
                                            : GetDefaultKitMaterial();
    if (kitMaterial == nullptr)
        return;
    if (PhysicsKit::Foundation* foundation = PhysicsKit::GetFoundation())
        foundation->setErrorLevel(PhysicsKit::kErrorMaskAll);
    m_Shape = actor.createShape(geometry, *kitMaterial,
                                PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery |
                                    PhysicsKit::kShapeVisualization);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    // The shape was created as a solid one; this corrects the flags for triggers and for meshes on
    // moving bodies.
    ApplyShapeFlags();

    const Kavri::GameObject& gameObject = GetGameObject();
    uint32_t messages = gameObject.GetSupportedMessages();
    // Contacts are reported when either the collider's object or the body's object listens, so the
    // two masks are joined.
    if (Rigidbody* body = static_cast<Rigidbody*>(actor.userData))
        messages |= body->GetGameObject().GetSupportedMessages();
    PhysicsKit::FilterData simulation;
    // The report flags sit above the layer's eight bits: flags 0x21C on layer 5 give 0x21C05.
    // LayerChanged and SupportedMessagesDidChange replace one part and must keep the other.
    simulation.word0 = (ContactReportFlagsForMessages(messages) << 8) | (gameObject.GetLayer() & 0xFFu);
    simulation.word1 = static_cast<uint32_t>(GetInstanceID());
    // Joins the detection mode, the kind of actor and the switched-off bit. Mode 2 on a dynamic
    // body without contacts gives 12 + 2 + 16 = 0x1E.
    simulation.word2 = (collisionDetection == 1   ? 4u
                        : collisionDetection == 2 ? 12u
                                                  : 0u) |
                       (actor.getType() == PhysicsKit::ActorType::kRigidDynamic ? 2u : 1u) | (noContacts ? 0x10u : 0u);
    PhysicsKit::FilterData query;
    query.word0 = simulation.word0;
    query.word1 = simulation.word1;
    // The switched-off bit and the vehicle number (upper 16 bits) of a body with wheels: the
    // suspension rays read them.
    query.word2 = noContacts ? 0x10u : 0u;
    if (Rigidbody* body = static_cast<Rigidbody*>(actor.userData))
        query.word2 |= uint32_t(body->GetVehicleIndex() + 1) << 16;
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
    m_Shape->setRestOffset(0);
    // An offset of 0 comes from a collider made without a physics manager and is not passed on.
    if (m_ContactOffset > 0)
        m_Shape->setContactOffset(m_ContactOffset);
}

// Rebuilds the flags from m_IsTrigger and the kind of actor, keeping just the visualisation bit.
// Trigger and simulation are never set together, and scene queries stay on in both cases.
void Collider::ApplyShapeFlags()
{
    if (m_Shape == nullptr)
        return;
    uint32_t flags = m_Shape->getFlags() & PhysicsKit::kShapeVisualization;
    if (m_IsTrigger)
        flags |= PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeTrigger;
    else
    {
        flags |= PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeSimulation;
        PhysicsKit::GeometryType type = m_Shape->getGeometryType();
        PhysicsKit::RigidActor* actor = m_Shape->getActor();
        bool meshLike =
            type == PhysicsKit::GeometryType::kTriangleMesh || type == PhysicsKit::GeometryType::kHeightField;
        // Triangle meshes and height fields on a moving, non-kinematic body lose the simulation
        // flag: they still answer queries but do not collide. On a static or kinematic actor they
        // keep it.
        if (meshLike && actor->getType() == PhysicsKit::ActorType::kRigidDynamic &&
            (static_cast<PhysicsKit::RigidDynamic*>(actor)->getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) == 0)
            flags &= ~uint32_t(PhysicsKit::kShapeSimulation);
    }
    m_Shape->setFlags(flags);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    ApplyShapeFlags();
    // The switch adds or removes the simulation flag, so the body's mass properties are worked out
    // again.
    UpdateBodyMassProperties();
}

void Collider::TransformChangedBase(int changeFlags)
{
    if (m_Shape == nullptr || (changeFlags & kColliderParentChanged) == 0)
        return;
    // Compares the body that carries the shape with the one the new hierarchy gives, null standing
    // for static. Moving between parents under the same body costs no rebuild.
    if (GetRigidbody() != FindAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::TransformChanged(int changeFlags)
{
    TransformChangedBase(changeFlags);
    // Tested after the parent check because a rebuild may have failed and left no shape.
    if (m_Shape == nullptr)
        return;
    if ((changeFlags & kColliderScaleChanged) != 0)
        ScaleChanged();
    // Read after a possible rebuild, since the shape may by now hang on another body.
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f relative;
    if (GetRelativePoseMatrix(*body->GetGameObject().QueryComponent<Transform>(), relative))
        SetShapeLocalPose(*m_Shape, *m_Shape->getActor(), relative);
    // A collider on the body's own object moves along with it, so a plain move leaves the mass
    // distribution alone. On a child object the move shifts the shape within the body and the mass
    // properties must follow.
    if (&body->GetGameObject() != GetGameObjectPtr() ||
        (static_cast<uint32_t>(changeFlags) & (kColliderGeometryChanged | kColliderScaleChanged)) != 0)
        UpdateBodyMassProperties();
}

void Collider::LayerChanged()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
    PhysicsKit::FilterData query = m_Shape->getQueryFilterData();
    // Swaps the low eight bits and keeps the report flags above them: 0x21C05 moved to layer 8
    // becomes 0x21C08. The second word of the filter data is written again, while the third keeps
    // its detection and vehicle bits.
    simulation.word0 = (simulation.word0 & ~0xFFu) | (GetGameObject().GetLayer() & 0xFFu);
    query.word0 = simulation.word0;
    simulation.word1 = query.word1 = static_cast<uint32_t>(GetInstanceID());
    simulation.word3 = query.word3 = 0;
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // Handles static colliders alone. For a shape on a body the report flags also depend on the
    // body's object, whose mask is not part of this argument.
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
    simulation.word0 = (simulation.word0 & 0xFFu) | (ContactReportFlagsForMessages(static_cast<uint32_t>(mask)) << 8);
    m_Shape->setSimulationFilterData(simulation);
}

void Collider::SetContactOffset(float offset)
{
    if (m_Shape == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(offset > 0))
    {
        ErrorStringObject("Contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_ContactOffset = offset;
    m_Shape->setContactOffset(offset);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(KavriStr("Setting the Material property is not supported for Colliders of type ") +
                              GetClassName() + ".",
                          GetInstanceID());
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    PhysicMaterial* resolved = m_Material;
    // The same fallback as in SetupShape, so clearing the material on a live shape brings the
    // default back.
    PhysicsKit::Material* kitMaterial = resolved != nullptr && resolved->GetKitMaterial() != nullptr
                                            ? resolved->GetKitMaterial()
                                            : GetDefaultKitMaterial();
    if (kitMaterial != nullptr)
        m_Shape->setMaterial(*kitMaterial);
}

bool Collider::IsIgnoring(const Collider* other) const
{
    // The binary search works because SetIgnoring keeps the list sorted by pointer and free of
    // duplicates.
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
}

void Collider::SetIgnoring(Collider* other, bool ignore)
{
    if (other == this)
        return;
    // The lower bound is both the place to look and the place to insert, which keeps the order. It
    // must not be used after the insert or erase, since both can invalidate it.
    auto position = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    bool present = position != m_IgnoredColliders.end() && *position == other;
    if (ignore && !present)
        m_IgnoredColliders.insert(position, other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(position);
    // Reported just when the state really changes, so repeating a call does nothing.
    if (ignore != present)
        SetColliderPairIgnored(GetInstanceID(), other->GetInstanceID(), ignore);
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    if (a.GetShape() == nullptr || b.GetShape() == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling IgnoreCollision");
        return;
    }
    // One side is enough to test because the two lists are changed together at the end of this
    // method.
    if (a.IsIgnoring(&b) == ignore)
        return;
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        scene->resetFiltering(*a.GetShape()->getActor());
        // Two colliders on the same body share an actor, which then needs its filtering reset
        // once.
        if (b.GetShape()->getActor() != a.GetShape()->getActor())
            scene->resetFiltering(*b.GetShape()->getActor());
    }
    a.SetIgnoring(&b, ignore);
    b.SetIgnoring(&a, ignore);
}

template<class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaStoredHint);
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaStoredHint);
    // The order of these transfers is part of the stored data, and the first two depend on the
    // collider type. The alignment afterwards pads the small flags before a derived class adds its
    // own fields.
    transfer.Transfer(m_Enabled, "m_Enabled", static_cast<TransferMetaFlags>(0x101));
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)
