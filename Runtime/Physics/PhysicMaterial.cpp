/*
 * Keeps a surface's friction and bounce values and mirrors them into a kit material. AwakeFromLoad
 * creates the kit material, the setters store a value and pass on what the kit uses, and
 * MainThreadCleanup releases it. When the material is the manager's current default, its values
 * also go into the kit's first material, which is why the setters end with RefreshDefaultMaterial.
 * Combine modes are held in the kit's numbering and translated only in the script-facing getters
 * and setters.
 */
#include "Runtime/Physics/PhysicMaterial.h"
#include <algorithm>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

// Swaps 1 and 2, keeps 3 and turns anything else into 0. The swap undoes itself, so the reverse
// function has the same table: script mode 1 is stored as 2 and read back as 1.
int PhysicMaterialCombineToKit(int scriptMode)
{
    switch (scriptMode)
    {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return 0;
    }
}

int PhysicMaterialCombineToScript(int kitMode)
{
    switch (kitMode)
    {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return 0;
    }
}

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_FrictionDirection2(0, 0, 0), m_FrictionCombine(0), m_BounceCombine(0),
      m_DynamicFriction(0.6f), m_StaticFriction(0.6f), m_Bounciness(0), m_DynamicFriction2(0), m_StaticFriction2(0),
      m_KitMaterial(nullptr), m_Owner(0)
{
}

// Lets data stored under the name "bouncyness" load into the field that Transfer calls
// "bounciness".
void PhysicMaterial::InitializeClass() { RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness"); }

// Resets the stored values only; an existing kit material keeps its old ones until
// CreateKitMaterial or ApplyTo runs.
void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionDirection2 = Vector3f(0, 0, 0);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0;
    m_DynamicFriction2 = 0;
    m_StaticFriction2 = 0;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CreateKitMaterial();
}

void PhysicMaterial::MainThreadCleanup()
{
    ReleaseKitMaterial();
    Super::MainThreadCleanup();
}

// The argument order matters for NaN: std::max(0.0f, NaN) returns its first argument, so NaN
// becomes 0. The friction clamps in this class rely on the same order.
static float ClampedBounciness(float value) { return std::min(1.0f, std::max(0.0f, value)); }

void PhysicMaterial::CreateKitMaterial()
{
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    if (m_KitMaterial == nullptr && sdk != nullptr)
    {
        // Values that the kit would refuse (loaded data) are taken in range first.
        m_KitMaterial = sdk->createMaterial(std::max(0.0f, m_StaticFriction), std::max(0.0f, m_DynamicFriction),
                                            ClampedBounciness(m_Bounciness));
        if (m_KitMaterial == nullptr)
            ErrorStringObject(
                "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                GetInstanceID());
    }
    // Runs for a new and an existing kit material alike. Creation takes no combine modes, so they
    // arrive through here, and a repeated AwakeFromLoad updates the same object instead of making
    // another.
    if (m_KitMaterial != nullptr)
        ApplyTo(m_KitMaterial);
    RefreshDefaultMaterial();
}

void PhysicMaterial::ApplyTo(PhysicsKit::Material* target) const
{
    // A null target stands for the material's own kit material; if that is missing too, nothing
    // happens.
    if (target == nullptr)
        target = m_KitMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(std::max(0.0f, m_DynamicFriction));
    target->setStaticFriction(std::max(0.0f, m_StaticFriction));
    target->setRestitution(ClampedBounciness(m_Bounciness));
    // The mask keeps loaded numbers within 0 to 3 before the cast: a stored 6 becomes 2.
    target->setFrictionCombineMode(static_cast<PhysicsKit::CombineMode>(m_FrictionCombine & 3));
    target->setRestitutionCombineMode(static_cast<PhysicsKit::CombineMode>(m_BounceCombine & 3));
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (PhysicsKit::Material* first = GetDefaultKitMaterial())
        ApplyTo(first);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // Since the pointer is cleared after release, a second call does nothing and a later
    // CreateKitMaterial can make a new one.
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

void PhysicMaterial::RefreshDefaultMaterial() const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetCurrentDefaultMaterial() == this)
        ApplyToDefaultKitMaterial();
}

// The manager's default material is a physic material's job: the manager's settings name it,
// the material puts its values into the kit's first material.
void PhysicsManager::SetupDefaultMaterial()
{
    // RefreshDefaultMaterial compares against this field, so from here on changes to the named
    // material also reach the kit's first material.
    m_CurrentDefaultMaterial = m_DefaultMaterial;
    if (m_CurrentDefaultMaterial != nullptr)
    {
        m_CurrentDefaultMaterial->ApplyToDefaultKitMaterial();
        return;
    }
    if (PhysicsKit::Material* first = GetDefaultKitMaterial())
    {
        // With no material named, the first kit material is put back to fixed values; otherwise it
        // would keep those of the previous default.
        first->setDynamicFriction(0.6f);
        first->setStaticFriction(0.6f);
        first->setRestitution(0);
        first->setFrictionCombineMode(PhysicsKit::CombineMode::kAverage);
        first->setRestitutionCombineMode(PhysicsKit::CombineMode::kAverage);
    }
}

namespace
{
float CheckedFriction(const PhysicMaterial& material, const char* field, float value)
{
    // NaN fails this comparison as well, so it is logged and replaced by 0 like a negative value.
    if (value >= 0)
        return value;
    ErrorStringObject(Format("Physics material %s cannot have %s = %f", material.GetName(), field, value),
                      material.GetInstanceID());
    return 0;
}
} // namespace

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = CheckedFriction(*this, "dynamicFriction", value);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setDynamicFriction(m_DynamicFriction);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = CheckedFriction(*this, "staticFriction", value);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setStaticFriction(m_StaticFriction);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetBounciness(float value)
{
    // NaN is out of range too: it becomes 0.
    if (!(value >= 0 && value <= 1))
    {
        ErrorStringObject(Format("Physics material %s cannot have bounciness = %f", GetName(), value), GetInstanceID());
        // 1.5 becomes 1 and -0.2 becomes 0; the corrected value is stored, after the error has
        // been logged.
        value = value > 1 ? 1.0f : 0.0f;
    }
    m_Bounciness = value;
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setRestitution(m_Bounciness);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    // Stored, serialized and copied to instances, but ApplyTo does not send it to the kit. The
    // same holds for the second static friction and the friction direction.
    m_DynamicFriction2 = CheckedFriction(*this, "dynamicFriction2", value);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = CheckedFriction(*this, "staticFriction2", value);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& value)
{
    m_FrictionDirection2 = value;
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetFrictionCombine(int scriptMode)
{
    // The translation gives only 0 to 3, so the cast below needs no mask, unlike the one in
    // ApplyTo.
    m_FrictionCombine = PhysicMaterialCombineToKit(scriptMode);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setFrictionCombineMode(static_cast<PhysicsKit::CombineMode>(m_FrictionCombine));
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetBounceCombine(int scriptMode)
{
    m_BounceCombine = PhysicMaterialCombineToKit(scriptMode);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setRestitutionCombineMode(static_cast<PhysicsKit::CombineMode>(m_BounceCombine));
    RefreshDefaultMaterial();
}

int PhysicMaterial::GetFrictionCombine() const { return PhysicMaterialCombineToScript(m_FrictionCombine); }
int PhysicMaterial::GetBounceCombine() const { return PhysicMaterialCombineToScript(m_BounceCombine); }

PhysicMaterial* PhysicMaterial::GetInstantiated(PhysicMaterial* shared, int colliderInstanceID)
{
    // A material already made for this collider is returned as it is, so repeated calls with the
    // returned copy do not pile up further copies. Any other material, or null, leads to a new
    // one.
    if (shared != nullptr && shared->m_Owner == colliderInstanceID)
        return shared;
    auto* copy = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    // Supplies the values for the null case: both frictions 0.6, no bounce and combine modes 0.
    copy->Reset();
    if (shared != nullptr)
    {
        copy->SetName((KavriStr(shared->GetName()) + " (Instance)").c_str());
        copy->m_FrictionCombine = shared->m_FrictionCombine;
        copy->m_BounceCombine = shared->m_BounceCombine;
        copy->m_DynamicFriction = shared->m_DynamicFriction;
        copy->m_StaticFriction = shared->m_StaticFriction;
        copy->m_Bounciness = shared->m_Bounciness;
        copy->m_DynamicFriction2 = shared->m_DynamicFriction2;
        copy->m_StaticFriction2 = shared->m_StaticFriction2;
        copy->m_FrictionDirection2 = shared->m_FrictionDirection2;
    }
    else
        copy->SetName("Default (Instance)");
    copy->m_Owner = colliderInstanceID;
    // This creates the kit material from the fields, so it has to come after they are copied.
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    return copy;
}

template<class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kMetaStoredHint);
    transfer.Transfer(m_StaticFriction, "staticFriction", kMetaStoredHint);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaStoredHint);
    // The combine modes are stored in the kit's numbering, not the script's; changing the
    // translation tables would change what scripts read from existing data.
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(PhysicMaterial)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
