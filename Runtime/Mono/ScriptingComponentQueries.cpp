/*
 * Finds components by managed type on one game object, its descendants or its ancestors.
 * GetComponentsOfType turns the type into a MatchRule, lets WalkGameObjects call back for each
 * game object, and shapes the matches into a single wrapper, a new array or a refilled list.
 * GetFirstComponentOfType is a preset of that query, and GetComponentFastPath avoids the walk for
 * engine classes. Matches are held as native pointers until the walk is over; wrappers are asked
 * for only afterwards.
 */
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// The two low bits of a class's ID word are flags and the class ID sits above them. A word of 19
// (binary 10011) has both flags set and 19 >> 2 = 4, so it means class ID 4, compared exactly.
const uintptr_t kClassIDWordSet = 1;
const uintptr_t kClassIDWordSealed = 2;

// Derived once per query from the searched class.
struct MatchRule
{
    int classID = -1;   // an engine class; -1 for any other class
    bool exact = false; // sealed engine class
    MonoClass* scriptClass = nullptr;

    explicit MatchRule(MonoClass* klass)
    {
        const uintptr_t word = scripting_class_get_class_id_word(klass);
        // An ID that reads as -1 is treated as no engine class, because -1 is this struct's own
        // mark for that case.
        if ((word & kClassIDWordSet) != 0 && static_cast<int>(word >> 2) != -1)
        {
            classID = static_cast<int>(word >> 2);
            exact = (word & kClassIDWordSealed) != 0;
        }
        else
        {
            scriptClass = klass;
        }
    }

    // Expects an index below the game object's component count.
    bool Matches(Kavri::GameObject& gameObject, int index) const
    {
        const int componentClassID = gameObject.GetComponentClassIDAtIndex(index);
        // A sealed class has no derived classes, so plain equality is enough and the derived-from
        // look-up is saved.
        if (classID != -1)
            return exact ? componentClassID == classID : Object::IsDerivedFromClassID(componentClassID, classID);
        // This test must come before the cast below: only a component with exactly this class ID
        // is taken to be a MonoBehaviour.
        if (componentClassID != ClassID(MonoBehaviour))
            return false;
        MonoClass* klass = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index))->GetClass();
        // A script component may have no class, and then it matches nothing.
        return klass != nullptr && (klass == scriptClass || scripting_class_is_subclass_of(klass, scriptClass));
    }
};

// Null at the root, or for a game object without a Transform, which is what ends the upward walk.
Kavri::GameObject* ParentGameObject(Kavri::GameObject& gameObject)
{
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? &parent->GetGameObject() : nullptr;
}

// Visits the game objects of the query in order until visit returns false.
template<class Visit> void WalkGameObjects(const ScriptingComponentQuery& query, Visit visit)
{
    if (query.direction != kQueryDownwards && query.direction != kQueryUpwards)
        return;
    if (!query.recursive)
    {
        // The direction makes no difference here, and the visitor's answer is ignored as there is
        // nothing further to visit.
        visit(*query.gameObject);
        return;
    }
    if (query.direction == kQueryUpwards)
    {
        for (Kavri::GameObject* gameObject = query.gameObject; gameObject != nullptr;
             gameObject = ParentGameObject(*gameObject))
        {
            if (!visit(*gameObject))
                return;
        }
        return;
    }
    // An explicit stack replaces recursion, so a deep hierarchy does not use up the call stack.
    dynamic_array<Kavri::GameObject*> stack(kMemTempAlloc);
    stack.push_back(query.gameObject);
    while (!stack.empty())
    {
        Kavri::GameObject* gameObject = stack.back();
        stack.pop_back();
        if (!visit(*gameObject))
            return;
        Transform* transform = static_cast<Transform*>(gameObject->QueryComponentTransform());
        if (transform == nullptr)
            continue;
        // Children are pushed last to first so that the first is popped next. For a root with
        // children A and B, where A has a child C, the visits run root, A, C, B.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&transform->GetChild(i).GetGameObject());
    }
}

// Stores a reference through the collector's write barrier (the target may be in the old
// generation).
void StoreReference(void* slot, MonoObject* value)
{
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// Accepts a null class so that a null list simply yields null fields in
// FillManagedListWithObjects.
MonoClassField* ListField(MonoClass* klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_field_from_name(klass, name) : nullptr;
}
} // namespace

MonoObject* GetComponentsOfType(const ScriptingComponentQuery& query)
{
    MonoClass* searched = scripting_class_from_systemtype(query.systemType);
    if (searched == nullptr || query.gameObject == nullptr)
        return nullptr;
    const MatchRule rule(searched);
    Kavri::Component* first = nullptr;
    dynamic_array<Object*> matches(kMemTempAlloc);
    WalkGameObjects(query, [&](Kavri::GameObject& gameObject) {
        // Answering true skips only this game object's components; the walk still goes on to its
        // children or parent.
        if (!query.includeInactive && !gameObject.IsActive())
            return true;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!rule.Matches(gameObject, i))
                continue;
            if (query.returnFirst)
            {
                first = gameObject.GetComponentPtrAtIndex(i);
                // False stops the whole walk, not just this game object, so the first match in
                // visiting order wins.
                return false;
            }
            // Room is reserved at the first match, so a query that finds nothing allocates no
            // match storage.
            if (matches.empty())
                matches.reserve(10);
            matches.push_back(gameObject.GetComponentPtrAtIndex(i));
        }
        return true;
    });
    // Tested before the result list, so a query with both set answers the wrapper and leaves the
    // list untouched.
    if (query.returnFirst)
        return first != nullptr ? Scripting::ScriptingWrapperFor(first) : nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // For a result list this class matters only when its items array has to be replaced.
    MonoClass* elementClass =
        query.arrayOfSearchType || manager == nullptr ? searched : manager->GetCommonClasses().component;
    if (query.resultList != nullptr)
    {
        FillManagedListWithObjects(query.resultList, elementClass, matches.data(), static_cast<int>(matches.size()));
        return nullptr;
    }
    return reinterpret_cast<MonoObject*>(
        CreateScriptingArrayFromObjects(matches.data(), static_cast<int>(matches.size()), elementClass));
}

// The rule is built here just to choose the route; script classes, abstract bases and interfaces
// take the general query, which builds it again.
MonoObject* GetComponentFastPath(Kavri::GameObject& gameObject, MonoObject* systemType)
{
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    if (klass == nullptr)
        return nullptr;
    const MatchRule rule(klass);
    if (rule.classID != -1)
    {
        Kavri::Component* component = rule.exact ? gameObject.QueryComponentExactTypeImplementation(rule.classID)
                                                 : gameObject.QueryComponentImplementation(rule.classID);
        if (component == nullptr)
            return nullptr;
        // A component that already has its managed object is answered without going through
        // ScriptingWrapperFor.
        if (MonoObject* cached = reinterpret_cast<MonoObject*>(component->GetCachedScriptingObject()))
            return cached;
        return Scripting::ScriptingWrapperFor(component);
    }
    return GetFirstComponentOfType(gameObject, systemType);
}

MonoObject* GetFirstComponentOfType(Kavri::GameObject& gameObject, MonoObject* systemType)
{
    ScriptingComponentQuery query;
    query.gameObject = &gameObject;
    query.systemType = systemType;
    query.returnFirst = true;
    query.includeInactive = true;
    query.arrayOfSearchType = true;
    return GetComponentsOfType(query);
}

bool FillManagedListWithObjects(MonoObject* list, MonoClass* elementClass, Object* const* objects, int count)
{
    MonoClass* listClass = list != nullptr ? scripting_object_get_class(list) : nullptr;
    MonoClassField* itemsField = ListField(listClass, "_items");
    MonoClassField* sizeField = ListField(listClass, "_size");
    MonoClassField* versionField = ListField(listClass, "_version");
    // Both fields are needed before anything is written, so a list of another shape is left
    // unchanged. The version field is optional.
    if (itemsField == nullptr || sizeField == nullptr)
        return false;
    char* base = reinterpret_cast<char*>(list);
    // A reference to the field inside the managed list, not a copy, so that storing through its
    // address below replaces the list's own array.
    MonoArray*& items = *reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(itemsField));
    const uintptr_t capacity = mono_array_length_safe_wrapper(items);
    // Equal capacity is enough: 4 objects fit an array of 4, while 5 need a new one.
    if (capacity < static_cast<uintptr_t>(count))
    {
        MonoArray* replacement = CreateScriptingArrayFromObjects(objects, count, elementClass);
        StoreReference(&items, reinterpret_cast<MonoObject*>(replacement));
    }
    else
    {
        // Runs over the whole capacity: with 3 objects and 8 slots, slots 3 to 7 become null, so
        // the list no longer keeps their old objects alive.
        for (uintptr_t i = 0; i < capacity; ++i)
        {
            MonoObject* value =
                i < static_cast<uintptr_t>(count) ? Scripting::ScriptingWrapperFor(objects[i]) : nullptr;
            StoreReference(scripting_array_element_ptr(items, i, sizeof(MonoObject*)), value);
        }
    }
    *reinterpret_cast<int32_t*>(base + scripting_field_get_offset(sizeField)) = count;
    // A managed enumerator compares this number to notice changes, so a loop already running over
    // the list fails instead of reading the new contents.
    if (versionField != nullptr)
        ++*reinterpret_cast<int32_t*>(base + scripting_field_get_offset(versionField));
    return true;
}
