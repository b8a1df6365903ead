#pragma once
// The 2D rigid bodies that have a Box2D body, in 64 lists by the depth of their Transform in the
// hierarchy (deeper than 63 goes into the last list), so that a pass over the lists in order
// reaches every parent body before its children. Within a list bodies keep the order they were
// added; adding a body again moves it to the end of its (new) depth's list. The links live in the
// bodies: adding and removing allocate nothing. Main thread only.
#include "Runtime/Foundation/Containers/LinkedList.h"

class Rigidbody2D;

namespace Physics2D
{
constexpr int kBodyDepthLists = 64;
using BodyDepthNode = ListNode<Rigidbody2D>;
using BodyDepthList = List<BodyDepthNode>;

void AddBodyAtDepth(BodyDepthNode& node, int depth);
void RemoveBody(BodyDepthNode& node);
// The list of depth 0 ... 63.
BodyDepthList& GetBodiesAtDepth(int depth);
} // namespace Physics2D
