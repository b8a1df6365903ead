#pragma once
// A surface material: static and dynamic friction, restitution, their combine modes and flags.
// Shapes hold a reference; the material goes when its creator and every shape have let go. The
// creator's release takes it off the physics object's list of live materials.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class Physics;

class Material
{
public:
    // Negative or non-finite frictions and restitutions outside [0, 1] are refused (reported as
    // invalid parameters; the value stays).
    void setStaticFriction(float value);
    void setDynamicFriction(float value);
    void setRestitution(float value);
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    void setFrictionCombineMode(CombineMode mode);
    void setRestitutionCombineMode(CombineMode mode);
    CombineMode getFrictionCombineMode() const { return m_FrictionCombine; }
    CombineMode getRestitutionCombineMode() const { return m_RestitutionCombine; }
    void setFlag(MaterialFlag flag, bool value);
    uint32_t getFlags() const { return m_Flags; }

    // Drops the creator's reference.
    void release();
    void acquireReference() { ++m_References; }
    void releaseReference();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    friend struct MaterialAccess;
    Material(KitArray<Material*>& liveMaterials, float staticFriction, float dynamicFriction, float restitution);
    ~Material() = default;

    KitArray<Material*>* m_LiveMaterials; // the physics object's, which holds this material until release
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    CombineMode m_FrictionCombine = CombineMode::kAverage;
    CombineMode m_RestitutionCombine = CombineMode::kAverage;
    uint32_t m_Flags = 0;
    int32_t m_References = 1;
    bool m_Released = false;
};
} // namespace PhysicsKit
