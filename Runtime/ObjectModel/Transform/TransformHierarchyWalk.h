#pragma once
// Depth-first walks over a transform's subtree that keep their path on the heap instead of the
// call stack: a file can hold a hierarchy 100,000 levels deep, and no walk may overflow the
// stack on it. Like a recursive walk, a walk reads a transform's child list again before each
// child, so the callbacks may add or remove children as they go (a transform must outlive the
// walk of its subtree, as it must outlive a recursive call on it).
//
// The node type is Transform, or Component where the caller knows only the game object's side of
// the hierarchy: a walk reads a node's children through GetHierarchyChildCount and
// GetHierarchyChild (Transform's final overrides, or the virtuals of Component).
#include "Runtime/Foundation/Containers/dynamic_array.h"

// What a walk does after entering a transform.
enum class HierarchyWalkStep
{
    kVisitChildren, // walk the children, then leave the transform
    kSkipChildren,  // neither the children nor the leave
    kStop           // end the whole walk at once (no leave for anything)
};

// Walks root and its descendants, parents before children, children in sibling order; null
// children are passed over. enter(transform, state) runs first, with a copy of its parent's state
// (rootState for root) that it may change for its own children; leave(transform, state) runs once
// all its children are done. Returns false when an enter stopped the walk.
template<class Node, class State, class Enter, class Leave>
bool WalkTransformHierarchy(Node& root, State rootState, Enter&& enter, Leave&& leave)
{
    struct Frame
    {
        Node* transform;
        int nextChild;
        State state;
    };
    HierarchyWalkStep step = enter(root, rootState);
    if (step != HierarchyWalkStep::kVisitChildren)
        return step != HierarchyWalkStep::kStop;
    if (root.GetHierarchyChildCount() == 0)
    {
        // Most walks start at a leaf (a moved body, a changed renderer): no path to allocate.
        leave(root, rootState);
        return true;
    }
    dynamic_array<Frame> path(kMemTempAlloc);
    path.push_back(Frame{&root, 0, rootState});
    while (!path.empty())
    {
        Frame& top = path.back();
        if (top.nextChild >= top.transform->GetHierarchyChildCount())
        {
            const Frame done = top;
            path.pop_back();
            leave(*done.transform, done.state);
            continue;
        }
        Node* child = top.transform->GetHierarchyChild(top.nextChild++);
        if (child == nullptr)
            continue;
        State state = top.state;
        step = enter(*child, state);
        if (step == HierarchyWalkStep::kStop)
            return false;
        if (step == HierarchyWalkStep::kVisitChildren)
            path.push_back(Frame{child, 0, state});
    }
    return true;
}

// The same walk without state or leave: visit(transform) says how to go on.
template<class Node, class Visit> bool WalkTransformHierarchy(Node& root, Visit&& visit)
{
    struct NoState
    {
    };
    return WalkTransformHierarchy(
        root, NoState{}, [&](Node& transform, NoState&) { return visit(transform); }, [](Node&, const NoState&) {});
}
