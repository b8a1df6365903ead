/*
 * Keeps the 2D bodies in process-wide intrusive lists. Adding or removing a body raises a changed
 * flag, which the fixed step's write-back takes and lowers to decide whether to refill the
 * interpolation list.
 */
#include "Runtime/Physics2D/Physics2DBodyLists.h"

namespace Physics2D
{
namespace
{
BodyDepthList* Lists()
{
    static BodyDepthList s_Lists[kBodyDepthLists];
    return s_Lists;
}

BodyDepthList s_Interpolated;
// The first fixed step builds the interpolation list from scratch.
bool s_Changed = true;
bool s_WritingPoses = false;
} // namespace

void AddBodyAtDepth(BodyDepthNode& node, int depth)
{
    // Clamped at both ends so that no depth indexes outside the array: -3 goes to list 0, and 200
    // to list 63.
    const int list = depth < 0 ? 0 : (depth < kBodyDepthLists ? depth : kBodyDepthLists - 1);
    node.RemoveFromList();
    Lists()[list].push_back(node);
    s_Changed = true;
}

void RemoveBody(BodyDepthNode& depthNode, BodyDepthNode& interpolationNode)
{
    depthNode.RemoveFromList();
    interpolationNode.RemoveFromList();
    s_Changed = true;
}

BodyDepthList& GetBodiesAtDepth(int depth) { return Lists()[depth]; }

BodyDepthList& GetInterpolatedBodies() { return s_Interpolated; }

bool TakeBodyListsChanged()
{
    const bool changed = s_Changed;
    s_Changed = false;
    return changed;
}
} // namespace Physics2D

namespace Physics2D
{
bool IsWritingPoses() { return s_WritingPoses; }
void SetWritingPoses(bool writing) { s_WritingPoses = writing; }
} // namespace Physics2D
