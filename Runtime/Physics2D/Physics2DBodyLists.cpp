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
} // namespace

void AddBodyAtDepth(BodyDepthNode& node, int depth)
{
    const int list = depth < 0 ? 0 : (depth < kBodyDepthLists ? depth : kBodyDepthLists - 1);
    node.RemoveFromList();
    Lists()[list].push_back(node);
}

void RemoveBody(BodyDepthNode& node) { node.RemoveFromList(); }

BodyDepthList& GetBodiesAtDepth(int depth) { return Lists()[depth]; }
} // namespace Physics2D
