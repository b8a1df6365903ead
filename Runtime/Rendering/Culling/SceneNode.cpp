/*
 * Truncates a one-frame renderer list, deleting the intermediate renderers it owns before its two
 * parallel arrays shrink to the same length.
 */
#include "Runtime/Rendering/Culling/SceneNode.h"

#include "Runtime/Meshes/BaseRenderer.h"

void IntermediateRenderers::Clear(size_t from)
{
    if (from < nodes.size())
    {
        for (size_t i = from; i < nodes.size(); ++i)
            if (nodes[i].renderer != nullptr && nodes[i].renderer->IsIntermediateRenderer())
                delete nodes[i].renderer;
        nodes.resize_uninitialized(from);
        bounds.resize_uninitialized(from);
    }
}
