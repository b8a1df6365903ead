#pragma once
// What stands between a patch and a light: every patch of every system the kit holds, each a
// disc in its own plane about its centre, which hides what lies behind it from a light in front
// of it (the side its normal faces) and nothing from a light behind it, as a one-sided surface
// casts a shadow only from its front. A closed object (a roof with both sides) hides both ways. A disc's radius is 3/4
// of the side of the square of the patch's area, so that the discs of a surface's patches (its atlas texels) overlap
// and a surface lets no light through between them. Built once when the systems change, then read by any number of
// solving threads at once.
#include <cstdint>
#include <vector>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
class Occluders
{
public:
    // The discs of every patch of the systems given (any order: the answers do not depend on it).
    void Build(const std::vector<const SystemData*>& systems);
    bool IsEmpty() const { return m_Discs.empty(); }
    // Whether a disc facing back along the ray (its normal . direction > 0: the ray leaves through
    // its back, towards what its front faces) crosses the ray from `from` along the unit
    // `direction` at a distance in (0, maxDistance).
    bool Blocks(const Vec3& from, const Vec3& direction, float maxDistance) const;

private:
    struct Disc
    {
        Vec3 centre, normal;
        float radiusSquared = 0;
    };
    // A box over a range of discs: a leaf when count is not 0 (discs first .. first + count),
    // else its children at first and first + 1.
    struct Node
    {
        Vec3 lower, upper;
        uint32_t first = 0, count = 0;
    };
    void BuildNode(uint32_t node, uint32_t begin, uint32_t end);

    std::vector<Disc> m_Discs;
    std::vector<Node> m_Nodes;
};
} // namespace GIKit
