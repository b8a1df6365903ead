#pragma once
// PhysicMaterial (class 134): friction, bounciness and their combine modes for colliders. Each
// material owns one kit material that the shapes of its colliders use; the physics manager's
// default material also copies its values into the kit's first material.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

namespace PhysicsKit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
    REGISTER_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PhysicMaterial)

public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override;

    // The setters behind the script API: out-of-range values are logged and replaced (0, or the
    // bounciness clamped to [0, 1]); each ends with the default material refresh.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetDynamicFriction2(float value);
    void SetStaticFriction2(float value);
    void SetFrictionDirection2(const Vector3f& value);
    // Script numbering: 0 average, 1 multiply, 2 minimum, 3 maximum (stored in the kit's).
    void SetFrictionCombine(int scriptMode);
    void SetBounceCombine(int scriptMode);
    int GetFrictionCombine() const;
    int GetBounceCombine() const;
    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    int GetStoredFrictionCombine() const { return m_FrictionCombine; }
    int GetStoredBounceCombine() const { return m_BounceCombine; }

    void CreateKitMaterial();
    void ApplyTo(PhysicsKit::Material* target) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    PhysicsKit::Material* GetKitMaterial() const { return m_KitMaterial; }

    // The collider's own copy of a shared material (made once per collider; see the .cpp).
    static PhysicMaterial* GetInstantiated(PhysicMaterial* shared, int colliderInstanceID);
    int GetOwner() const { return m_Owner; }

private:
    void RefreshDefaultMaterial() const;

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    PhysicsKit::Material* m_KitMaterial;
    int m_Owner;
};

// Script combine value to the kit's numbering and back (anything else is average, 0).
int PhysicMaterialCombineToKit(int scriptMode);
int PhysicMaterialCombineToScript(int kitMode);
