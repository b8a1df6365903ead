/*
 * Rebuilds the engine's baked tile blobs as Detour tiles, loads them into a Detour mesh and query,
 * and translates polygon references between that mesh and the engine's. The constructor sizes the
 * mesh from the blobs' headers, then converts each blob and hands Detour a pointer into m_Data, so
 * those buffers have to outlive the mesh. The translation rests on both sides sharing tile
 * coordinates and polygon order, which the conversion keeps by copying polygons index by index.
 */
#include "Tools/NavMeshBaker/Tests/DetourOracle.h"
#include <DetourCommon.h>
#include <cstring>

namespace NavOracle
{
namespace
{
// Each section of a Detour tile starts at a multiple of 4: a size of 13 becomes 16, while 16 stays
// 16.
int Align4(int size) { return (size + 3) & ~3; }

// Detour's tile layout: header, vertices, polygons, links, detail meshes, detail vertices, detail
// triangles, node tree; the same geometry as the engine's blob with 8-bit detail counts and
// indices.
std::vector<unsigned char> ToDetourTile(const std::vector<unsigned char>& blob, const NavMeshParams& params)
{
    NavMeshTileHeader source;
    std::memcpy(&source, blob.data(), sizeof(source));
    // The located arrays point into this copy, so it has to live until the last section is filled.
    std::vector<unsigned char> copy = blob;
    const NavMeshTileArrays arrays = LocateTileArrays(copy.data());

    // Detour takes its links from this fixed pool while it connects polygons and tiles, and leaves
    // a connection out once the pool is empty; hence four links for each possible edge.
    const int maxLinks = source.polyCount * kMaxVertsPerPoly * 4;
    const int headerSize = Align4(sizeof(dtMeshHeader));
    const int vertsSize = Align4(12 * source.vertCount);
    const int polysSize = Align4(int(sizeof(dtPoly)) * source.polyCount);
    const int linksSize = Align4(int(sizeof(dtLink)) * maxLinks);
    const int detailMeshesSize = Align4(int(sizeof(dtPolyDetail)) * source.polyCount);
    const int detailVertsSize = Align4(12 * source.detailVertCount);
    const int detailTrisSize = Align4(4 * source.detailTriCount);
    const int nodesSize = Align4(int(sizeof(dtBVNode)) * source.bvNodeCount);
    std::vector<unsigned char> data(size_t(headerSize + vertsSize + polysSize + linksSize + detailMeshesSize +
                                           detailVertsSize + detailTrisSize + nodesSize),
                                    0);
    // The pointers step through the sections in the order in which addTile will find them again
    // from the header's counts; a section moved here would be read as another.
    unsigned char* p = data.data();
    auto* header = reinterpret_cast<dtMeshHeader*>(p);
    p += headerSize;
    auto* verts = reinterpret_cast<float*>(p);
    p += vertsSize;
    auto* polys = reinterpret_cast<dtPoly*>(p);
    // The links are passed over and stay zero, because addTile builds its free list there itself.
    p += polysSize + linksSize;
    auto* detailMeshes = reinterpret_cast<dtPolyDetail*>(p);
    p += detailMeshesSize;
    auto* detailVerts = reinterpret_cast<float*>(p);
    p += detailVertsSize;
    auto* detailTris = reinterpret_cast<unsigned char*>(p);
    p += detailTrisSize;
    auto* nodes = reinterpret_cast<dtBVNode*>(p);

    header->magic = DT_NAVMESH_MAGIC;
    header->version = DT_NAVMESH_VERSION;
    header->x = source.x;
    header->y = source.y;
    header->polyCount = source.polyCount;
    header->vertCount = source.vertCount;
    header->maxLinkCount = maxLinks;
    header->detailMeshCount = source.detailMeshCount;
    header->detailVertCount = source.detailVertCount;
    header->detailTriCount = source.detailTriCount;
    header->bvNodeCount = source.bvNodeCount;
    // Polygons from this index on would be off-mesh connections; with the polygon count here, none
    // is.
    header->offMeshBase = source.polyCount;
    header->walkableHeight = params.walkableHeight;
    header->walkableRadius = params.walkableRadius;
    header->walkableClimb = params.walkableClimb;
    dtVcopy(header->bmin, source.boundsMin);
    dtVcopy(header->bmax, source.boundsMax);
    header->bvQuantFactor = source.bvQuantFactor;

    std::memcpy(verts, arrays.verts, size_t(12 * source.vertCount));
    for (int i = 0; i < source.polyCount; ++i)
    {
        const NavMeshPoly& from = arrays.polys[i];
        dtPoly& to = polys[i];
        std::memcpy(to.verts, from.verts, sizeof(to.verts));
        std::memcpy(to.neis, from.neighbours, sizeof(to.neis));
        to.flags = static_cast<unsigned short>(from.flags);
        to.vertCount = from.vertCount;
        to.setArea(from.area);
        to.setType(DT_POLYTYPE_GROUND);
        const NavMeshDetailMesh& detail = arrays.detailMeshes[i];
        detailMeshes[i].vertBase = detail.vertBase;
        detailMeshes[i].triBase = detail.triBase;
        detailMeshes[i].vertCount = static_cast<unsigned char>(detail.vertCount);
        detailMeshes[i].triCount = static_cast<unsigned char>(detail.triCount);
    }
    std::memcpy(detailVerts, arrays.detailVerts, size_t(12 * source.detailVertCount));
    for (int i = 0; i < source.detailTriCount; ++i)
    {
        // A Detour triangle is four bytes: three vertex indices, then the edge flags.
        for (int k = 0; k < 4; ++k)
            detailTris[4 * i + k] =
                static_cast<unsigned char>(k < 3 ? arrays.detailTris[i].verts[k] : arrays.detailTris[i].edgeFlags);
    }
    for (int i = 0; i < source.bvNodeCount; ++i)
    {
        std::memcpy(nodes[i].bmin, arrays.bvNodes[i].boundsMin, sizeof(nodes[i].bmin));
        std::memcpy(nodes[i].bmax, arrays.bvNodes[i].boundsMax, sizeof(nodes[i].bmax));
        // Copied as it is, so both trees must share one convention: a leaf holds its polygon's
        // index, a negative value the distance to skip.
        nodes[i].i = arrays.bvNodes[i].index;
    }
    return data;
}
} // namespace

DetourOracle::DetourOracle(const NavMeshParams& params, const std::vector<std::vector<unsigned char>>& tiles)
{
    // The origin stays zero, so Detour finds a position's tile by dividing by the tile size alone.
    dtNavMeshParams detourParams{};
    detourParams.tileWidth = params.tileSize;
    detourParams.tileHeight = params.tileSize;
    // Detour's 32-bit references share their bits between tile, polygon and salt: only as many
    // tiles and polygons per tile as there are.
    int maxPolys = 1;
    for (const std::vector<unsigned char>& blob : tiles)
    {
        NavMeshTileHeader header;
        std::memcpy(&header, blob.data(), sizeof(header));
        maxPolys = header.polyCount > maxPolys ? header.polyCount : maxPolys;
    }
    // Three tiles give 4, which takes 2 bits of a reference; an empty list still gives 1. Detour's
    // init fails when fewer than 10 bits are left for the salt.
    detourParams.maxTiles = int(dtNextPow2(unsigned(tiles.size() > 0 ? tiles.size() : 1)));
    detourParams.maxPolys = int(dtNextPow2(unsigned(maxPolys)));
    m_Mesh = dtAllocNavMesh();
    m_Query = dtAllocNavMeshQuery();
    if (!m_Mesh || !m_Query || dtStatusFailed(m_Mesh->init(&detourParams)))
        return;
    m_Loaded = true;
    for (const std::vector<unsigned char>& blob : tiles)
    {
        // addTile keeps the pointer instead of copying, and with flags 0 the buffer stays owned by
        // m_Data.
        m_Data.push_back(ToDetourTile(blob, params));
        if (dtStatusFailed(m_Mesh->addTile(m_Data.back().data(), int(m_Data.back().size()), 0, 0, nullptr)))
            m_Loaded = false;
    }
    // A refused tile leaves m_Loaded false, and then the query is not initialised at all.
    m_Loaded = m_Loaded && dtStatusSucceed(m_Query->init(m_Mesh, 4096));
}

DetourOracle::~DetourOracle()
{
    // The query refers to the mesh and goes first; m_Data is freed after this body, when neither
    // needs it.
    dtFreeNavMeshQuery(m_Query);
    dtFreeNavMesh(m_Mesh);
}

PolyRef DetourOracle::ToEngine(dtPolyRef ref, const NavMesh& engine) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!ref || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    const PolyRef base = engine.TileRefAt(1, tile->header->x, tile->header->y);
    // The polygon's index is its distance from the start of the tile's array and fills the low
    // bits that a base reference leaves zero. Without an engine tile the answer is 0, not a bare
    // index.
    return base ? base | PolyRef(poly - tile->polys) : 0;
}

dtPolyRef DetourOracle::ToDetour(PolyRef ref, const NavMesh& engine) const
{
    const NavMeshTile* tile = engine.TileByRef(ref);
    if (!tile || PolyRefKind(ref) != PolyKind::kGround)
        return 0;
    // Layer 0, since the conversion leaves the header's layer at zero.
    const dtMeshTile* detourTile = m_Mesh->getTileAt(tile->header->x, tile->header->y, 0);
    return detourTile ? m_Mesh->getPolyRefBase(detourTile) | dtPolyRef(PolyRefPoly(ref)) : 0;
}
} // namespace NavOracle
