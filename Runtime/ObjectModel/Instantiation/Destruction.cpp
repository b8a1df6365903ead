// Destroying objects by the engine's rules: what may be destroyed when, and game-object
// hierarchies handed to the batch-deletion thread.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/PersistentObjectHooks.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/BatchDelete.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/Transform/TransformHierarchyWalk.h"

using Kavri::Component;
using Kavri::GameObject;

namespace
{
const char* const kDestroyingMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kCannotDestroyActivatingGameObject =
    "Cannot destroy GameObject while it is being activated or deactivated.";

void LogError(const char* message, int instanceID = 0)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, instanceID);
}

Transform* TransformOf(GameObject& gameObject) { return static_cast<Transform*>(gameObject.QueryComponentTransform()); }

// Whether the object of the ID is still the same live object.
bool IsStillAlive(Object* object, int instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == object;
}

void DestroyComponentHighLevel(Component& component, bool skipRemovalCheck)
{
    if (component.GetClassID() == ClassID(MonoBehaviour) && GetScriptingHost().IsDestructionStarted(component))
    {
        LogError(kDestroyingMultipleTimes);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    const int instanceID = component.GetInstanceID();
    if (GetDisableImmediateDestruction())
    {
        LogError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 instanceID);
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogError(kDestroyingMultipleTimes);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogError("Cannot destroy Component while GameObject is being activated or deactivated.",
                 gameObject->GetInstanceID());
        return;
    }
    if (!skipRemovalCheck)
    {
        KavriStr error;
        if (!CanRemoveComponent(component, error))
        {
            LogError(error.c_str(), instanceID);
            return;
        }
    }
    if (component.GetClassID() == ClassID(RectTransform))
    {
        const KavriStr message =
            Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call "
                   "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                   gameObject->GetName());
        LogError(message.c_str(), instanceID);
        return;
    }

    // Script code run by the deactivation or the announcement may destroy the component itself.
    if (gameObject->IsActive())
    {
        component.Deactivate(kDeactivateDestroyComponent);
        if (!IsStillAlive(&component, instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!IsStillAlive(&component, instanceID))
        return;
    // The owner may have changed during the calls above; the component is looked up again.
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    if (index < 0)
        LogError("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogError(kDestroyingMultipleTimes);
        return;
    }
    bool activating = gameObject.IsActivating();
    if (Transform* transform = TransformOf(gameObject))
    {
        Transform* parent = transform->GetParent();
        if (parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObjectPtr()->IsActivating())
            activating = true;
    }
    if (activating)
    {
        LogError(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// How a destruction walk treats a transform: the game object it stands for, or null with
// whether to go on below it. A transform without a game object ends its branch. A second
// transform that a file gave a game object does not stand for it (the game object is reached
// through its own transform, or not at all), so no walk meets a game object twice; the children
// below it still belong to the destroyed hierarchy.
GameObject* GameObjectOfTransform(Transform& transform, HierarchyWalkStep& step)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    step = gameObject != nullptr ? HierarchyWalkStep::kVisitChildren : HierarchyWalkStep::kSkipChildren;
    return gameObject != nullptr && TransformOf(*gameObject) == &transform ? gameObject : nullptr;
}

// Each game object before its children: the destroyed callback and the components' announcement.
// Returns the number of objects that will go (components plus game objects). The walk keeps its
// path on the heap: a hierarchy read from a file may be deeper than the thread's stack allows.
int AnnounceDestruction(GameObject& root)
{
    int count = 0;
    // False for a game object that stays (with its children).
    auto announce = [&](GameObject& gameObject) {
        if (gameObject.IsActivating())
        {
            LogError(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
            return false;
        }
        GameObject::InvokeDestroyedCallback(&gameObject);
        gameObject.WillDestroyGameObject();
        count += gameObject.GetComponentCount() + 1;
        return true;
    };
    Transform* rootTransform = TransformOf(root);
    if (rootTransform == nullptr)
    {
        announce(root);
        return count;
    }
    // The announcement may change the hierarchy; the walk reads the child lists as it goes.
    WalkTransformHierarchy(*rootTransform, [&](Transform& transform) {
        HierarchyWalkStep step = HierarchyWalkStep::kVisitChildren;
        GameObject* gameObject = &transform == rootTransform ? &root : GameObjectOfTransform(transform, step);
        if (gameObject == nullptr)
            return step;
        return announce(*gameObject) ? HierarchyWalkStep::kVisitChildren : HierarchyWalkStep::kSkipChildren;
    });
    return count;
}

void DetachFromFileWhenPersistent(Object& object)
{
    if (object.IsPersistent())
        GetPersistentObjectHooks().makeObjectUnpersistent(object.GetInstanceID(), kDestroyFromFile);
}

// Children first, then each game object's components, then the game object itself; over the
// same game objects as the announcement, with its path on the heap as well.
void GatherForDeletion(GameObject& root, DeletionBatch& batch)
{
    auto gather = [&](GameObject& gameObject, Transform* transform) {
        if (gameObject.IsActivating())
        {
            // It stays alive, outside the destroyed hierarchy.
            if (transform != nullptr)
                transform->RemoveFromParent(true);
            LogError(kCannotDestroyActivatingGameObject, gameObject.GetInstanceID());
            return;
        }
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            {
                DetachFromFileWhenPersistent(*component);
                batch.Add(component);
            }
        }
        DetachFromFileWhenPersistent(gameObject);
        batch.Add(&gameObject);
    };
    Transform* rootTransform = TransformOf(root);
    if (rootTransform == nullptr)
    {
        gather(root, nullptr);
        return;
    }
    struct Visit
    {
        GameObject* gameObject;
    };
    WalkTransformHierarchy(
        *rootTransform, Visit{nullptr},
        [&](Transform& transform, Visit& visit) {
            HierarchyWalkStep step = HierarchyWalkStep::kVisitChildren;
            visit.gameObject = &transform == rootTransform ? &root : GameObjectOfTransform(transform, step);
            return step;
        },
        [&](Transform& transform, const Visit& visit) {
            if (visit.gameObject != nullptr)
                gather(*visit.gameObject, &transform);
        });
}
} // namespace

void DestroyObjectHighLevel(Object* object, bool skipRemovalCheck)
{
    if (object == nullptr)
        return;
    if (Component* component = dynamic_pptr_cast<Component>(object))
    {
        DestroyComponentHighLevel(*component, skipRemovalCheck);
        return;
    }
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(object))
    {
        DestroyGameObjectChecked(*gameObject);
        return;
    }
    if (object->IsDerivedFrom(ClassID(AssetBundle)))
    {
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                 "AssetBundle.",
                 object->GetInstanceID());
        return;
    }
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    const int instanceID = gameObject.GetInstanceID();
    gameObject.Deactivate(kDeactivateDestroyGameObject);
    // Script code run by the deactivation may have destroyed it already.
    if (!IsStillAlive(&gameObject, instanceID))
        return;

    const int count = AnnounceDestruction(gameObject);
    if (Transform* transform = TransformOf(gameObject))
        transform->RemoveFromParent(true);
    if (count == 0)
        return;

    DeletionBatch batch(count);
    GatherForDeletion(gameObject, batch);
    batch.Commit();
}
