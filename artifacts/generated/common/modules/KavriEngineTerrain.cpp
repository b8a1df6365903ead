// KavriEngine.Terrain: the component's asset and settings through its setters (which reach its
// splat materials), lightmap indices, height sampling, neighbours, delayed height edits, and the
// terrain manager's list of active terrains (empty without the terrain module).
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Resolves self anew for each call. The settings below add no range checks of their own, so any
// limit on a value has to be applied by the component's setter.
Terrain& TerrainSelf(MonoObject* self) { return ScriptingSelf<Terrain>(self); }

// Turns one colour channel into a byte for the legacy specular setter. Values below 0 give 0 and
// values above 1 give 255.
uint8_t TerrainColorByte(float value)
{
    // Written so that not-a-number becomes 0.
    const float clamped = value >= 0 ? (value <= 1 ? value : 1.0f) : 0.0f;
    // The cast drops the fraction, so adding a half first rounds to the nearest step: 0.5 gives
    // 127.5 + 0.5 = 128, and 1 gives 255.5, stored as 255. The clamp has to come first, because
    // converting a float that is out of the byte's range is undefined.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

MonoObject* Terrain_Get_Custom_PropTerrainData(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(TerrainSelf(self).GetTerrainData());
}
void Terrain_Set_Custom_PropTerrainData(MonoObject* self, MonoObject* value)
{
    // The asset is passed on as an instance id inside a PPtr and is not dereferenced here, so this
    // line does not check that the object exists or has the right type.
    TerrainSelf(self).SetTerrainData(PPtr<TerrainData>(GetInstanceIDFromScriptingWrapper(value)));
}
int Terrain_Get_Custom_PropEditorRenderFlags(MonoObject* self) { return TerrainSelf(self).GetEditorRenderFlags(); }
void Terrain_Set_Custom_PropEditorRenderFlags(MonoObject* self, int value)
{
    TerrainSelf(self).SetEditorRenderFlags(value);
}
float Terrain_Get_Custom_PropTreeDistance(MonoObject* self) { return TerrainSelf(self).GetTreeDistance(); }
void Terrain_Set_Custom_PropTreeDistance(MonoObject* self, float value) { TerrainSelf(self).SetTreeDistance(value); }
float Terrain_Get_Custom_PropTreeBillboardDistance(MonoObject* self)
{
    return TerrainSelf(self).GetTreeBillboardDistance();
}
void Terrain_Set_Custom_PropTreeBillboardDistance(MonoObject* self, float value)
{
    TerrainSelf(self).SetTreeBillboardDistance(value);
}
float Terrain_Get_Custom_PropTreeCrossFadeLength(MonoObject* self)
{
    return TerrainSelf(self).GetTreeCrossFadeLength();
}
void Terrain_Set_Custom_PropTreeCrossFadeLength(MonoObject* self, float value)
{
    TerrainSelf(self).SetTreeCrossFadeLength(value);
}
int Terrain_Get_Custom_PropTreeMaximumFullLODCount(MonoObject* self)
{
    return TerrainSelf(self).GetTreeMaximumFullLODCount();
}
void Terrain_Set_Custom_PropTreeMaximumFullLODCount(MonoObject* self, int value)
{
    TerrainSelf(self).SetTreeMaximumFullLODCount(value);
}
float Terrain_Get_Custom_PropDetailObjectDistance(MonoObject* self)
{
    return TerrainSelf(self).GetDetailObjectDistance();
}
void Terrain_Set_Custom_PropDetailObjectDistance(MonoObject* self, float value)
{
    TerrainSelf(self).SetDetailObjectDistance(value);
}
float Terrain_Get_Custom_PropDetailObjectDensity(MonoObject* self)
{
    return TerrainSelf(self).GetDetailObjectDensity();
}
void Terrain_Set_Custom_PropDetailObjectDensity(MonoObject* self, float value)
{
    TerrainSelf(self).SetDetailObjectDensity(value);
}
bool Terrain_Get_Custom_PropCollectDetailPatches(MonoObject* self)
{
    return TerrainSelf(self).GetCollectDetailPatches();
}
void Terrain_Set_Custom_PropCollectDetailPatches(MonoObject* self, bool value)
{
    TerrainSelf(self).SetCollectDetailPatches(value);
}
bool Terrain_Get_Custom_PropDrawTreesAndFoliage(MonoObject* self) { return TerrainSelf(self).GetDrawTreesAndFoliage(); }
void Terrain_Set_Custom_PropDrawTreesAndFoliage(MonoObject* self, bool value)
{
    TerrainSelf(self).SetDrawTreesAndFoliage(value);
}
// This setting has a second reader in this code: the reflection probe query below passes it to the
// probe manager, so changing it can change which probes that query returns.
int Terrain_Get_Custom_PropReflectionProbeUsage(MonoObject* self)
{
    return TerrainSelf(self).GetReflectionProbeUsage();
}
void Terrain_Set_Custom_PropReflectionProbeUsage(MonoObject* self, int value)
{
    TerrainSelf(self).SetReflectionProbeUsage(value);
}
float Terrain_Get_Custom_PropHeightmapPixelError(MonoObject* self)
{
    return TerrainSelf(self).GetHeightmapPixelError();
}
void Terrain_Set_Custom_PropHeightmapPixelError(MonoObject* self, float value)
{
    TerrainSelf(self).SetHeightmapPixelError(value);
}
int Terrain_Get_Custom_PropHeightmapMaximumLOD(MonoObject* self) { return TerrainSelf(self).GetHeightmapMaximumLOD(); }
void Terrain_Set_Custom_PropHeightmapMaximumLOD(MonoObject* self, int value)
{
    TerrainSelf(self).SetHeightmapMaximumLOD(value);
}
float Terrain_Get_Custom_PropBasemapDistance(MonoObject* self) { return TerrainSelf(self).GetBasemapDistance(); }
void Terrain_Set_Custom_PropBasemapDistance(MonoObject* self, float value)
{
    TerrainSelf(self).SetBasemapDistance(value);
}
bool Terrain_Get_Custom_PropCastShadows(MonoObject* self) { return TerrainSelf(self).GetCastShadows(); }
void Terrain_Set_Custom_PropCastShadows(MonoObject* self, bool value) { TerrainSelf(self).SetCastShadows(value); }
bool Terrain_Get_Custom_PropDrawHeightmap(MonoObject* self) { return TerrainSelf(self).GetDrawHeightmap(); }
void Terrain_Set_Custom_PropDrawHeightmap(MonoObject* self, bool value) { TerrainSelf(self).SetDrawHeightmap(value); }
// The type crosses as a bare integer in both directions. The material template is a separate
// property with its own setter, and this binding does not touch it.
int Terrain_Get_Custom_PropMaterialType(MonoObject* self) { return TerrainSelf(self).GetMaterialType(); }
void Terrain_Set_Custom_PropMaterialType(MonoObject* self, int value) { TerrainSelf(self).SetMaterialType(value); }
MonoObject* Terrain_Get_Custom_PropMaterialTemplate(MonoObject* self)
{
    // The cast turns what the component returns into a plain material pointer before the wrapper
    // is looked up.
    return Scripting::ScriptingWrapperFor(static_cast<Kavri::Material*>(TerrainSelf(self).GetMaterialTemplate()));
}
void Terrain_Set_Custom_PropMaterialTemplate(MonoObject* self, MonoObject* value)
{
    TerrainSelf(self).SetMaterialTemplate(PPtr<Kavri::Material>(GetInstanceIDFromScriptingWrapper(value)));
}
void Terrain_CUSTOM_INTERNAL_get_legacySpecular(MonoObject* self, ColorRGBAf& value)
{
    // The colour is stored as four bytes, so a script may read back slightly different numbers:
    // 0.5 is stored as 128 and returns as 128 / 255, about 0.502. Dividing by 255.0f keeps this in
    // floating point; whole-number division would give 0 for each byte below 255.
    const ColorRGBA32 specular = TerrainSelf(self).GetLegacySpecular();
    value = ColorRGBAf(specular.r / 255.0f, specular.g / 255.0f, specular.b / 255.0f, specular.a / 255.0f);
}
void Terrain_CUSTOM_INTERNAL_set_legacySpecular(MonoObject* self, const ColorRGBAf& value)
{
    // Alpha is clamped and rounded like the other channels. A bright value such as 2.0 is stored
    // as 255 and reads back as 1.0.
    TerrainSelf(self).SetLegacySpecular(ColorRGBA32(TerrainColorByte(value.r), TerrainColorByte(value.g),
                                                    TerrainColorByte(value.b), TerrainColorByte(value.a)));
}
float Terrain_Get_Custom_PropLegacyShininess(MonoObject* self) { return TerrainSelf(self).GetLegacyShininess(); }
void Terrain_Set_Custom_PropLegacyShininess(MonoObject* self, float value)
{
    TerrainSelf(self).SetLegacyShininess(value);
}
bool Terrain_Get_Custom_PropUseDefaultSmoothness(MonoObject* self)
{
    return TerrainSelf(self).GetUseDefaultSmoothness();
}
void Terrain_Set_Custom_PropUseDefaultSmoothness(MonoObject* self, bool value)
{
    TerrainSelf(self).SetUseDefaultSmoothness(value);
}
float Terrain_Get_Custom_PropDefaultSmoothness(MonoObject* self) { return TerrainSelf(self).GetDefaultSmoothness(); }
void Terrain_Set_Custom_PropDefaultSmoothness(MonoObject* self, float value)
{
    TerrainSelf(self).SetDefaultSmoothness(value);
}
int Terrain_Get_Custom_PropLightmapIndex(MonoObject* self) { return TerrainSelf(self).GetLightmapIndex(); }
// The component's setter takes a second argument, which this property fixes at 0.
// ShiftLightmapIndex, next, passes an offset and not a new index.
void Terrain_Set_Custom_PropLightmapIndex(MonoObject* self, int value) { TerrainSelf(self).SetLightmapIndex(value, 0); }
void Terrain_CUSTOM_ShiftLightmapIndex(MonoObject* self, int offset) { TerrainSelf(self).ShiftLightmapIndex(offset); }
float Terrain_CUSTOM_INTERNAL_CALL_SampleHeight(MonoObject* self, const Vector3f& worldPosition)
{
    return TerrainSelf(self).SampleHeight(worldPosition);
}
// Takes no region or heights: it only tells the component to apply height edits that were delayed
// earlier.
void Terrain_CUSTOM_ApplyDelayedHeightmapModification(MonoObject* self)
{
    TerrainSelf(self).ApplyDelayedHeightmapModification();
}
void Terrain_CUSTOM_SetNeighbors(MonoObject* self, MonoObject* left, MonoObject* top, MonoObject* right,
                                 MonoObject* bottom)
{
    // The order left, top, right, bottom must match the component's parameters. All four have the
    // same type, so the compiler would not notice a swap. A null neighbour is passed on as null
    // and raises nothing.
    TerrainSelf(self).SetNeighbors(ScriptingObjectArgument<Terrain>(left), ScriptingObjectArgument<Terrain>(top),
                                   ScriptingObjectArgument<Terrain>(right), ScriptingObjectArgument<Terrain>(bottom));
}
Vector3f Terrain_CUSTOM_GetPosition(MonoObject* self)
{
    // Fetched as a pointer because the lookup can come back empty; in that case the position
    // reported is the origin and no exception is raised.
    const Transform* transform = TerrainSelf(self).GetGameObject().QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}
// What scripts call Flush is the component's CleanupRenderers; no other work is done here.
void Terrain_CUSTOM_Flush(MonoObject* self) { TerrainSelf(self).CleanupRenderers(); }

MonoObject* Terrain_Get_Custom_PropActiveTerrain()
{
    const ITerrainManager* manager = GetITerrainManager();
    // Without a manager the wrapper lookup is given null, the same input as when the manager
    // itself has no active terrain to offer.
    return Scripting::ScriptingWrapperFor(manager != nullptr ? manager->GetActiveTerrain() : nullptr);
}
// One element of the managed List<ReflectionProbeBlendInfo>, laid out as the managed value.
struct TerrainProbeBlendInfo
{
    // A managed reference inside an array the collector owns, so it must be written through
    // StoreTerrainManagedReference and not by plain assignment.
    MonoObject* probe;
    // Holds no reference, so plain assignment is enough. With 8-byte pointers the struct is 8 + 4
    // bytes plus 4 of padding, 16 in all, and the managed element must have the same size.
    float weight;
};

// Stores a reference through the collector's write barrier (the list and its array may be in the
// old generation).
void StoreTerrainManagedReference(void* slot, MonoObject* value)
{
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    // With a plain store, a generational collector might not learn that an old object now points
    // to a young one, and could free or move the young one while the slot still refers to it. The
    // cast gives the entry point its two-argument form.
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// Refills the managed list with the reflection probes that reach the terrain's world bounds, for
// its probe usage: the list's array grows when it is too short, its count and version follow.
void Terrain_CUSTOM_GetClosestReflectionProbesInternal(MonoObject* self, MonoObject* result)
{
    // Resolved before the list is checked, so a destroyed terrain is reported first when both
    // arguments are unusable.
    const Terrain& terrain = TerrainSelf(self);
    if (result == nullptr)
        Scripting::RaiseNullException("result list is null");
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    MonoClass* elementClass = classes != nullptr ? classes->reflectionProbeBlendInfo : nullptr;
    MonoClass* listClass = scripting_object_get_class(result);
    // The list is edited directly through the private fields of the managed List, found by name.
    // The items and size fields are required; the version field may be absent and is then skipped.
    MonoClassField* itemsField = scripting_class_get_field_from_name(listClass, "_items");
    MonoClassField* sizeField = scripting_class_get_field_from_name(listClass, "_size");
    MonoClassField* versionField = scripting_class_get_field_from_name(listClass, "_version");
    // Guards the raw memory access below. If the managed element had another size than the native
    // struct, stepping through the array would write across element borders.
    if (elementClass == nullptr || itemsField == nullptr || sizeField == nullptr ||
        scripting_class_array_element_size(elementClass) != int32_t(sizeof(TerrainProbeBlendInfo)))
        Scripting::RaiseArgumentException("The result is not a list of ReflectionProbeBlendInfo.");

    // Stays empty when there is no probe manager. The rest still runs, so the list ends up with a
    // count of 0 and does not keep its former entries.
    std::vector<ReflectionProbeBlendInfo> probes;
    if (const ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->GetClosestReflectionProbes(terrain.GetWorldBounds(), nullptr, terrain.GetReflectionProbeUsage(),
                                            probes);

    char* list = reinterpret_cast<char*>(result);
    // Points at the field inside the list and not at the array, so later reads through it see the
    // new array once one has been stored.
    MonoArray** items = reinterpret_cast<MonoArray**>(list + scripting_field_get_offset(itemsField));
    // A new array has exactly as many slots as there are probes: capacity 4 with 6 probes gives 6,
    // while 4 with 2 keeps the old array. Old elements are not copied over, because the loop below
    // rewrites each slot.
    if (mono_array_length_safe_wrapper(*items) < probes.size())
        StoreTerrainManagedReference(items,
                                     reinterpret_cast<MonoObject*>(scripting_array_new(elementClass, probes.size())));
    // Read again, since the array may just have been replaced.
    const uintptr_t capacity = mono_array_length_safe_wrapper(*items);
    // Runs over the whole capacity and not just the probes found. With 4 slots and 2 probes, slots
    // 0 and 1 are filled while 2 and 3 get null and 0, so unused slots do not keep old probe
    // objects alive.
    for (uintptr_t i = 0; i < capacity; ++i)
    {
        TerrainProbeBlendInfo& element =
            *static_cast<TerrainProbeBlendInfo*>(scripting_array_element_ptr(*items, i, sizeof(TerrainProbeBlendInfo)));
        const bool written = i < probes.size();
        StoreTerrainManagedReference(&element.probe,
                                     written ? Scripting::ScriptingWrapperFor(probes[i].probe) : nullptr);
        element.weight = written ? probes[i].weight : 0.0f;
    }
    *reinterpret_cast<int32_t*>(list + scripting_field_get_offset(sizeField)) = int32_t(probes.size());
    // A managed enumerator compares this number with the one it started from, so a script that is
    // looping over the list gets an exception instead of reading changed contents unnoticed.
    if (versionField != nullptr)
        ++*reinterpret_cast<int32_t*>(list + scripting_field_get_offset(versionField));
}

// A game object "Terrain" on the asset (null for none), with its collider when the
// terrain-physics module is present; null without the terrain module.
MonoObject* Terrain_CUSTOM_CreateTerrainGameObject(MonoObject* assignTerrain)
{
    ITerrainManager* manager = GetITerrainManager();
    if (manager == nullptr)
        return nullptr;
    // The argument is converted without a null check, so a null asset still reaches the manager,
    // which decides what to build from it.
    return Scripting::ScriptingWrapperFor(
        manager->CreateTerrainGameObject(ScriptingObjectArgument<TerrainData>(assignTerrain)));
}
MonoArray* Terrain_Get_Custom_PropActiveTerrains()
{
    const ITerrainManager* manager = GetITerrainManager();
    std::vector<Object*> terrains;
    // The list is fetched twice, once for each end, so GetActiveTerrains has to return a reference
    // to one container; iterators from two separate copies would not form a range. Each entry
    // becomes an Object pointer on the way, the type the array copy works from.
    if (manager != nullptr)
        terrains.assign(manager->GetActiveTerrains().begin(), manager->GetActiveTerrains().end());
    // Created even when no terrain was collected, so scripts get an array of length 0 and not
    // null. The element class is Terrain although the native list holds base pointers.
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(Terrain)), terrains.size());
    // If the array could not be created, the copy is skipped and null is returned.
    if (array != nullptr)
        CopyObjectArrayToManaged(array, terrains.data(), static_cast<int>(terrains.size()), 0);
    return array;
}
} // namespace
