// Cooking a cloth fabric from a triangle mesh: the distance constraints of its edges and of its
// bending pairs, sorted into phases, and the tethers of the free particles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <utility>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitVecMath.h"

namespace PhysicsKit
{
namespace
{
// Turns a triangle mesh into the rest lengths and anchors that the cloth solver works with. Points
// and weights are read and checked, then the triangles' edges are sorted so that copies of a
// shared edge meet and merge into one record with its far corners. The merged edges become
// distance constraints, their far corners become bending pairs, and ComputeTethers searches the
// same edges for anchors. Input is checked before the fabric is allocated, so a refusal leaves
// nothing to free.
const uint16_t kNoAnchor = 0xFFFF;

Vec3 ReadPoint(const ClothMeshDesc& desc, uint32_t i)
{
    float xyz[3];
    // Copying bytes at a byte stride lets the points sit inside larger records of any alignment.
    std::memcpy(xyz, static_cast<const uint8_t*>(desc.points) + size_t(i) * desc.pointStride, sizeof(xyz));
    return Vec3(xyz[0], xyz[1], xyz[2]);
}

float ReadInvMass(const ClothMeshDesc& desc, uint32_t i)
{
    // Without masses every particle is free, so the fabric gets no tethers.
    if (desc.invMasses == nullptr)
        return 1;
    float w;
    std::memcpy(&w, static_cast<const uint8_t*>(desc.invMasses) + size_t(i) * desc.invMassStride, sizeof(w));
    return w;
}

uint16_t ReadIndex(const ClothMeshDesc& desc, uint32_t triangle, int corner)
{
    uint16_t index;
    // The stride leads from triangle to triangle, while corners lie 2 bytes apart: at stride 6,
    // corner 2 of triangle 3 is at byte 22.
    std::memcpy(&index,
                reinterpret_cast<const uint8_t*>(desc.triangles) + size_t(triangle) * desc.triangleStride + corner * 2,
                sizeof(index));
    return index;
}

// An undirected edge with the far corners of the (at most two) triangles that share it.
struct Edge
{
    // Kept with a below b, so that both directions of an edge are the same edge.
    uint16_t a, b;
    uint16_t far0 = kNoAnchor, far1 = kNoAnchor;
};

// The nearest fixed particle of every particle: along the edges (Dijkstra from all fixed
// particles at once) or in a straight line.
void ComputeTethers(const KitArray<Vec3>& points, const KitArray<float>& weights, const KitArray<Edge>& edges,
                    bool geodesic, KitArray<ClothFabric::Tether>& tethers)
{
    const size_t n = points.size();
    KitArray<uint32_t> fixedParticles;
    for (size_t i = 0; i < n; ++i)
        if (weights[i] == 0)
            fixedParticles.push_back(static_cast<uint32_t>(i));
    // The tethers stay empty, and SolveTethers skips them because their number differs from the
    // particle count.
    if (fixedParticles.empty())
        return;
    // A particle with no path to a fixed one keeps this entry in the geodesic case.
    tethers.assign(n, ClothFabric::Tether{kNoAnchor, 0});
    if (!geodesic)
    {
        // Tries every fixed particle for each particle. A fixed particle finds itself or one at
        // the same place at distance 0, and the lowest index wins a tie.
        for (size_t i = 0; i < n; ++i)
        {
            float best = std::numeric_limits<float>::max();
            for (uint32_t f : fixedParticles)
            {
                const float d = VLength(points[i] - points[f]);
                if (d < best)
                {
                    best = d;
                    tethers[i] = {static_cast<uint16_t>(f), d};
                }
            }
        }
        return;
    }
    // Adjacency as offsets into one list.
    KitArray<uint32_t> start(n + 1, 0);
    for (const Edge& e : edges)
    {
        // Counting one slot late lets the running sum below turn counts into offsets: neighbour
        // counts of 2, 1 and 1 give 0, 2, 3, 4, and the neighbours of particle i lie from start[i]
        // up to start[i + 1].
        ++start[e.a + 1];
        ++start[e.b + 1];
    }
    for (size_t i = 0; i < n; ++i)
        start[i + 1] += start[i];
    // These write positions advance while the list fills; start must stay intact for the search.
    KitArray<uint32_t> fill(start.begin(), start.end() - 1);
    KitArray<uint16_t> neighbours(edges.size() * 2);
    for (const Edge& e : edges)
    {
        neighbours[fill[e.a]++] = e.b;
        neighbours[fill[e.b]++] = e.a;
    }
    KitArray<float> distance(n, std::numeric_limits<float>::max());
    typedef std::pair<float, uint32_t> Entry;
    std::priority_queue<Entry, KitArray<Entry>, std::greater<Entry>> open;
    for (uint32_t f : fixedParticles)
    {
        // All fixed particles start at distance 0 as their own anchors, so a single search serves
        // the whole mesh.
        distance[f] = 0;
        tethers[f] = {static_cast<uint16_t>(f), 0};
        open.push({0.0f, f});
    }
    while (!open.empty())
    {
        const Entry top = open.top();
        open.pop();
        // The queue cannot change an entry, so a particle is pushed again when a shorter path
        // turns up; its older, longer entries are dropped here.
        if (top.first > distance[top.second])
            continue;
        for (uint32_t k = start[top.second]; k < start[top.second + 1]; ++k)
        {
            const uint16_t next = neighbours[k];
            const float d = top.first + VLength(points[next] - points[top.second]);
            if (d < distance[next])
            {
                distance[next] = d;
                // The anchor is passed on from the particle before, so it is the fixed particle
                // where the shortest path began.
                tethers[next] = {tethers[top.second].anchor, d};
                open.push({d, next});
            }
        }
    }
}
} // namespace

void ClothFabric::release() { KitDelete(this); }

ClothFabric* ClothFabricCreate(const ClothMeshDesc& desc, const Vec3& gravityDirection, bool geodesicTethers)
{
    if (desc.points == nullptr || desc.pointCount == 0 || desc.pointCount > 65536 || desc.triangles == nullptr ||
        desc.triangleCount == 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "ClothFabricCreate: the mesh needs 1 to 65536 points and triangles");
        return nullptr;
    }
    KitArray<Vec3> points(desc.pointCount);
    KitArray<float> weights(desc.pointCount);
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        points[i] = ReadPoint(desc, i);
        weights[i] = ReadInvMass(desc, i);
        if (!IsFinite(points[i]) || !std::isfinite(weights[i]) || weights[i] < 0)
        {
            KIT_REPORT(kErrorInvalidParameter, "ClothFabricCreate: point %u is not finite", i);
            return nullptr;
        }
    }

    // Edges, keyed by their ordered pair, each with the far corners of its triangles.
    KitArray<std::pair<uint32_t, Edge>> keyed;
    keyed.reserve(size_t(desc.triangleCount) * 3);
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        const uint16_t c[3] = {ReadIndex(desc, t, 0), ReadIndex(desc, t, 1), ReadIndex(desc, t, 2)};
        for (int k = 0; k < 3; ++k)
        {
            // Checked before any edge is stored, because the edge ends index points further down.
            if (c[k] >= desc.pointCount)
            {
                KIT_REPORT(kErrorInvalidParameter, "ClothFabricCreate: triangle %u names point %u of %u", t,
                           unsigned(c[k]), desc.pointCount);
                return nullptr;
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            uint16_t a = c[k], b = c[(k + 1) % 3];
            // A repeated corner would give an edge from a particle to itself.
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            Edge e;
            e.a = a;
            e.b = b;
            e.far0 = c[(k + 2) % 3];
            // Edge 3-7 gets the key 3 * 65536 + 7 = 196615 whichever way its triangle runs.
            keyed.push_back({(uint32_t(a) << 16) | b, e});
        }
    }
    // Stability keeps the mesh order among equal keys, so when more than two triangles share an
    // edge, the first two supply the far corners.
    std::stable_sort(
        keyed.begin(), keyed.end(),
        [](const std::pair<uint32_t, Edge>& x, const std::pair<uint32_t, Edge>& y) { return x.first < y.first; });
    KitArray<Edge> edges;
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        if (!edges.empty() && i > 0 && keyed[i - 1].first == keyed[i].first)
        {
            // The first copy made the record, the second fills far1, and later ones change
            // nothing.
            if (edges.back().far1 == kNoAnchor)
                edges.back().far1 = keyed[i].second.far0;
            continue;
        }
        edges.push_back(keyed[i].second);
    }

    ClothFabric* fabric = KitNew<ClothFabric>("ClothFabric");
    fabric->m_ParticleCount = desc.pointCount;
    const float gravityLength = VLength(gravityDirection);
    const Vec3 down = gravityLength > 0 ? gravityDirection * (1.0f / gravityLength) : Vec3(0, -1, 0);
    KitArray<uint64_t> bendingPairs;
    for (const Edge& e : edges)
    {
        const Vec3 d = points[e.b] - points[e.a];
        const float length = VLength(d);
        // The cosine of the angle to gravity, without its sign. An edge going 3 across and 4 down
        // gives 0.8, whose square 0.64 is above 0.5, so it is vertical; a zero-length edge counts
        // as horizontal.
        const float along = length > 0 ? std::fabs(VDot(d, down)) / length : 0;
        // Closer than 45 degrees to the gravity direction: vertical; square cells' diagonals,
        // at 45 degrees up to rounding, are horizontal.
        const ClothFabricPhaseType phase = along * along > 0.5f + 1e-4f ? kClothPhaseVertical : kClothPhaseHorizontal;
        fabric->m_Phases[phase].push_back({e.a, e.b, length});
        // A border edge has one triangle and so nothing to bend; equal far corners come from
        // triangles with the same three points.
        if (e.far0 != kNoAnchor && e.far1 != kNoAnchor && e.far0 != e.far1)
        {
            const uint16_t lo = std::min(e.far0, e.far1), hi = std::max(e.far0, e.far1);
            bendingPairs.push_back((uint64_t(lo) << 16) | hi);
        }
    }
    // Two edges can give the same pair, which would then be corrected twice per iteration. Sorting
    // comes first because unique removes only neighbouring duplicates.
    std::sort(bendingPairs.begin(), bendingPairs.end());
    bendingPairs.erase(std::unique(bendingPairs.begin(), bendingPairs.end()), bendingPairs.end());
    for (uint64_t pair : bendingPairs)
    {
        const uint16_t a = uint16_t(pair >> 16), b = uint16_t(pair & 0xFFFF);
        // The rest length is the straight distance in the mesh as given, so folds modelled into it
        // belong to the rest shape.
        fabric->m_Phases[kClothPhaseBending].push_back({a, b, VLength(points[b] - points[a])});
    }
    ComputeTethers(points, weights, edges, geodesicTethers, fabric->m_Tethers);
    return fabric;
}
} // namespace PhysicsKit
