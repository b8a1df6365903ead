// The Cloth component: its settings and their mapping to the kit cloth, the building and
// releasing of the kit cloth, fading and sleeping.
#include "Runtime/Physics/Cloth.h"
#include <algorithm>
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/ClothScene.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
const char* const kMustBeAtLeast0 = "value must be greater than or equal to 0";
const char* const kMustBeAbove0 = "value must be greater than 0";
const char* const kMustBeAtMost1 = "value must be smaller than or equal to 1";
const char* const kMustBeAtLeast1 = "value must be greater than or equal to 1";

// Below 0: the message and 0; above 1: the message and 1.
float ClampUnit(float value)
{
    // Example: -0.2 logs the first message and gives 0, 1.5 logs the second and gives 1, while 0,
    // 0.4 and 1 pass through without a message.
    if (value < 0)
    {
        ErrorString(kMustBeAtLeast0);
        return 0;
    }
    if (value > 1)
    {
        ErrorString(kMustBeAtMost1);
        return 1;
    }
    return value;
}

// Has no upper limit: -2 becomes 0 with a message, 5 stays 5.
float ClampNonNegative(float value)
{
    if (value < 0)
    {
        ErrorString(kMustBeAtLeast0);
        return 0;
    }
    return value;
}
} // namespace

template<class TransferFunction> void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}
INSTANTIATE_TEMPLATE_TRANSFER(ClothConstrainCoefficients)

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Coefficients(label), m_CapsuleColliders(label), m_SphereColliders(label),
      m_VertexMap(label), m_Triangles(label), m_ParticlePositions(label), m_ParticleNormals(label),
      m_UniqueSphereColliders(label), m_CollisionSpheres(label), m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_LastRootPosition(0, 0, 0), m_LateUpdateNode(this)
{
    // The serialized numbers and flags have no initializers in the header, so this call gives them
    // their first values. The runtime fields start from their in-class initializers instead.
    Reset();
}

// Releases no kit objects itself; MainThreadCleanup does that through ReleaseCloth, so it has to
// run before destruction.
Cloth::~Cloth() = default;

// Writes the stored values only. An existing kit cloth keeps its old settings until ApplySettings
// runs, and the coefficients and collider lists are left as they are.
void Cloth::Reset()
{
    Super::Reset();
    m_StretchingStiffness = 1;
    m_BendingStiffness = 0;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
}

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

// The transform whose frame the kit cloth is built in. Without a renderer it falls back to the
// game object's own transform, and without a game object the result is null, so callers must check
// it.
Transform* Cloth::GetRootBone() const
{
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        return renderer->GetActualRootBone();
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Runs even when there is no kit cloth yet, because the setters it goes through also clamp the
    // values just loaded. CreateCloth applies them again once there is something to send them to.
    ApplySettings();
    // An inactive object holds no kit cloth. An existing one is kept and only marked dirty, so a
    // reload does not throw away the running simulation.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        ReleaseCloth();
    else if (m_KitCloth != nullptr)
        m_SettingsDirty = true;
    else
        CreateCloth();
    // The count is set outright rather than changed by one, since the loaded enabled flag may
    // differ from the state the old count was built for.
    if (GetEnabled())
        m_SleepRequests = 0;
    else
    {
        m_SleepRequests = 1;
        if (m_KitCloth != nullptr && !m_KitCloth->isSleeping())
        {
            m_PutToSleep = true;
            m_KitCloth->putToSleep();
        }
        // Must follow the creation step above: CreateCloth attaches this cloth to the renderer
        // whether or not the component is enabled, and a disabled one has to be detached again.
        if (SkinnedMeshRenderer* renderer = GetRenderer())
            if (renderer->GetCloth() == this)
                renderer->SetCloth(nullptr);
    }
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseCloth();
}

void Cloth::MainThreadCleanup()
{
    // Comes before the base cleanup because ReleaseCloth still looks up the renderer through the
    // game object.
    ReleaseCloth();
    Super::MainThreadCleanup();
}

// Registers the node with the late manager, whose LateUpdate call the class forwards to Update.
void Cloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1); }

void Cloth::RemoveFromManager() { GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode); }

void Cloth::SetEnabled(bool enabled)
{
    // Keeps the sleep count balanced: enabling twice in a row must not subtract two requests for
    // one that was added.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    ChangeSleepRequests(enabled ? -1 : +1);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (enabled)
    {
        // Restarts the fade at the skinned pose and heads for the fully simulated one, so that the
        // cloth does not jump when it is switched on.
        m_FadeCurrent = 0;
        m_FadeTarget = 1;
        m_FadeTime = 0.1f;
        m_ResetParticles = true;
        if (renderer != nullptr)
            renderer->SetCloth(this);
        // Takes the root's present position as the starting point, so the distance it travelled
        // while the component was disabled does not count as motion of the cloth.
        if (Transform* root = GetRootBone())
            m_LastRootPosition = root->GetPosition();
    }
    else if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// Counts the reasons for keeping the cloth asleep; disabling the component adds one. The count is
// kept even without a kit cloth.
void Cloth::ChangeSleepRequests(int delta)
{
    m_SleepRequests += delta;
    if (m_KitCloth == nullptr)
        return;
    if (m_SleepRequests != 0 && !m_KitCloth->isSleeping())
    {
        // Remembers that the sleep was forced from here. A cloth that came to rest by itself
        // leaves the flag false, so dropping the last request does not wake it.
        m_PutToSleep = true;
        m_KitCloth->putToSleep();
    }
    else if (m_PutToSleep)
    {
        m_PutToSleep = false;
        m_KitCloth->wakeUp();
    }
}

// --- Settings -----------------------------------------------------------------------------------

void Cloth::SetStretchPhases(float stiffness, bool bending)
{
    // The caller has already stored the value, so nothing is lost here: CreateCloth sends it later
    // through ApplySettings.
    if (m_KitCloth == nullptr)
        return;
    const PhysicsKit::ClothFabricPhaseType stretching[] = {PhysicsKit::kClothPhaseVertical,
                                                           PhysicsKit::kClothPhaseHorizontal};
    const PhysicsKit::ClothFabricPhaseType bendingPhase[] = {PhysicsKit::kClothPhaseBending};
    const PhysicsKit::ClothFabricPhaseType* begin = bending ? bendingPhase : stretching;
    const size_t count = bending ? 1 : 2;
    for (size_t i = 0; i < count; ++i)
    {
        // Reads the phase's current config and changes only the stiffness, so its other fields
        // keep what the kit holds.
        PhysicsKit::ClothStretchConfig config = m_KitCloth->getStretchConfig(begin[i]);
        config.stiffness = stiffness;
        m_KitCloth->setStretchConfig(begin[i], config);
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    // The kit takes no stiffness of 0 or less either: it is logged, then stored and sent as 0.
    if (value <= 0)
    {
        ErrorString(kMustBeAbove0);
        value = 0;
    }
    else if (value > 1)
    {
        ErrorString(kMustBeAtMost1);
        value = 1;
    }
    m_StretchingStiffness = value;
    SetStretchPhases(value, false);
}

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = ClampUnit(value);
    SetStretchPhases(m_BendingStiffness, true);
}

void Cloth::ApplyTethers()
{
    if (m_KitCloth == nullptr)
        return;
    PhysicsKit::ClothTetherConfig config;
    // Tethers hold particles to fixed ones, so they get stiffness 1 only when wanted and when at
    // least one particle is fixed. CreateCloth must therefore work out m_HasFixedParticles before
    // it applies the settings.
    config.stiffness = m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f;
    config.stretchLimit = 1;
    m_KitCloth->setTetherConfig(config);
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    ApplyTethers();
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    // The kit's flag turns gravity off, hence the negation.
    if (m_KitCloth != nullptr)
        m_KitCloth->setActorFlag(PhysicsKit::kActorDisableGravity, !value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = ClampUnit(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setDampingCoefficient(PhysicsKit::Vec3(m_Damping, m_Damping, m_Damping));
}

// Not sent to the kit here; the dirty flag leaves it to the late update. Setting the same value
// again returns early, so a script may do so each frame without marking the cloth as changed.
void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    if (value == m_ExternalAcceleration)
        return;
    m_ExternalAcceleration = value;
    m_SettingsDirty = true;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (value == m_RandomAcceleration)
        return;
    m_RandomAcceleration = value;
    m_SettingsDirty = true;
}

void Cloth::SetWorldVelocityScale(float value)
{
    if (value == m_WorldVelocityScale)
        return;
    m_WorldVelocityScale = value;
    m_SettingsDirty = true;
}

// One factor serves all three axes of both the linear and the angular inertia. It is stored
// without clamping.
void Cloth::SetWorldAccelerationScale(float value)
{
    m_WorldAccelerationScale = value;
    if (m_KitCloth != nullptr)
    {
        m_KitCloth->setLinearInertiaScale(PhysicsKit::Vec3(value, value, value));
        m_KitCloth->setAngularInertiaScale(PhysicsKit::Vec3(value, value, value));
    }
}

void Cloth::SetFriction(float value)
{
    m_Friction = ClampUnit(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = ClampNonNegative(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setClothFlag(PhysicsKit::kClothSweptContact, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    ApplyVirtualParticles();
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the only one out of range; it is raised to 1.
    if (value == 0)
    {
        ErrorString(kMustBeAtLeast1);
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setSolverFrequency(static_cast<float>(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = ClampNonNegative(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setSleepLinearVelocity(m_SleepThreshold);
}

bool Cloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
{
    // Compared with the stored array, which CreateCloth sizes to one entry per welded particle.
    // The count to pass is thus that of the particles, which can be smaller than the mesh's vertex
    // count.
    if (count != m_Coefficients.size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return false;
    }
    std::copy(coefficients, coefficients + count, m_Coefficients.begin());
    return true;
}

void Cloth::SetCapsuleColliders(const dynamic_array<PPtr<CapsuleCollider>>& colliders)
{
    m_CapsuleColliders = colliders;
    UpdateColliders();
}

void Cloth::SetSphereColliders(const dynamic_array<ClothSphereColliderPair>& colliders)
{
    m_SphereColliders = colliders;
    UpdateColliders();
}

// Passes each stored value through its own setter, which clamps it and sends it if a kit cloth
// exists. The accelerations and the world velocity scale are absent because their setters only
// mark the settings dirty.
void Cloth::ApplySettings()
{
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    ApplyTethers();
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    ApplyVirtualParticles();
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

// Adds one extra contact point at the centre of each triangle, or removes them all when switched
// off. It reads m_Triangles, so the triangle list must be final before this runs.
void Cloth::ApplyVirtualParticles()
{
    if (m_KitCloth == nullptr)
        return;
    if (!m_UseVirtualParticles)
    {
        m_KitCloth->setVirtualParticles(0, nullptr, 0, nullptr);
        return;
    }
    const size_t triangleCount = m_Triangles.size() / 3;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // Four numbers per triangle: three particle indices, then an index into the weight table. That
    // table has a single entry, so the fourth is 0. Two triangles make 8 numbers.
    indices.resize_uninitialized(triangleCount * 4);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        indices[t * 4 + 0] = m_Triangles[t * 3 + 0];
        indices[t * 4 + 1] = m_Triangles[t * 3 + 1];
        indices[t * 4 + 2] = m_Triangles[t * 3 + 2];
        indices[t * 4 + 3] = 0;
    }
    const float third = 0.33333334f;
    const PhysicsKit::Vec3 weights(third, third, third);
    m_KitCloth->setVirtualParticles(static_cast<uint32_t>(triangleCount), indices.data(), 1, &weights);
}

// --- Building and releasing ---------------------------------------------------------------------

void Cloth::CreateCloth()
{
    // Drops any earlier cloth first, so this can also be called to rebuild. Each early return
    // below leaves m_KitCloth null, which the setters accept.
    ReleaseCloth();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    Transform* root = GetRootBone();
    if (root == nullptr)
        return;
    m_LastRootPosition = root->GetPosition();

    // Coefficients belong to the mesh they were made for.
    if (Mesh* previous = m_SourceMesh)
    {
        // After loading, m_SourceMesh is still null, so the first build skips this check and keeps
        // the loaded coefficients.
        if (previous != mesh || (m_SourceVertexCount != 0 && previous->GetVertexCount() != m_SourceVertexCount))
            m_Coefficients.clear();
    }
    m_SourceMesh = mesh;
    if (!ExtractCollisionData(*mesh, m_ParticlePositions, m_Triangles, m_VertexMap))
        return;
    m_ParticleCount = static_cast<uint32_t>(m_ParticlePositions.size());
    m_SourceVertexCount = static_cast<uint32_t>(m_VertexMap.size());

    // Removes triangles that use a particle twice, which welding can produce. The last triangle is
    // moved into the gap and t stays put, so the moved one is tested too. With 9 indices and a bad
    // first triangle, entries 6 to 8 go to 0 to 2 and 6 remain.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a == b || b == c || a == c)
        {
            m_Triangles[t] = m_Triangles[m_Triangles.size() - 3];
            m_Triangles[t + 1] = m_Triangles[m_Triangles.size() - 2];
            m_Triangles[t + 2] = m_Triangles[m_Triangles.size() - 1];
            m_Triangles.resize_uninitialized(m_Triangles.size() - 3);
            continue;
        }
        t += 3;
    }
    ComputeNormals();

    PhysicsKit::ClothScene* scene = GetClothScene();
    if (scene == nullptr)
        return;
    // The particles are in the root bone's frame, so the scene's gravity is turned into it. With
    // the root turned upside down, (0, -10, 0) becomes (0, 10, 0).
    const Vector3f gravity = Inverse(root->GetRotation()) * FromKit(scene->getGravity());

    // Fits the list to the particle count: surplus entries are cut off and new ones are
    // unconstrained. With 100 stored and 120 particles, entries 100 to 119 are filled in.
    const size_t oldCount = m_Coefficients.size();
    m_Coefficients.resize_uninitialized(m_ParticleCount);
    for (size_t i = oldCount; i < m_Coefficients.size(); ++i)
        m_Coefficients[i] = ClothConstrainCoefficients{kUnconstrained, kUnconstrained};

    // The scale is multiplied into the positions because the frame of the kit cloth carries none.
    const Matrix3x3f scale = root->GetWorldScale();
    dynamic_array<PhysicsKit::ClothParticle> particles(kMemTempAlloc);
    particles.resize_uninitialized(m_ParticleCount);
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        m_ParticlePositions[i] = scale.MultiplyVector3(m_ParticlePositions[i]);
        // This is an inverse mass: 0 makes the particle immovable, and any positive maxDistance
        // gives 1. As only these two values occur, the exact comparisons below are reliable.
        const float weight = m_Coefficients[i].maxDistance > 0 ? 1.0f : 0.0f;
        particles[i] = PhysicsKit::ClothParticle(ToKit(m_ParticlePositions[i]), weight);
        m_HasFixedParticles |= weight == 0;
        anyFree |= weight == 1;
    }
    // With every particle fixed there is nothing to simulate. This also catches an empty particle
    // list, so particles[0] below always exists.
    if (!anyFree)
        return;

    PhysicsKit::ClothMeshDesc desc;
    // Positions and inverse masses lie interleaved in one array, so both use the particle size as
    // their stride.
    desc.points = &particles[0].pos;
    desc.pointStride = sizeof(PhysicsKit::ClothParticle);
    desc.pointCount = m_ParticleCount;
    desc.invMasses = &particles[0].invWeight;
    desc.invMassStride = sizeof(PhysicsKit::ClothParticle);
    desc.triangles = m_Triangles.data();
    // Bytes per triangle: three 16-bit indices.
    desc.triangleStride = 6;
    desc.triangleCount = static_cast<uint32_t>(m_Triangles.size() / 3);
    PhysicsKit::ClothFabric* fabric = PhysicsKit::ClothFabricCreate(desc, ToKit(gravity), true);
    if (fabric == nullptr)
        return;
    m_KitCloth = PhysicsKit::CreateCloth(PhysicsKit::Transform(), *fabric, particles.data(), 0);
    if (m_KitCloth == nullptr)
    {
        // Without a cloth, ReleaseCloth has nothing to fetch the fabric from, so it must be
        // released here.
        fabric->release();
        return;
    }
    UpdateColliders();
    m_KitCloth->userData = this;
    scene->addActor(*m_KitCloth);
    // These point into vertices the renderer lent to the previous cloth; they stay null until
    // SetSkinnedInput supplies new ones.
    m_OutputVertices = nullptr;
    m_OutputNormals = nullptr;
    m_OutputStride = 0;
    PhysicsKit::Vec3 lo, hi;
    m_KitCloth->getWorldBounds(lo, hi, 1);
    // Corners to centre and half extents: (-1, 0, 0) and (3, 2, 2) give centre (1, 1, 1) and
    // extents (2, 1, 1).
    m_Bounds = AABB((FromKit(lo) + FromKit(hi)) * 0.5f, (FromKit(hi) - FromKit(lo)) * 0.5f);
    // Has to come after m_KitCloth is set, as the setters send nothing while it is null.
    ApplySettings();
}

void Cloth::ReleaseCloth()
{
    if (m_KitCloth != nullptr)
    {
        // Fetched first, because the cloth cannot be asked for its fabric once it is released. The
        // fabric is released after the cloth that uses it.
        PhysicsKit::ClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        fabric->release();
        m_KitCloth = nullptr;
    }
    // Runs even without a kit cloth, since a failed build may have left this attached. Another
    // cloth that has taken over the renderer is not disturbed.
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    // Only the counts are cleared; the coefficients stay for the next build.
    m_ParticleCount = 0;
    m_SourceVertexCount = 0;
}

// The names and the order define the stored data. Each Align pads after the bools or the array
// before it, so the next field starts on an aligned offset; a new bool belongs before the Align of
// its group.
template<class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kMetaInnerField);
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}

IMPLEMENT_REGISTER_CLASS(Cloth)
IMPLEMENT_OBJECT_SERIALIZE(Cloth)
