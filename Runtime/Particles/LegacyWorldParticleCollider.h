#pragma once
// WorldParticleCollider (class 76): bounces the particles of the legacy emitter on its game object
// off the physics world. The emitter's step calls UpdateParticleCollider after the animator: every
// particle that moved in this update casts one ray along its path (through IRaycast); on a hit the
// velocity is scaled by the bounce factor and reflected, the particle is put just in front of the
// surface, loses the collision energy, and is removed when it has no energy left or has become
// slower than the kill speed. With collision messages on, each bounce queues "OnParticleCollision"
// for the particles' game object (with the hit one) and for the hit game object (with the
// particles' one); they are delivered once the update pass is over.
//
// Stored form ("WorldParticleCollider"): "m_BounceFactor", "m_CollisionEnergyLoss",
// "m_CollidesWith", "m_SendCollisionMessage" (aligned), "m_MinKillVelocity".
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"

class WorldParticleCollider : public Kavri::Component
{
    REGISTER_CLASS(WorldParticleCollider, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(WorldParticleCollider)

public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    float minKillVelocity = 0.0f;
    float bounceFactor = 0.5f;
    float collisionEnergyLoss = 0.0f;
    BitField collidesWith = BitField(0xFFFFFFFFu);
    bool sendCollisionMessage = false;
};
