// KavriEngine.Effector2D and the area, point, platform and surface effectors: every call checks
// self (a null or destroyed effector raises a NullReferenceException with an empty message) and
// goes through the component: float settings are clamped by its setters, the selection and mode
// bytes stored as given, and the collider mask and platform settings refilter the effector's
// colliders so the new rules apply from the next step.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"

namespace
{
// Gives scripts property access to the 2D effectors through thin forwarding functions that keep no
// state. A resolver turns self into the component type that declares the setting, then one getter
// or setter is called on it. Setters return nothing, so a script that needs the value really in
// force after a clamp has to read the property again. Settings shared by the effector kinds go
// through the Effector2D resolver, the rest through the resolver of their own kind.
Effector2D& Effector2DSelf(MonoObject* self) { return ScriptingSelf<Effector2D>(self); }
// The template argument decides which type self is treated as, so a binding must use the resolver
// that matches its prefix. The point, platform and surface resolvers below follow the same rule.
AreaEffector2D& AreaEffector2DSelf(MonoObject* self) { return ScriptingSelf<AreaEffector2D>(self); }
PointEffector2D& PointEffector2DSelf(MonoObject* self) { return ScriptingSelf<PointEffector2D>(self); }
PlatformEffector2D& PlatformEffector2DSelf(MonoObject* self) { return ScriptingSelf<PlatformEffector2D>(self); }
SurfaceEffector2D& SurfaceEffector2DSelf(MonoObject* self) { return ScriptingSelf<SurfaceEffector2D>(self); }

int Effector2D_Get_Custom_PropColliderMask(MonoObject* self) { return Effector2DSelf(self).GetColliderMask(); }
void Effector2D_Set_Custom_PropColliderMask(MonoObject* self, int value)
{
    // The int is a set of bits, so a negative number is a normal value: -1 has every bit set. This
    // setter does more work than a plain store, because the effector's colliders are filtered
    // again.
    Effector2DSelf(self).SetColliderMask(value);
}
// No setter is bound for this flag or for the two trigger flags below, so scripts can read them
// but not assign them here.
bool Effector2D_Get_Custom_PropRequiresCollider(MonoObject* self) { return Effector2DSelf(self).GetRequiresCollider(); }
bool Effector2D_Get_Custom_PropDesignedForTrigger(MonoObject* self)
{
    return Effector2DSelf(self).GetDesignedForTrigger();
}
bool Effector2D_Get_Custom_PropDesignedForNonTrigger(MonoObject* self)
{
    return Effector2DSelf(self).GetDesignedForNonTrigger();
}
float AreaEffector2D_Get_Custom_PropForceDirection(MonoObject* self)
{
    return AreaEffector2DSelf(self).GetForceDirection();
}
void AreaEffector2D_Set_Custom_PropForceDirection(MonoObject* self, float value)
{
    // Clamping happens inside the component, so a value read back can differ from the one
    // assigned. No error tells the script about it.
    AreaEffector2DSelf(self).SetForceDirection(value);
}
float AreaEffector2D_Get_Custom_PropForceMagnitude(MonoObject* self)
{
    return AreaEffector2DSelf(self).GetForceMagnitude();
}
void AreaEffector2D_Set_Custom_PropForceMagnitude(MonoObject* self, float value)
{
    AreaEffector2DSelf(self).SetForceMagnitude(value);
}
float AreaEffector2D_Get_Custom_PropForceVariation(MonoObject* self)
{
    return AreaEffector2DSelf(self).GetForceVariation();
}
void AreaEffector2D_Set_Custom_PropForceVariation(MonoObject* self, float value)
{
    // Magnitude and variation are set by separate calls, so a script changing both passes through
    // a moment with one new value and one old.
    AreaEffector2DSelf(self).SetForceVariation(value);
}
float AreaEffector2D_Get_Custom_PropDrag(MonoObject* self) { return AreaEffector2DSelf(self).GetDrag(); }
void AreaEffector2D_Set_Custom_PropDrag(MonoObject* self, float value) { AreaEffector2DSelf(self).SetDrag(value); }
float AreaEffector2D_Get_Custom_PropAngularDrag(MonoObject* self) { return AreaEffector2DSelf(self).GetAngularDrag(); }
void AreaEffector2D_Set_Custom_PropAngularDrag(MonoObject* self, float value)
{
    // Drag and angular drag are separate settings; a script that wants both changed makes two
    // calls.
    AreaEffector2DSelf(self).SetAngularDrag(value);
}
int AreaEffector2D_Get_Custom_PropForceTarget(MonoObject* self) { return AreaEffector2DSelf(self).GetForceTarget(); }
void AreaEffector2D_Set_Custom_PropForceTarget(MonoObject* self, int value)
{
    // Unlike the floats, the selection is not clamped, so an unexpected number is kept as given
    // and raises nothing. The numbers must mean the same on the managed and native sides.
    AreaEffector2DSelf(self).SetForceTarget(value);
}
float PointEffector2D_Get_Custom_PropForceMagnitude(MonoObject* self)
{
    return PointEffector2DSelf(self).GetForceMagnitude();
}
void PointEffector2D_Set_Custom_PropForceMagnitude(MonoObject* self, float value)
{
    // The area effector has a property of the same name, but self is resolved to a different type
    // here, so the two bindings share no code path below the resolver.
    PointEffector2DSelf(self).SetForceMagnitude(value);
}
float PointEffector2D_Get_Custom_PropForceVariation(MonoObject* self)
{
    return PointEffector2DSelf(self).GetForceVariation();
}
void PointEffector2D_Set_Custom_PropForceVariation(MonoObject* self, float value)
{
    PointEffector2DSelf(self).SetForceVariation(value);
}
float PointEffector2D_Get_Custom_PropDistanceScale(MonoObject* self)
{
    return PointEffector2DSelf(self).GetDistanceScale();
}
void PointEffector2D_Set_Custom_PropDistanceScale(MonoObject* self, float value)
{
    // A number outside the allowed range raises nothing; the setter clamps it and the script
    // carries on with the clamped value.
    PointEffector2DSelf(self).SetDistanceScale(value);
}
float PointEffector2D_Get_Custom_PropDrag(MonoObject* self) { return PointEffector2DSelf(self).GetDrag(); }
void PointEffector2D_Set_Custom_PropDrag(MonoObject* self, float value) { PointEffector2DSelf(self).SetDrag(value); }
float PointEffector2D_Get_Custom_PropAngularDrag(MonoObject* self)
{
    return PointEffector2DSelf(self).GetAngularDrag();
}
void PointEffector2D_Set_Custom_PropAngularDrag(MonoObject* self, float value)
{
    PointEffector2DSelf(self).SetAngularDrag(value);
}
// The source comes back as a plain int, so renumbering it on one side would change its meaning
// without any error.
int PointEffector2D_Get_Custom_PropForceSource(MonoObject* self) { return PointEffector2DSelf(self).GetForceSource(); }
void PointEffector2D_Set_Custom_PropForceSource(MonoObject* self, int value)
{
    PointEffector2DSelf(self).SetForceSource(value);
}
int PointEffector2D_Get_Custom_PropForceTarget(MonoObject* self) { return PointEffector2DSelf(self).GetForceTarget(); }
void PointEffector2D_Set_Custom_PropForceTarget(MonoObject* self, int value)
{
    // The target is an unclamped selection, like the area effector's, but is set on the
    // PointEffector2D component.
    PointEffector2DSelf(self).SetForceTarget(value);
}
int PointEffector2D_Get_Custom_PropForceMode(MonoObject* self) { return PointEffector2DSelf(self).GetForceMode(); }
void PointEffector2D_Set_Custom_PropForceMode(MonoObject* self, int value)
{
    // Source, target and mode are set one at a time, so a script changing all three does so in
    // three steps, not as one change.
    PointEffector2DSelf(self).SetForceMode(value);
}
bool PlatformEffector2D_Get_Custom_PropOneWay(MonoObject* self) { return PlatformEffector2DSelf(self).GetOneWay(); }
void PlatformEffector2D_Set_Custom_PropOneWay(MonoObject* self, bool value)
{
    // Platform flags are not plain stores: as with the collider mask, the effector's colliders are
    // filtered again, which makes repeated assignments dearer than reads.
    PlatformEffector2DSelf(self).SetOneWay(value);
}
bool PlatformEffector2D_Get_Custom_PropSideFriction(MonoObject* self)
{
    return PlatformEffector2DSelf(self).GetSideFriction();
}
void PlatformEffector2D_Set_Custom_PropSideFriction(MonoObject* self, bool value)
{
    PlatformEffector2DSelf(self).SetSideFriction(value);
}
bool PlatformEffector2D_Get_Custom_PropSideBounce(MonoObject* self)
{
    return PlatformEffector2DSelf(self).GetSideBounce();
}
void PlatformEffector2D_Set_Custom_PropSideBounce(MonoObject* self, bool value)
{
    // Side bounce and side friction are separate switches; neither binding touches the other.
    PlatformEffector2DSelf(self).SetSideBounce(value);
}
float PlatformEffector2D_Get_Custom_PropSideAngleVariance(MonoObject* self)
{
    return PlatformEffector2DSelf(self).GetSideAngleVariance();
}
void PlatformEffector2D_Set_Custom_PropSideAngleVariance(MonoObject* self, float value)
{
    // Being both a float and a platform setting, this value is clamped and also causes the
    // colliders to be filtered again.
    PlatformEffector2DSelf(self).SetSideAngleVariance(value);
}
float SurfaceEffector2D_Get_Custom_PropSpeed(MonoObject* self) { return SurfaceEffector2DSelf(self).GetSpeed(); }
void SurfaceEffector2D_Set_Custom_PropSpeed(MonoObject* self, float value)
{
    // Being a surface setting and not a platform one, the speed is clamped without the refiltering
    // that the platform setters bring.
    SurfaceEffector2DSelf(self).SetSpeed(value);
}
float SurfaceEffector2D_Get_Custom_PropSpeedVariation(MonoObject* self)
{
    return SurfaceEffector2DSelf(self).GetSpeedVariation();
}
void SurfaceEffector2D_Set_Custom_PropSpeedVariation(MonoObject* self, float value)
{
    // The variation is handed over by itself, and nothing here compares it with the speed.
    SurfaceEffector2DSelf(self).SetSpeedVariation(value);
}
} // namespace
