#pragma once
// WalkTransformHierarchy over game objects: a game object, then the game objects below it
// through their transforms, with the path on the heap. A child transform without a game object
// is passed over with its subtree; a root without a transform is a hierarchy of one. The
// transforms are seen as components (their hierarchy operations), so the walk needs no kind.
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/TransformHierarchyWalk.h"

// enter(gameObject, state) and leave(gameObject, state) as for WalkTransformHierarchy; leave is
// given the game object its enter was given.
template<class State, class Enter, class Leave>
bool WalkGameObjectHierarchy(Kavri::GameObject& root, State rootState, Enter&& enter, Leave&& leave)
{
    Kavri::Component* rootTransform = root.QueryComponentTransform();
    if (rootTransform == nullptr)
    {
        const HierarchyWalkStep step = enter(root, rootState);
        if (step == HierarchyWalkStep::kVisitChildren)
            leave(root, rootState);
        return step != HierarchyWalkStep::kStop;
    }
    struct Visit
    {
        Kavri::GameObject* gameObject;
        State state;
    };
    return WalkTransformHierarchy(
        *rootTransform, Visit{&root, rootState},
        [&](Kavri::Component& transform, Visit& visit) {
            visit.gameObject = &transform == rootTransform ? &root : transform.GetGameObjectPtr();
            if (visit.gameObject == nullptr)
                return HierarchyWalkStep::kSkipChildren;
            return enter(*visit.gameObject, visit.state);
        },
        [&](Kavri::Component&, const Visit& visit) { leave(*visit.gameObject, visit.state); });
}

// The same walk without state or leave: visit(gameObject) says how to go on.
template<class Visit> bool WalkGameObjectHierarchy(Kavri::GameObject& root, Visit&& visit)
{
    struct NoState
    {
    };
    return WalkGameObjectHierarchy(
        root, NoState{}, [&](Kavri::GameObject& gameObject, NoState&) { return visit(gameObject); },
        [](Kavri::GameObject&, const NoState&) {});
}
