#pragma once
// Which patches of a realtime GI system see each other: a wall between two patches keeps the
// light of one from bouncing onto the other.
#include "External/GIKit/GIKitDataFiles.h"
#include "Tools/GameBuilder/TriangleBoxTree.h"

// For every pair of the system's patches: hidden (0) when a surface of the scene crosses the
// line between them, each end lifted a little off its own surface along its normal; wholly
// visible (255) otherwise. Symmetric.
GIKit::Visibility PatchVisibility(const GIKit::SystemData& system, const TriangleBoxTree& occluders);
