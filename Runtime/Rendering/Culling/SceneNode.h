#pragma once
// SceneNode: one renderer of a cullable list (the renderer scene, intermediate renderers,
// terrain) with what culling tests before its bounds; IntermediateRenderers: a list of such nodes
// with their bounds for renderers that live one frame.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"

class BaseRenderer;

// One renderer of a list (the renderer scene, intermediate renderers, terrain).
struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null: a hole (a removed baked renderer)
    int32_t layer = 0;
    int32_t occlusionObjectIndex = -1;
    uint16_t lodArrayIndex = 0;
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0; // LOD levels of the renderer, low 8 bits tested; 0: not in a LOD group
    bool needsWillRenderObject = false;
    bool boundsDirty = false;
    bool disabled = false; // being removed while culling runs: culling skips it
};

// Renderers that live for one frame (the scene's and each camera's), culled as their own lists.
struct IntermediateRenderers
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;

    void Add(const SceneNode& node, const AABB& box)
    {
        nodes.push_back(node);
        bounds.push_back(box);
    }
    // Removes the renderers from index `from` on. The one-frame intermediate renderers among
    // them (IsIntermediateRenderer) belong to the list and are destroyed.
    void Clear(size_t from = 0);
    int Count() const { return int(nodes.size()); }
};
