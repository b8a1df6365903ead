// KavriEngine.OffMeshLink and KavriEngine.OffMeshLinkData: the link component's settings through
// its setters (a changed area remakes the connection, changed transforms remake it at the next
// update when the link follows them), and the link component behind an instance ID
// (Runtime/Navigation/OffMeshLink.h).
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "artifacts/generated/ScriptValueChecks.h"

namespace
{
// Each OffMeshLink binding starts here, and setters that also take an object argument resolve the
// link before they look at that argument.
OffMeshLink& LinkSelf(MonoObject* self) { return ScriptingSelf<OffMeshLink>(self); }

// Turns a stored transform reference into the managed wrapper for the two transform getters. An
// empty reference and one that resolves to no object both come back as null.
MonoObject* TransformWrapper(const PPtr<Transform>& transform)
{
    // The cast performs the lookup, so its result needs the second null test below even though the
    // reference itself was not empty.
    Transform* object = transform.IsNull() ? nullptr : static_cast<Transform*>(transform);
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

MonoObject* OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(int32_t instanceID)
{
    // Instance ID 0 stands for no object, so it skips the lookup and takes the null path.
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // An ID can belong to an object of some other class, so the type is tested before a wrapper is
    // handed out as a link. The null test must stay first, because IsDerivedFrom is called on the
    // object.
    return object != nullptr && object->IsDerivedFrom(ClassID(OffMeshLink)) ? Scripting::ScriptingWrapperFor(object)
                                                                            : nullptr;
}
bool OffMeshLink_CUSTOM_get_activated(MonoObject* self) { return LinkSelf(self).GetActivated(); }
void OffMeshLink_CUSTOM_set_activated(MonoObject* self, bool value) { LinkSelf(self).SetActivated(value); }
bool OffMeshLink_CUSTOM_get_occupied(MonoObject* self) { return LinkSelf(self).GetOccupied(); }
float OffMeshLink_CUSTOM_get_costOverride(MonoObject* self) { return LinkSelf(self).GetCostOverride(); }
// A negative cost means the area's own; a cost that is no number is refused.
void OffMeshLink_CUSTOM_set_costOverride(MonoObject* self, float value)
{
    OffMeshLink& link = LinkSelf(self);
    // There is no clamp here because the sign carries meaning: -1 is stored as -1, while infinity
    // is refused and leaves the old cost.
    if (IsFiniteSetting(link, "OffMeshLink", "costOverride", value))
        link.SetCostOverride(value);
}
bool OffMeshLink_CUSTOM_get_biDirectional(MonoObject* self) { return LinkSelf(self).GetBiDirectional(); }
void OffMeshLink_CUSTOM_set_biDirectional(MonoObject* self, bool value) { LinkSelf(self).SetBiDirectional(value); }
void OffMeshLink_CUSTOM_UpdatePositions(MonoObject* self) { LinkSelf(self).UpdatePositions(); }
int32_t OffMeshLink_CUSTOM_get_area(MonoObject* self) { return int32_t(LinkSelf(self).GetArea()); }
// The area is signed on the managed side and unsigned for the setter. An area of 3 stays 3, while
// -1 reaches SetArea as 4294967295.
void OffMeshLink_CUSTOM_set_area(MonoObject* self, int32_t value) { LinkSelf(self).SetArea(uint32_t(value)); }
bool OffMeshLink_CUSTOM_get_autoUpdatePositions(MonoObject* self) { return LinkSelf(self).GetAutoUpdatePositions(); }
void OffMeshLink_CUSTOM_set_autoUpdatePositions(MonoObject* self, bool value)
{
    LinkSelf(self).SetAutoUpdatePositions(value);
}
MonoObject* OffMeshLink_CUSTOM_get_startTransform(MonoObject* self)
{
    return TransformWrapper(LinkSelf(self).GetStartTransform());
}
void OffMeshLink_CUSTOM_set_startTransform(MonoObject* self, MonoObject* value)
{
    // Resolving the link in its own statement fixes the order, so a problem with the link shows up
    // before the transform argument is examined.
    OffMeshLink& link = LinkSelf(self);
    link.SetStartTransform(PPtr<Transform>(ScriptingObjectArgument<Transform>(value)));
}
MonoObject* OffMeshLink_CUSTOM_get_endTransform(MonoObject* self)
{
    return TransformWrapper(LinkSelf(self).GetEndTransform());
}
void OffMeshLink_CUSTOM_set_endTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink& link = LinkSelf(self);
    // The component is given a PPtr, not a raw pointer, which is why the getter has to resolve the
    // reference again through TransformWrapper.
    link.SetEndTransform(PPtr<Transform>(ScriptingObjectArgument<Transform>(value)));
}
} // namespace
