// KavriEngine.TerrainCollider: the asset, out as its managed object and in by instance ID (0 for
// none); a new asset builds the collider's shape again.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"

namespace
{
MonoObject* TerrainCollider_Get_Custom_PropTerrainData(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<TerrainCollider>(self).GetTerrainData());
}
void TerrainCollider_Set_Custom_PropTerrainData(MonoObject* self, MonoObject* value)
{
    ScriptingSelf<TerrainCollider>(self).SetTerrainData(PPtr<TerrainData>(GetInstanceIDFromScriptingWrapper(value)));
}
} // namespace
