// KavriEngine.CanvasGroup: the alpha (unclamped until the group is next loaded) and the three
// switches, each through the group's setter, which tells the renderers below of a change.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
CanvasGroup& CanvasGroupSelf(MonoObject* self) { return ScriptingSelf<CanvasGroup>(self); }

float CanvasGroup_Get_Custom_PropAlpha(MonoObject* self) { return CanvasGroupSelf(self).GetAlpha(); }
void CanvasGroup_Set_Custom_PropAlpha(MonoObject* self, float value) { CanvasGroupSelf(self).SetAlpha(value); }
bool CanvasGroup_Get_Custom_PropInteractable(MonoObject* self) { return CanvasGroupSelf(self).GetInteractable(); }
void CanvasGroup_Set_Custom_PropInteractable(MonoObject* self, bool value)
{
    CanvasGroupSelf(self).SetInteractable(value);
}
bool CanvasGroup_Get_Custom_PropBlocksRaycasts(MonoObject* self) { return CanvasGroupSelf(self).GetBlocksRaycasts(); }
void CanvasGroup_Set_Custom_PropBlocksRaycasts(MonoObject* self, bool value)
{
    CanvasGroupSelf(self).SetBlocksRaycasts(value);
}
bool CanvasGroup_Get_Custom_PropIgnoreParentGroups(MonoObject* self)
{
    return CanvasGroupSelf(self).GetIgnoreParentGroups();
}
void CanvasGroup_Set_Custom_PropIgnoreParentGroups(MonoObject* self, bool value)
{
    CanvasGroupSelf(self).SetIgnoreParentGroups(value);
}
} // namespace
