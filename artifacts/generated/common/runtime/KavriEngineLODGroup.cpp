// KavriEngine.LODGroup: the level-of-detail group's reference point, size (also fitted to its
// renderers' bounds), switch, forced level
// and its levels as scripts set them (heights clamped and checked in order before the group is
// changed).
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
LODGroup& LODGroupSelf(MonoObject* self) { return ScriptingSelf<LODGroup>(self); }

void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(MonoObject* self, Vector3f& value)
{
    value = LODGroupSelf(self).GetLocalReferencePoint();
}
void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(MonoObject* self, const Vector3f& value)
{
    LODGroupSelf(self).SetLocalReferencePoint(value);
}
float LODGroup_Get_Custom_PropSize(MonoObject* self) { return LODGroupSelf(self).GetSize(); }
void LODGroup_Set_Custom_PropSize(MonoObject* self, float size) { LODGroupSelf(self).SetSize(size); }
int LODGroup_Get_Custom_PropLodCount(MonoObject* self) { return LODGroupSelf(self).GetLODCount(); }
bool LODGroup_Get_Custom_PropEnabled(MonoObject* self) { return LODGroupSelf(self).GetEnabled(); }
void LODGroup_Set_Custom_PropEnabled(MonoObject* self, bool enabled) { LODGroupSelf(self).SetEnabled(enabled); }
void LODGroup_CUSTOM_ForceLOD(MonoObject* self, int index) { LODGroupSelf(self).ForceLOD(index); }
void LODGroup_CUSTOM_RecalculateBounds(MonoObject* self) { LODGroupSelf(self).RecalculateBounds(); }

// The managed LOD record: the height, then the renderer array.
struct ManagedLOD
{
    float screenRelativeTransitionHeight;
    MonoArray* renderers;
};

const int kMaxLODLevels = 8;

// The levels are checked and built before the group is looked at; a level not below the one
// before is logged and changes nothing.
void LODGroup_CUSTOM_SetLODS(MonoObject* self, MonoArray* lods)
{
    int count = int(mono_array_length_safe_wrapper(lods));
    if (count > kMaxLODLevels)
    {
        DebugStringToFile(
            Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", kMaxLODLevels), 0,
            __FILE__, __LINE__, kScriptingWarning);
        count = kMaxLODLevels;
    }
    std::vector<LOD> levels(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        const ManagedLOD& element =
            *static_cast<const ManagedLOD*>(scripting_array_element_ptr(lods, size_t(index), sizeof(ManagedLOD)));
        LOD& level = levels[size_t(index)];
        level.screenRelativeHeight = std::clamp(element.screenRelativeTransitionHeight, 0.0f, 1.0f);
        if (index > 0 && level.screenRelativeHeight >= levels[size_t(index - 1)].screenRelativeHeight)
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a "
                        "higher detail LOD level.");
            return;
        }
        const size_t rendererCount = mono_array_length_safe_wrapper(element.renderers);
        level.renderers.resize(rendererCount);
        for (size_t r = 0; r < rendererCount; ++r)
        {
            const Object* renderer = static_cast<const Object*>(GetCachedPtrFromScriptingWrapper(
                *static_cast<MonoObject**>(scripting_array_element_ptr(element.renderers, r, sizeof(MonoObject*)))));
            level.renderers[r].renderer = PPtr<Renderer>(renderer != nullptr ? renderer->GetInstanceID() : 0);
        }
    }
    LODGroupSelf(self).SetLODs(levels);
}
} // namespace
