// KavriEngine.Component: a component's transform and game object, component queries on its game
// object, tags and messages by method name.
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/Mono/ScriptingTags.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// Calls on a component are answered by way of the game object that holds it: the component is
// resolved from its managed object, then its game object is fetched and given the work. That game
// object can be null, and the calls differ there: the transform raises, single component lookups
// give null, the list query leaves its list alone, the tag comparison is false and messages are
// dropped.
MonoObject* Component_Get_Custom_PropTransform(MonoObject* self)
{
    Kavri::GameObject* gameObject = ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseFormattedException("The component is not attached to any game object!");
    // Asked for by class: whatever a damaged game object lists first need not be a transform.
    return Scripting::ScriptingWrapperFor(gameObject->QueryComponentTransform());
}

MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr());
}

void Component_CUSTOM_GetComponentFastPath(MonoObject* self, MonoObject* type, void* oneFurtherThanResultValue)
{
    // The caller passes the address one pointer past the result slot, so the slot lies one step
    // back. With 8-byte pointers, 0x1008 means the result goes to 0x1000.
    MonoObject** result = static_cast<MonoObject**>(oneFurtherThanResultValue) - 1;
    // Resolved without ScriptingSelf so that the result slot can be set to null before the
    // exception is raised.
    Kavri::Component* component = ScriptingObjectArgument<Kavri::Component>(self);
    if (component == nullptr)
    {
        *result = nullptr;
        Scripting::RaiseNullExceptionObject(self);
    }
    Kavri::GameObject* gameObject = component->GetGameObjectPtr();
    *result = gameObject != nullptr ? GetComponentFastPath(*gameObject, type) : nullptr;
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, ICallString type)
{
    Kavri::GameObject* gameObject = ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr();
    return gameObject != nullptr ? GetComponentByName(*gameObject, type.AsUTF8()) : nullptr;
}

void Component_CUSTOM_GetComponentsForListInternal(MonoObject* self, MonoObject* searchType, MonoObject* resultList)
{
    Kavri::GameObject* gameObject = ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr();
    // Checked ahead of the game object, so a null type raises even for a component that has none.
    if (searchType == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    if (gameObject == nullptr)
        return;
    ScriptingComponentQuery query;
    query.gameObject = gameObject;
    query.systemType = searchType;
    // Nothing is returned: the script's own list is handed to the query to receive the matches.
    query.resultList = resultList;
    query.includeInactive = true;
    GetComponentsOfType(query);
}

bool Component_CUSTOM_CompareTag(MonoObject* self, ICallString tag)
{
    Kavri::GameObject* gameObject = ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr();
    // The tag is resolved before the game object is tested, so a tag that raises does so even
    // without a game object.
    const int number = ResolveTagForScriptOrRaise(tag.str);
    return gameObject != nullptr && static_cast<int>(gameObject->GetTag()) == number;
}

// The messages go to the component's game object; without one nothing happens.
template<bool (*Send)(Kavri::GameObject&, const char*, MonoObject*)>
void Component_SendToGameObject(MonoObject* self, ICallString methodName, MonoObject* value, int /*options*/)
{
    Kavri::GameObject* gameObject = ScriptingSelf<Kavri::Component>(self).GetGameObjectPtr();
    // The bool that Send returns is dropped, so the script is not told the outcome.
    if (gameObject != nullptr)
        Send(*gameObject, methodName.AsUTF8().c_str(), value);
}

// The three message calls share one body and differ only in the sender given as template argument.
void Component_CUSTOM_SendMessageUpwards(MonoObject* self, ICallString methodName, MonoObject* value, int options)
{
    Component_SendToGameObject<&SendMessageUpwards>(self, methodName, value, options);
}

void Component_CUSTOM_SendMessage(MonoObject* self, ICallString methodName, MonoObject* value, int options)
{
    Component_SendToGameObject<&SendMessageToGameObject>(self, methodName, value, options);
}

void Component_CUSTOM_BroadcastMessage(MonoObject* self, ICallString methodName, MonoObject* parameter, int options)
{
    Component_SendToGameObject<&BroadcastMessageToHierarchy>(self, methodName, parameter, options);
}
} // namespace
