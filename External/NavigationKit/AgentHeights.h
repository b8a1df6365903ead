#pragma once
// The ground the crowd puts its agents on. The navigation mesh is coarser than the visible surface,
// so the crowd asks its height source (the engine's height query over baked height meshes and
// terrains) to move a point onto the real ground below it.
#include "Runtime/Foundation/Math/Vector3.h"

class AgentHeights
{
public:
    virtual ~AgentHeights() = default;
    // Moves the point's height onto the ground found below it; false, point unchanged, when none.
    virtual bool SampleHeight(Vector3f& inOutPos) const = 0;
};
