#include "External/GIKit/GIKitOccluders.h"
#include <algorithm>
#include <cmath>

namespace GIKit
{
namespace
{
constexpr uint32_t kLeafDiscs = 4;
// The share of a patch's side its disc reaches out from the centre: just past the square's
// corners (sqrt(2) / 2 of the side).
constexpr float kDiscRadiusOfSide = 0.75f;

float Component(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The disc's reach along each axis: r sqrt(1 - n_axis^2).
Vec3 DiscExtent(const Vec3& normal, float radiusSquared)
{
    const float r = std::sqrt(radiusSquared);
    const auto reach = [r](float n) { return r * std::sqrt(std::max(0.0f, 1.0f - n * n)); };
    return {reach(normal.x), reach(normal.y), reach(normal.z)};
}

// Whether the ray enters the box at a distance below maxDistance (slab test; a direction
// component of 0 gives infinities, which the comparisons take as they should).
bool RayEntersBox(const Vec3& from, const Vec3& inverse, float maxDistance, const Vec3& lower, const Vec3& upper)
{
    float near = 0.0f, far = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = Component(from, axis), inv = Component(inverse, axis);
        float t0 = (Component(lower, axis) - o) * inv, t1 = (Component(upper, axis) - o) * inv;
        if (std::isnan(t0) || std::isnan(t1)) // parallel to the slab and on its plane
        {
            if (o < Component(lower, axis) || o > Component(upper, axis))
                return false;
            continue;
        }
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    return true;
}
} // namespace

void Occluders::Build(const std::vector<const SystemData*>& systems)
{
    m_Discs.clear();
    m_Nodes.clear();
    for (const SystemData* system : systems)
        for (const Patch& patch : system->patches)
        {
            const float radius = kDiscRadiusOfSide * std::sqrt(patch.area);
            m_Discs.push_back({patch.position, patch.normal, radius * radius});
        }
    // A fixed order of the discs whatever the systems' order, so every build is alike.
    std::sort(m_Discs.begin(), m_Discs.end(), [](const Disc& a, const Disc& b) {
        if (a.centre.x != b.centre.x)
            return a.centre.x < b.centre.x;
        if (a.centre.y != b.centre.y)
            return a.centre.y < b.centre.y;
        return a.centre.z < b.centre.z;
    });
    if (m_Discs.empty())
        return;
    m_Nodes.reserve(2 * m_Discs.size() / kLeafDiscs + 2);
    m_Nodes.emplace_back();
    BuildNode(0, 0, uint32_t(m_Discs.size()));
}

void Occluders::BuildNode(uint32_t node, uint32_t begin, uint32_t end)
{
    Vec3 lower = {INFINITY, INFINITY, INFINITY}, upper = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = begin; i < end; ++i)
    {
        const Disc& disc = m_Discs[i];
        const Vec3 e = DiscExtent(disc.normal, disc.radiusSquared);
        lower = {std::min(lower.x, disc.centre.x - e.x), std::min(lower.y, disc.centre.y - e.y),
                 std::min(lower.z, disc.centre.z - e.z)};
        upper = {std::max(upper.x, disc.centre.x + e.x), std::max(upper.y, disc.centre.y + e.y),
                 std::max(upper.z, disc.centre.z + e.z)};
    }
    m_Nodes[node].lower = lower;
    m_Nodes[node].upper = upper;
    if (end - begin <= kLeafDiscs)
    {
        m_Nodes[node].first = begin;
        m_Nodes[node].count = end - begin;
        return;
    }
    // Split at the median of the longest side's centres.
    const Vec3 size = {upper.x - lower.x, upper.y - lower.y, upper.z - lower.z};
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(m_Discs.begin() + begin, m_Discs.begin() + middle, m_Discs.begin() + end,
                     [axis](const Disc& a, const Disc& b) {
                         const float x = Component(a.centre, axis), y = Component(b.centre, axis);
                         if (x != y)
                             return x < y;
                         // Ties broken on all three, so the split is one whatever the library.
                         if (a.centre.x != b.centre.x)
                             return a.centre.x < b.centre.x;
                         if (a.centre.y != b.centre.y)
                             return a.centre.y < b.centre.y;
                         return a.centre.z < b.centre.z;
                     });
    const uint32_t children = uint32_t(m_Nodes.size());
    m_Nodes[node].first = children;
    m_Nodes[node].count = 0;
    m_Nodes.emplace_back();
    m_Nodes.emplace_back();
    BuildNode(children, begin, middle);
    BuildNode(children + 1, middle, end);
}

bool Occluders::Blocks(const Vec3& from, const Vec3& direction, float maxDistance) const
{
    if (m_Nodes.empty() || !(maxDistance > 0.0f))
        return false;
    const Vec3 inverse = {1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const Node& node = m_Nodes[stack[--depth]];
        if (!RayEntersBox(from, inverse, maxDistance, node.lower, node.upper))
            continue;
        if (node.count == 0)
        {
            stack[depth++] = node.first;
            stack[depth++] = node.first + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
        {
            const Disc& disc = m_Discs[i];
            const float facing =
                disc.normal.x * direction.x + disc.normal.y * direction.y + disc.normal.z * direction.z;
            if (!(facing > 0.0f)) // seen from its back by the receiver: the light sees its front
                continue;
            const Vec3 toCentre = {disc.centre.x - from.x, disc.centre.y - from.y, disc.centre.z - from.z};
            const float t =
                (toCentre.x * disc.normal.x + toCentre.y * disc.normal.y + toCentre.z * disc.normal.z) / facing;
            if (!(t > 0.0f && t < maxDistance))
                continue;
            const Vec3 offset = {from.x + direction.x * t - disc.centre.x, from.y + direction.y * t - disc.centre.y,
                                 from.z + direction.z * t - disc.centre.z};
            if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z <= disc.radiusSquared)
                return true;
        }
    }
    return false;
}
} // namespace GIKit
