/*
 * Loads tiles into one mesh and reads its links back as plain values that tests can compare whole.
 * Add takes over a blob, then passes its address to the mesh without the ownership flag, so the
 * blob list has to outlast the tile's use. The status kept is that of the latest Add; a test that
 * needs an earlier one must check it in between.
 */
#pragma once
// A navigation mesh on 10-metre tiles that keeps the blobs it was given alive, for the mesh and
// off-mesh connection tests.
#include <list>
#include <vector>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"

namespace NavTest
{
inline NavMeshParams TestParams() { return GridParams(); }

class TestNavMesh
{
public:
    TestNavMesh() { mesh.Init(TestParams()); }

    PolyRef Add(const TileSpec& spec, uint32_t surfaceId = 1) { return Add(GridTileBlob(spec), surfaceId); }
    PolyRef Add(std::vector<unsigned char> blob, uint32_t surfaceId = 1)
    {
        blobs.push_back(std::move(blob));
        PolyRef ref = 0;
        status = mesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surfaceId, &ref);
        return ref;
    }

    NavMesh mesh;
    NavMeshStatus status = 0;
    // A list, because the mesh keeps the address of the blob's bytes and a list never moves its
    // elements when it grows.
    std::list<std::vector<unsigned char>> blobs;
};

struct LinkSummary
{
    PolyRef target;
    int edge, side, rangeMin, rangeMax;
    bool operator==(const LinkSummary&) const = default;
};

inline std::vector<LinkSummary> LinksOf(const NavMesh& mesh, PolyRef ref)
{
    std::vector<LinkSummary> links;
    for (const NavMeshLink* link = mesh.FirstLinkOf(ref); link; link = mesh.NextLink(*link))
        links.push_back(LinkSummary{link->target, link->edge, link->side, link->rangeMin, link->rangeMax});
    return links;
}
} // namespace NavTest
