#pragma once
// What every 2D query lets through: colliders on a layer of the mask whose Transform's world z
// lies within the depth range (inclusive; the whole float range admits every collider without
// looking at its depth), and triggers only while the settings' "raycasts hit triggers" is on. Fixtures without a
// collider, and colliders without a game object, never pass.
#include <limits>

class b2Fixture;
class Collider2D;

namespace Physics2D
{
struct QueryFilter2D
{
    int layerMask = -1;
    float minDepth = -std::numeric_limits<float>::infinity();
    float maxDepth = std::numeric_limits<float>::infinity();

    // Infinite ends become the largest finite floats and a reversed range is swapped.
    QueryFilter2D Normalised() const;
    // The fixture's collider when the fixture passes, else null.
    Collider2D* Accept(const b2Fixture& fixture) const;
};

// The settings' switches (both on without settings).
bool QueriesHitTriggers();
bool QueriesStartInColliders();
} // namespace Physics2D
