// KavriEngine trees: a terrain asset's tree instances and prototypes, the Terrain component's
// tree edits and the Tree component. TreeInstance crosses as a 40-byte value laid out as the
// engine record (arrays are copied as one block); TreePrototype as an object with a prefab and a
// bend factor. Replacing one instance may change neither its prototype nor its position.
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
// Besides the block copies, single instances are read and written directly through managed
// pointers. At this size, 100 trees are copied as 4000 bytes. The check covers the size only, so
// the field order must be kept in step by hand.
static_assert(sizeof(TreeInstance) == 40, "TreeInstance crosses as a 40-byte managed value");

// Returns the asset's own database, not a copy, so edits through it change the terrain asset.
TreeDatabase& TreesOf(MonoObject* self) { return ScriptingSelf<TerrainData>(self).GetTreeDatabase(); }

MonoClass* TreesManagedClass(const char* name)
{
    return MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", name);
}

// Gives the address of the named field inside the object, or null when its class has no such
// field. Callers then skip that field.
void* TreesFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

void CheckTreeIndex(const TreeDatabase& trees, int32_t index)
{
    // With 3 instances, 0 to 2 pass and -1 or 3 raises. The callers index the vector straight
    // after this, so it must come first.
    if (index < 0 || index >= trees.GetTreeInstanceCount())
        Scripting::RaiseOutOfRangeException("index");
}

// --- TerrainData: instances ---
MonoArray* TerrainData_Get_Custom_PropTreeInstances(MonoObject* self)
{
    const std::vector<TreeInstance>& instances = TreesOf(self).GetInstances();
    MonoArray* array = scripting_array_new(TreesManagedClass("TreeInstance"), instances.size());
    // An empty list is skipped because there is no first element to take the address of.
    if (array != nullptr && !instances.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(TreeInstance)), instances.data(),
                    instances.size() * sizeof(TreeInstance));
    return array;
}
void TerrainData_Set_Custom_PropTreeInstances(MonoObject* self, MonoArray* value)
{
    TreeDatabase& trees = TreesOf(self);
    if (value == nullptr)
        Scripting::RaiseNullException("(null)");
    const size_t count = mono_array_length_safe_wrapper(value);
    // The database's own vector is resized and overwritten in place, so no copy of the old
    // instances is left to go back to.
    std::vector<TreeInstance>& instances = trees.GetInstances();
    instances.resize(count);
    if (count > 0)
        std::memcpy(instances.data(), scripting_array_element_ptr(value, 0, sizeof(TreeInstance)),
                    count * sizeof(TreeInstance));
    // The vector was changed behind the database's back, so this call must follow the copy for the
    // database to take account of the new instances.
    trees.UpdateTreeInstances();
}
void TerrainData_CUSTOM_GetTreeInstance(MonoObject* self, int32_t index, TreeInstance* result)
{
    const TreeDatabase& trees = TreesOf(self);
    CheckTreeIndex(trees, index);
    *result = trees.GetInstances()[size_t(index)];
}
void TerrainData_CUSTOM_INTERNAL_CALL_SetTreeInstance(MonoObject* self, int32_t index, const TreeInstance* instance)
{
    TreeDatabase& trees = TreesOf(self);
    CheckTreeIndex(trees, index);
    // All checks compare with the stored record before anything is written, so a refused call
    // leaves the tree unchanged.
    const TreeInstance& stored = trees.GetInstances()[size_t(index)];
    if (instance->index != stored.index)
        Scripting::RaiseArgumentException("Cannot change the tree prototype.");
    // The comparison is exact, without tolerance. Scripts should read the instance, change its
    // other fields and write it back; a position worked out anew may differ in the last bit and be
    // refused.
    if (instance->position.x != stored.position.x || instance->position.y != stored.position.y ||
        instance->position.z != stored.position.z)
        Scripting::RaiseArgumentException("Cannot change the tree position.");
    trees.SetTreeInstance(index, *instance);
}
bool TerrainData_CUSTOM_AddTree(MonoObject* self, const TreeInstance* instance)
{
    return TreesOf(self).AddTree(*instance);
}
int32_t TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(MonoObject* self, float x, float z, float radius,
                                                     int32_t prototype)
{
    return TreesOf(self).RemoveTrees(x, z, radius, prototype);
}
void TerrainData_CUSTOM_RecalculateTreePositions(MonoObject* self) { TreesOf(self).RecalculateTreePositions(); }

// --- TerrainData: prototypes ---
MonoArray* TerrainData_Get_Custom_PropTreePrototypes(MonoObject* self)
{
    const std::vector<TreePrototype>& prototypes = TreesOf(self).GetTreePrototypes();
    MonoClass* klass = TreesManagedClass("TreePrototype");
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, prototypes.size());
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        // Each read builds new managed objects, so editing one does not touch the asset until the
        // array is assigned back.
        MonoObject* prototype = scripting_object_new(klass);
        Kavri::GameObject* prefab = prototypes[i].prefab;
        if (void* slot = TreesFieldSlot(prototype, "m_Prefab"))
        {
            // The prefab is a managed reference, so it is stored through the collector's write
            // barrier. The bend factor below is a plain float and can simply be copied.
            typedef void (*StoreFunction)(void* slot, MonoObject* value);
            reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(
                slot, Scripting::ScriptingWrapperFor(prefab));
        }
        if (void* slot = TreesFieldSlot(prototype, "m_BendFactor"))
            std::memcpy(slot, &prototypes[i].bendFactor, sizeof(float));
        scripting_array_set_ref(array, i, prototype);
    }
    return array;
}
void TerrainData_Set_Custom_PropTreePrototypes(MonoObject* self, MonoArray* value)
{
    TreeDatabase& trees = TreesOf(self);
    std::vector<TreePrototype> list;
    // A null array counts as an empty one and leaves the asset without prototypes, unlike the
    // instances setter, which raises on null.
    const size_t count = value != nullptr ? mono_array_length_safe_wrapper(value) : 0;
    list.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* element = *scripting_array_ref_ptr(value, i);
        // The list is still a local here, so a null element stops the call with the database's
        // prototypes unchanged.
        if (element == nullptr)
            Scripting::RaiseNullException("Element %d is null", int(i));
        if (void* slot = TreesFieldSlot(element, "m_Prefab"))
        {
            // The field holds a managed reference. It is resolved to the native object, and only
            // that object's instance ID is kept, or 0 when there is no prefab.
            MonoObject* prefab = nullptr;
            std::memcpy(&prefab, slot, sizeof(prefab));
            const Kavri::GameObject* object = ScriptingObjectArgument<Kavri::GameObject>(prefab);
            list[i].prefab.SetInstanceID(object != nullptr ? object->GetInstanceID() : 0);
        }
        if (void* slot = TreesFieldSlot(element, "m_BendFactor"))
            std::memcpy(&list[i].bendFactor, slot, sizeof(float));
    }
    trees.SetTreePrototypes(list);
}
void TerrainData_CUSTOM_RemoveTreePrototype(MonoObject* self, int32_t index)
{
    TreesOf(self).RemoveTreePrototype(index);
}

// --- Terrain ---
void Terrain_CUSTOM_INTERNAL_CALL_AddTreeInstance(MonoObject* self, const TreeInstance* instance)
{
    // A terrain without terrain data ignores the call. The result of AddTree is dropped, so
    // scripts that need it use the terrain data's own AddTree.
    if (TerrainData* data = ScriptingSelf<Terrain>(self).GetTerrainData())
        data->GetTreeDatabase().AddTree(*instance);
}
void Terrain_CUSTOM_INTERNAL_CALL_RemoveTrees(MonoObject* self, float x, float z, float radius, int32_t prototype)
{
    if (TerrainData* data = ScriptingSelf<Terrain>(self).GetTerrainData())
        data->GetTreeDatabase().RemoveTrees(x, z, radius, prototype);
}

// --- Tree ---
MonoObject* Tree_Get_Custom_PropData(MonoObject* self)
{
    ScriptingSelf<Tree>(self);
    return nullptr;
}
void Tree_Set_Custom_PropData(MonoObject* self, MonoObject* value)
{
    ScriptingSelf<Tree>(self);
    (void)GetInstanceIDFromScriptingWrapper(value);
}
bool Tree_Get_Custom_PropHasSpeedTreeWind(MonoObject* self)
{
    const PPtr<SpeedTreeWindAsset> asset = ScriptingSelf<Tree>(self).GetSpeedTreeWindAsset();
    // A stored reference is not enough: it must also resolve to an object. A reference whose asset
    // cannot be found therefore gives false.
    return !asset.IsNull() && static_cast<Object*>(asset) != nullptr;
}
} // namespace
