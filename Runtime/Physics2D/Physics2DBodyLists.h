#pragma once
// The 2D rigid bodies that have a Box2D body, in 64 lists by the depth of their Transform in the
// hierarchy (deeper than 63 goes into the last list), so that a pass over the lists in order
// reaches every parent body before its children; and the list of bodies that interpolate or
// extrapolate their rendered pose. Within a list bodies keep the order they were added; adding a
// body again moves it to the end of its (new) depth's list. The links live in the bodies:
// adding and removing allocate nothing. Main thread only.
//
// The interpolation list is rebuilt by the fixed step after any change of the depth lists (a body
// added, re-added or removed), so a body's change of interpolation mode takes effect then.
// The writing flag belongs to the same passes.
#include "Runtime/Foundation/Containers/LinkedList.h"

class Rigidbody2D;

namespace Physics2D
{
constexpr int kBodyDepthLists = 64;
using BodyDepthNode = ListNode<Rigidbody2D>;
using BodyDepthList = List<BodyDepthNode>;

void AddBodyAtDepth(BodyDepthNode& node, int depth);
// Takes the body out of its depth list and out of the interpolation list.
void RemoveBody(BodyDepthNode& depthNode, BodyDepthNode& interpolationNode);
// The list of depth 0 ... 63.
BodyDepthList& GetBodiesAtDepth(int depth);

BodyDepthList& GetInterpolatedBodies();
// Whether a depth list changed since the last call.
bool TakeBodyListsChanged();

// True while the manager's passes write poses to Transforms: colliders and bodies then know the
// Transform changes are the 2D physics' own.
bool IsWritingPoses();
void SetWritingPoses(bool writing);
} // namespace Physics2D
