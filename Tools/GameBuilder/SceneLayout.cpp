/*
 * Looks up path IDs in a finished scene layout, with 0 meaning that the object has no such
 * component.
 */
#include "Tools/GameBuilder/SceneLayout.h"
#include <cstring>

int64_t SceneLayout::FirstComponent(size_t object, const char* type) const
{
    // Compares the text, not the pointers, and the first row of that type decides.
    for (size_t row = 0; row < rowTypes.size(); ++row)
        if (std::strcmp(rowTypes[row], type) == 0)
            return components[object][row].empty() ? 0 : components[object][row].front();
    return 0;
}

const char* const kRendererKinds[6] = {"MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer",
                                       "LineRenderer", "TrailRenderer",       "BillboardRenderer"};

int64_t SceneLayout::FirstRenderer(size_t object) const
{
    // The order of the kinds decides, not the order of the path IDs.
    for (const char* kind : kRendererKinds)
        if (const int64_t found = FirstComponent(object, kind))
            return found;
    return 0;
}
