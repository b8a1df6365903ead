// KavriEngine.CharacterController: Move and SimpleMove, the last move's flags and speed, and the
// capsule's settings (the component applies them to its kit controller).
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Physics/CharacterController.h"

namespace
{
CharacterController& ControllerSelf(MonoObject* self) { return ScriptingSelf<CharacterController>(self); }

int CharacterController_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f& motion)
{
    return ControllerSelf(self).Move(motion);
}
bool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(MonoObject* self, const Vector3f& speed)
{
    return ControllerSelf(self).SimpleMove(speed);
}
bool CharacterController_Get_Custom_PropIsGrounded(MonoObject* self) { return ControllerSelf(self).IsGrounded(); }
void CharacterController_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f& value)
{
    value = ControllerSelf(self).GetVelocity();
}
int CharacterController_Get_Custom_PropCollisionFlags(MonoObject* self)
{
    return ControllerSelf(self).GetCollisionFlags();
}
float CharacterController_Get_Custom_PropRadius(MonoObject* self) { return ControllerSelf(self).GetRadius(); }
void CharacterController_Set_Custom_PropRadius(MonoObject* self, float value) { ControllerSelf(self).SetRadius(value); }
float CharacterController_Get_Custom_PropHeight(MonoObject* self) { return ControllerSelf(self).GetHeight(); }
void CharacterController_Set_Custom_PropHeight(MonoObject* self, float value) { ControllerSelf(self).SetHeight(value); }
void CharacterController_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = ControllerSelf(self).GetCenter();
}
void CharacterController_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ControllerSelf(self).SetCenter(value);
}
float CharacterController_Get_Custom_PropSlopeLimit(MonoObject* self) { return ControllerSelf(self).GetSlopeLimit(); }
void CharacterController_Set_Custom_PropSlopeLimit(MonoObject* self, float value)
{
    ControllerSelf(self).SetSlopeLimit(value);
}
float CharacterController_Get_Custom_PropStepOffset(MonoObject* self) { return ControllerSelf(self).GetStepOffset(); }
void CharacterController_Set_Custom_PropStepOffset(MonoObject* self, float value)
{
    ControllerSelf(self).SetStepOffset(value);
}
bool CharacterController_Get_Custom_PropDetectCollisions(MonoObject* self)
{
    return ControllerSelf(self).GetDetectCollisions();
}
void CharacterController_Set_Custom_PropDetectCollisions(MonoObject* self, bool value)
{
    ControllerSelf(self).SetDetectCollisions(value);
}
} // namespace
