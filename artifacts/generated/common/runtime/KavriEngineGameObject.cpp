// KavriEngine.GameObject: creation, component queries and additions, activation, layers, tags,
// messages by method name and the search of active game objects by path.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingAddComponent.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingTags.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/GameObject/Primitives.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Turns each script call into work on the native game object behind the managed wrapper. Self()
// resolves that wrapper, and bodies that also check or convert other arguments generally bind its
// result first, so trouble with the object shows before trouble with an argument. Tag names become
// numbers through ResolveTagForScriptOrRaise before anything is compared, set or searched. Native
// results go back through ScriptingWrapperFor or as a managed array. Creation runs the other way:
// a native object is made first and then tied to the wrapper that asked for it.
Kavri::GameObject& Self(MonoObject* self) { return ScriptingSelf<Kavri::GameObject>(self); }

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    return Scripting::ScriptingWrapperFor(CreatePrimitive(type));
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    Kavri::GameObject& gameObject = Self(self);
    // The type is used right after this check, so the code relies on the raise not returning.
    if (type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    return GetFirstComponentOfType(gameObject, type);
}

void GameObject_CUSTOM_GetComponentFastPath(MonoObject* self, MonoObject* type, void* oneFurtherThanResultValue)
{
    // The caller passes the address one pointer past its result slot, so the slot is found by
    // stepping back one element. With 8-byte pointers, an argument of 0x1008 means the result goes
    // to 0x1000.
    MonoObject** result = static_cast<MonoObject**>(oneFurtherThanResultValue) - 1;
    // Self() is not used here because the result slot has to be cleared before the exception
    // leaves this function. Otherwise the caller's slot would keep its old content.
    Kavri::GameObject* gameObject = ScriptingObjectArgument<Kavri::GameObject>(self);
    if (gameObject == nullptr)
    {
        *result = nullptr;
        Scripting::RaiseNullExceptionObject(self);
    }
    *result = GetComponentFastPath(*gameObject, type);
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, ICallString type)
{
    return GetComponentByName(Self(self), type.AsUTF8());
}

MonoObject* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoObject* type,
                                                    bool useSearchTypeAsArrayReturnType, bool recursive,
                                                    bool includeInactive, bool reverse, MonoObject* resultList)
{
    // The object is resolved before the type is checked, so a call that is wrong in both reports
    // the object.
    Kavri::GameObject& gameObject = Self(self);
    if (type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    ScriptingComponentQuery query;
    // The query borrows the native pointer for the length of this call and owns nothing.
    query.gameObject = &gameObject;
    query.systemType = type;
    query.resultList = resultList;
    query.recursive = recursive;
    query.includeInactive = includeInactive;
    // One flag picks the direction: reverse walks upwards, otherwise the search goes downwards.
    // Whether it leaves the object at all is the separate recursive flag.
    query.direction = reverse ? kQueryUpwards : kQueryDownwards;
    query.arrayOfSearchType = useSearchTypeAsArrayReturnType;
    return GetComponentsOfType(query);
}

MonoObject* GameObject_CUSTOM_AddComponentInternal(MonoObject* self, ICallString className)
{
    Kavri::GameObject& gameObject = Self(self);
    // The converted class name is a temporary that lives until this statement ends, so the pointer
    // is good only during the call.
    return ScriptingAddComponentByName(gameObject, className.AsUTF8().c_str());
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType)
{
    return ScriptingAddComponentWithType(Self(self), componentType);
}

MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(Self(self).QueryComponentTransform());
}

int GameObject_Get_Custom_PropLayer(MonoObject* self) { return static_cast<int>(Self(self).GetLayer()); }

void GameObject_Set_Custom_PropLayer(MonoObject* self, int value) { Self(self).SetLayer(value); }

bool GameObject_Get_Custom_PropActive(MonoObject* self) { return Self(self).IsActive(); }

// Writes the object's own flag, the one IsSelfActive() reads. The active property asks IsActive()
// instead, so the two getters are separate questions.
void GameObject_CUSTOM_SetActive(MonoObject* self, bool value) { Self(self).SetSelfActive(value); }

bool GameObject_Get_Custom_PropActiveSelf(MonoObject* self) { return Self(self).IsSelfActive(); }

void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, bool state)
{
    Self(self).SetActiveRecursivelyDeprecated(state);
}

bool GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    // The result is discarded: the call is there so that the wrapper is still resolved, as in the
    // other properties. The answer itself is fixed.
    Self(self);
    return false;
}

// The wrapper is resolved as in the getter, and the value is dropped.
void GameObject_Set_Custom_PropIsStatic(MonoObject* self, bool /*value*/) { Self(self); }

MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    const uint32_t tag = Self(self).GetTag();
    // Stays null both when there is no tag manager and when the tag has no text, so the single
    // check below covers the two cases.
    MonoString* name = nullptr;
    if (TagManager* tags = GetTagManagerPtr())
    {
        // The text lives only inside this block, so it is already destroyed when the exception
        // below is raised.
        const KavriStr text = tags->TagToString(tag);
        if (!text.empty())
            name = scripting_string_new(text.c_str());
    }
    if (name == nullptr)
        Scripting::RaiseFormattedException("GameObject has undefined tag!");
    return name;
}

void GameObject_Set_Custom_PropTag(MonoObject* self, ICallString value)
{
    Kavri::GameObject& gameObject = Self(self);
    // The name is resolved before SetTag runs, so a raise leaves the object's tag as it was.
    gameObject.SetTag(static_cast<uint32_t>(ResolveTagForScriptOrRaise(value.str)));
}

bool GameObject_CUSTOM_CompareTag(MonoObject* self, ICallString tag)
{
    Kavri::GameObject& gameObject = Self(self);
    // Numbers are compared, not text. The cast makes both sides signed.
    return static_cast<int>(gameObject.GetTag()) == ResolveTagForScriptOrRaise(tag.str);
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(ICallString tag)
{
    return Scripting::ScriptingWrapperFor(
        Kavri::GameObject::FindGameObjectWithTag(ResolveTagForScriptOrRaise(tag.str)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(ICallString tag)
{
    // Resolved before the temporary array exists, so an exception for the tag has no array to
    // clean up.
    const int number = ResolveTagForScriptOrRaise(tag.str);
    dynamic_array<Kavri::GameObject*> found(kMemTempAlloc);
    Kavri::GameObject::FindGameObjectsWithTag(number, found);
    // The cast treats a list of game object pointers as a list of Object pointers. That holds only
    // while Object is the base at offset zero, so that both pointers have the same value. Nothing
    // found gives a count of 0.
    return CreateScriptingArrayFromObjects(reinterpret_cast<Object* const*>(found.data()),
                                           static_cast<int>(found.size()),
                                           ClassIDToScriptingClass(ClassID(GameObject)));
}

// The options are not used: a message that finds no receiver is not reported.
void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, ICallString methodName, MonoObject* value, int /*options*/)
{
    Kavri::GameObject& gameObject = Self(self);
    SendMessageUpwards(gameObject, methodName.AsUTF8().c_str(), value);
}

void GameObject_CUSTOM_SendMessage(MonoObject* self, ICallString methodName, MonoObject* value, int /*options*/)
{
    Kavri::GameObject& gameObject = Self(self);
    SendMessageToGameObject(gameObject, methodName.AsUTF8().c_str(), value);
}

void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, ICallString methodName, MonoObject* parameter,
                                        int /*options*/)
{
    Kavri::GameObject& gameObject = Self(self);
    BroadcastMessageToHierarchy(gameObject, methodName.AsUTF8().c_str(), parameter);
}

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, ICallString name)
{
    // A null name is passed on as null, distinct from an empty one. The UTF-8 temporary survives
    // until the creation call returns, because it belongs to the same full expression.
    Kavri::GameObject& gameObject = ScriptingCreateGameObject(name.IsNull() ? nullptr : name.AsUTF8().c_str());
    // self is the managed object still being set up, so it cannot be resolved with Self() first.
    // This step makes that possible for later calls.
    ConnectScriptingWrapperToObject(self, &gameObject);
}

// Only active game objects are searched; a leading "/" asks for a root. A null path finds nothing.
MonoObject* GameObject_CUSTOM_Find(ICallString name)
{
    if (name.IsNull())
        return nullptr;
    // The search yields a transform, so its game object is fetched before wrapping. A path without
    // a match returns null rather than raising.
    Transform* found = FindTransformByRootedPath(name.AsUTF8().c_str());
    return found != nullptr ? Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}
} // namespace
