#pragma once
// Components of a game object found by managed type: the first match, all matches as a new
// managed array, or all matches put into a caller's managed generic list; on the game object
// alone, with its descendants (depth first, pre-order) or with its ancestors. The managed type
// becomes a match rule once per query: an engine class compares class IDs (exactly, when the
// class is sealed), any other class (script classes, their abstract bases, interfaces) matches
// script components whose script class is it or derives from it. Main thread only.
#include "Runtime/Mono/MonoTypes.h"

class Object;
namespace Kavri
{
class GameObject;
}

enum ScriptingComponentQueryDirection
{
    kQueryDownwards = 0,
    kQueryUpwards = 1
};

struct ScriptingComponentQuery
{
    Kavri::GameObject* gameObject = nullptr;
    MonoObject* systemType = nullptr; // must not be null (the bindings raise for null)
    MonoObject* resultList = nullptr; // a managed List<T>: filled, and the query answers null
    bool recursive = false;
    bool returnFirst = false;
    bool includeInactive = false;
    int direction = kQueryDownwards; // any other value finds nothing
    bool arrayOfSearchType = false;  // element class: the searched class, else Component
};

// The first match's wrapper or null (returnFirst); else a new array (length 0 when nothing
// matched), or null after filling resultList. Null for a null type.
MonoObject* GetComponentsOfType(const ScriptingComponentQuery& query);
// GetComponent(Type): the first match on the game object alone, inactive included; null when
// none matched.
MonoObject* GetFirstComponentOfType(Kavri::GameObject& gameObject, MonoObject* systemType);
// GetComponent<T>: an engine class straight from the component list, any other class through
// the general query (first match, inactive included).
MonoObject* GetComponentFastPath(Kavri::GameObject& gameObject, MonoObject* systemType);
// Refills a managed List<T> with the objects' wrappers: its items array is kept when it is large
// enough (the slots past the count are cleared), else replaced; its count becomes the object
// count. False when the list does not have the generic list's fields.
bool FillManagedListWithObjects(MonoObject* list, MonoClass* elementClass, Object* const* objects, int count);
