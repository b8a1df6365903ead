// The tiles of a small baked level (a floor with a block, a step and a wall across it, over
// several tiles), each behind the target's mode bytes: as baked, with its neighbours, and in the
// other byte order for the reader's conversion.
#include "Tests/Fuzz/Seeds/NavigationSeeds.h"
#include <vector>
#include "External/NavigationKit/NavMeshTileFormat.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

namespace
{
// Appends the top and the four sides of a box, with no bottom face, after whatever the input
// already holds. Each face gets four vertices of its own, so a box adds 20 vertices and 10
// triangles.
void AddBox(NavMeshBakeInput& input, float x0, float z0, float x1, float z1, float y0, float y1, bool walkable)
{
    const float corners[8][3] = {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0},
                                 {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}};
    // Corners 0 to 3 are the top, 4 to 7 the bottom below them. Each face is wound so that the
    // cross product of its first two edges points out of the box.
    const int faces[5][4] = {{0, 1, 2, 3}, {4, 0, 3, 7}, {7, 3, 2, 6}, {6, 2, 1, 5}, {5, 1, 0, 4}};
    for (int f = 0; f < 5; ++f)
    {
        // Must be read before the face's corners go in: the second box starts at 60 floats, so at
        // vertex 20.
        const int32_t first = int32_t(input.vertices.size() / 3);
        for (int k = 0; k < 4; ++k)
            input.vertices.insert(input.vertices.end(), corners[faces[f][k]], corners[faces[f][k]] + 3);
        input.triangles.insert(input.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        // Only the top can be walkable. Areas are per triangle, hence two for each face.
        const uint8_t area = f == 0 && walkable ? 0 : kBakeNotWalkable;
        input.areas.insert(input.areas.end(), {area, area});
    }
}
} // namespace

void WriteNavigationSeeds(NavigationSeedEmitter emit)
{
    NavMeshBakeInput input;
    AddBox(input, 0, 0, 20, 20, -0.5f, 0, true);
    AddBox(input, 8, 8, 12, 12, 0, 3, false);
    AddBox(input, 14, 2, 18, 6, 0, 0.3f, true);
    AddBox(input, 2, 15, 9, 15.5f, 0, 1.5f, false);
    NavMeshBakeSettings settings;
    settings.tileSizeCells = 32;
    NavMeshBakeResult result;
    std::string error;
    // A failed bake gives no seeds, and its message is dropped.
    if (!BakeNavMesh(input, settings, result, error))
        return;
    int index = 0;
    for (const std::vector<unsigned char>& tile : result.tiles)
    {
        for (uint8_t mode : {uint8_t(0), uint8_t(4)})
        {
            std::vector<unsigned char> seed(1, mode);
            seed.insert(seed.end(), tile.begin(), tile.end());
            emit("NavMeshTileFuzzer", "tile-" + std::to_string(index) + "-mode-" + std::to_string(mode), seed.data(),
                 seed.size());
        }
        std::vector<unsigned char> foreign = tile;
        // The data is swapped while the header is still in native order. The mode byte goes in
        // last, so both calls see the tile from its first byte.
        SwapTileDataByteOrder(foreign.data(), foreign.size());
        SwapTileHeaderByteOrder(foreign.data(), foreign.size());
        foreign.insert(foreign.begin(), uint8_t(2));
        emit("NavMeshTileFuzzer", "tile-" + std::to_string(index) + "-foreign", foreign.data(), foreign.size());
        ++index;
    }
}
