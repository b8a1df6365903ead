/*
 * Drives a capsule controller from explicit moves and keeps the game object's transform in step
 * with it. Create builds the kit controller from the stored settings, and without one the moves do
 * nothing. Move is the centre: it sweeps the capsule through the filters, collects hits, sends
 * them once the sweep is over, then records flags and velocity and writes the transform.
 * SimpleMove and ApplyRootMotion add gravity through the shared m_FallSpeed and then call Move.
 * The hit collector, hit list and pair filter are shared by all controllers, so a move started by
 * a hit receiver must find them free.
 */
#include "Runtime/Physics/CharacterController.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitController.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/RendererBounds.h"

namespace
{
ControllerColliderHitSender s_HitSender = nullptr;

// The hits of the move under way: the list is taken out before any message goes, so moves made by
// the receivers collect their own.
std::vector<ControllerColliderHitRecord>& CollectedHits()
{
    static std::vector<ControllerColliderHitRecord> hits;
    return hits;
}

// One instance reports for every controller. Move raises wanted only around its own sweep and
// lowers it before sending, so a nested Move can use the same flag without disturbing the outer
// one.
struct HitCollector : PhysicsKit::ControllerHitReport
{
    bool wanted = false;
    void onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        // The user data leads back to the engine's collider; Create sets it for controller shapes.
        // A shape without it is not reported.
        auto* collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        if (!wanted || collider == nullptr)
            return;
        CollectedHits().push_back(
            {collider, FromKit(hit.worldPos), FromKit(hit.worldNormal), FromKit(hit.dir), hit.length});
    }
    // Another controller met: the hit collider is that controller.
    void onControllerHit(const PhysicsKit::ControllersHit& hit) override
    {
        auto* collider = hit.other != nullptr ? static_cast<Collider*>(hit.other->getUserData()) : nullptr;
        if (!wanted || collider == nullptr)
            return;
        CollectedHits().push_back(
            {collider, FromKit(hit.worldPos), FromKit(hit.worldNormal), FromKit(hit.dir), hit.length});
    }
};
HitCollector s_HitCollector;

// Two controllers block each other when the layer matrix lets their layers collide and neither
// ignores the other.
struct ControllerPairFilter : PhysicsKit::ControllerFilterCallback
{
    bool filter(const PhysicsKit::Controller& a, const PhysicsKit::Controller& b) override
    {
        // True lets the two controllers block each other. Without a shape there is no filter data
        // to compare, so the pair blocks.
        if (a.getShape() == nullptr || b.getShape() == nullptr)
            return true;
        PhysicsManager* manager = GetPhysicsManagerPtr();
        PhysicsKit::FilterData dataA = a.getShape()->getQueryFilterData();
        PhysicsKit::FilterData dataB = b.getShape()->getQueryFilterData();
        int layerA = int(dataA.word0 & 0xFFu), layerB = int(dataB.word0 & 0xFFu);
        if (manager != nullptr && manager->GetIgnoreLayerCollision(layerA, layerB))
            return false;
        return !CollidersIgnoreEachOther(dataA, dataB);
    }
};
ControllerPairFilter s_PairFilter;

// Immediate destruction is refused while the hits go out, so the colliders they name stay valid.
struct HitDeliveryGuard
{
    // The earlier setting is remembered because deliveries nest: a receiver that calls Move opens
    // an inner guard, which on leaving restores true, and the outer guard stays in force for the
    // remaining hits.
    HitDeliveryGuard() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~HitDeliveryGuard() { SetDisableImmediateDestruction(m_Previous); }
    bool m_Previous;
};

// Shapes a move passes through: those of the character's own hierarchy, layers the matrix keeps
// apart and colliders told to ignore the character.
class ControllerQueryFilter : public PhysicsKit::QueryFilterCallback
{
public:
    explicit ControllerQueryFilter(CharacterController& own) : m_Own(own) {}
    PhysicsKit::QueryHitType preFilter(const PhysicsKit::FilterData& data, const PhysicsKit::Shape& shape,
                                       const PhysicsKit::RigidActor&) override
    {
        // A shape that belongs to no engine collider has no layer or hierarchy to test here and
        // stops the move.
        auto* collider = static_cast<Collider*>(shape.userData);
        if (collider == nullptr)
            return PhysicsKit::QueryHitType::kBlock;
        PhysicsManager* manager = GetPhysicsManagerPtr();
        PhysicsKit::FilterData candidate = shape.getQueryFilterData();
        int ownLayer = int(data.word0 & 0xFFu), otherLayer = int(candidate.word0 & 0xFFu);
        if ((manager != nullptr && manager->GetIgnoreLayerCollision(ownLayer, otherLayer)) ||
            CollidersIgnoreEachOther(data, candidate))
            return PhysicsKit::QueryHitType::kNone;
        // Walks from the hit collider up through its parents. Meeting the character's transform
        // means the collider sits on the character or below it, so the move passes through.
        // Colliders on the character's own parents still block.
        const Transform* own = m_Own.GetGameObject().QueryComponent<Transform>();
        for (const Transform* t = collider->GetGameObject().QueryComponent<Transform>(); t != nullptr;
             t = t->GetParent())
            if (t == own)
                return PhysicsKit::QueryHitType::kNone;
        return PhysicsKit::QueryHitType::kBlock;
    }
    // Move asks for pre-filtering only, so the choice is made in preFilter.
    PhysicsKit::QueryHitType postFilter(const PhysicsKit::FilterData&, const PhysicsKit::QueryHit&) override
    {
        return PhysicsKit::QueryHitType::kBlock;
    }

private:
    CharacterController& m_Own;
};

// The cast relies on InitializeClass registering this handler under CharacterController's class
// ID. A message without the expected record is ignored.
void HandleControllerAnimatorMove(Object* receiver, int, MessageData& data)
{
    auto* move = data.GetRecord<AnimatorMoveData>();
    if (move != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(*move);
}
} // namespace

void CharacterController::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(CharacterController), kAnimatorMoveBuiltin,
                                              &HandleControllerAnimatorMove, kAnimatorMoveMessageParameter);
}

void SetControllerColliderHitSender(ControllerColliderHitSender sender) { s_HitSender = sender; }

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_MoveVelocity(0, 0, 0), m_GroundedSpeed(0, 0, 0)
{
}

// Writes the fields directly, unlike SmartReset, whose setters also resize a live kit controller.
void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2;
    m_Radius = 0.3f;
    m_SlopeLimit = 45;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.001f;
    m_Center = Vector3f(0, 0, 0);
}

void CharacterController::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The reach is measured from the local origin, and m_Center is left as it is. A box
        // centred on the origin with extents (0.5, 1, 0.25) gives radius 0.5 and height 2.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(top.y * 2.0f);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2);
    }
}

void CharacterController::CheckConsistency()
{
    Super::CheckConsistency();
    // One symmetric range serves sizes and centre alike, since a centre may be negative. A
    // negative size therefore passes here and is dealt with by GetKitSize.
    constexpr float kLargest = 1e6f;
    const auto checked = [this](const char* field, float value, float replacement) {
        return CheckLoadedFloat(*this, field, value, -kLargest, kLargest, replacement);
    };
    m_Height = checked("height", m_Height, 2.0f);
    m_Radius = checked("radius", m_Radius, 0.3f);
    m_SlopeLimit = checked("slopeLimit", m_SlopeLimit, 45.0f);
    m_StepOffset = checked("stepOffset", m_StepOffset, 0.3f);
    m_SkinWidth = checked("skinWidth", m_SkinWidth, 0.08f);
    m_MinMoveDistance = checked("minMoveDistance", m_MinMoveDistance, 0.001f);
    m_Center = Vector3f(checked("center.x", m_Center.x, 0.0f), checked("center.y", m_Center.y, 0.0f),
                        checked("center.z", m_Center.z, 0.0f));
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Cleared before the base class awakes, so a stored trigger flag has no effect there.
    m_IsTrigger = false;
    Super::AwakeFromLoad(mode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // The base setter runs with false whatever was asked, so the request is logged and the
    // collider stays solid.
    Super::SetIsTrigger(false);
}

// The kit's height is only the straight part between the two end caps, so both radii are taken off
// the full height. Height 2 and radius 0.3 at scale 1 give 0.3 and 1.4. Height follows the y scale
// and radius the larger of x and z, as a capsule has to stay round. When the caps use up the
// height, as with height 1 and radius 0.5, the floor of 1e-5 keeps it positive. Absolute scales
// let mirrored objects work.
void CharacterController::GetKitSize(float& radius, float& height) const
{
    Vector3f s = GetGameObject().QueryComponent<Transform>()->GetWorldScaleLossy();
    float h = std::max(std::fabs(m_Height * s.y), 1e-5f);
    float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(r, 1e-5f);
    height = std::max(h - 2 * r, 1e-5f);
}

Vector3f CharacterController::KitCentre() const
{
    return GetGameObject().QueryComponent<Transform>()->TransformPoint(m_Center);
}

// Safe to call again in the sense that any earlier controller is released first, which is how
// SetCenter and SetSlopeLimit rebuild it. Each early return leaves m_KitController null, and Move
// then returns 0 and SimpleMove false.
void CharacterController::Create(Rigidbody*)
{
    CleanupShape();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || GetGameObjectPtr() == nullptr)
        return;
    PhysicsKit::ControllerDesc desc;
    // The kit takes the cosine of the limit: 45 degrees becomes about 0.707. Beyond 90 degrees the
    // cosine is negative and is raised to 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.1415927f));
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.userData = this;
    GetKitSize(desc.radius, desc.height);
    desc.position = ToKit(KitCentre());
    desc.material = GetDefaultKitMaterial();
    desc.reportCallback = &s_HitCollector;
    if (!desc.IsValid())
    {
        ErrorStringObject("CharacterController settings are invalid.", GetInstanceID());
        return;
    }
    m_KitController = PhysicsKit::Controller::create(*scene, desc);
    if (m_KitController == nullptr)
        return;
    // The shape belongs to the kit controller; m_Shape only points at it. Its user data is what
    // the hit collector and the query filter read to find this collider.
    m_Shape = m_KitController->getShape();
    m_Shape->userData = this;
    // The shape is new, so the layer and the collision setting have to be applied to it again.
    LayerChanged();
    ApplyContactsDisabled();
}

void CharacterController::CleanupShape()
{
    if (m_KitController != nullptr)
    {
        m_KitController->release();
        m_KitController = nullptr;
    }
    // Releasing the controller takes its shape with it, so the pointer is only cleared.
    m_Shape = nullptr;
}

void CharacterController::ApplyContactsDisabled()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::FilterData data = m_Shape->getSimulationFilterData();
    // Bit 0x10 is set while collision detection is off and cleared while it is on; the other bits
    // are kept. The state lives in the shape, which is why Create calls this after each rebuild.
    data.word2 = m_CollisionDetection ? (data.word2 & ~0x10u) : (data.word2 | 0x10u);
    m_Shape->setSimulationFilterData(data);
}

// Setters and scale changes both end here. Without a kit controller nothing is lost, since Create
// reads the stored sizes later.
void CharacterController::ApplyKitSize()
{
    if (m_KitController == nullptr)
        return;
    float radius, height;
    GetKitSize(radius, height);
    m_KitController->setRadius(radius);
    m_KitController->setHeight(height);
}

void CharacterController::ScaleChanged() { ApplyKitSize(); }

void CharacterController::TransformChanged(int changeFlags)
{
    if (m_KitController == nullptr)
        return;
    if ((changeFlags & kColliderScaleChanged) != 0)
        ApplyKitSize();
    if ((changeFlags & kColliderPositionChanged) != 0)
    {
        // A position set from outside teleports the capsule without a sweep, and the fall starts
        // again from zero speed. Move mutes transform messages so that its own write does not end
        // up here.
        m_KitController->setPosition(ToKit(KitCentre()));
        m_FallSpeed = 0;
    }
}

// The order matters: the sweep finishes before any hit is sent, and the transform is written last,
// from the position the kit controller has after the receivers have run.
int CharacterController::Move(const Vector3f& motion)
{
    if (m_KitController == nullptr)
        return 0;
    Vector3f before = FromKit(m_KitController->getPosition());
    PhysicsManager* manager = GetPhysicsManagerPtr();
    double now = manager != nullptr ? manager->GetSimulatedTime() : 0;
    // Simulated time since the previous Move, or 0 on the first one, when no stamp has been
    // stored.
    float elapsed = m_LastMoveStamp > 0 ? float(now - m_LastMoveStamp) : 0.0f;
    m_LastMoveStamp = now;

    PhysicsKit::QueryFilterData filterData;
    filterData.data = m_Shape->getQueryFilterData();
    filterData.flags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter;
    ControllerQueryFilter filter(*this);
    // Hits are collected only when a sender is set and the game object handles the message, so the
    // loop below never calls a null sender for hits of this move.
    s_HitCollector.wanted = s_HitSender != nullptr && GetGameObject().WillHandleMessage(kControllerColliderHit);
    uint32_t flags =
        m_KitController->move(ToKit(motion), m_MinMoveDistance, elapsed, filterData, &filter, &s_PairFilter);
    s_HitCollector.wanted = false;

    std::vector<ControllerColliderHitRecord> hits;
    // Swapping leaves the shared list empty for moves made by receivers and keeps this loop's
    // vector from changing under it.
    hits.swap(CollectedHits());
    {
        HitDeliveryGuard guard;
        for (const ControllerColliderHitRecord& hit : hits)
        {
            s_HitSender(*this, hit);
            // A receiver that destroyed or disabled the controller ends the move here.
            if (m_KitController == nullptr)
                return int(flags);
        }
    }
    m_LastCollisionFlags = int(flags);
    // Landing ends the fall, so the next gravity step starts from zero. An upward speed is kept.
    if ((flags & kCharacterCollisionBelow) != 0 && m_FallSpeed < 0)
        m_FallSpeed = 0;
    Vector3f after = FromKit(m_KitController->getPosition());
    TimeManager* time = GetTimeManagerPtr();
    // Velocity is the distance really covered, not the one asked for: 0.1 units in a 0.02 second
    // frame is 5 per second, and a character pressed against a wall reports about 0.
    m_MoveVelocity = (after - before) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    // The controller's own move does not teleport its kit controller back.
    bool messages = manager != nullptr && manager->GetTransformMessagesEnabled();
    // A position message would teleport the controller and clear m_FallSpeed, so gravity would not
    // build up from move to move. The previous setting is put back afterwards, as it may already
    // have been off.
    if (manager != nullptr)
        manager->SetTransformMessagesEnabled(false);
    GetGameObject().QueryComponent<Transform>()->SetPositionWithLocalOffset(after, m_Center);
    if (manager != nullptr)
        manager->SetTransformMessagesEnabled(messages);
    return int(flags);
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    if (m_KitController == nullptr)
        return false;
    TimeManager* time = GetTimeManagerPtr();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Gravity builds up from call to call: with -9.81 and a 0.02 second frame the first call gives
    // -0.196, the second -0.392, until a move touches ground.
    m_FallSpeed += (manager != nullptr ? manager->GetGravity().y : -9.81f) * dt;
    // In the air the requested speed is ignored and the horizontal speed of the last grounded call
    // carries on. IsGrounded here still tells the result of the previous move; the one returned
    // below tells that of this move.
    float x = m_GroundedSpeed.x, z = m_GroundedSpeed.z;
    if (IsGrounded())
    {
        m_GroundedSpeed = Vector3f(speed.x, m_FallSpeed, speed.z);
        x = speed.x;
        z = speed.z;
    }
    Move(Vector3f(x, m_FallSpeed, z) * dt);
    return IsGrounded();
}

void CharacterController::ApplyRootMotion(AnimatorMoveData& data)
{
    // Returning here leaves the handled flag as it was.
    if (!m_Enabled)
        return;
    TimeManager* time = GetTimeManagerPtr();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_FallSpeed += (manager != nullptr ? manager->GetGravity().y : -9.81f) * dt;
    // Clamped to [0, 1]; a weight that is not a number counts as 0 (the animation's own motion).
    float w = data.gravityWeight > 0 ? std::min(data.gravityWeight, 1.0f) : 0.0f;
    const Vector3f& delta = data.deltaPosition;
    // With weight 0.25, fall speed -2, a 0.02 second frame and an animated rise of 0.01, the
    // vertical motion is 0.25 × -0.04 + 0.75 × 0.01 = -0.0025.
    Move(Vector3f(delta.x, w * m_FallSpeed * dt + (1 - w) * delta.y, delta.z));
    GetGameObject().QueryComponent<Transform>()->SetRotation(data.rotation);
    data.handled = 1;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyKitSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyKitSize();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // A live controller is rebuilt, which places it at the new centre; otherwise the value waits
    // for Create.
    if (m_KitController != nullptr)
        Create(nullptr);
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    // The slope limit reaches the kit through the descriptor in Create, so a live controller is
    // rebuilt.
    if (m_KitController != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    // NaN passes every comparison as false, so it is tested by name and handled like a negative
    // offset. The upper bound is the unscaled m_Height: at height 2 an offset of 3 becomes 2.
    if (offset < 0 || std::isnan(offset))
    {
        ErrorStringObject("Step offset can't be negative", GetInstanceID());
        offset = 0;
    }
    if (offset > m_Height)
    {
        ErrorStringObject("Step offset can't be greater than the height of the character controller", GetInstanceID());
        offset = m_Height;
    }
    m_StepOffset = offset;
    if (m_KitController != nullptr)
        m_KitController->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_CollisionDetection = detect;
    ApplyContactsDisabled();
}

template<class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kMetaStoredHint);
    transfer.Transfer(m_Radius, "m_Radius", kMetaStoredHint);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaStoredHint);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaStoredHint);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaStoredHint);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    // Data of version 1 has its slope limit capped: 60 becomes 45, while 30 stays. This has to
    // follow the read of m_SlopeLimit.
    if (transfer.IsOldVersion(1) && m_SlopeLimit > 45)
        m_SlopeLimit = 45;
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
