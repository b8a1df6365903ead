/*
 * Guards a material's values with range checks and counts the references that keep it alive. Each
 * numeric or combine-mode setter tests its argument first and leaves the material unchanged on
 * refusal. The creator's release and the shapes' releases meet in one countdown, and whichever
 * comes last deletes the object.
 */
#include "External/PhysicsKit/KitMaterial.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
// Stores the values as given, without the setters' checks, and does not enter itself in the live
// list.
Material::Material(KitArray<Material*>& liveMaterials, float staticFriction, float dynamicFriction, float restitution)
    : m_LiveMaterials(&liveMaterials), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction),
      m_Restitution(restitution)
{
}

// There is no upper bound: a friction above 1 is accepted.
static bool IsValidFriction(float value) { return std::isfinite(value) && value >= 0; }
static bool IsValidRestitution(float value) { return std::isfinite(value) && value >= 0 && value <= 1; }

void Material::setStaticFriction(float value)
{
    if (!IsValidFriction(value))
        return KIT_REPORT(kErrorInvalidParameter, "Material::setStaticFriction: invalid value %f", value);
    m_StaticFriction = value;
}

void Material::setDynamicFriction(float value)
{
    if (!IsValidFriction(value))
        return KIT_REPORT(kErrorInvalidParameter, "Material::setDynamicFriction: invalid value %f", value);
    m_DynamicFriction = value;
}

void Material::setRestitution(float value)
{
    if (!IsValidRestitution(value))
        return KIT_REPORT(kErrorInvalidParameter, "Material::setRestitution: invalid value %f", value);
    m_Restitution = value;
}

// Relies on kAverage being the lowest and kMax the highest enumerator.
static bool IsValidCombineMode(CombineMode mode) { return mode >= CombineMode::kAverage && mode <= CombineMode::kMax; }

void Material::setFrictionCombineMode(CombineMode mode)
{
    if (!IsValidCombineMode(mode))
        return KIT_REPORT(kErrorInvalidParameter, "Material::setFrictionCombineMode: invalid mode %d", int(mode));
    m_FrictionCombine = mode;
}

void Material::setRestitutionCombineMode(CombineMode mode)
{
    if (!IsValidCombineMode(mode))
        return KIT_REPORT(kErrorInvalidParameter, "Material::setRestitutionCombineMode: invalid mode %d", int(mode));
    m_RestitutionCombine = mode;
}

void Material::setFlag(MaterialFlag flag, bool value) { m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag); }

void Material::release()
{
    // Catches a second release while shapes still keep the material alive.
    if (m_Released)
        return KIT_REPORT(kErrorInvalidOperation, "Material::release: released twice");
    m_Released = true;
    // The list entry must go first, since releaseReference may delete this object and no member
    // may be touched afterwards.
    auto found = std::find(m_LiveMaterials->begin(), m_LiveMaterials->end(), this);
    if (found != m_LiveMaterials->end())
        m_LiveMaterials->erase(found);
    releaseReference();
}

void Material::releaseReference()
{
    if (--m_References == 0)
        KitDelete(this);
}
} // namespace PhysicsKit
