// KavriEngine.RectTransform: the layout of a user-interface rectangle. The setters go through
// the rect transform, which ignores a value approximately equal to the stored one and otherwise
// updates the rectangle and tells the hierarchy. The player keeps nothing that drives a layout:
// the driven object reads null and the driven properties 0 whatever was set.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"

namespace
{
RectTransform& RectSelf(MonoObject* self) { return ScriptingSelf<RectTransform>(self); }

void RectTransform_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf& value) { value = RectSelf(self).GetRect(); }
void RectTransform_CUSTOM_INTERNAL_get_anchorMin(MonoObject* self, Vector2f& value)
{
    value = RectSelf(self).GetAnchorMin();
}
void RectTransform_CUSTOM_INTERNAL_set_anchorMin(MonoObject* self, const Vector2f& value)
{
    RectSelf(self).SetAnchorMin(value);
}
void RectTransform_CUSTOM_INTERNAL_get_anchorMax(MonoObject* self, Vector2f& value)
{
    value = RectSelf(self).GetAnchorMax();
}
void RectTransform_CUSTOM_INTERNAL_set_anchorMax(MonoObject* self, const Vector2f& value)
{
    RectSelf(self).SetAnchorMax(value);
}
void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(MonoObject* self, Vector2f& value)
{
    value = RectSelf(self).GetAnchoredPosition();
}
void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(MonoObject* self, const Vector2f& value)
{
    RectSelf(self).SetAnchoredPosition(value);
}
void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(MonoObject* self, Vector2f& value)
{
    value = RectSelf(self).GetSizeDelta();
}
void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(MonoObject* self, const Vector2f& value)
{
    RectSelf(self).SetSizeDelta(value);
}
void RectTransform_CUSTOM_INTERNAL_get_pivot(MonoObject* self, Vector2f& value) { value = RectSelf(self).GetPivot(); }
void RectTransform_CUSTOM_INTERNAL_set_pivot(MonoObject* self, const Vector2f& value)
{
    RectSelf(self).SetPivot(value);
}
MonoObject* RectTransform_Get_Custom_PropDrivenByObject(MonoObject* self)
{
    RectSelf(self);
    return nullptr;
}
void RectTransform_Set_Custom_PropDrivenByObject(MonoObject* self, MonoObject*) { RectSelf(self); }
int RectTransform_Get_Custom_PropDrivenProperties(MonoObject* self)
{
    RectSelf(self);
    return 0;
}
void RectTransform_Set_Custom_PropDrivenProperties(MonoObject* self, int) { RectSelf(self); }
} // namespace
