#pragma once
// What a navigation query may cross and at what price: a cost per area (0 to 31) and an include
// mask tested against polygon and connection flags.
//
// Invariants:
// - A polygon or connection passes when its flags AND the include mask is non-zero.
#include <cstdint>
#include "External/NavigationKit/NavMeshTileFormat.h"

struct QueryFilter
{
    float areaCosts[kMaxAreas];
    uint32_t includeFlags = 0xFFFFFFFFu;

    QueryFilter()
    {
        for (float& cost : areaCosts)
            cost = 1.0f;
    }
    bool Passes(uint32_t flags) const { return (flags & includeFlags) != 0; }
};
