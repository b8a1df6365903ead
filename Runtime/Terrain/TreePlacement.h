#pragma once
// Where a terrain's trees stand in the world: the terrain's position and size, and the imposter
// texture's area of each prototype that billboards point into.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Rect.h"

class TreeDatabase;

struct TreePlacement
{
    Vector3f position;
    Vector3f size;
    const dynamic_array<Rectf>* areas = nullptr; // null: billboards point at an empty area
};

// A tree's foot: the terrain position plus its normalised position times the terrain size.
Vector3f TreeFoot(const TreeDatabase& database, int instance, const TreePlacement& placement);
// The prototype's bounds scaled by the tree's scales (width, height, width) at the foot.
AABB TreeWorldBox(const TreeDatabase& database, int instance, const TreePlacement& placement);
