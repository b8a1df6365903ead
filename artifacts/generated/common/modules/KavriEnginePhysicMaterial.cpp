// KavriEngine.PhysicMaterial: materials made by scripts (awake at once, so that colliders given
// one use its own kit material), stored values out, setters through the material, which checks
// the ranges and updates its kit material. Combine modes cross in the script numbering.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/Physics/PhysicMaterial.h"

namespace
{
// Carries script calls on a physics material over to the native object. Each property call turns
// the managed wrapper into a PhysicMaterial reference through MaterialSelf and passes one value in
// or out, keeping no state here. The creating call takes the other way round: it makes the native
// material first and then ties the given wrapper to it, which the property calls rely on
// afterwards.
PhysicMaterial& MaterialSelf(MonoObject* self) { return ScriptingSelf<PhysicMaterial>(self); }

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, ICallString name)
{
    // The smart reset ends with the awake that makes the material's kit material.
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    SmartResetObject(*material);
    // The converted text is used within this one statement, so a temporary string from AsUTF8
    // would still be alive during the call. Keeping the pointer for later would need a named
    // string.
    material->SetName(name.AsUTF8().c_str());
    // Connected last, so the wrapper is tied to a material that is already reset and named.
    ConnectScriptingWrapperToObject(self, material);
}

float PhysicMaterial_Get_Custom_PropDynamicFriction(MonoObject* self)
{
    return MaterialSelf(self).GetDynamicFriction();
}
void PhysicMaterial_Set_Custom_PropDynamicFriction(MonoObject* self, float value)
{
    MaterialSelf(self).SetDynamicFriction(value);
}
float PhysicMaterial_Get_Custom_PropStaticFriction(MonoObject* self) { return MaterialSelf(self).GetStaticFriction(); }
void PhysicMaterial_Set_Custom_PropStaticFriction(MonoObject* self, float value)
{
    MaterialSelf(self).SetStaticFriction(value);
}
float PhysicMaterial_Get_Custom_PropBounciness(MonoObject* self) { return MaterialSelf(self).GetBounciness(); }
void PhysicMaterial_Set_Custom_PropBounciness(MonoObject* self, float value)
{
    MaterialSelf(self).SetBounciness(value);
}
// Vectors go out through a reference to the caller's variable, while the float and int properties
// are plain return values.
void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(MonoObject* self, Vector3f& value)
{
    value = MaterialSelf(self).GetFrictionDirection2();
}
void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(MonoObject* self, const Vector3f& value)
{
    MaterialSelf(self).SetFrictionDirection2(value);
}
float PhysicMaterial_Get_Custom_PropDynamicFriction2(MonoObject* self)
{
    return MaterialSelf(self).GetDynamicFriction2();
}
void PhysicMaterial_Set_Custom_PropDynamicFriction2(MonoObject* self, float value)
{
    MaterialSelf(self).SetDynamicFriction2(value);
}
float PhysicMaterial_Get_Custom_PropStaticFriction2(MonoObject* self)
{
    return MaterialSelf(self).GetStaticFriction2();
}
void PhysicMaterial_Set_Custom_PropStaticFriction2(MonoObject* self, float value)
{
    MaterialSelf(self).SetStaticFriction2(value);
}
// The int passes through as it is in both directions, so no mode is translated or checked at this
// level.
int PhysicMaterial_Get_Custom_PropFrictionCombine(MonoObject* self) { return MaterialSelf(self).GetFrictionCombine(); }
void PhysicMaterial_Set_Custom_PropFrictionCombine(MonoObject* self, int value)
{
    MaterialSelf(self).SetFrictionCombine(value);
}
int PhysicMaterial_Get_Custom_PropBounceCombine(MonoObject* self) { return MaterialSelf(self).GetBounceCombine(); }
void PhysicMaterial_Set_Custom_PropBounceCombine(MonoObject* self, int value)
{
    MaterialSelf(self).SetBounceCombine(value);
}
} // namespace
