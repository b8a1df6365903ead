#pragma once
// ParticleAnimator (class 12): ages, moves, colours and grows the particles of the legacy emitter
// on its game object. It has no update of its own: the emitter's step calls UpdateAnimator after
// emitting. Each call removes the dead particles (the last one moves into the hole), animates the
// colour over five keys (birth to death), damps the velocity, adds the constant and the random
// force, turns the velocity about the rotation axis, moves, grows and turns each particle, and
// rebuilds the emitter's bounds. With autodestruct it destroys its game object once the particles
// are gone (while the world plays).
//
// Stored form ("ParticleAnimator"): "Does Animate Color?" (aligned), "colorAnimation[0]" to
// "colorAnimation[4]", "worldRotationAxis", "localRotationAxis", "sizeGrow", "rndForce", "force",
// "damping" (clamped to [0, 1] by every transfer), "stopSimulation", "autodestruct".
#include "Runtime/Particles/LegacyParticleEmitter.h"

class ParticleAnimator : public Kavri::Component
{
    REGISTER_CLASS(ParticleAnimator, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleAnimator)

public:
    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    bool WillAutoDestruct(const PrivateParticleInfo& info) const;
    void AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    void GetColorAnimation(ColorRGBAf* colors) const;
    void SetColorAnimation(const ColorRGBAf* colors);

    bool GetAutodestruct() const { return m_Autodestruct != 0; }
    void SetAutodestruct(bool value) { m_Autodestruct = value ? 1 : 0; }
    int GetAutodestructState() const { return m_Autodestruct; }

    // The animator's generator (seed 2; it feeds only the random force).
    static Rand& GetRandom();

    Vector3f worldRotationAxis = Vector3f::zero;
    Vector3f localRotationAxis = Vector3f::zero;
    Vector3f rndForce = Vector3f::zero;
    Vector3f force = Vector3f::zero;
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    ColorRGBA32 colorAnimation[5];
    bool doesAnimateColor = true;
    bool stopSimulation = false;

private:
    int m_Autodestruct = 0;
};
