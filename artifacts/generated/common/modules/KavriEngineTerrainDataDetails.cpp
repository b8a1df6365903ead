// KavriEngine.TerrainData: the detail and splat layers' prototypes, which cross as managed
// KavriEngine.DetailPrototype and KavriEngine.SplatPrototype objects whose fields are read and
// written by name, the waving-grass values and the heightmap resolution a request gives. Object
// references in a prototype enter as instance IDs and leave as managed objects (null when they
// do not resolve). A null element of a prototype array being set raises
// NullReferenceException "Element %d is null" and changes nothing.
#include <climits>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Resolves the managed TerrainData to its native object for the bindings in this file.
TerrainData& DetailsSelf(MonoObject* self) { return ScriptingSelf<TerrainData>(self); }

// Address of a named field inside a managed object, or null when its class has no such field.
// Mono's offsets for fields of reference types already include the object header, so the offset is
// added to the object's own address. The slot points into managed memory; the helpers below use it
// at once and do not keep it.
void* PrototypeFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

// Copies the native bytes straight into the managed field with no conversion, so T must have the
// size and layout of that field. A field that is not found is skipped silently, which means a
// misspelled name shows up only as a value that never arrives. Object references must not go this
// way, because they need the write barrier used in StorePrototypeReference.
template<class T> void StorePrototypeValue(MonoObject* object, const char* name, const T& value)
{
    if (void* slot = PrototypeFieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(value));
}

// Reverse of StorePrototypeValue, with the same demand on size and layout. The prototype setters
// pass the member's current value as the fallback, so a field the managed class lacks leaves the
// native default in place.
template<class T> T LoadPrototypeValue(MonoObject* object, const char* name, const T& fallback)
{
    T value = fallback;
    if (const void* slot = PrototypeFieldSlot(object, name))
        std::memcpy(&value, slot, sizeof(value));
    return value;
}

// An object reference field: the managed wrapper of the instance ID (null when it does not
// resolve) on the way out, the instance ID of the managed object (0 for null) on the way in.
void StorePrototypeReference(MonoObject* object, const char* name, int instanceID)
{
    // The wrapper is fetched before the slot address is taken, so creating one cannot fall between
    // finding the field and storing into it. ID 0 skips the lookup and stores null.
    MonoObject* wrapper = instanceID != 0 ? ScriptingWrapperForInstanceID(instanceID, false) : nullptr;
    if (void* slot = PrototypeFieldSlot(object, name))
    {
        // The store goes through Mono's write barrier instead of a plain pointer assignment.
        // Without it a generational collector could miss the new reference and reclaim or move the
        // wrapper while the field still points at its old address.
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, wrapper);
    }
}

// Gives 0 in three cases: the field does not exist, it holds null, or its managed object resolves
// to no native T. The caller cannot tell them apart. Reading a reference needs no write barrier.
template<class T> int LoadPrototypeReference(MonoObject* object, const char* name)
{
    const void* slot = PrototypeFieldSlot(object, name);
    MonoObject* managed = slot != nullptr ? *static_cast<MonoObject* const*>(slot) : nullptr;
    const T* native = managed != nullptr ? ScriptingObjectArgument<T>(managed) : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}

// The pointer to member lets one helper serve both the detail and the splat prototype class. Null
// when the common classes are not available.
MonoClass* PrototypeClass(MonoClass* CommonScriptingClasses::*member)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    return classes != nullptr ? classes->*member : nullptr;
}

// A managed array of the prototypes, each element made by fill.
template<class Prototype, class Fill>
MonoArray* PrototypesToManaged(MonoClass* CommonScriptingClasses::*member, const std::vector<Prototype>& prototypes,
                               Fill&& fill)
{
    MonoClass* klass = PrototypeClass(member);
    // Without the class neither the array nor its elements can be created, so this raises before
    // any allocation.
    if (klass == nullptr)
        Scripting::RaiseNullException("%s", "the managed prototype class is missing");
    // An empty prototype list yields an array of length 0, not null.
    MonoArray* array = scripting_array_new(klass, prototypes.size());
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        // Each element is a separate new object, filled before it is put into the array. Changing
        // one of them in a script therefore does not touch the native prototype it was made from.
        MonoObject* managed = scripting_object_new(klass);
        fill(managed, prototypes[i]);
        scripting_array_set_ref(array, i, managed);
    }
    return array;
}

// The prototypes of a managed array (none for a null array), each a default prototype the
// element is read into; a null element raises before anything changes.
template<class Prototype, class Read> std::vector<Prototype> PrototypesFromManaged(MonoArray* array, Read&& read)
{
    std::vector<Prototype> prototypes;
    // Assigning null to a prototype property therefore ends up setting an empty list.
    if (array == nullptr)
        return prototypes;
    const size_t count = mono_array_length_safe_wrapper(array);
    // All entries are default-constructed first, and read then overwrites what the managed element
    // supplies. Members that read does not touch keep their defaults.
    prototypes.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* element = *scripting_array_ref_ptr(array, i);
        // Results gather in a local vector that the setters apply only after this function
        // returns. If element 2 of 3 is null, the first two have been read but the terrain still
        // has its old prototypes.
        if (element == nullptr)
            Scripting::RaiseNullException("Element %d is null", static_cast<int>(i));
        read(element, prototypes[i]);
    }
    return prototypes;
}

// Tells a script which heightmap resolution a requested size leads to, without changing the
// terrain. The size is turned into a number of patches, that into a number of levels, and the
// result is the finest patch steps doubled once per level, plus one sample for the closing edge.
int TerrainData_CUSTOM_GetAdjustedSize(MonoObject* self, int size)
{
    // Only resolves self; the answer depends on size alone.
    DetailsSelf(self);
    // The request is not clamped here: the largest ones would need more than 32 bits of samples,
    // and say so with the largest int instead of overflowing.
    int levels = 0;
    // Counts the halvings needed to cover the patches, which rounds their number up to a power of
    // two. If the division gives 8, the values run 7, 3, 1 for 3 levels; if it gives 9, they run
    // 8, 4, 2, 1 for 4 levels. Subtracting one first is what keeps an exact power of two from
    // gaining an extra level.
    for (int patchesMinusOne = size / TerrainPatches::kPatchVertexSide - 1; patchesMinusOne > 0; patchesMinusOne >>= 1)
        ++levels;
    // Small, zero and negative sizes never enter the loop and are raised to one level, so the
    // smallest answer is twice the finest patch steps plus one.
    levels = levels < 1 ? 1 : levels;
    // The cast comes before the shift so that the shift is done in 64 bits; widening the result
    // afterwards would be too late.
    const long long samples = (static_cast<long long>(TerrainPatches::kPatchStepsAtFinestLevel) << levels) + 1;
    return samples > INT_MAX ? INT_MAX : static_cast<int>(samples);
}

// Strength, amount, speed and tint belong to the terrain's detail database as a whole, not to a
// single detail prototype. The setters pass their values on as given.
float TerrainData_Get_Custom_PropWavingGrassStrength(MonoObject* self)
{
    return DetailsSelf(self).GetDetailDatabase().GetWavingGrassStrength();
}
void TerrainData_Set_Custom_PropWavingGrassStrength(MonoObject* self, float value)
{
    DetailsSelf(self).GetDetailDatabase().SetWavingGrassStrength(value);
}
float TerrainData_Get_Custom_PropWavingGrassAmount(MonoObject* self)
{
    return DetailsSelf(self).GetDetailDatabase().GetWavingGrassAmount();
}
void TerrainData_Set_Custom_PropWavingGrassAmount(MonoObject* self, float value)
{
    DetailsSelf(self).GetDetailDatabase().SetWavingGrassAmount(value);
}
float TerrainData_Get_Custom_PropWavingGrassSpeed(MonoObject* self)
{
    return DetailsSelf(self).GetDetailDatabase().GetWavingGrassSpeed();
}
void TerrainData_Set_Custom_PropWavingGrassSpeed(MonoObject* self, float value)
{
    DetailsSelf(self).GetDetailDatabase().SetWavingGrassSpeed(value);
}
// The colour crosses by reference in both directions, unlike the three float properties, which
// cross by value.
void TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint(MonoObject* self, ColorRGBAf& value)
{
    value = DetailsSelf(self).GetDetailDatabase().GetWavingGrassTint();
}
void TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint(MonoObject* self, const ColorRGBAf& value)
{
    DetailsSelf(self).GetDetailDatabase().SetWavingGrassTint(value);
}

// Every read builds a new array of new managed objects. A script that edits an element has to
// assign the array back to the property before the terrain sees the change.
MonoArray* TerrainData_Get_Custom_PropDetailPrototypes(MonoObject* self)
{
    const DetailDatabase& details = DetailsSelf(self).GetDetailDatabase();
    return PrototypesToManaged(&CommonScriptingClasses::detailPrototype, details.GetDetailPrototypes(),
                               [](MonoObject* managed, const DetailPrototype& prototype) {
                                   // The field names here must match those in the setter below and
                                   // in the managed class. A name that matches no field is skipped
                                   // without an error.
                                   StorePrototypeReference(managed, "m_Prototype", prototype.prototype.GetInstanceID());
                                   StorePrototypeReference(managed, "m_PrototypeTexture",
                                                           prototype.prototypeTexture.GetInstanceID());
                                   // The colours are copied as whole ColorRGBAf structures, so the
                                   // managed fields must hold their components in the same order
                                   // and size.
                                   StorePrototypeValue(managed, "m_HealthyColor", prototype.healthyColor);
                                   StorePrototypeValue(managed, "m_DryColor", prototype.dryColor);
                                   StorePrototypeValue(managed, "m_MinWidth", prototype.minWidth);
                                   StorePrototypeValue(managed, "m_MaxWidth", prototype.maxWidth);
                                   StorePrototypeValue(managed, "m_MinHeight", prototype.minHeight);
                                   StorePrototypeValue(managed, "m_MaxHeight", prototype.maxHeight);
                                   StorePrototypeValue(managed, "m_NoiseSpread", prototype.noiseSpread);
                                   StorePrototypeValue(managed, "m_BendFactor", prototype.bendFactor);
                                   // These two are copied at the size of the native member as
                                   // well, so changing the type on only one side would overwrite
                                   // neighbouring fields or leave part of the value unset.
                                   StorePrototypeValue(managed, "m_RenderMode", prototype.renderMode);
                                   StorePrototypeValue(managed, "m_UsePrototypeMesh", prototype.usePrototypeMesh);
                               });
}
void TerrainData_Set_Custom_PropDetailPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData& data = DetailsSelf(self);
    // lightmapFactor does not cross: every prototype set from a script has the default.
    const std::vector<DetailPrototype> prototypes =
        PrototypesFromManaged<DetailPrototype>(value, [](MonoObject* managed, DetailPrototype& prototype) {
            // A reference that does not resolve to a native game object gives instance ID 0, so
            // the prototype is stored with a null reference instead of raising.
            prototype.prototype =
                PPtr<Kavri::GameObject>(LoadPrototypeReference<Kavri::GameObject>(managed, "m_Prototype"));
            prototype.prototypeTexture =
                PPtr<Texture2D>(LoadPrototypeReference<Texture2D>(managed, "m_PrototypeTexture"));
            // Passing the member itself as the fallback also fixes the template type, so the
            // number of bytes read follows the native declaration.
            prototype.healthyColor = LoadPrototypeValue(managed, "m_HealthyColor", prototype.healthyColor);
            prototype.dryColor = LoadPrototypeValue(managed, "m_DryColor", prototype.dryColor);
            prototype.minWidth = LoadPrototypeValue(managed, "m_MinWidth", prototype.minWidth);
            prototype.maxWidth = LoadPrototypeValue(managed, "m_MaxWidth", prototype.maxWidth);
            prototype.minHeight = LoadPrototypeValue(managed, "m_MinHeight", prototype.minHeight);
            prototype.maxHeight = LoadPrototypeValue(managed, "m_MaxHeight", prototype.maxHeight);
            prototype.noiseSpread = LoadPrototypeValue(managed, "m_NoiseSpread", prototype.noiseSpread);
            prototype.bendFactor = LoadPrototypeValue(managed, "m_BendFactor", prototype.bendFactor);
            prototype.renderMode = LoadPrototypeValue(managed, "m_RenderMode", prototype.renderMode);
            prototype.usePrototypeMesh = LoadPrototypeValue(managed, "m_UsePrototypeMesh", prototype.usePrototypeMesh);
        });
    // Reached only once every element has been read, so the database gets the complete new list in
    // a single call.
    data.GetDetailDatabase().SetDetailPrototypes(prototypes);
}

void TerrainData_CUSTOM_RefreshPrototypes(MonoObject* self)
{
    TerrainData& data = DetailsSelf(self);
    // Refreshes the detail prototypes and, below, the tree prototypes; the splat prototypes are
    // not touched by this call.
    data.GetDetailDatabase().RefreshPrototypes();
    // The tree records are rebuilt from the prefabs as they are now; the users drop their tree
    // renderers (flush all), so nothing keeps drawing with the old material copies.
    data.GetTreeDatabase().RefreshPrototypes();
}
void TerrainData_CUSTOM_RemoveDetailPrototype(MonoObject* self, int index)
{
    DetailsSelf(self).GetDetailDatabase().RemoveDetailPrototype(index);
}

// Like the detail prototypes, these are new managed copies on each read and have to be assigned
// back to take effect.
MonoArray* TerrainData_Get_Custom_PropSplatPrototypes(MonoObject* self)
{
    const SplatDatabase& splats = DetailsSelf(self).GetSplatDatabase();
    return PrototypesToManaged(&CommonScriptingClasses::splatPrototype, splats.GetSplatPrototypes(),
                               [](MonoObject* managed, const SplatPrototype& prototype) {
                                   StorePrototypeReference(managed, "m_Texture", prototype.texture.GetInstanceID());
                                   StorePrototypeReference(managed, "m_NormalMap", prototype.normalMap.GetInstanceID());
                                   StorePrototypeValue(managed, "m_TileSize", prototype.tileSize);
                                   StorePrototypeValue(managed, "m_TileOffset", prototype.tileOffset);
                                   StorePrototypeValue(managed, "m_SpecularMetallic", prototype.specularMetallic);
                               });
}
// Follows the same path as the detail setter: all elements are read into a local list first, and a
// null element raises before the splat database is touched.
void TerrainData_Set_Custom_PropSplatPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData& data = DetailsSelf(self);
    const std::vector<SplatPrototype> prototypes =
        PrototypesFromManaged<SplatPrototype>(value, [](MonoObject* managed, SplatPrototype& prototype) {
            // Either texture may be null in the managed object; it then becomes a null reference
            // in the prototype.
            prototype.texture = PPtr<Texture2D>(LoadPrototypeReference<Texture2D>(managed, "m_Texture"));
            prototype.normalMap = PPtr<Texture2D>(LoadPrototypeReference<Texture2D>(managed, "m_NormalMap"));
            prototype.tileSize = LoadPrototypeValue(managed, "m_TileSize", prototype.tileSize);
            prototype.tileOffset = LoadPrototypeValue(managed, "m_TileOffset", prototype.tileOffset);
            prototype.specularMetallic = LoadPrototypeValue(managed, "m_SpecularMetallic", prototype.specularMetallic);
        });
    // The whole list is replaced, so a script that wants to add one layer must pass the existing
    // prototypes along with the new one.
    data.GetSplatDatabase().SetSplatPrototypes(prototypes);
}
} // namespace
