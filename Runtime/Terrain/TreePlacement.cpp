/*
 * Turns an instance's terrain-relative position and its prototype's bounds into world space, the
 * box building on the foot.
 */
#include "Runtime/Terrain/TreePlacement.h"
#include "Runtime/Terrain/TreeDatabase.h"

Vector3f TreeFoot(const TreeDatabase& database, int instance, const TreePlacement& placement)
{
    const Vector3f& position = database.GetInstances()[size_t(instance)].position;
    return placement.position + Scale(position, placement.size);
}

AABB TreeWorldBox(const TreeDatabase& database, int instance, const TreePlacement& placement)
{
    const TreeInstance& tree = database.GetInstances()[size_t(instance)];
    // The prototype index is not checked here, so the instance must name an existing prototype.
    const AABB& bounds = database.GetPrototypes()[size_t(tree.index)].bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const Vector3f foot = TreeFoot(database, instance, placement);
    // A negative scale turns the corners around: the box holds both.
    MinMaxAABB box(foot + Scale(bounds.GetCenter() - bounds.GetExtent(), scale),
                   foot + Scale(bounds.GetCenter() - bounds.GetExtent(), scale));
    // Bounds from y 0 to 10 with height scale -1 start at 0 here, and this corner widens them to
    // -10.
    box.Encapsulate(foot + Scale(bounds.GetCenter() + bounds.GetExtent(), scale));
    return AABB(box);
}
