// Cloning objects and game-object hierarchies.
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include <algorithm>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

using Kavri::Component;
using Kavri::GameObject;

namespace
{
// One (source, copy) pair of a clone. The map is sorted by source instance ID before use.
struct ClonePair
{
    int sourceID;
    int cloneID;
    Object* source;
    Object* clone;
};
typedef dynamic_array<ClonePair> CloneMap;

bool SourceIDLess(const ClonePair& a, const ClonePair& b) { return a.sourceID < b.sourceID; }

// Binary search of the sorted map; null when the source was not cloned.
const ClonePair* FindPair(const CloneMap& map, int sourceID)
{
    ClonePair key = {sourceID, 0, nullptr, nullptr};
    const ClonePair* found = std::lower_bound(map.begin(), map.end(), key, &SourceIDLess);
    return found != map.end() && found->sourceID == sourceID ? found : nullptr;
}

// Maps the instance IDs inside a copy: a cloned object's ID becomes its copy's, any other stays.
class CloneIDRemapper : public GenerateIDFunctor
{
public:
    explicit CloneIDRemapper(const CloneMap& map) : m_Map(map) {}
    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        const ClonePair* pair = oldInstanceID != 0 ? FindPair(m_Map, oldInstanceID) : nullptr;
        return pair != nullptr ? pair->cloneID : oldInstanceID;
    }

private:
    const CloneMap& m_Map;
};

// A new object of the source's class (creation lock held by the caller), recorded in the map. A
// script component also gets the source's script.
Object* ProduceClone(Object& source, CloneMap& map)
{
    Object* clone = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kCreationWithoutLock);
    if (clone == nullptr)
        return nullptr;
    if (source.GetClassID() == ClassID(MonoBehaviour))
        GetScriptingHost().InitializeCloneFrom(*clone, source);
    ClonePair pair = {source.GetInstanceID(), clone->GetInstanceID(), &source, clone};
    map.push_back(pair);
    return clone;
}

// Copies the game object with its component list and, through its transform, its children.
GameObject* CloneGameObjectHierarchy(GameObject& source, CloneMap& map)
{
    GameObject* clone = static_cast<GameObject*>(ProduceClone(source, map));
    if (clone == nullptr)
        return nullptr;
    source.CopyProperties(*clone);

    const int componentCount = source.GetComponentCount();
    GameObject::Container& components = clone->GetComponentContainerInternal();
    components.reserve(componentCount);
    Transform* sourceTransform = nullptr;
    Transform* cloneTransform = nullptr;
    for (int i = 0; i < componentCount; ++i)
    {
        Component* sourceComponent = source.GetComponentPtrAtIndex(i);
        Component* cloneComponent =
            sourceComponent != nullptr ? static_cast<Component*>(ProduceClone(*sourceComponent, map)) : nullptr;
        if (cloneComponent == nullptr)
            continue; // an abstract or unregistered class: nothing to put at this index
        cloneComponent->SetGameObjectInternal(clone);
        components.push_back(GameObject::ComponentPair(source.GetComponentClassIDAtIndex(i), cloneComponent));
        if (sourceTransform == nullptr && sourceComponent->IsDerivedFrom(ClassID(Transform)))
        {
            sourceTransform = static_cast<Transform*>(sourceComponent);
            cloneTransform = static_cast<Transform*>(cloneComponent);
        }
    }

    if (sourceTransform != nullptr)
    {
        cloneTransform->CopyTRSNoNotification(*sourceTransform);
        Transform::TransformComList& children = cloneTransform->GetChildrenInternal();
        children.reserve(sourceTransform->GetChildrenCount());
        for (int i = 0; i < sourceTransform->GetChildrenCount(); ++i)
        {
            Transform& sourceChild = sourceTransform->GetChild(i);
            GameObject* childSource = sourceChild.GetGameObjectPtr();
            GameObject* childClone = childSource != nullptr ? CloneGameObjectHierarchy(*childSource, map) : nullptr;
            Transform* childTransform =
                childClone != nullptr ? static_cast<Transform*>(childClone->QueryComponentTransform()) : nullptr;
            if (childTransform == nullptr)
                continue;
            childTransform->GetParentPtrInternal() = cloneTransform;
            children.push_back(childTransform);
        }
    }
    return clone;
}

// Steps 1 to 5 of cloning: the copies exist, hold the sources' values and reference each other.
// Returns the copy of the source (null when none was produced); the map lists every copy.
Object* CloneObjectImpl(Object& source, CloneMap& map)
{
    GameObject* gameObject = dynamic_pptr_cast<GameObject>(&source);
    if (gameObject == nullptr)
    {
        if (Component* component = dynamic_pptr_cast<Component>(&source))
            gameObject = component->GetGameObjectPtr();
    }

    {
        AutoLockObjectCreation lock;
        if (gameObject != nullptr)
            CloneGameObjectHierarchy(*gameObject, map);
        else
            ProduceClone(source, map);
    }
    std::sort(map.begin(), map.end(), &SourceIDLess);

    // Game objects and transforms were copied while the hierarchy was built; everything else,
    // a rect transform's own fields included, is copied through its serialized values.
    dynamic_array<uint8_t> state(kMemTempAlloc);
    CloneIDRemapper remapper(map);
    for (const ClonePair& pair : map)
    {
        const int classID = pair.source->GetClassID();
        if (classID == ClassID(GameObject) || classID == ClassID(Transform))
            continue;
        WriteObjectToArray(pair.source, state, kCopyValuesOnly);
        ReadObjectFromArray(pair.clone, state, kCopyValuesOnly | kInstantiationRead);
        RemapPPtrTransfer remap(kCopyValuesOnly, true);
        remap.SetGenerateIDFunctor(&remapper);
        pair.clone->VirtualRedirectTransfer(remap);
    }

    const ClonePair* result = FindPair(map, source.GetInstanceID());
    return result != nullptr ? result->clone : nullptr;
}

void RenameClone(Object& clone)
{
    KavriStr name(clone.GetName());
    name += "(Clone)";
    clone.SetName(name.c_str());
}

// Step 7: hide flags cleared, then every copy awoken as created from code.
void AwakeClones(const CloneMap& map)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (const ClonePair& pair : map)
    {
        pair.clone->SetHideFlags(kHideFlagsNone);
        queue.Add(*pair.clone);
    }
    queue.AwakeAll(kCreatedFromCodeAwakeFromLoad, false);
}

Transform* TransformOfClone(Object& clone)
{
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(&clone))
        return static_cast<Transform*>(gameObject->QueryComponentTransform());
    if (Component* component = dynamic_pptr_cast<Component>(&clone))
    {
        if (GameObject* gameObject = component->GetGameObjectPtr())
            return static_cast<Transform*>(gameObject->QueryComponentTransform());
    }
    return nullptr;
}
} // namespace

Object* CloneObject(Object& source)
{
    CloneMap map(kMemTempAlloc);
    map.reserve(64);
    Object* clone = CloneObjectImpl(source, map);
    if (clone != nullptr)
        RenameClone(*clone);
    AwakeClones(map);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneMap map(kMemTempAlloc);
    map.reserve(64);
    Object* clone = CloneObjectImpl(source, map);
    if (clone != nullptr)
    {
        Transform* transform = TransformOfClone(*clone);
        RenameClone(*clone);
        if (transform != nullptr)
        {
            if (transform->GetClassID() == ClassID(RectTransform))
                transform->AwakeFromLoad(kDefaultAwakeFromLoad);
            transform->SetPosition(position);
            transform->SetRotationSafe(rotation);
        }
    }
    AwakeClones(map);
    return clone;
}
