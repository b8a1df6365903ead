/*
 * Adds components to game objects for managed callers and answers with the managed wrapper of what
 * was added. Both add functions first resolve the request to a class, then give runtime script
 * assets to the scripts it requires, and only then run the native addition, which would pass over
 * a required script without an asset. The result goes through WrapperOrReport, which turns a null
 * component into a log entry and a null answer.
 */
#include "Runtime/Mono/ScriptingAddComponent.h"
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// The runtime script asset of a script class, made now when the class has none (a class that
// no loaded data names, or one only added from code).
void FindOrCreateRuntimeScript(ScriptingManager& manager, MonoClass* klass)
{
    // Looking first keeps this to one asset per class, so repeated additions of the same script
    // reuse it.
    if (manager.GetMonoScriptManager().FindRuntimeScript(klass) == nullptr)
        CreateMonoScriptForClass(klass);
}

// Planning an addition skips a required script class that has no runtime script asset, so every
// script the class requires, directly or through other scripts, gets one first. Each class is
// visited once, so requirements that form a cycle end.
void PrepareRequiredScripts(ScriptingManager& manager, MonoClass* klass)
{
    MonoClass* monoBehaviour = manager.GetCommonClasses().monoBehaviour;
    // The starting class counts as visited but gets no asset here; the callers have already found
    // or made its own.
    std::vector<MonoClass*> visited{klass};
    // The list grows while it is walked, so it is indexed rather than iterated: push_back may move
    // the storage. If A requires B and B requires A, the list goes from {A} to {A, B}, B's turn
    // finds A already present, and the loop ends.
    for (size_t next = 0; next < visited.size(); ++next)
    {
        MonoArray* required = GetRequiredComponents(visited[next]);
        for (uintptr_t i = 0; i < mono_array_length_safe_wrapper(required); ++i)
        {
            MonoClass* type = scripting_class_from_systemtype(*scripting_array_ref_ptr(required, i));
            // Required engine components need no script asset and are passed over, as are entries
            // without a class.
            if (type == nullptr || monoBehaviour == nullptr || !scripting_class_is_subclass_of(type, monoBehaviour) ||
                std::find(visited.begin(), visited.end(), type) != visited.end())
                continue;
            FindOrCreateRuntimeScript(manager, type);
            visited.push_back(type);
        }
    }
}

// Takes the game object's ID rather than a reference, because the object may be gone by the time
// the addition has returned.
MonoObject* WrapperOrReport(Kavri::Component* component, const KavriStr& error, int gameObjectID)
{
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    // Adding may have destroyed the game object (a script's Awake): name it only while it exists.
    const int context = Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0;
    DebugStringToFile(error, 0, __FILE__, __LINE__, kLog, context);
    return nullptr;
}
} // namespace

Kavri::GameObject& ScriptingCreateGameObject(const char* name)
{
    // Only null gets the default name; an empty string is passed on as it is.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

MonoObject* ScriptingAddComponentByName(Kavri::GameObject& gameObject, const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr && className != nullptr
                             ? manager->GetMonoScriptManager().FindRuntimeScript(KavriStr(className))
                             : nullptr;
    // An engine class name, a null name or an absent manager gives no script here, so preparation
    // is skipped and AddComponentByClassName decides the outcome.
    if (MonoClass* klass = script != nullptr ? script->GetClass() : nullptr)
        PrepareRequiredScripts(*manager, klass);
    // Read before the addition, while the reference is certain to be valid.
    const int gameObjectID = gameObject.GetInstanceID();
    KavriStr error;
    Kavri::Component* component = AddComponentByClassName(gameObject, className != nullptr ? className : "", &error);
    return WrapperOrReport(component, error, gameObjectID);
}

MonoObject* ScriptingAddComponentWithType(Kavri::GameObject& gameObject, MonoObject* systemType)
{
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (klass == nullptr || manager == nullptr)
    {
        WarningString("AddComponent asking for invalid type");
        return nullptr;
    }
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    int classID;
    ScriptingClassPtr scriptClass = nullptr;
    if (monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, monoBehaviour))
    {
        classID = ClassID(MonoBehaviour);
        // The class's own asset comes first, since PrepareRequiredScripts handles only the classes
        // it requires.
        FindOrCreateRuntimeScript(*manager, klass);
        PrepareRequiredScripts(*manager, klass);
        scriptClass = reinterpret_cast<ScriptingClassPtr>(klass);
    }
    else
    {
        // Outside the script classes, the managed class's name is the only link to an engine
        // class; -1 means no engine class has that name.
        classID = Object::StringToClassID(scripting_class_get_name(klass));
        if (classID == -1)
        {
            WarningString(Format("AddComponent asking for \"%s\" which is not a Kavri engine type.",
                                 scripting_class_get_name(klass)));
            return nullptr;
        }
    }
    const int gameObjectID = gameObject.GetInstanceID();
    KavriStr error;
    Kavri::Component* component = AddComponentsForType(gameObject, classID, scriptClass, &error);
    return WrapperOrReport(component, error, gameObjectID);
}
