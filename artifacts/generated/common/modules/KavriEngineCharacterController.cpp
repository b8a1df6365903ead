// KavriEngine.CharacterController: Move and SimpleMove, the last move's flags and speed, and the
// capsule's settings (the component applies them to its kit controller); and the sender of
// "OnControllerColliderHit" with a managed ControllerColliderHit, which registering these calls
// hands to the component.
#include <cstring>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Physics/CharacterController.h"

namespace
{
// Script calls and hit reports run in opposite directions here. Each property or move call turns
// the managed object into its CharacterController through ControllerSelf, then makes one call on
// the component and passes the values through unchanged. Hits start in the component: it calls
// SendControllerColliderHit, which builds a managed object, fills it field by field by name and
// sends it as a message. The link between the two is made once, by the constructor of a static
// object, so no binding has to be called before hits can be reported.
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
// Vector properties cross by reference: the getter writes into the caller's variable and the
// setter reads from it, while float, int and bool properties go by value.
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

// Gives the address of a named field inside a managed object, found by adding the field's offset
// to the start of the object. A name the class does not have gives null, and both store helpers
// then skip the write, so a renamed managed field loses its value without an error.
void* HitFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

// For plain values only. The number of bytes written is the size of T, not the size of the managed
// field, so T has to match the field's type exactly or neighbouring fields are overwritten.
template<class T> void StoreHitValue(MonoObject* object, const char* name, const T& value)
{
    if (void* slot = HitFieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(value));
}

// References need their own helper because the garbage collector must learn of a reference stored
// in a heap object. A plain memcpy would bypass its write barrier, and the collector could miss
// that the target is still in use.
void StoreHitReference(MonoObject* object, const char* name, MonoObject* value)
{
    if (void* slot = HitFieldSlot(object, name))
    {
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        // The cast supplies the slot and value signature for the call through the Mono function
        // table.
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    }
}

// Builds the managed hit (controller, collider, point, normal, move direction and length, push 0)
// and sends it to the controller's game object.
void SendControllerColliderHit(CharacterController& controller, const ControllerColliderHitRecord& hit)
{
    // The class is looked up at each hit, not when the sender is installed, since installation
    // happens during static initialisation. Without the common classes, the engine image or the
    // hit class, the hit is dropped silently.
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    MonoClass* type = classes != nullptr && classes->engineImage != nullptr
                          ? scripting_class_from_name(classes->engineImage, "KavriEngine", "ControllerColliderHit")
                          : nullptr;
    if (type == nullptr)
        return;
    MonoObject* managed = scripting_object_new(type);
    StoreHitReference(managed, "m_Controller", Scripting::ScriptingWrapperFor(&controller));
    StoreHitReference(managed, "m_Collider", Scripting::ScriptingWrapperFor(hit.collider));
    StoreHitValue(managed, "m_Point", hit.point);
    StoreHitValue(managed, "m_Normal", hit.normal);
    StoreHitValue(managed, "m_MoveDirection", hit.moveDirection);
    StoreHitValue(managed, "m_MoveLength", hit.moveLength);
    // The explicit int32_t fixes the write at four bytes.
    StoreHitValue(managed, "m_Push", int32_t(0));
    MessageData data;
    // The message carries the managed object itself, so its fields must be filled before this
    // point.
    data.SetScriptParameter(reinterpret_cast<ScriptingObjectPtr>(managed));
    controller.SendMessageAny(kControllerColliderHit, data);
}

// The sender lands with the calls that make controllers reachable from scripts.
struct ControllerHitSenderInstaller
{
    // Runs during static initialisation, so it only stores a function pointer and touches no
    // scripting state.
    ControllerHitSenderInstaller() { SetControllerColliderHitSender(&SendControllerColliderHit); }
} s_ControllerHitSenderInstaller;
} // namespace
