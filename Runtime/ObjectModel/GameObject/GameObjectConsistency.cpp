// Repair of game objects whose component lists do not fit the rules after loading: duplicate
// entries, components that are gone or belong elsewhere, and the single transform that must come
// first. Every repair is logged as an error with the game object's instance ID.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace Kavri
{
namespace
{
// A class that no registered class of this system uses; entries of it are dropped silently.
const int kRemovedClassID = 17;
// Hidden and left alone, for a component that another game object owns.
const int kForeignComponentHideFlags = 61;

bool IsTransformClass(int classID) { return classID == ClassID(Transform) || classID == ClassID(RectTransform); }

void LogRepair(const KavriStr& message, const GameObject& gameObject)
{
    ErrorStringObject(message, gameObject.GetInstanceID());
}
} // namespace

// Moves the hierarchy links of source onto target (and, with the pose, its local pose), so that
// source can be destroyed without losing its place or its children.
void MergeTransformInto(Transform& target, Transform& source, bool withPose)
{
    // Both sit on the same game object, whose mask says whether it handles change messages.
    if (GameObject* gameObject = source.GetGameObjectPtr())
        target.SupportedMessagesDidChange(static_cast<int>(gameObject->GetSupportedMessages()));

    if (Transform* parent = source.GetParent())
    {
        Transform::TransformComList& siblings = parent->GetChildrenInternal();
        Transform::iterator position = parent->Find(&source);
        if (target.GetParent() != nullptr || position == siblings.end())
        {
            parent->ClearChild(&source);
        }
        else
        {
            *position = Transform::TransformPtr(&target);
            target.GetParentPtrInternal() = Transform::TransformPtr(parent);
        }
        source.GetParentPtrInternal() = Transform::TransformPtr(nullptr);
    }

    Transform::TransformComList& children = source.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i];
        if (child == nullptr || child->GetParent() == &target)
            continue;
        child->GetParentPtrInternal() = Transform::TransformPtr(&target);
        target.GetChildrenInternal().push_back(Transform::TransformPtr(child));
    }
    children.clear();

    if (!withPose)
        return;
    target.SetLocalPositionWithoutNotification(source.GetLocalPosition());
    target.DirtyPositionMaskWithoutNotification();
    if (target.GetClassID() == ClassID(RectTransform))
    {
        RectTransform& rect = static_cast<RectTransform&>(target);
        const Vector3f& position = source.GetLocalPosition();
        const Vector2f& anchored = rect.GetAnchoredPosition();
        const Vector2f sourcePosition(position.x, position.y);
        if (!CompareApproximately(anchored, sourcePosition))
            rect.SetAnchoredPosition(sourcePosition);
    }
    target.SetLocalRotationWithoutNotification(source.GetLocalRotation());
    target.SetLocalScaleWithoutNotification(source.GetLocalScale());
    target.RecalculateTransformType();
}

bool GameObject::EnsureUniqueTransform(bool keepLater, bool includePersistent)
{
    int found = 0;
    int keptIndex = -1;
    bool merged = false;
    for (int i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr || !IsTransformClass(component->GetClassID()))
        {
            ++i;
            continue;
        }
        ++found;
        if (keptIndex < 0)
        {
            keptIndex = i;
            ++i;
            continue;
        }
        if (!includePersistent && IsPersistent())
            return false;

        Transform* kept = static_cast<Transform*>(m_Component[keptIndex].second.GetTarget());
        Transform* later = static_cast<Transform*>(component);
        if (merged || kept->GetClassID() == later->GetClassID())
        {
            MergeTransformInto(*kept, *later, false);
            RemoveComponentAtIndex(i);
            DestroySingleObject(later);
        }
        else if (!keepLater && kept->GetClassID() == ClassID(RectTransform))
        {
            MergeTransformInto(*kept, *later, true);
            RemoveComponentAtIndex(i);
            DestroySingleObject(later);
        }
        else
        {
            // The later one stays; removing the kept one moves it (and everything after) up.
            MergeTransformInto(*later, *kept, true);
            RemoveComponentAtIndex(keptIndex);
            DestroySingleObject(kept);
            keptIndex = i - 1;
        }
        merged = true;
    }

    if (found == 0)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        AddComponentsForType(*this, ClassID(Transform), nullptr, nullptr);
        keptIndex = GetComponentIndex(QueryComponentTransform());
    }

    if (keptIndex > 0)
        SwapComponents(0, keptIndex);
    return found <= 1;
}

void GameObject::RemoveDuplicateEntries()
{
    // The same component listed more than once: the first entry stays.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        const int instanceID = m_Component[i].second.GetInstanceID();
        if (instanceID == 0)
            continue;
        for (int j = i + 1; j < GetComponentCount();)
        {
            if (m_Component[j].second.GetInstanceID() != instanceID)
            {
                ++j;
                continue;
            }
            KavriStr message("Object ");
            message += GetClassName();
            message += " (named '";
            message += GetName();
            message += "') has multiple entries of the same ";
            message += Object::ClassIDToString(m_Component[j].first);
            message += " component. Removing it!";
            LogRepair(message, *this);
            m_Component.erase(m_Component.begin() + j);
        }
    }
}

void GameObject::MatchEntriesToComponents()
{
    // The class IDs come from the components themselves.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        if (Component* component = m_Component[i].second)
            m_Component[i].first = component->GetClassID();
    }

    // Each component must point back at this game object.
    for (int i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[i].second;
        const KavriStr& className = Object::ClassIDToString(m_Component[i].first);
        if (component == nullptr)
        {
            LogRepair("Failed to load component (" + className + ")! Removing it!", *this);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == nullptr)
        {
            LogRepair("Component (" + className + ") has a broken GameObject reference. Fixing!", *this);
            component->SetGameObjectInternal(this);
        }
        else if (owner != this)
        {
            component->SetHideFlags(kForeignComponentHideFlags);
            LogRepair("Failed to load component (" + className + ")! Removing it!", *this);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    // 1. The same component listed more than once: the first entry stays.
    RemoveDuplicateEntries();

    // 2. Components that are neither loaded nor loadable.
    for (int i = 0; i < GetComponentCount();)
    {
        const int instanceID = m_Component[i].second.GetInstanceID();
        if (instanceID != 0 && IsObjectAvailable(instanceID))
        {
            ++i;
            continue;
        }
        const int classID = m_Component[i].first;
        if (classID == kRemovedClassID)
        {
            if (instanceID != 0)
                UnpersistAndDestroyObject(instanceID);
        }
        else
        {
            KavriStr message("Component ");
            message += Object::ClassIDToString(classID);
            message += " could not be loaded when loading game object. Cleaning up!";
            LogRepair(message, *this);
        }
        m_Component.erase(m_Component.begin() + i);
    }

    // 3. The class IDs come from the components themselves, and 4. each component must point
    // back at this game object.
    MatchEntriesToComponents();

    // 5. Exactly one transform, first.
    if (!EnsureUniqueTransform(false, false))
    {
        if (IsPersistent())
            ErrorStringObject(
                "Prefab has multiple Transform components! Removing them automatically would not be safe.",
                GetInstanceID());
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", GetInstanceID());
    }
}
void GameObject::RepairLoadedLinks()
{
    Super::RepairLoadedLinks();
    // The stored class IDs are not trusted (queries cast by them), and an entry whose component
    // names another game object would be left dangling when either is destroyed.
    RemoveDuplicateEntries();
    MatchEntriesToComponents();
    // Nothing is merged or added here, before the batch has woken (a game object left without
    // a transform gets one when it wakes).
    MoveTransformToFront();
}

void GameObject::MoveTransformToFront()
{
    if (GetComponentCount() == 0 || IsTransformClass(m_Component[0].first))
        return;
    for (int i = 1; i < GetComponentCount(); ++i)
    {
        if (IsTransformClass(m_Component[i].first))
        {
            SwapComponentsInternal(0, i);
            return;
        }
    }
}
} // namespace Kavri
