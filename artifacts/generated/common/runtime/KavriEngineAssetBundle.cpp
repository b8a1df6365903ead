// KavriEngine.AssetBundle and AssetBundleCreateRequest: bundles loaded from bytes in memory (at
// once or on the preload queue) and from uncompressed bundle files, their assets by path or file
// name (the managed type picks among the entries of a path), their names, and unloading. The
// loading calls never raise for bad input: they give null or a finished request. The earlier
// loading calls (Load, LoadAsync, LoadAll) are not served and give null.
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleUnloading.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "artifacts/generated/ManagedAsyncOperation.h"

namespace
{
// Lets scripts open asset bundles, look up and load their contents, and unload them. Immediate
// calls load natively and return script wrappers, with FilterOfType deciding which objects match
// the requested type. Asynchronous calls create a native operation and return a managed request
// around it; for assets, StartAssetRequest also stores the bundle, name and type in that request,
// since no type filter goes into the native load. This helper gives the table of managed classes
// needed for requests and arrays, or null without a scripting manager, so callers test it before
// use.
const CommonScriptingClasses* CommonClasses()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The bytes of a managed byte array (null for a null array).
const uint8_t* ArrayBytes(MonoArray* array, size_t& length)
{
    // The length is set in every case, and the pointer refers to the managed array's own memory;
    // no copy is made here.
    length = mono_array_length_safe_wrapper(array);
    // An empty array has no element 0 whose address could be taken, so it gives null just as a
    // null array does.
    return array != nullptr && length > 0 ? static_cast<const uint8_t*>(scripting_array_element_ptr(array, 0, 1))
                                          : nullptr;
}

// Entries are of the requested type when their wrapper's class is the type or derives from it.
AssetTypeFilter FilterOfType(MonoObject* systemType)
{
    // A null type leaves the class null, and the filter then rejects every object: it does not
    // mean any type.
    MonoClass* klass = systemType != nullptr ? scripting_class_from_systemtype(systemType) : nullptr;
    // The class is captured by value because the filter is used after this function has returned.
    return [klass](Object& object) {
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(&object);
        if (wrapper == nullptr || klass == nullptr)
            return false;
        MonoClass* wrapperClass = scripting_object_get_class(wrapper);
        // The test runs from the object's class up to the requested one. Asking for Texture
        // accepts a WebCamTexture, but asking for WebCamTexture rejects a plain Texture.
        return wrapperClass == klass || scripting_class_is_subclass_of(wrapperClass, klass);
    };
}

AssetBundleCreateRequest& CreateRequest(MonoObject* self)
{
    AsyncOperation** slot = ManagedAsyncOperationSlot(self);
    // Covers both a managed object without a slot and a slot whose operation is not set. The raise
    // has to leave the function, because the next line dereferences both pointers.
    if (slot == nullptr || *slot == nullptr)
        Scripting::RaiseNullException("GetRef");
    // The cast is unchecked, so only managed objects made around an AssetBundleCreateRequest may
    // be passed in.
    return static_cast<AssetBundleCreateRequest&>(**slot);
}

MonoObject* StartAssetRequest(MonoObject* self, ICallString name, MonoObject* systemType, bool withSubAssets)
{
    // Self is resolved before anything is started, so a bad bundle object cannot leave a load
    // behind.
    AssetBundle& bundle = ScriptingSelf<AssetBundle>(self);
    const CommonScriptingClasses* common = CommonClasses();
    PreloadObjectsOperation* operation = LoadAssetAsync(bundle, name.AsUTF8(), withSubAssets);
    MonoObject* request =
        CreateManagedAsyncOperation(common != nullptr ? common->assetBundleRequest : nullptr, operation);
    if (request != nullptr)
    {
        // The fields are found by name, so these strings must match the managed request class.
        // Holding the bundle here also keeps its managed object reachable while the request is.
        SetManagedObjectField(request, "m_AssetBundle", self);
        // The caller's original managed string is stored, not the UTF-8 text used for the native
        // lookup.
        SetManagedObjectField(request, "m_Path", reinterpret_cast<MonoObject*>(name.str));
        SetManagedObjectField(request, "m_Type", systemType);
    }
    return request;
}

MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CreateRequest(self).GetAssetBundle());
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(MonoObject* self)
{
    CreateRequest(self).DisableCompatibilityChecks();
}

MonoObject* AssetBundle_CUSTOM_CreateFromMemoryImmediate(MonoArray* binary)
{
    size_t length = 0;
    const uint8_t* bytes = ArrayBytes(binary, length);
    // Unlike CreateFromMemory, a null array is not turned away first; it reaches the loader as a
    // null pointer.
    return Scripting::ScriptingWrapperFor(LoadAssetBundleFromMemory(bytes, length, true));
}

MonoObject* AssetBundle_CUSTOM_CreateFromMemory(MonoArray* binary)
{
    // Only a null array gives no request at all. An empty one passes this test and still gets a
    // request, created from a null pointer and length zero.
    if (binary == nullptr)
        return nullptr;
    size_t length = 0;
    const uint8_t* bytes = ArrayBytes(binary, length);
    const CommonScriptingClasses* common = CommonClasses();
    return CreateManagedAsyncOperation(common != nullptr ? common->assetBundleCreateRequest : nullptr,
                                       AssetBundleCreateRequest::Create(bytes, length));
}

MonoObject* AssetBundle_CUSTOM_CreateFromFile(ICallString path)
{
    return Scripting::ScriptingWrapperFor(LoadAssetBundleFromFile(path.AsUTF8()));
}

MonoObject* AssetBundle_Get_Custom_PropMainAsset(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(LoadMainAsset(ScriptingSelf<AssetBundle>(self)));
}

bool AssetBundle_CUSTOM_Contains(MonoObject* self, ICallString name)
{
    // The name is lowered before the lookup, so "Assets/Tree.prefab" is searched as
    // "assets/tree.prefab". Nothing is loaded; equal ends of the range mean there is no entry.
    const AssetBundle::Range range = ScriptingSelf<AssetBundle>(self).FindContainerRange(StringToLower(name.AsUTF8()));
    return range.first != range.second;
}

MonoObject* AssetBundle_CUSTOM_LoadAsset_Internal(MonoObject* self, ICallString name, MonoObject* systemType)
{
    AssetBundle& bundle = ScriptingSelf<AssetBundle>(self);
    // The type filter is applied during the native load here, in contrast to the asynchronous
    // calls.
    return Scripting::ScriptingWrapperFor(LoadAsset(bundle, name.AsUTF8(), FilterOfType(systemType)));
}

MonoArray* AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(MonoObject* self, ICallString name,
                                                              MonoObject* systemType)
{
    AssetBundle& bundle = ScriptingSelf<AssetBundle>(self);
    std::vector<Object*> assets;
    LoadAssetWithSubAssets(bundle, name.AsUTF8(), FilterOfType(systemType), assets);
    const CommonScriptingClasses* common = CommonClasses();
    // The array's element type is the engine's base object class, not the requested type, so it
    // can hold whatever kinds of object the filter let through.
    return CreateScriptingArrayFromObjects(assets.data(), static_cast<int>(assets.size()),
                                           common != nullptr ? common->engineObject : nullptr);
}

MonoObject* AssetBundle_CUSTOM_LoadAssetAsync_Internal(MonoObject* self, ICallString name, MonoObject* systemType)
{
    return StartAssetRequest(self, name, systemType, false);
}

MonoObject* AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal(MonoObject* self, ICallString name,
                                                                    MonoObject* systemType)
{
    return StartAssetRequest(self, name, systemType, true);
}

void AssetBundle_CUSTOM_Unload(MonoObject* self, bool unloadAllLoadedObjects)
{
    // The bundle is resolved first and not touched again afterwards, since unloading may destroy
    // it.
    UnloadAssetBundle(ScriptingSelf<AssetBundle>(self), unloadAllLoadedObjects);
}

MonoArray* AssetBundle_CUSTOM_GetAllAssetNames(MonoObject* self)
{
    // The names are gathered in a native vector first, because a managed array needs its length
    // when it is created.
    std::vector<KavriStr> names;
    ScriptingSelf<AssetBundle>(self).GetAllAssetNames(names);
    return StringVectorToManagedArray(names);
}

MonoArray* AssetBundle_CUSTOM_GetAllScenePaths(MonoObject* self)
{
    std::vector<KavriStr> paths;
    ScriptingSelf<AssetBundle>(self).GetAllScenePaths(paths);
    return StringVectorToManagedArray(paths);
}

// None of these three looks at its arguments, so even a null bundle object raises nothing.
MonoObject* AssetBundle_CUSTOM_Load(MonoObject*, ICallString, MonoObject*) { return nullptr; }
MonoObject* AssetBundle_CUSTOM_LoadAsync(MonoObject*, ICallString, MonoObject*) { return nullptr; }
MonoArray* AssetBundle_CUSTOM_LoadAll(MonoObject*, MonoObject*) { return nullptr; }
} // namespace
