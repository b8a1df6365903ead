// KavriEngine.Resources: assets by path from the resource manager's container (lower-case
// paths without extensions, one path may hold several objects), built-in resources, unloading.
// Objects named by the container are loaded from their files on demand, after the assets they
// depend on.
#include <vector>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "artifacts/generated/ManagedAsyncOperation.h"

namespace
{
// Resources.FindObjectsOfTypeAll: every loaded object, hidden ones included.
const int kFindAllObjectsIncludingHidden = 2;

const CommonScriptingClasses* CommonClasses()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

bool IsWrapperOfClass(MonoObject* wrapper, MonoClass* klass)
{
    if (wrapper == nullptr || klass == nullptr)
        return false;
    MonoClass* wrapperClass = scripting_object_get_class(wrapper);
    return wrapperClass == klass || scripting_class_is_subclass_of(wrapperClass, klass);
}

// The object of a container entry after its dependencies are loaded; null when the entry names
// nothing that exists or can be loaded.
Object* LoadEntry(const ResourceManager& resources, int instanceID)
{
    if (instanceID == 0 || !IsObjectAvailable(instanceID))
        return nullptr;
    resources.PreloadDependencies(instanceID);
    return PPtrToObject(instanceID);
}

// The object itself when its wrapper is of the class, else the first component of the class
// when it is a game object, else null.
Object* MatchOfClass(Object* object, MonoClass* klass)
{
    if (IsWrapperOfClass(Scripting::ScriptingWrapperFor(object), klass))
        return object;
    Kavri::GameObject* gameObject =
        object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<Kavri::GameObject*>(object) : nullptr;
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Object* component = gameObject->GetComponentPtrAtIndex(i);
        if (IsWrapperOfClass(Scripting::ScriptingWrapperFor(component), klass))
            return component;
    }
    return nullptr;
}

// True when the entry's path lies in the folder: the folder (ASCII case aside) starts the path,
// and either they are equal, the folder is empty or ends with "/", or "/" follows it in the path.
bool PathStartsWithFolder(const KavriStr& path, const KavriStr& folder)
{
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        if (ToLowerASCII(path[i]) != ToLowerASCII(folder[i]))
            return false;
    }
    return path.size() == folder.size() || folder.empty() || folder.back() == '/' || path[folder.size()] == '/';
}

MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindAllObjectsIncludingHidden);
}

MonoObject* Resources_CUSTOM_Load(ICallString path, MonoObject* systemType)
{
    Scripting::RaiseIfNull(systemType);
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    const ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::range entries = resources->GetPathRange(StringToLower(path.AsUTF8()));
    for (ResourceManager::iterator entry = entries.first; entry != entries.second; ++entry)
    {
        Object* object = LoadEntry(*resources, entry->second.GetInstanceID());
        if (Object* match = object != nullptr ? MatchOfClass(object, klass) : nullptr)
            return Scripting::ScriptingWrapperFor(match);
    }
    return nullptr;
}

MonoArray* Resources_CUSTOM_LoadAll(ICallString path, MonoObject* systemType)
{
    Scripting::RaiseIfNull(systemType);
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    const CommonScriptingClasses* common = CommonClasses();
    const ResourceManager* resources = GetResourceManagerPtr();
    const KavriStr folder = StringToLower(path.AsUTF8());
    std::vector<int> found;
    if (resources != nullptr)
    {
        const ResourceManager::range entries = resources->GetAll();
        for (ResourceManager::iterator entry = entries.first; entry != entries.second; ++entry)
        {
            if (!PathStartsWithFolder(entry->first, folder))
                continue;
            Object* object = LoadEntry(*resources, entry->second.GetInstanceID());
            if (Object* match = object != nullptr ? MatchOfClass(object, klass) : nullptr)
                found.push_back(match->GetInstanceID());
        }
    }
    // Collected by instance ID and resolved again for the array, loading what is not in memory.
    std::vector<Object*> objects;
    objects.reserve(found.size());
    for (int instanceID : found)
        objects.push_back(PPtrToObject(instanceID));
    return CreateScriptingArrayFromObjects(objects.data(), static_cast<int>(objects.size()),
                                           common != nullptr ? common->engineObject : nullptr);
}

MonoObject* Resources_CUSTOM_LoadAsync(ICallString path, MonoObject* systemType)
{
    const CommonScriptingClasses* common = CommonClasses();
    ResourcesLoadAsyncOperation* operation = ResourcesLoadAsyncOperation::LoadResourceAsync(path.AsUTF8().c_str());
    MonoObject* request = CreateManagedAsyncOperation(common != nullptr ? common->resourceRequest : nullptr, operation);
    if (request != nullptr)
    {
        SetManagedObjectField(request, "m_Path", reinterpret_cast<MonoObject*>(path.str));
        SetManagedObjectField(request, "m_Type", systemType);
    }
    return request;
}

MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoObject* systemType, ICallString path)
{
    Scripting::RaiseIfNull(systemType);
    // Tested before anything that needs freeing is made: the raise does not return.
    const bool emptyPath = path.AsUTF8().empty();
    if (emptyPath)
        Scripting::RaiseArgumentException("Invalid path");
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    Object* resource = GetBuiltinResourceManager().GetResource(ScriptingClassToClassID(klass), path.AsUTF8().c_str());
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(resource);
    return IsWrapperOfClass(wrapper, klass) ? wrapper : nullptr;
}

void Resources_CUSTOM_UnloadAsset(MonoObject* asset)
{
    if (Object* object = ScriptingObjectArgument<Object>(asset))
        UnloadAssetFromScripting(object);
}

MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    const CommonScriptingClasses* common = CommonClasses();
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(true);
    GetPreloadManager().AddToQueue(operation);
    return CreateManagedAsyncOperation(common != nullptr ? common->asyncOperation : nullptr, operation);
}
} // namespace
