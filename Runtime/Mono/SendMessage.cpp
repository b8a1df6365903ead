/*
 * Calls a method by name on the script components of one game object, of its whole subtree or of
 * its chain of parents. All three entry points go through CallReceivers and return true when at
 * least one method was called. Any call may destroy objects, so the walks keep instance IDs and
 * look each one up again just before use. An inactive game object receives nothing, but the walk
 * still goes on past it.
 */
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Gives null both for an ID without an object and for one that names another kind of object, so
// the cast is sound.
Kavri::GameObject* GameObjectWithID(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<Kavri::GameObject*>(object)
                                                                           : nullptr;
}

// Calls the script components of one game object; gone is set when a call destroyed it.
bool CallReceivers(Kavri::GameObject& gameObject, const char* name, MonoObject* argument, bool& gone)
{
    gone = false;
    if (!gameObject.IsActive())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // Components are visited by instance ID: a call may add or remove components.
    dynamic_array<int> components(kMemTempAlloc);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
            components.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
    }
    for (int componentID : components)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(componentID));
        // An earlier receiver may have destroyed this component; one without a managed instance
        // has nothing to call.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodMono method = behaviour->FindMethod(name);
        if (!method.IsValid())
            continue;
        behaviour->CallMethodOrCoroutine(method, argument);
        received = true;
        // Checked after every call, because gameObject is a dangling reference once its object is
        // destroyed. The result is still true, as a method did run.
        if (GameObjectWithID(gameObjectID) == nullptr)
        {
            gone = true;
            return true;
        }
    }
    return received;
}

void AppendChildren(Kavri::GameObject& gameObject, dynamic_array<int>& stack)
{
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    if (transform == nullptr)
        return;
    // Pushed last child first, so the first child is visited next.
    for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
        stack.push_back(transform->GetChild(i).GetGameObject().GetInstanceID());
}
} // namespace

bool SendMessageToGameObject(Kavri::GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool gone;
    // gone is not needed here, since nothing touches the game object afterwards.
    return CallReceivers(gameObject, name, argument, gone);
}

bool BroadcastMessageToHierarchy(Kavri::GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool received = false;
    // Depth first, parents before children: if A has children B and C, and B has child D, the
    // order is A, B, D, C.
    dynamic_array<int> stack(kMemTempAlloc);
    stack.push_back(gameObject.GetInstanceID());
    while (!stack.empty())
    {
        const int id = stack.back();
        stack.pop_back();
        Kavri::GameObject* visited = GameObjectWithID(id);
        if (visited == nullptr)
            continue;
        bool gone;
        received |= CallReceivers(*visited, name, argument, gone);
        // Children are read after the calls, so those a receiver has just added are visited too.
        // When gone is set, visited must not be touched.
        if (!gone)
            AppendChildren(*visited, stack);
    }
    return received;
}

bool SendMessageUpwards(Kavri::GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool received = false;
    int id = gameObject.GetInstanceID();
    while (Kavri::GameObject* visited = GameObjectWithID(id))
    {
        // The parent is read before the calls: a receiver may destroy this game object.
        Transform* transform = static_cast<Transform*>(visited->QueryComponentTransform());
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        // 0 stands for no parent. Since the ID is taken now, a receiver that moves this object
        // elsewhere does not change where the walk goes next.
        const int parentID = parent != nullptr ? parent->GetGameObject().GetInstanceID() : 0;
        bool gone;
        received |= CallReceivers(*visited, name, argument, gone);
        if (gone)
            break; // its ancestors may have gone with it; the walk ends here
        id = parentID;
    }
    return received;
}
