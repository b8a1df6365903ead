/*
 * Checks the step each particle has just taken against the physics scene and rewrites the position
 * and velocity of those that hit something. Rays are cast in world space, so particles simulated
 * in local space are converted on the way in and back again after the bounce. The pass relies on
 * positions having been advanced already, because it finds the start of each path by going back
 * from the current position. Without a raycast interface it changes nothing.
 */
#include "Runtime/Particles/LegacyWorldParticleCollider.h"
#include <cmath>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    minKillVelocity = 0.0f;
    bounceFactor = 0.5f;
    collisionEnergyLoss = 0.0f;
    collidesWith = BitField(0xFFFFFFFFu);
    sendCollisionMessage = false;
}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr || particles.empty())
        return;
    // Comparing squares saves a square root per hit. At the default of 0 no speed is below the
    // limit, so only lost energy removes particles.
    const float killSpeedSquared = minKillVelocity * minKillVelocity;
    Matrix4x4f M = Matrix4x4f::identity;
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    // The matrix without scale is a pure rotation and offset, which is what lets the transpose
    // undo it below.
    if (!info.useWorldSpace && gameObject != nullptr)
        if (const Transform* transform = static_cast<const Transform*>(gameObject->QueryComponentTransform()))
            M = transform->GetLocalToWorldMatrixNoScale();
    const Vector3f T = M.GetPosition();
    const Matrix3x3f M3(M);
    const int32_t self = gameObject != nullptr ? gameObject->GetInstanceID() : 0;

    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        Vector3f d, end;
        if (info.useWorldSpace)
        {
            d = p.velocity * dt;
            end = p.position;
        }
        else
        {
            d = M.MultiplyVector3(p.velocity * dt);
            end = M.MultiplyPoint3(p.position);
        }
        const float len = Magnitude(d);
        // Written as a negation so that a NaN length is skipped too, along with steps too short to
        // give a ray direction.
        if (!(len >= 0.00001f))
        {
            ++i;
            continue;
        }
        RaycastHit hit;
        // The ray is longer by half the particle's size, so its edge makes contact and not its
        // centre: a step of 0.4 at size 0.2 tests 0.5.
        if (!raycast->Raycast(Ray(end - d, d / len), len + p.size * 0.5f, int32_t(collidesWith.m_Bits), hit))
        {
            ++i;
            continue;
        }
        Vector3f w = info.useWorldSpace ? p.velocity : M.MultiplyVector3(p.velocity);
        w *= bounceFactor;
        // Mirrors the damped velocity at the surface: (3, -4, 0) with bounce 0.5 becomes (1.5, -2,
        // 0), and a normal of (0, 1, 0) turns it into (1.5, 2, 0).
        w -= 2.0f * Dot(hit.normal, w) * hit.normal;
        // Slightly more than half the size leaves a small gap to the surface.
        const Vector3f q = hit.point + hit.normal * (p.size * 0.51f);
        if (info.useWorldSpace)
        {
            p.position = q;
            p.velocity = w;
        }
        else
        {
            p.position = M3.MultiplyVector3Transpose(q - T);
            p.velocity = M3.MultiplyVector3Transpose(w);
        }
        if (sendCollisionMessage && self != 0)
        {
            if (Kavri::GameObject* other = raycast->GetHitColliderGameObject(hit))
            {
                // Queued before the kill test, so a particle that dies on this hit is still
                // reported.
                QueueLegacyCollisionMessage(self, other->GetInstanceID());
                QueueLegacyCollisionMessage(other->GetInstanceID(), self);
            }
        }
        p.energy -= collisionEnergyLoss;
        if (p.energy <= 0.0f || SqrMagnitude(p.velocity) < killSpeedSquared)
        {
            // The index stays put, since the array has changed and slot i must be looked at again.
            KillParticle(particles, i);
            continue;
        }
        info.aabb.Encapsulate(p.position);
        ++i;
    }
}

template<class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(bounceFactor, "m_BounceFactor");
    transfer.Transfer(collisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(collidesWith, "m_CollidesWith");
    transfer.Transfer(sendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(minKillVelocity, "m_MinKillVelocity");
}

IMPLEMENT_REGISTER_CLASS(WorldParticleCollider)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
