// KavriEngine.ConstantForce2D: the stored vectors and torque out, and in unchanged (the force adds
// them to its body in every fixed step; a value that is not finite is kept as given and reset by
// the component's consistency check after loading).
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Physics2D/ConstantForce2D.h"

namespace
{
ConstantForce2D& Force2DSelf(MonoObject* self) { return ScriptingSelf<ConstantForce2D>(self); }

void ConstantForce2D_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector2f& value)
{
    value = Force2DSelf(self).GetForce();
}
void ConstantForce2D_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector2f& value)
{
    const Vector2f force = value;
    Force2DSelf(self).SetForce(force);
}
void ConstantForce2D_CUSTOM_INTERNAL_get_relativeForce(MonoObject* self, Vector2f& value)
{
    value = Force2DSelf(self).GetRelativeForce();
}
void ConstantForce2D_CUSTOM_INTERNAL_set_relativeForce(MonoObject* self, const Vector2f& value)
{
    const Vector2f force = value;
    Force2DSelf(self).SetRelativeForce(force);
}
float ConstantForce2D_Get_Custom_PropTorque(MonoObject* self) { return Force2DSelf(self).GetTorque(); }
void ConstantForce2D_Set_Custom_PropTorque(MonoObject* self, float value) { Force2DSelf(self).SetTorque(value); }
} // namespace
