// KavriEngine.PhysicsMaterial2D: materials made by scripts (reset to friction 0.4 and bounciness
// 0, named, bound to the managed object), stored values out, setters through the material, which
// keeps both within [0, 100000].
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

namespace
{
PhysicsMaterial2D& Material2DSelf(MonoObject* self) { return ScriptingSelf<PhysicsMaterial2D>(self); }

void PhysicsMaterial2D_CUSTOM_Internal_Create(MonoObject* self, ICallString name)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID(PhysicsMaterial2D)));
    SmartResetObject(*material);
    material->SetName(name.AsUTF8().c_str());
    ConnectScriptingWrapperToObject(self, material);
}

float PhysicsMaterial2D_Get_Custom_PropBounciness(MonoObject* self) { return Material2DSelf(self).GetBounciness(); }
void PhysicsMaterial2D_Set_Custom_PropBounciness(MonoObject* self, float value)
{
    Material2DSelf(self).SetBounciness(value);
}
float PhysicsMaterial2D_Get_Custom_PropFriction(MonoObject* self) { return Material2DSelf(self).GetFriction(); }
void PhysicsMaterial2D_Set_Custom_PropFriction(MonoObject* self, float value)
{
    Material2DSelf(self).SetFriction(value);
}
} // namespace
