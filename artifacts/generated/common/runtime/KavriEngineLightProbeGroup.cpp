// KavriEngine.LightProbeGroup: the probe positions matter only to baking, which the player does
// not do: the group reports no positions (a new empty array each time) and ignores new ones.
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
MonoArray* LightProbeGroup_Get_Custom_PropProbePositions(MonoObject*)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return scripting_array_new(manager != nullptr ? manager->GetCommonClasses().vector3 : nullptr, 0);
}
void LightProbeGroup_Set_Custom_PropProbePositions(MonoObject*, MonoArray*) {}
} // namespace
