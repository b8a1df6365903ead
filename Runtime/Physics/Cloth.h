#pragma once
// Cloth (class 183): turns the mesh of the SkinnedMeshRenderer on its game object into a kit
// cloth (KitCloth.h) in the cloth scene (ClothScene.h). The mesh's welded vertices are the
// particles; per-particle coefficients say how far a particle may move from its skinned
// position (maxDistance; 0 or less: fixed) and how far it keeps outside the skinned surface;
// the listed sphere and capsule colliders become the cloth's collision spheres and capsules.
//
// Every frame (ClothSimulation.cpp) the renderer hands its skinned pose to the cloth, the cloth
// scene steps once with the frame's delta time, and the cloth writes its particles back into the
// renderer's vertices. Everything the kit cloth holds is in the frame of the renderer's root
// bone without scale.
#include <cstdint>
#include <utility>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

class CapsuleCollider;
class Mesh;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;
namespace PhysicsKit
{
class Cloth;
}

// Per particle: the distance it may move away from its skinned position, and the distance it
// keeps outside the skinned surface. The largest float means unconstrained.
struct ClothConstrainCoefficients
{
    float maxDistance;
    float collisionSphereDistance;
    DECLARE_SERIALIZE_PLAIN(ClothConstrainCoefficients)
};

typedef std::pair<PPtr<SphereCollider>, PPtr<SphereCollider>> ClothSphereColliderPair;

class Cloth : public Behaviour
{
    REGISTER_SEALED_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Cloth)

public:
    static constexpr float kUnconstrained = 3.4028235e38f;

    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void SetEnabled(bool enabled) override;
    // The late update: external and random acceleration, world-velocity drag, fading, waking
    // after setting changes (ClothSimulation.cpp).
    void LateUpdate() override { Update(); }
    void Update() override;

    // --- Settings; each is stored (clamped, with its message) and passed to a kit cloth ---
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetBendingStiffness(float value);
    bool GetUseTethers() const { return m_UseTethers; }
    void SetUseTethers(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool value);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value);
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value);
    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetCollisionMassScale(float value);
    bool GetUseContinuousCollision() const { return m_UseContinuousCollision; }
    void SetUseContinuousCollision(bool value);
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    void SetUseVirtualParticles(bool value);
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSolverFrequency(uint32_t value);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float value);

    // One per particle; the setter needs exactly as many (else "Number of coefficients must
    // match number of vertices!" and nothing changes). Takes effect at the next skinned input.
    const dynamic_array<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    bool SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count);

    // Collider lists by instance ID (0: none); the setters rebuild the kit's spheres.
    const dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() const { return m_CapsuleColliders; }
    void SetCapsuleColliders(const dynamic_array<PPtr<CapsuleCollider>>& colliders);
    const dynamic_array<ClothSphereColliderPair>& GetSphereColliders() const { return m_SphereColliders; }
    void SetSphereColliders(const dynamic_array<ClothSphereColliderPair>& colliders);

    // Particles as last built or simulated (root-bone frame); empty before the cloth was built.
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_ParticlePositions; }
    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_ParticleNormals; }
    size_t GetParticleCount() const { return m_ParticleCount; }
    const dynamic_array<uint16_t>& GetVertexMap() const { return m_VertexMap; }
    const dynamic_array<uint16_t>& GetTriangles() const { return m_Triangles; }
    // Centre and half extents of the simulated particles in world space.
    const AABB& GetBounds() const { return m_Bounds; }

    // Fading: enabling fades in from the skinned pose; fading out to 0 disables the component.
    void SetEnabledFading(bool enabled, float interpolationTime);
    float GetFadeCurrent() const { return m_FadeCurrent; }
    float GetFadeTarget() const { return m_FadeTarget; }
    // Moves the kit cloth to the root bone without inertia and forgets the root's last position.
    void ClearTransformMotion();

    // --- The kit cloth ---
    void CreateCloth();
    void ReleaseCloth();
    void ApplySettings();
    void ApplyVirtualParticles();
    void ChangeSleepRequests(int delta);
    PhysicsKit::Cloth* GetKitCloth() const { return m_KitCloth; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }

    // --- Collision shapes (ClothColliders.cpp) ---
    void UpdateColliders();
    void ComputeCollisionSpheres();
    const dynamic_array<Vector4f>& GetCollisionSpheres() const { return m_CollisionSpheres; }
    const dynamic_array<int>& GetUniqueSphereColliders() const { return m_UniqueSphereColliders; }

    // --- Per frame (ClothSimulation.cpp) ---
    // The renderer's skinned pose (root-bone frame): positions and normals (or null) with one
    // stride; rebuilds when the renderer's mesh changed, then sets the pose, the motion and
    // separation constraints and the collision spheres.
    void SetSkinnedInput(uint8_t* vertices, uint8_t* normals, int stride);
    // Writes the simulated particles (blended with the skinned pose while fading) into the
    // vertices last given, and refreshes the bounds.
    void WriteSimulatedVertices();
    void ComputeNormals();

    SkinnedMeshRenderer* GetRenderer() const;

private:
    void SetStretchPhases(float stiffness, bool bending);
    void ApplyTethers();
    Transform* GetRootBone() const;

    // Serialized.
    float m_StretchingStiffness;
    float m_BendingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    uint32_t m_SolverFrequency;
    float m_SleepThreshold;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<ClothSphereColliderPair> m_SphereColliders;

    // Runtime.
    PhysicsKit::Cloth* m_KitCloth = nullptr;
    PPtr<Mesh> m_SourceMesh;
    uint32_t m_SourceVertexCount = 0;
    uint32_t m_ParticleCount = 0;
    dynamic_array<uint16_t> m_VertexMap;
    dynamic_array<uint16_t> m_Triangles;
    dynamic_array<Vector3f> m_ParticlePositions;
    dynamic_array<Vector3f> m_ParticleNormals;
    dynamic_array<int> m_UniqueSphereColliders;
    dynamic_array<Vector4f> m_CollisionSpheres;
    uint8_t* m_OutputVertices = nullptr;
    uint8_t* m_OutputNormals = nullptr;
    int m_OutputStride = 0;
    AABB m_Bounds;
    float m_FadeCurrent = 0;
    float m_FadeTarget = 1;
    float m_FadeTime = 0.1f;
    int m_SleepRequests = 0;
    bool m_PutToSleep = false;
    bool m_SettingsDirty = false;
    bool m_ResetParticles = true;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition;
    BehaviourListNode m_LateUpdateNode;
};
